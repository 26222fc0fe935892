// The tips file is a text file anyone may edit. The first four bytes are the stored position
// where the next tip is searched (the Tips setting, itself outside input); the rest is the file.
// Any file and any position must be read within bounds and leave a position the next dialog
// can use.
#include "app/app_state.h"
#include "platform/ui/prompter.h"
#include "tools/tip_dialog.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A message box (the file cannot be read) is answered at once.
class Answering : public platform::Prompter {
public:
    int messageBox(const platform::MessageBoxRequest &) override { return IDOK; }
    std::optional<platform::FileDialogResult> fileDialog(const platform::FileDialogRequest &) override
    {
        return std::nullopt;
    }
    std::optional<platform::FontResult> chooseFont(const platform::FontRequest &) override
    {
        return std::nullopt;
    }
    std::optional<COLORREF> chooseColor(const platform::ColorRequest &) override
    {
        return std::nullopt;
    }
    UINT trackMenu(const platform::MenuRequest &) override { return 0; }
};

QTemporaryDir &scratchFolder()
{
    static QTemporaryDir dir;
    return dir;
}

struct Setup {
    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tips_file_fuzz";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        platform::setPrompter(&answering);
        appState = new AppState;
        appState->programDir = folder.path() + QLatin1Char('/');
    }
    QApplication *app = nullptr;
    // The set-up lives as long as the process; a static folder is still removed at its exit.
    QTemporaryDir &folder = scratchFolder();
    Answering answering;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup *setup = new Setup;
    int32_t position = 0;
    if (size >= 4) {
        std::memcpy(&position, data, 4);
        data += 4;
        size -= 4;
    }
    QFile file(TipDialog::tipsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    appState->tips = position;
    for (int shown = 0; shown < 3; ++shown) {
        TipDialog dialog;
        dialog.OnCommand(MAKEWPARAM(1002, BN_CLICKED), 0);
    }
    if (appState->tips < 0)
        std::abort();
    (void)setup;
    return 0;
}

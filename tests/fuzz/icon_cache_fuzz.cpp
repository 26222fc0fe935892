// The icon cache file lies in a data folder that other users or installations may share: any
// bytes there must give whole entries of the current format or nothing. The first two bytes of
// the input choose the entry read; the rest is the file.
#include "app/app_state.h"
#include "items/bar_item.h"
#include "launch/icon_cache.h"
#include "platform/shell/paths.h"
#include "platform/ui/prompter.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

class AnswerOk : public platform::Prompter {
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
    std::optional<COLORREF> chooseColor(const platform::ColorRequest &) override { return std::nullopt; }
    UINT trackMenu(const platform::MenuRequest &) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static AnswerOk answers;
    static bool once = (platform::setPrompter(&answers), true);
    (void)once;
    if (size < 2)
        return 0;
    const int index = data[0] | (data[1] << 8);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    (void)IconCacheHeader::parse(bytes);

    AppState state;
    appState = &state;
    state.dataPath = dir.path() + QLatin1Char('/');
    state.userName = QStringLiteral("fuzz");
    {
        QFile f(dir.path() + QLatin1String("/QORDOCK.BCF"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    // A drive item loads nothing by itself, so only the cache reader runs.
    BarItem item(nullptr, QStringLiteral("QORDRIVE C:"), {}, {}, {}, 0, QStringLiteral("d"), 1, 0, 0,
                 0, 0, 0, -1, nullptr, 0, 0, 0x20);
    for (BOOL ignore : {BOOL(0), BOOL(1)}) {
        state.ignoreCacheWarning = ignore;
        state.iconCacheFailed = 0;
        if (ReadCacheEntry(index, &item) &&
            (item.IconBits.size() != 4096 || item.MaskBits.size() != 128))
            __builtin_trap();
        CloseIconCache();
    }
    appState = nullptr;
    return 0;
}

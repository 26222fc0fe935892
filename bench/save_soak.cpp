// The bar's side of bench/save_soak.sh, on the settings of $XDG_CONFIG_HOME:
//   save_soak write GEN      a main bar of 500 items of generation GEN saves its settings;
//                            "saving" is printed just before the save, "saved" after it
//   save_soak check OLD NEW  loads the settings as a start would and prints "old", "new",
//                            or what is wrong with them ("mixed ...", "unreadable ...");
//                            exits 0 only for old or new
#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/registry/registry.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kItems = 500;

QString itemName(int generation, int index)
{
    return QStringLiteral("G%1 item %2").arg(generation).arg(index);
}

QString groupName(int generation)
{
    return QStringLiteral("generation %1").arg(generation);
}

// A message box during the load means the settings were not there or not readable.
class RecordingPrompter : public platform::Prompter {
public:
    int messageBox(const platform::MessageBoxRequest &request) override
    {
        texts << request.text;
        return IDOK;
    }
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

    QStringList texts;
};

int write(int generation)
{
    BarWindow *bar = appState->barWindow;
    for (int i = 0; i < kItems; ++i)
        new BarItem(bar, QStringLiteral("/nonexistent/soak/program%1").arg(i),
                    QStringLiteral("/tmp"), QStringLiteral("--generation %1").arg(generation),
                    QString(), 0, itemName(generation, i), 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0,
                    0x20);
    bar->MainGroupName = groupName(generation);
    appState->runHistory = {QStringLiteral("run %1").arg(generation)};
    std::printf("saving\n");
    std::fflush(stdout);
    saveAll(FALSE, FALSE);
    std::printf("saved\n");
    std::fflush(stdout);
    return 0;
}

// The generation every part of the loaded settings belongs to, or -1 for a mixture.
int loadedGeneration(const QList<int> &candidates, QString *why)
{
    const BarWindow *bar = appState->barWindow;
    for (int generation : candidates) {
        if (bar->MainGroupName != groupName(generation))
            continue;
        int items = 0;
        for (const BarItem *item : bar->Items) {
            if (item->Name.startsWith(QLatin1Char('G'))) {
                if (item->Name != itemName(generation, items)) {
                    *why = QStringLiteral("item %1 is \"%2\" in settings of generation %3")
                               .arg(items)
                               .arg(item->Name)
                               .arg(generation);
                    return -1;
                }
                ++items;
            }
        }
        if (items != kItems) {
            *why = QStringLiteral("%1 items in settings of generation %2").arg(items).arg(generation);
            return -1;
        }
        if (appState->runHistory.value(0) != QStringLiteral("run %1").arg(generation)) {
            *why = QStringLiteral("run history \"%1\" in settings of generation %2")
                       .arg(appState->runHistory.value(0))
                       .arg(generation);
            return -1;
        }
        return generation;
    }
    *why = QStringLiteral("group name \"%1\" belongs to no generation").arg(bar->MainGroupName);
    return -1;
}

int check(int oldGeneration, int newGeneration)
{
    RecordingPrompter prompter;
    platform::setPrompter(&prompter);
    loadSettings();
    platform::setPrompter(nullptr);
    const QStringList problems = platform::registryProblems();
    if (!settingsLoaded || !prompter.texts.isEmpty() || !problems.isEmpty()) {
        std::printf("unreadable: %s\n",
                    qPrintable((prompter.texts + problems).join(QLatin1String(" / "))));
        return 1;
    }
    QString why;
    const int generation = loadedGeneration({oldGeneration, newGeneration}, &why);
    if (generation < 0) {
        std::printf("mixed: %s\n", qPrintable(why));
        return 1;
    }
    std::printf(generation == oldGeneration ? "old\n" : "new\n");
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    appState = new AppState;
    appState->barWindow = new BarWindow(0, FALSE);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("write"))
        return write(args[2].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("check"))
        return check(args[2].toInt(), args[3].toInt());
    std::fprintf(stderr, "usage: save_soak write GEN | save_soak check OLD NEW\n");
    return 2;
}

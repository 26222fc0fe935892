#include "items/shell_groups.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/new_group.h"
#include "items/tool_kind.h"
#include "platform/shell/printers.h"
#include "platform/shell/settings_entries.h"

namespace {

// The stock icon library that stands for the shell's icons; items take their icons from it by
// index.
const QString shellIconLibrary = QStringLiteral("SHELL32.DLL");
constexpr int printerIconIndex = 16;

BarItem *addItem(BarWindow *bar, const QString &theApp, const QString &iconFile, int iconIndex,
                 const QString &name)
{
    return new BarItem(bar, theApp, QString(), iconFile, iconFile, iconIndex, name, 1,
                       BYTE(bar->CurrentGroup), 0, 0, 0, 1, -1, nullptr, 0, 0, 0x20);
}

// Switches the main bar to a new group of that name; null when none could be made.
BarWindow *openNewGroup(const QString &name)
{
    BarWindow *bar = appState ? appState->barWindow : nullptr;
    if (!bar)
        return nullptr;
    switchGroup(bar, 0);
    BarItem *group = addNewGroup(bar, name);
    if (!group)
        return nullptr;
    switchGroup(bar, group->Group);
    return bar;
}

}  // namespace

void AddControlPanelGroup()
{
    BarWindow *bar = openNewGroup(QStringLiteral("Settings"));
    if (!bar)
        return;
    for (const platform::SettingsEntry &entry : platform::settingsEntries()) {
        if (entry.name.contains(QLatin1String("Printers")) || entry.name.contains(QLatin1String("Fonts")))
            continue;
        // CONTROL.EXE opens the settings entry it is given; the entry also gives the icon.
        addItem(bar, QStringLiteral("CONTROL.EXE"), entry.entryPath, 0, entry.name);
    }
    switchGroup(bar, bar->CurrentGroup);
}

void AddPrintersGroup()
{
    BarWindow *bar = openNewGroup(QStringLiteral("Printers"));
    if (!bar)
        return;
    // The queue name is what the printer is known by when it is opened or printed to.
    for (const platform::Printer &printer : platform::printers())
        addItem(bar, QStringLiteral("QORPRINTER.EXE"), shellIconLibrary, printerIconIndex, printer.name);
    switchGroup(bar, bar->CurrentGroup);
}

BarItem *AddShellFolderItem(int kind)
{
    BarWindow *bar = appState ? appState->barWindow : nullptr;
    if (!bar)
        return nullptr;
    struct Folder {
        const char *theApp;
        const char *name;
        int iconIndex;
    };
    const Folder folder = kind == ToolKind::Network ? Folder{"QORNETWORK.EXE", "Network Neighborhood", 17}
                          : kind == ToolKind::Fonts ? Folder{"QORFONTS.EXE", "Fonts", 18}
                                                    : Folder{"QORCOMPUTER.EXE", "My Computer", 44};
    switchGroup(bar, 0);
    BarItem *item = addItem(bar, QLatin1String(folder.theApp), shellIconLibrary, folder.iconIndex,
                            QLatin1String(folder.name));
    switchGroup(bar, 0);
    return item;
}

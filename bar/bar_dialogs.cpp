#include "bar/bar_dialogs.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/ui/message_box.h"

using namespace platform;

void ShowNotInThisVersion(Window *owner, const QString &what)
{
    MessageBox(owner, what + QStringLiteral(" cannot be shown in this version."),
               QStringLiteral("QorDock"), MB_OK | MB_ICONINFORMATION);
}

void OpenAboutBox(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("The About box"));
}

void OpenAsciiChart(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("The ASCII chart"));
}

void OpenTipOfTheDay(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("The tip of the day"));
}

void OpenDiskInformation(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("The disk information"));
}

void OpenGroupsDialog(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("The Groups dialog"));
}

void OpenCopyMoveDialog(BarWindow *bar, BarItem *, bool move)
{
    ShowNotInThisVersion(bar, move ? QStringLiteral("The Move To dialog")
                                   : QStringLiteral("The Copy To dialog"));
}

void OpenPreferencesDialog(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("The Preferences dialog"));
}

void OpenGroupImport(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("The group import dialog"));
}

void ExportGroupOf(BarWindow *bar, BarItem *)
{
    ShowNotInThisVersion(bar, QStringLiteral("The group export"));
}

void OpenGroupPopup(BarWindow *bar, BarItem *)
{
    ShowNotInThisVersion(bar, QStringLiteral("The group popup bar"));
}

int EditItemProperties(BarItem *item)
{
    if (!item)
        return IDCANCEL;
    ShowNotInThisVersion(item->Owner, QStringLiteral("The properties of \"%1\"").arg(item->Name));
    return IDCANCEL;
}

void AddBrowserPage(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("Adding the browser's page"));
}

void CloseAllNotes()
{
    // Note windows belong to the notes tool, which this build does not have: none are open.
}

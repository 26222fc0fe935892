#include "bar/bar_dialogs.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "bar/copy_move_dialog.h"
#include "bar/groups_dialog.h"
#include "items/bar_item.h"
#include "launch/item_properties_dialog.h"
#include "platform/ui/message_box.h"
#include "tools/about_dialog.h"
#include "tools/ascii_chart_dialog.h"
#include "tools/tip_dialog.h"

using namespace platform;

void ShowNotInThisVersion(Window *owner, const QString &what)
{
    MessageBox(owner, what + QStringLiteral(" cannot be shown in this version."),
               QStringLiteral("QorDock"), MB_OK | MB_ICONINFORMATION);
}

void OpenAboutBox(BarWindow *bar)
{
    AboutDialog dialog(nullptr);
    dialog.DoModal();
}

void OpenAsciiChart(BarWindow *bar)
{
    auto *chart = new AsciiChartDialog(bar);
    if (!chart->Create()) {
        delete chart;
        return;
    }
    if (Control *list = chart->GetDlgItem(1381); list && appState && appState->oemFontObj)
        list->SetFont(*appState->oemFontObj, TRUE);
    chart->ShowWindow(SW_SHOWNORMAL);
}

void OpenTipOfTheDay(BarWindow *bar)
{
    showTipOfTheDay(1);
}

void OpenDiskInformation(BarWindow *bar)
{
    ShowNotInThisVersion(bar, QStringLiteral("The disk information"));
}

void OpenGroupsDialog(BarWindow *bar)
{
    GroupsDialog dialog(appState && appState->barWindow ? appState->barWindow : bar);
    dialog.DoModal();
}

void OpenCopyMoveDialog(BarWindow *bar, BarItem *, bool move)
{
    CopyMoveDialog dialog(appState && appState->barWindow ? appState->barWindow : bar, move ? 1 : 0);
    dialog.DoModal();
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

void OpenGroupPopup(BarWindow *bar, BarItem *item)
{
    if (bar)
        bar->OpenGroupPopup(item);
}

int EditItemProperties(BarItem *item)
{
    if (!item)
        return IDCANCEL;
    ItemPropertiesDialog dialog(item);
    return dialog.DoModal() == IDOK ? IDOK : IDCANCEL;
}

void CloseAllNotes()
{
    // Note windows belong to the notes tool, which this build does not have: none are open.
}

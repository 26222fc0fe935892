/*
 * Carries out bar commands by opening dialogs and tool windows or by passing the request on to the
 * function that does the work. Modal dialogs live on the stack and hold the caller in DoModal
 * until they close, while the chart is a modeless window on the heap. The group, copy/move and
 * preferences dialogs look up the main bar through the shared appState and fall back on the bar
 * passed in.
 */
#include "bar/bar_dialogs.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "bar/copy_move_dialog.h"
#include "bar/groups_dialog.h"
#include "items/bar_item.h"
#include "launch/item_properties_dialog.h"
#include "progman/progman_export.h"
#include "progman/progman_import_dialog.h"
#include "prefs/preferences_dialog.h"
#include "tools/about_dialog.h"
#include "tools/ascii_chart_dialog.h"
#include "tools/disk_info_dialog.h"
#include "tools/note_window.h"
#include "tools/tip_dialog.h"

using namespace platform;

void OpenAboutBox(BarWindow *bar)
{
    AboutDialog dialog(nullptr);
    dialog.DoModal();
}

void OpenAsciiChart(BarWindow *bar)
{
    // A modeless window has to outlive this call, hence the heap; it is deleted here only when
    // Create fails.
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
    DiskInfoDialog dialog(bar);
    dialog.DoModal();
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
    PreferencesDialog dialog(appState && appState->barWindow ? appState->barWindow : bar);
    dialog.DoModal();
}

void OpenGroupImport(BarWindow *bar)
{
    openProgmanImport();
}

void ExportGroupOf(BarWindow *bar, BarItem *item)
{
    exportGroupToProgman(item);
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
    // Folds any result other than IDOK into IDCANCEL, so a caller has just two values to tell
    // apart.
    return dialog.DoModal() == IDOK ? IDOK : IDCANCEL;
}

void CloseAllNotes()
{
    closeAllNotes();
}

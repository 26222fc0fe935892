// How bars end: the session's end, closing a popup bar, and closing the main bar, which saves
// everything, closes the popup bars and the companion, and ends the program.
#include "bar/bar_window.h"

#include "app/app_state.h"
#include "app/resource_companion.h"
#include "app/settings_store.h"
#include "bar/bar_dialogs.h"
#include "items/bar_item.h"
#include "platform/system/session.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

using namespace platform;

BOOL ClosingAllPopups = 0;

namespace {

// Popup bars are entries 1 and up of the application's bars; closing one takes it off that
// list, so work from a copy and skip any that have gone meanwhile.
void closePopupBars()
{
    if (!appState || appState->bars.size() < 2)
        return;
    const std::vector<BarWindow *> popups(appState->bars.begin() + 1, appState->bars.end());
    for (BarWindow *popup : popups)
        if (Window::IsLiveWindow(popup))
            popup->SendMessage(WM_CLOSE);
}

}  // namespace

void BarWindow::OnClose()
{
    if (PopupGroup != 0)
        ClosePopupBar();
    else
        CloseMainBar();
}

void BarWindow::ClosePopupBar()
{
    ShowWindow(SW_RESTORE);
    if (BarWindow *mainBar = appState->barWindow) {
        if (BarItem *groupItem = FindGroupItem(mainBar, PopupGroup, nullptr)) {
            GetWindowRect(&groupItem->PopupRect);
            groupItem->ShowState = ListMode ? 3 : 1;
        }
    }
    if (!ClosingAllPopups)
        DestroyWindow();
}

void BarWindow::CloseMainBar()
{
    if (appState->runningAsShell) {
        if (appState->confirmExit && AfxMessageBox(14, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The bar stays until the session ends around it.
        if (!ExitWindowsEx(EWX_LOGOFF, DWORD(-1)))
            AfxMessageBox(QStringLiteral("The session could not be ended."), MB_OK | MB_ICONSTOP);
        return;
    }
    if (appState->confirmExit && AfxMessageBox(48, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RemoveTrayIcon();
    ShowGroup(0);

    ClosingAllPopups = 1;
    closePopupBars();
    ClosingAllPopups = 0;

    saveAll(TRUE, TRUE);
    CloseAllNotes();
    closePopupBars();

    closeCompanionWindow();
    DestroyWindow();
    PostQuitMessage(0);
}

BOOL BarWindow::OnQueryEndSession()
{
    if (PopupGroup == 0) {
        ShowGroup(0);
        saveAll(TRUE, TRUE);
    }
    return TRUE;
}

void BarWindow::OnDestroy()
{
    if (PopupGroup == 0)
        AcceleratorTable::uninstall(this);
    if (ItemMenu) {
        // A popup bar's item menu may be the one the items use; they fall back to the main
        // bar's, or load their own, rather than keep a menu that is gone.
        if (appState && ItemMenu->GetSubMenu(0) == appState->itemMenu) {
            BarWindow *mainBar = appState->barWindow;
            appState->itemMenu = mainBar && mainBar != this && mainBar->ItemMenu
                                     ? mainBar->ItemMenu->GetSubMenu(0)
                                     : nullptr;
        }
        delete ItemMenu;
        ItemMenu = nullptr;
    }
}

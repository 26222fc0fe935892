// The bar's mouse and keyboard input: every client mouse message is routed to the item holding
// the capture, the item under the point, the group tabs or the bar itself.
#include "bar/bar_input.h"

#include "app/app_state.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/item_menu.h"
#include "items/new_group.h"
#include "launch/bubble_window.h"
#include "launch/prompt_dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

#include <algorithm>

using namespace platform;

namespace {

bool bubblesOn()
{
    // With other values of showTitles, OnMouseMove skips its hit testing unless an item holds the
    // capture.
    return appState->showTitles == 2 || appState->showTitles == 3;
}

bool eligible(const BarWindow *bar, const BarItem *item)
{
    // This is the test by which ShowGroup decides what to show. The two must agree, or the
    // keyboard could select an item that is not visible.
    return (item->BelongsTo == bar->CurrentGroup || item->ShowAlways) &&
           (item->Group == 0 || !appState->hideGroups);
}

bool holds(const BarWindow *bar, const BarItem *item)
{
    // Compares pointers and never reads through item, so it may be asked about an item that a
    // launch has already destroyed.
    return std::find(bar->Items.begin(), bar->Items.end(), item) != bar->Items.end();
}

}  // namespace

bool SelectNextItem(BarWindow *bar, bool forward)
{
    if (!bar)
        return false;
    const int n = int(bar->Items.size());
    // Starts just outside the list so that the first step lands on an end. With n = 3, going
    // forward turns -1 into 0, and going back turns 3 into (3 - 1 + 3) % 3 = 2.
    int index = forward ? -1 : n;
    if (BarItem *current = appState->currentItem) {
        current->Selected = 0;
        current->Invalidate(nullptr, TRUE);
        const auto at = std::find(bar->Items.begin(), bar->Items.end(), current);
        if (at != bar->Items.end())
            index = int(at - bar->Items.begin());
    }
    appState->currentItem = nullptr;
    // One full pass at most: with nothing eligible the selection stays empty.
    for (int step = 0; step < n; ++step) {
        index = forward ? (index + 1) % n : (index - 1 + n) % n;
        BarItem *item = bar->Items[index];
        if (!eligible(bar, item))
            continue;
        appState->currentItem = item;
        item->Selected = 1;
        item->Invalidate(nullptr, forward ? TRUE : FALSE);
        return true;
    }
    return false;
}

POINT BarWindow::ToItem(const BarItem *item, int x, int y) const
{
    // The way leads through screen coordinates because the item's owner may be a window other than
    // this bar, and ItemRect is relative to that owner. For an item of this bar at left 40, top
    // 30, the point (50, 35) becomes (10, 5).
    POINT p{x, y};
    if (!item)
        return p;
    ClientToScreen(&p);
    if (item->Owner && Window::IsLiveWindow(item->Owner))
        item->Owner->ScreenToClient(&p);
    p.x -= item->ItemRect.left;
    p.y -= item->ItemRect.top;
    return p;
}

void BarWindow::OnMouseMove(UINT flags, int x, int y)
{
    // The capture comes before hit testing and before the bubble setting. The item gets the
    // coordinates as they arrived, without ToItem.
    if (CaptureItem) {
        CaptureItem->OnMouseMove(flags, x, y);
        return;
    }
    if (!bubblesOn())
        return;
    if (BarItem *item = ItemAtPoint(this, x, y, TRUE)) {
        const POINT local = ToItem(item, x, y);
        item->OnMouseMove(flags, local.x, local.y);
        return;
    }
    const int group = HitTestTab(x, y);
    if (group > 0 && appState->barWindow) {
        if (BarItem *groupItem = FindGroupItem(appState->barWindow, group, nullptr)) {
            // On the main bar TabColumnWidth is 0 unless the tabs stand at the left, so this holds
            // only there. With 2 rows of 28 pixels, x from 0 to 55 lies in the strip, and the
            // bubble follows y instead of x.
            const bool leftStrip = x < TabRows * TabColumnWidth;
            ShowItemBubble(groupItem, leftStrip ? 0 : x, leftStrip ? y : 0);
            return;
        }
    }
    if (appState->bubble && appState->bubble->IsWindowVisible())
        HideBubble();
}

void BarWindow::OnLButtonDown(UINT flags, int x, int y)
{
    if (CaptureItem) {
        CaptureItem->OnLButtonDown(flags, x, y);
        return;
    }
    if (BarItem *item = ItemAtPoint(this, x, y, TRUE)) {
        const POINT local = ToItem(item, x, y);
        item->OnLButtonDown(flags, local.x, local.y);
        return;
    }
    TabClick(flags, x, y);
}

void BarWindow::OnLButtonUp(UINT flags, int x, int y)
{
    // A release matters only to an item that took the capture; otherwise it is dropped.
    if (CaptureItem)
        CaptureItem->OnLButtonUp(flags, x, y);
}

void BarWindow::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (CaptureItem) {
        LaunchItem(CaptureItem, flags, x, y);
        return;
    }
    if (BarItem *item = ItemAtPoint(this, x, y, FALSE)) {
        const POINT local = ToItem(item, x, y);
        LaunchItem(item, flags, local.x, local.y);
        return;
    }
    // A minimised bar is restored before tabs are considered, so the same double-click cannot also
    // add a group.
    if (IsIconic()) {
        ShowWindow(SW_RESTORE);
        return;
    }
    if (TabClick(flags, x, y))
        return;
    if (appState->dClickGroup || (flags & MK_SHIFT))
        AddNewGroup(nullptr);
}

void BarWindow::OnRButtonDown(UINT flags, int x, int y)
{
    if (CaptureItem) {
        CaptureItem->ShowItemMenu(flags, x, y);
        return;
    }
    const int group = HitTestTab(x, y);
    // HitTestTab has three kinds of answer here: above 0 is a group, 0 brings up a message, and
    // below 0 goes on to the items and then the bar's own menu.
    if (group == 0) {
        AfxMessageBox(36, MB_OK);
        return;
    }
    POINT screen{x, y};
    ClientToScreen(&screen);
    if (group > 0) {
        if (BarItem *groupItem = FindGroupItem(this, group, nullptr))
            groupItem->ShowItemMenuAt(screen);
        return;
    }
    if (BarItem *item = ItemAtPoint(this, x, y, FALSE)) {
        const POINT local = ToItem(item, x, y);
        item->ShowItemMenu(flags, local.x, local.y);
        return;
    }
    if (SysPopup)
        SysPopup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void BarWindow::OnNcLButtonUp(int, int, int, DWORD time)
{
    LastNcClickTime = time;
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    PrevNcClickTime = LastNcClickTime;
}

void BarWindow::OnNcLButtonDblClk(int, int, int)
{
    // No default processing: a double-click on the caption never maximises the bar.
    if (!Tucked)
        ToggleMinimize();
}

void BarWindow::OnNcRButtonUp(int hit, int, int)
{
    GroupUp(hit);
}

void BarWindow::GroupUp(int hit)
{
    // Tested as a bit, so each hit code containing 8 opens the preferences. Escape and Page Up
    // pass 0 and go on to the parent group.
    if (hit & 8) {
        OpenPreferences();
        return;
    }
    // The group's own item belongs to the parent group. Where no such item is found, the current
    // group is simply shown again.
    if (BarItem *groupItem = FindGroupItem(this, CurrentGroup, nullptr))
        CurrentGroup = groupItem->BelongsTo;
    ShowGroup(CurrentGroup);
}

void BarWindow::OnKeyDown(UINT vk, UINT, UINT)
{
    if (PopupGroup != 0)
        return;
    // GetKeyState is negative while a key is down. Combinations with Ctrl or Alt stop here, so the
    // item keys below work only without them.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return;
    BarItem *current = appState->currentItem;
    switch (int(vk)) {
    case VK_RETURN:
        if (current)
            LaunchItem(current, 0, 0, 0);
        return;
    case VK_ESCAPE:
    case VK_PRIOR:
        GroupUp(0);
        return;
    case VK_SPACE:
        if (current) {
            const RECT r = current->ScreenRect();
            current->ShowItemMenuAt(POINT{r.left, r.top});
        }
        return;
    case VK_LEFT:
    case VK_UP:
        SelectNextItem(this, false);
        return;
    case VK_RIGHT:
    case VK_DOWN:
        SelectNextItem(this, true);
        return;
    case VK_DELETE:
        // Delete and F1 are sent as menu commands, so keyboard and menu share one handler; 40034
        // is the id LoadMenus gives to Help.
        SendMessage(WM_COMMAND, 40010, 0);
        return;
    case VK_F1:
        SendMessage(WM_COMMAND, 40034, 0);
        return;
    default:
        break;
    }
    for (BarItem *item : Items) {
        if (item->AppHotKey.VirtualKey == 0 || item->AppHotKey.VirtualKey != vk)
            continue;
        // The launch may change Items while the loop walks it, so the loop must not continue
        // afterwards. Of two items with the same key, the first one is launched.
        LaunchItem(item, 0, 0, 0);
        // The launch may have taken the item off the bar.
        if (appState->trackApps && holds(this, item))
            item->Invalidate(nullptr, TRUE);
        return;
    }
}

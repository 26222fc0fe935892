/*
 * Turns mouse messages for bar items into clicks, launches and drags. OnLButtonDown records the
 * pressed item in the shared drag state and captures the mouse, OnMouseMove changes the pressed
 * look and the cursor as the pointer leaves or re-enters the cell, and OnLButtonUp ends the press
 * and either treats it as a click or moves or copies the item. ForgetItem clears the pointers that
 * the drag state, the bars and the application hold to an item. Mouse positions are in the bar's
 * client coordinates, like ItemRect.
 */
#include "items/bar_item.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/item_menu.h"
#include "launch/bubble_window.h"
#include "platform/res/resource_script.h"
#include "platform/ui/window.h"

#include <QImage>

using namespace platform;

namespace {

// One press in progress for the whole application.
struct DragState {
    BarItem *item = nullptr;   // the item pressed (buttonDown while set)
    bool cursorLoaded = false;
    bool dragCursorShown = false;
    bool savedCursor = false;  // the bar's own cursor is put back when this is set
};
DragState drag;

// Loaded on the first call and kept from then on. The image is null if the picture cannot be read,
// and OnMouseMove then shows the standard hand.
const QImage &dragCursorImage()
{
    static const QImage image = [] {
        QImage picture = QImage::fromData(pictureBytes(QStringLiteral("CURSOR"), ResId::of(1234)));
        if (!picture.isNull() && picture.width() > 32)
            picture = picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return picture;
    }();
    return image;
}

// Resets the flags without touching the cursor on screen; restoreCursor is the one that also
// brings the arrow back.
void forgetCursors()
{
    drag.cursorLoaded = false;
    drag.dragCursorShown = false;
    drag.savedCursor = false;
}

void restoreCursor()
{
    if (drag.savedCursor)
        Window::SetCursor(StdCursor::Arrow);
    forgetCursors();
}

// The right and bottom edges are outside, so neighbouring cells that share an edge never both
// match: with left 0 and right 40, x = 39 is in and 40 is out.
bool inRect(const RECT &r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool isPopupBar(const BarWindow *bar)
{
    return bar && bar->PopupGroup != 0;
}

}  // namespace

BarItem *PressedItem()
{
    return drag.item;
}

// item must still be a live object here, because its Owner is read when it is the pressed one.
void ForgetItem(BarItem *item)
{
    if (!item)
        return;
    if (drag.item == item) {
        drag.item = nullptr;
        restoreCursor();
        if (item->Owner && Window::GetCapture() == item->Owner)
            Window::ReleaseCapture();
    }
    if (appState) {
        for (BarWindow *bar : appState->bars) {
            if (bar->CaptureItem == item)
                bar->CaptureItem = nullptr;
            // Copies outlive the item they were made from (and the reverse); none may keep
            // naming it, or a later item at the same address would be taken for it.
            for (BarItem *other : bar->Items)
                if (other->Source == item)
                    other->Source = nullptr;
        }
        if (appState->currentItem == item)
            appState->currentItem = nullptr;
        if (appState->bubble && appState->bubble->targetItem() == item)
            appState->bubble->HideBubble();
    }
}

// Redraws only the item that loses the selection; the caller has to invalidate the newly selected
// one.
void SelectItem(BarItem *item)
{
    if (!item)
        return;
    item->Selected = 1;
    BarItem *current = appState->currentItem;
    // Without the second test, selecting the current item again would clear the flag just set.
    if (current && current != item) {
        current->Selected = 0;
        current->Invalidate(nullptr, TRUE);
    }
    appState->currentItem = item;
}

// offsets are added to the edges of ItemRect, so {2, 2, -2, -2} invalidates the cell less a
// two-pixel border. Null means the whole cell.
void BarItem::Invalidate(const RECT *offsets, BOOL erase)
{
    if (!Owner || !Window::IsLiveWindow(Owner))
        return;
    RECT r = ItemRect;
    if (offsets) {
        r.left += offsets->left;
        r.top += offsets->top;
        r.right += offsets->right;
        r.bottom += offsets->bottom;
    }
    Owner->InvalidateRect(&r, erase);
}

void BarItem::SetItemRect(const RECT &rect)
{
    // Called before and after the change, so that both the old place and the new one are
    // repainted.
    Invalidate(nullptr, TRUE);
    ItemRect = rect;
    Invalidate(nullptr, TRUE);
}

void BarItem::SetShown(BYTE shown)
{
    Shown = shown;
    if (shown == 0 && appState && appState->barWindow && Window::IsLiveWindow(appState->barWindow))
        appState->barWindow->InvalidateRect(&ItemRect, TRUE);
}

RECT BarItem::ScreenRect() const
{
    RECT r = ItemRect;
    if (Owner && Window::IsLiveWindow(Owner))
        Owner->ClientToScreen(&r);
    return r;
}

void BarItem::OnLButtonDown(UINT, int, int)
{
    HideBubble();
    forgetCursors();
    Pressed = 1;
    drag.item = this;
    Invalidate(nullptr, FALSE);
    if (Owner) {
        Owner->CaptureItem = this;
        // With the capture, the bar also receives the moves and the release that happen outside
        // its window.
        Owner->SetCapture();
    }
}

void BarItem::OnMouseMove(UINT, int x, int y)
{
    const bool running = RunningCount > 0 && appState->trackApps;
    if (drag.item != this || running) {
        // Another item's press in progress is no reason to show this one's title.
        if (!drag.item || running) {
            if (appState->showTitles == 2 || appState->showTitles == 3)
                ShowItemBubble(this, 0, 0);
        }
        return;
    }
    if (inRect(ItemRect, x, y)) {
        if (!Pressed) {
            Pressed = 1;
            Invalidate(nullptr, FALSE);
        }
        if (drag.dragCursorShown) {
            Window::SetCursor(StdCursor::Arrow);
            drag.dragCursorShown = false;
        }
        return;
    }
    if (Pressed) {
        Pressed = 0;
        Invalidate(nullptr, FALSE);
    }
    // Items cannot be dragged off a popup bar, so no drag cursor appears; OnLButtonUp makes the
    // same test.
    if (isPopupBar(Owner))
        return;
    if (!drag.cursorLoaded) {
        drag.cursorLoaded = !dragCursorImage().isNull();
        // Set even when the picture failed to load, since the hand cursor must be undone as well.
        drag.savedCursor = true;
    }
    drag.dragCursorShown = true;
    if (drag.cursorLoaded)
        Window::SetCursorImage(dragCursorImage(), POINT{0, 0});
    else
        Window::SetCursor(StdCursor::Hand);
}

void BarItem::OnLButtonUp(UINT flags, int x, int y)
{
    Pressed = 0;
    if (drag.item)
        restoreCursor();
    drag.item = nullptr;

    const bool config = Kind == ToolKind::Config;
    if (!config)
        SelectItem(this);

    BarWindow *owner = Owner;
    if (owner)
        owner->CaptureItem = nullptr;
    Window::ReleaseCapture();
    Invalidate(nullptr, FALSE);

    // Released over its own cell, the press was a click. Without singleLClick it only selects the
    // item.
    if (inRect(ItemRect, x, y)) {
        if (config)
            OpenPreferences();
        else if (appState->singleLClick)
            LaunchItem(this, flags, 0, 0);
        return;
    }
    if (!owner || isPopupBar(owner) || config)
        return;

    BarItem *target = nullptr;
    for (BarItem *item : owner->Items)
        if (item->Shown == 1 && inRect(item->ItemRect, x, y)) {
            target = item;
            break;
        }
    const BOOL copy = (flags & MK_SHIFT) ? TRUE : FALSE;
    if (!target) {
        // No visible item lies under the pointer, so the bar decides what a drop at this point
        // means.
        owner->DropItemOnTab(this, POINT{x, y}, copy);
        return;
    }
    auto indexOf = [owner](const BarItem *item) {
        for (size_t i = 0; i < owner->Items.size(); ++i)
            if (owner->Items[i] == item)
                return int(i);
        // Stands for "not in Items". A move needs the item's own position, but a copy can do
        // without it.
        return 9999;
    };
    const int targetIndex = indexOf(target);
    const int ownIndex = indexOf(this);
    if (targetIndex == ownIndex || (!copy && ownIndex == 9999))
        return;
    BarItem *moved = this;
    if (!copy) {
        // Removing the item first shifts the later ones down. In A B C D, dragging A onto C (index
        // 2) gives B C A D, after the target; dragging D onto B (index 1) gives A D B C, before
        // it.
        owner->Items.erase(owner->Items.begin() + ownIndex);
    } else {
        moved = copyTo(owner, FALSE);
        // Counts on copyTo having put the copy last in Items: only the pointer is taken out, to be
        // inserted at the target's place below.
        owner->Items.pop_back();
        moved->Selected = 0;
    }
    const int at = std::min(targetIndex, int(owner->Items.size()));
    owner->Items.insert(owner->Items.begin() + at, moved);
    // Laying the group out again clears the selection; the released item stays current.
    owner->ShowGroup(owner->CurrentGroup);
    SelectItem(this);
    owner->Invalidate(TRUE);
}

#include "bar/popup_bars.h"

#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"

#include <vector>

namespace {

// Where a popup bar opens when its group has never been shown in one.
constexpr RECT kFirstPopupRect{10, 10, 200, 200};

}  // namespace

BarItem *CopyToBar(BarWindow *target, BarItem *item, int belongsTo, BOOL save)
{
    if (!target || !item)
        return nullptr;
    BarItem *copy = item->copyTo(target, TRUE);
    copy->BelongsTo = BYTE(belongsTo);
    if (save)
        saveAll(TRUE, TRUE);
    return copy;
}

void RefreshPopupBars()
{
    if (!appState)
        return;
    for (size_t i = 1; i < appState->bars.size(); ++i)
        appState->bars[i]->ShowGroup(0);
}

void BarWindow::OpenGroupPopup(BarItem *groupItem)
{
    if (!appState)
        return;
    if (!groupItem)
        groupItem = appState->currentItem;
    if (!groupItem)
        return;
    BarWindow *mainBar = appState->barWindow;
    if (!mainBar)
        return;
    const int group = groupItem->Group;
    if (BarWindow *open = FindPopupBar(group)) {
        open->SetForegroundWindow();
        return;
    }

    // A group item shown on a popup bar is a copy; the rectangle and list mode are kept on the
    // group item of the main bar, which closing the popup bar writes to.
    BarItem *stored = FindGroupItem(mainBar, group, nullptr);
    if (!stored)
        stored = groupItem;
    RECT rect = kFirstPopupRect;
    if (stored->PopupRect.left != 0 || stored->PopupRect.right != 0)
        rect = stored->PopupRect;

    auto *popup = new BarWindow(group, stored->ShowState == 3);
    popup->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);

    // The main bar holds every item whatever its group; the copies on a popup bar all belong to
    // its group 0, so a nested group opened from a popup bar still finds its members there.
    const std::vector<BarItem *> members = mainBar->Items;
    for (BarItem *item : members)
        if (item->BelongsTo == group)
            CopyToBar(popup, item, 0, FALSE);

    // Ready first, so that a popup bar that sizes itself to its items places them as it goes.
    popup->Ready = 1;
    popup->ShowGroup(0);
    popup->ShowWindow(SW_SHOWNORMAL);
    popup->SetWindowText(stored->Name);
}

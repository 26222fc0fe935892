// Finding items on a bar.
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"

#include <algorithm>

namespace {

bool contains(const RECT &r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool isShownAt(const BarItem *item, int x, int y)
{
    return item && item->Shown == 1 && contains(item->ItemRect, x, y);
}

}  // namespace

// The Config item is tested first and separately, and only on a bar whose PopupGroup is 0. Hidden
// items never match.
BarItem *ItemAtPoint(BarWindow *bar, int x, int y, BOOL withConfig)
{
    if (!bar)
        return nullptr;
    if (withConfig && bar->PopupGroup == 0 && appState && isShownAt(appState->configItem, x, y))
        return appState->configItem;
    for (BarItem *item : bar->Items)
        if (isShownAt(item, x, y))
            return item;
    return nullptr;
}

// The comparison is case-sensitive and matches on the beginning, so an empty path matches the
// first item other than except. DeleteFromBar uses it to see whether another item still needs a
// shortcut file.
BarItem *FindItemByPathPrefix(BarWindow *bar, const QString &path, const BarItem *except)
{
    if (!bar)
        return nullptr;
    for (BarItem *item : bar->Items)
        if (item != except && item->TheApp.startsWith(path))
            return item;
    return nullptr;
}

// When nothing is found, index receives the number of items, or 0 without a bar, so the returned
// pointer has to be checked.
BarItem *FindGroupItem(BarWindow *bar, int group, int *index)
{
    if (!bar) {
        if (index)
            *index = 0;
        return nullptr;
    }
    for (size_t i = 0; i < bar->Items.size(); ++i) {
        if (bar->Items[i]->Group == group) {
            if (index)
                *index = int(i);
            return bar->Items[i];
        }
    }
    if (index)
        *index = int(bar->Items.size());
    return nullptr;
}

int IndexOfItem(BarWindow *bar, const BarItem *item)
{
    if (!appState)
        return -1;
    if (!bar)
        bar = appState->barWindow;
    // The bar is looked up among the application's bars before its Items are read, so a pointer to
    // a deleted bar yields -1.
    if (!bar || std::find(appState->bars.begin(), appState->bars.end(), bar) == appState->bars.end())
        return -1;
    const auto it = std::find(bar->Items.begin(), bar->Items.end(), item);
    return it == bar->Items.end() ? -1 : int(it - bar->Items.begin());
}

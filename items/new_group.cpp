/*
 * Numbers a new group one above the highest Group value among the bar's items and adds its item to
 * the current group; items using 1 and 3 lead to 4, and 2 stays unused.
 */
#include "items/new_group.h"

#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"

#include <algorithm>

BarItem *addNewGroup(BarWindow *bar, const QString &name)
{
    if (!bar || name.isEmpty())
        return nullptr;
    // Starting from 0, a bar without groups gets number 1.
    int largest = 0;
    for (const BarItem *item : bar->Items)
        largest = std::max(largest, int(item->Group));
    // Group numbers are one byte: past 255 the number would wrap to 0, which is no group.
    const int group = std::max(largest + 1, 1);
    if (group > 255)
        return nullptr;
    BarItem *item = new BarItem(bar, QStringLiteral("QORGROUP"), QString(), QString(), QString(), 0,
                                name, 1, BYTE(bar->CurrentGroup), BYTE(group), 0, 0, 1, -1, nullptr,
                                0, 0, 0x20);
    bar->Relayout(0, 0);
    InvalidateTabs(bar);
    return item;
}

void switchGroup(BarWindow *bar, int group)
{
    if (!bar)
        return;
    bar->ShowGroup(group);
}

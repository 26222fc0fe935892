/*
 * Builds the sequence of group tabs, works out how many rows they fill, and turns clicks and drops
 * on the tabs into group changes. Hits are looked up in TabEnds, TabGroups and TabRowOf, parallel
 * arrays in which one index stands for one tab. Clicks and drops share HitTestTab, whose -99 means
 * no tab, since 0 is the main group.
 */
#include "bar/group_tabs.h"

#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/gdi/device_context.h"

#include <algorithm>

using namespace platform;

namespace {

QString tabLabel(const QString &name)
{
    return (name.isEmpty() || !appState->tabText) ? QStringLiteral(" ") : name;
}

}  // namespace

std::vector<GroupTab> groupTabSequence(const BarWindow *bar)
{
    std::vector<GroupTab> tabs;
    tabs.push_back(GroupTab{0, nullptr, tabLabel(bar->MainGroupName)});
    for (BarItem *item : bar->Items)
        if (item->TheApp.contains(QLatin1String("QORGROUP")) && !item->PAlways)
            tabs.push_back(GroupTab{item->Group, item, tabLabel(item->Name)});
    return tabs;
}

int tabPad(const DeviceContext &dc)
{
    return std::max(12, int(dc.GetTextExtent(QStringLiteral("ee")).cx));
}

int tabAdvance(int labelWidth, int pad, int folderTabs, bool tabIcons)
{
    return labelWidth + (folderTabs == 1 ? 5 : 0) + (tabIcons ? 18 : 0) + pad;
}

int countTabRows(const std::vector<int> &advances, int rowLength)
{
    // With advances 60 and 60 and a length of 100, the first tab reaches 70 and the second 130, so
    // the second restarts at 10 in row 2. Without the onRow test, a tab longer than the row would
    // be retried forever.
    int pos = 10, rows = 1, onRow = 0;
    for (size_t i = 0; i < advances.size(); ++i) {
        pos += advances[i];
        if (rowLength < pos && onRow > 0) {
            pos = 10;
            ++rows;
            onRow = 0;
            --i;   // the same tab starts the new row
            continue;
        }
        ++onRow;
    }
    return rows;
}

int BarWindow::HitTestTab(int x, int y)
{
    if (PopupGroup != 0)
        return -99;
    const size_t n = std::min({TabEnds.size(), TabGroups.size(), TabRowOf.size()});
    if (x < TabRows * TabColumnWidth) {
        for (size_t i = 0; i < n; ++i)
            if (y < int(TabEnds[i]) && x < int(TabRowOf[i]) * TabColumnWidth)
                return TabGroups[i];
        return -99;
    }
    if (y >= TabRows * TabRowHeight)
        return -99;
    // Rows count from 1: at height 20, a tab in row 2 is tested against y < 40. The first match
    // wins, so tabs of earlier rows must come first in the arrays.
    for (size_t i = 0; i < n; ++i)
        if (x < int(TabEnds[i]) && y < int(TabRowOf[i]) * TabRowHeight)
            return TabGroups[i];
    return -99;
}

BOOL BarWindow::TabClick(UINT, int x, int y)
{
    const int group = HitTestTab(x, y);
    if (group == -99)
        return FALSE;
    // A group tab stands for its group item; switching to its group is what the item does.
    ShowGroup(group);
    return TRUE;
}

void BarWindow::DropItemOnTab(BarItem *item, POINT pt, BOOL copy)
{
    const int group = HitTestTab(pt.x, pt.y);
    if (group == -99 || !item)
        return;
    // From here on item is the copy, so the original keeps its group.
    if (copy)
        item = item->copyTo(this, FALSE);
    item->BelongsTo = BYTE(group);
    ShowGroup(CurrentGroup);
    saveAll(TRUE, TRUE);
}

#pragma once
// The group tabs of the main bar: the main group first, then every group item not hidden from
// the tabs, in the order of the bar's items.
#include <QString>
#include <vector>

namespace platform {
class DeviceContext;
}

class BarItem;
class BarWindow;

struct GroupTab {
    int group = 0;              // 0 for the main group
    BarItem *item = nullptr;    // null for the main group
    QString label;              // " " when the name is empty or tab texts are off
};

std::vector<GroupTab> groupTabSequence(const BarWindow *bar);

// The spacing added to every tab: the width of "ee" in the selected font, at least 12.
int tabPad(const platform::DeviceContext &dc);
// How far one tab advances the running position along its row.
int tabAdvance(int labelWidth, int pad, int folderTabs, bool tabIcons);

// Rows (top tabs) or columns (left tabs) the tabs need: a row ends when the running position,
// starting at 10, passes the length of the item area; a tab longer than a row still gets one.
int countTabRows(const std::vector<int> &advances, int rowLength);

// The group tabs: their sequence, the hit test on the tab records, switching and dropping.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "bar/group_tabs.h"

#include <QDir>
#include <QFile>
#include <vector>

using namespace platform;
using namespace bartest;

namespace {

// Checks the group tabs mostly without painting them: setTabs writes tab records straight into the
// main bar, and the tests then ask which group a point hits, click a tab or drop an item on one.
// The three record vectors run in parallel, one entry per tab, and the strip size tells which band
// a row number covers. Other tests compare groupTabSequence with the flags of the group items.
// Shown and VisibleCount describe the group on display, so a group is switched to before they are
// read.
class GroupTabs : public BarLayoutTest {
protected:
    // strip is the thickness of one row of tabs: a height when folderTabs is 1, a width when it is
    // 2, and unused when it is 0.
    void setTabs(char folderTabs, int strip, int rows, std::vector<WORD> ends,
                 std::vector<WORD> groups, std::vector<WORD> rowOf)
    {
        bar()->FolderTabs = folderTabs;
        bar()->TabColumnWidth = folderTabs == 2 ? strip : 0;
        bar()->TabRowHeight = folderTabs == 1 ? strip : 0;
        bar()->TabRows = rows;
        bar()->TabEnds = ends;
        bar()->TabGroups = groups;
        bar()->TabRowOf = rowOf;
    }
};

// The expected group is that of the first record whose end lies beyond x and whose row's lower
// edge lies beyond y, both limits exclusive. With strips of 28, (150, 10) passes the ends 50 and
// 120 and stops at 200, although that tab sits in row 2; (200, 40) misses because 200 is not less
// than 200.
TEST_F(GroupTabs, HitTestOnTopTabs)
{
    setTabs(1, 28, 2, {50, 120, 200}, {0, 3, 7}, {1, 1, 2});
    struct Case {
        int x, y, group;
    };
    const Case cases[] = {
        {0, 0, 0},      {49, 27, 0},   {50, 10, 3},    {119, 10, 3},
        {150, 10, 7},   // beyond the upper row's last tab, within the lower row's band
        {30, 40, 7},    {199, 55, 7},  {200, 40, -99}, // beyond the lower row's last tab
        {20, 56, -99},  // below the strip
        {20, 300, -99},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bar()->HitTestTab(c.x, c.y), c.group) << c.x << "," << c.y;
}

// The axes swap here: ends run down y and bands of 25 run across x. (30, 50) is past the first
// column, so the end 90 in column 2 answers with group 7, while (10, 200) fails on the exclusive
// end 200.
TEST_F(GroupTabs, HitTestOnLeftTabs)
{
    setTabs(2, 25, 2, {80, 200, 90}, {0, 3, 7}, {1, 1, 2});
    struct Case {
        int x, y, group;
    };
    const Case cases[] = {
        {10, 50, 0},  {24, 79, 0},   {10, 150, 3}, {10, 200, -99}, {30, 50, 7},
        {49, 89, 7},  {30, 100, -99}, {60, 50, -99}, {200, 10, -99},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bar()->HitTestTab(c.x, c.y), c.group) << c.x << "," << c.y;
}

TEST_F(GroupTabs, NoTabsAndPopupBarsHitNothing)
{
    setTabs(0, 0, 1, {50}, {0}, {1});
    EXPECT_EQ(bar()->HitTestTab(5, 5), -99);
    auto *popup = new BarWindow(4, FALSE);
    // On the main bar with top tabs these records would answer group 0, since 5 is below both 50
    // and 28; the popup bar still reports -99.
    popup->TabRowHeight = 28;
    popup->TabEnds = {50};
    popup->TabGroups = {0};
    popup->TabRowOf = {1};
    EXPECT_EQ(popup->HitTestTab(5, 5), -99);
}

TEST_F(GroupTabs, TheSequenceIsTheMainGroupThenTheGroupsNotHidden)
{
    addGroup(bar(), 1, "Games");
    addItem(bar(), "C:\\A.EXE");
    addGroup(bar(), 2, "Work", 1);   // nested groups have tabs too
    // PAlways keeps this group out of the sequence, so the expected groups jump from 2 to 4.
    addGroup(bar(), 3, "Secret")->PAlways = 1;
    addGroup(bar(), 4, "")->Name.clear();   // a name left empty after construction
    bar()->MainGroupName = "Home";
    struct Case {
        BOOL tabText;
        std::vector<QString> labels;
    };
    // An empty name becomes a single space, and with tabText off every label does.
    const Case cases[] = {{1, {"Home", "Games", "Work", " "}}, {0, {" ", " ", " ", " "}}};
    for (const Case &c : cases) {
        appState->tabText = c.tabText;
        const std::vector<GroupTab> tabs = groupTabSequence(bar());
        ASSERT_EQ(tabs.size(), 4u);
        const int groups[] = {0, 1, 2, 4};
        for (size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i].group, groups[i]);
            EXPECT_EQ(tabs[i].label, c.labels[i]) << i;
        }
        EXPECT_EQ(tabs[0].item, nullptr);
        EXPECT_EQ(tabs[1].item, bar()->Items[0]);
    }
}

TEST_F(GroupTabs, AGroupHiddenFromTheTabsKeepsItsItems)
{
    BarItem *group = addGroup(bar(), 3, "Secret");
    group->PAlways = 1;
    addItems(2, 3);
    bar()->ShowGroup(0);
    EXPECT_EQ(group->Shown, 1);
    for (const GroupTab &tab : groupTabSequence(bar()))
        EXPECT_NE(tab.group, 3);
    // Having no tab does not stop a group from being shown. Its two items become the visible ones,
    // and the group item, which belongs to group 0, goes out of view but stays in Items.
    bar()->ShowGroup(3);
    EXPECT_EQ(bar()->CurrentGroup, 3);
    EXPECT_EQ(bar()->VisibleCount, 2);
    EXPECT_EQ(bar()->Items.size(), 3u);
    EXPECT_EQ(bar()->Items[1]->Shown, 1);
    EXPECT_EQ(group->Shown, 0);
}

TEST_F(GroupTabs, HideGroupsHidesGroupItemsButNotTheirTabs)
{
    BarItem *games = addGroup(bar(), 1, "Games");
    // Group 2 has no group item, so this adds no tab, yet ShowAlways puts the item on view in
    // group 0. That makes 3 visible items, or 2 once Games is hidden.
    BarItem *always = addItem(bar(), "C:\\ALWAYS.EXE", 2);
    always->ShowAlways = 1;
    addItems(1);
    for (BOOL hide : {0, 1}) {
        appState->hideGroups = hide;
        bar()->ShowGroup(0);
        EXPECT_EQ(games->Shown, hide ? 0 : 1);
        EXPECT_EQ(always->Shown, 1);
        EXPECT_EQ(bar()->VisibleCount, hide ? 2 : 3);
        EXPECT_EQ(groupTabSequence(bar()).size(), 2u);
    }
}

TEST_F(GroupTabs, ClickingATabSwitchesGroups)
{
    addGroup(bar(), 6, "Six");
    addItems(1, 6);
    setTabs(1, 28, 1, {50, 120}, {0, 6}, {1, 1});
    EXPECT_TRUE(bar()->TabClick(0, 60, 10));
    EXPECT_EQ(bar()->CurrentGroup, 6);
    EXPECT_EQ(bar()->Items[1]->Shown, 1);
    // A click past the last end, 120, returns false and leaves the current group alone.
    EXPECT_FALSE(bar()->TabClick(0, 300, 10));
    EXPECT_EQ(bar()->CurrentGroup, 6);
    EXPECT_TRUE(bar()->TabClick(0, 5, 5));
    EXPECT_EQ(bar()->CurrentGroup, 0);
    EXPECT_EQ(bar()->Items[1]->Shown, 0);
}

TEST_F(GroupTabs, DroppingOnATabMovesOrDuplicates)
{
    struct Case {
        const char *what;
        POINT pt;
        BOOL copy;
        int itemGroup;   // of the dragged item afterwards
        size_t count;
        int copyGroup;   // of the new item, -1 none
    };
    const Case cases[] = {
        {"moved to group 6", {60, 10}, FALSE, 6, 3, -1},
        {"copied to group 6", {60, 10}, TRUE, 0, 4, 6},
        {"onto its own group", {5, 5}, FALSE, 0, 3, -1},
        {"copied into its own group", {5, 5}, TRUE, 0, 4, 0},
        {"not on a tab", {300, 10}, TRUE, 0, 3, -1},
    };
    for (const Case &c : cases) {
        // A move changes the dragged item's group, so each case starts from a new bar with three
        // items: Six, Edit and P0. Ready is set again because SetUp set it on an earlier bar.
        closeBars();
        appState->barWindow = new BarWindow(0, FALSE);
        bar()->Ready = 1;
        // The drop saves everything, the icon cache included, into the data folder.
        QDir().mkpath(env.root() + "/data");
        appState->dataPath = env.root() + "/data/";
        addGroup(bar(), 6, "Six");
        BarItem *item = addItem(bar(), "C:\\EDIT.EXE", 0, 0, "Edit");
        addItems(1);
        setTabs(1, 28, 1, {50, 120}, {0, 6}, {1, 1});
        bar()->ShowGroup(0);
        bar()->DropItemOnTab(item, c.pt, c.copy);
        EXPECT_EQ(item->BelongsTo, c.itemGroup) << c.what;
        ASSERT_EQ(bar()->Items.size(), c.count) << c.what;
        // Only a copy adds an item, taking the count from 3 to 4. It comes last in Items, and its
        // null Source shows that it is not tied to the dragged item as a mirror would be.
        if (c.copyGroup >= 0) {
            BarItem *copy = bar()->Items.back();
            EXPECT_NE(copy, item) << c.what;
            EXPECT_EQ(copy->TheApp, "C:\\EDIT.EXE") << c.what;
            EXPECT_EQ(copy->Name, "Edit") << c.what;
            EXPECT_EQ(copy->BelongsTo, c.copyGroup) << c.what;
            EXPECT_EQ(copy->Source, nullptr) << c.what;
            EXPECT_EQ(copy->Shown, c.copyGroup == 0 ? 1 : 0) << c.what;
        }
        EXPECT_EQ(item->Shown, c.itemGroup == 0 ? 1 : 0) << c.what;
    }
    EXPECT_TRUE(QFile::exists(env.root() + "/data/QORDOCK.BCF"));
}

}  // namespace

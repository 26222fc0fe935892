// The bar's geometry: cells, automatic sizing and its anchoring, the placing of the fixed tools
// and items, the tab strip, and the size handlers.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "bar/group_tabs.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "tests/platform/ui/window_fixture.h"

#include <QApplication>
#include <vector>

using namespace platform;
using namespace bartest;

namespace {

// snapToCells changes w and h in place. With autoSize 0 the width is rounded down to whole columns
// and the height follows from the count of visible items; with 1 the height is rounded and the
// width follows; with 2 both are rounded and the count has no effect. No result is smaller than
// one cell.
TEST(CellArithmetic, SnapsToWholeCellsAndCountsTheCellsNeeded)
{
    struct Case {
        const char *what;
        int w, h, autoSize, visible;
        int wantW, wantH;
    };
    // The first row has 167 pixels, which hold 4 columns, so 20 items need 5 rows, or 200 pixels.
    // With 21 items the division leaves a remainder and is rounded up to 6 rows. In the last row
    // -50 is first raised to one column, and 3 items then need 3 rows.
    const Case cases[] = {
        {"20 cells, 4 columns, vertical", 4 * 40 + 7, 3 * 40, 0, 20, 4 * 40, 5 * 40},
        {"20 cells, 2 rows, horizontal", 3 * 40, 2 * 40 + 39, 1, 20, 10 * 40, 2 * 40},
        {"21 cells, 4 columns: a partial row", 4 * 40, 40, 0, 21, 4 * 40, 6 * 40},
        {"an empty group keeps one row", 4 * 40, 5 * 40, 0, 0, 4 * 40, 40},
        {"an empty group keeps one column", 4 * 40, 5 * 40, 1, 0, 40, 5 * 40},
        {"no automatic sizing keeps whole cells", 4 * 40 + 39, 2 * 40 + 1, 2, 30, 4 * 40, 2 * 40},
        {"smaller than one cell is one cell", 10, 3, 2, 0, 40, 40},
        {"negative sizes are one cell", -50, -50, 0, 3, 40, 3 * 40},
    };
    for (const Case &c : cases) {
        int w = c.w, h = c.h;
        snapToCells(w, h, 40, 40, c.autoSize, c.visible);
        EXPECT_EQ(w, c.wantW) << c.what;
        EXPECT_EQ(h, c.wantH) << c.what;
    }
}

// The side is a pair of flags: 16 or 8 for the left or right half, 0x40 or 0x20 for the upper or
// lower half. The window's left and top edges decide, not its centre: the window at 400,300 has
// its centre at 450,350, yet still counts as upper left on an 800 by 600 screen.
TEST(CellArithmetic, ScreenSideAnchorsByTheQuadrant)
{
    struct Case {
        RECT window;
        int side;
    };
    const Case cases[] = {
        {{10, 10, 100, 100}, 16 | 0x40},
        {{500, 10, 600, 100}, 8 | 0x40},
        {{10, 400, 100, 500}, 16 | 0x20},
        {{500, 400, 600, 500}, 8 | 0x20},
        {{400, 300, 500, 400}, 16 | 0x40},      // exactly the middle is not beyond it
        {{-300, -200, 50, 50}, 16 | 0x40},      // off the screen's left and top edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(screenSideOf(c.window, 800, 600), c.side) << c.window.left << "," << c.window.top;
}

// A row starts with 10 pixels used, and a tab wraps when adding its advance would pass the length;
// reaching the length exactly still fits. The first tab in a row stays there even if it is too
// long, so 300 and 20 in a length of 100 give two rows and not an empty one before them. No tabs
// still count as one row.
TEST(TabRows, WrapWhenTheTabsPassTheItemArea)
{
    struct Case {
        const char *what;
        std::vector<int> advances;
        int length, rows;
    };
    const Case cases[] = {
        {"one tab", {50}, 200, 1},
        {"all fit: 10 + 3 x 60 = 190", {60, 60, 60}, 190, 1},
        {"one pixel short wraps the last", {60, 60, 60}, 189, 2},
        {"a tab longer than the row has a row to itself", {300, 20}, 100, 2},
        {"two long tabs, two rows", {300, 300}, 100, 2},
        {"every tab its own row", {60, 60, 60}, 69, 3},
        {"no tabs", {}, 100, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countTabRows(c.advances, c.length), c.rows) << c.what;
}

// Each test starts from the fixture's SetUp: autoSize 2, Ready set and an outer size of 4 by 2
// cells at 100,100. A test that needs automatic sizing has to set autoSize itself before it calls
// ShowGroup.
class BarGeometry : public BarLayoutTest {};

TEST_F(BarGeometry, AnEmptyGroupOnAVerticallySizingBarKeepsOneRow)
{
    appState->autoSize = 0;
    // These items belong to group 1, so showing group 0 finds nothing to place. The bar starts two
    // rows high, which makes the single row expected below a real change of size.
    addItems(3, 1);
    bar()->ShowGroup(0);
    EXPECT_EQ(bar()->VisibleCount, 0);
    const RECT r = windowRect();
    EXPECT_EQ(r.Width(), outerWidth(4));
    EXPECT_EQ(r.Height(), outerHeight(1));
    RECT client;
    bar()->GetClientRect(&client);
    EXPECT_EQ(client.Height(), cellH());
}

TEST_F(BarGeometry, TwentyCellsGiveFiveRowsOrTenColumns)
{
    addItems(20);
    struct Case {
        int autoSize, cols, rows;   // start in cells
        int wantCols, wantRows;
    };
    // Twenty items in 4 columns need 5 rows, and in 2 rows need 10 columns. With autoSize 2 the
    // bar stays at 3 by 2 cells, although only six items fit.
    const Case cases[] = {{0, 4, 2, 4, 5}, {1, 3, 2, 10, 2}, {2, 3, 2, 3, 2}};
    for (const Case &c : cases) {
        appState->autoSize = c.autoSize;
        // The bar is placed anew for each case, because ShowGroup may have resized it in the case
        // before.
        place(RECT{20, 20, 20 + outerWidth(c.cols), 20 + outerHeight(c.rows)});
        bar()->ShowGroup(0);
        EXPECT_EQ(bar()->VisibleCount, 20);
        const RECT r = windowRect();
        EXPECT_EQ(r.Width(), outerWidth(c.wantCols)) << c.autoSize;
        EXPECT_EQ(r.Height(), outerHeight(c.wantRows)) << c.autoSize;
        EXPECT_EQ(bar()->LastRect, r);
        // The last item is in the last cell of the grid.
        const RECT last = bar()->Items.back()->ItemRect;
        // The last index is 19: row 4, column 3 with 4 columns, or row 1, column 9 with 10. The
        // item area starts one pixel down, hence the 1 added to the vertical edges. For autoSize 2
        // the same arithmetic would give row 6, below that bar's two rows.
        const int lastRow = (20 - 1) / c.wantCols, lastCol = (20 - 1) % c.wantCols;
        if (c.autoSize != 2)
            EXPECT_EQ(last, (RECT{lastCol * cellW(), 1 + lastRow * cellH(), (lastCol + 1) * cellW(),
                                   1 + (lastRow + 1) * cellH()}))
                << c.autoSize;
    }
}

// ShowGroup leaves the window alone when the size it works out differs by at most 5 pixels in both
// directions; a difference of 6 in either one resizes it. The items are placed in both cases.
TEST_F(BarGeometry, SmallChangesReplaceWithoutMoving)
{
    appState->autoSize = 0;
    addItems(8);
    struct Case {
        int extraW, extraH;
        bool moves;
    };
    const Case cases[] = {{5, 0, false}, {0, 5, false}, {5, 5, false}, {6, 0, true}, {0, -6, true}};
    for (const Case &c : cases) {
        const RECT start{100, 100, 100 + outerWidth(4) + c.extraW, 100 + outerHeight(2) + c.extraH};
        place(start);
        // The rectangles are emptied first, so that the check at the end of the loop can pass only
        // if this ShowGroup call has placed the items again.
        for (BarItem *item : bar()->Items)
            item->ItemRect = RECT{};
        bar()->ShowGroup(0);
        const RECT r = windowRect();
        if (c.moves) {
            EXPECT_EQ(r.Height(), outerHeight(2)) << c.extraW << "," << c.extraH;
        } else {
            EXPECT_EQ(r, start) << c.extraW << "," << c.extraH;
        }
        // Either way the items have their cells.
        EXPECT_EQ(bar()->Items[5]->ItemRect, (RECT{cellW(), 1 + cellH(), 2 * cellW(), 1 + 2 * cellH()}))
            << c.extraW << "," << c.extraH;
    }
}

// The edge that stays put depends on the half of the screen the window is in: in the right half
// the right edge is kept when the width changes, in the lower half the bottom edge when the height
// changes. Twelve items turn the 2 by 2 start into six rows or six columns.
TEST_F(BarGeometry, AutomaticSizingGrowsAwayFromTheNearScreenEdges)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    addItems(12);
    struct Case {
        const char *what;
        int autoSize;
        int x, y;
        bool keepRight, keepBottom;
    };
    const Case cases[] = {
        {"upper left grows down", 0, 20, 20, false, false},
        {"lower half grows up", 0, 20, sh - 150, false, true},
        {"upper left grows right", 1, 20, 20, false, false},
        {"right half grows left", 1, sw - 150, 20, true, false},
        {"lower right grows left", 1, sw - 150, sh - 150, true, true},
    };
    for (const Case &c : cases) {
        appState->autoSize = c.autoSize;
        const RECT start{c.x, c.y, c.x + outerWidth(2), c.y + outerHeight(2)};
        place(start);
        bar()->ShowGroup(0);
        const RECT r = windowRect();
        // If the size had not changed, the edge checks below would hold without showing anything
        // about the anchoring, so the test stops here.
        ASSERT_NE(r, start) << c.what;
        if (c.keepRight)
            EXPECT_EQ(r.right, start.right) << c.what;
        else
            EXPECT_EQ(r.left, start.left) << c.what;
        if (c.keepBottom)
            EXPECT_EQ(r.bottom, start.bottom) << c.what;
        else
            EXPECT_EQ(r.top, start.top) << c.what;
        if (c.autoSize == 0)
            EXPECT_EQ(r.Height(), outerHeight(6)) << c.what;
        else
            EXPECT_EQ(r.Width(), outerWidth(6)) << c.what;
    }
}

TEST_F(BarGeometry, TheFixedToolsComeFirstAndThePreferencesCellIsNarrowed)
{
    // Stand-ins for the tool windows: child windows of the bar.
    Window clock, memory;
    clock.CreateEx(0, "clock", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, bar());
    memory.CreateEx(0, "memory", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, bar());
    // The pointers are set to plain Window objects, so code that runs while they are in place may
    // use only what Window itself provides.
    appState->clockTool = reinterpret_cast<ClockWindow *>(&clock);
    appState->memoryTool = reinterpret_cast<MemoryWindow *>(&memory);
    BarItem *config = new BarItem(bar(), "QORCONFIG", "", "", "", 0, "CONFIG", 1, 0, 0, 0, 0, 0,
                                  -1, nullptr, 0, 0, 32);
    addItems(2);
    // This item of another group takes index 2 in Items but no cell, so Items[3] has to follow
    // directly after Items[1] in the grid.
    BarItem *hidden = addItem(bar(), "C:\\OTHER.EXE", 3);
    addItems(1);

    bar()->ShowGroup(0);
    // The count covers the three fixed tools as well as the three items of group 0.
    EXPECT_EQ(bar()->VisibleCount, 3 + 3);
    RECT r;
    clock.GetWindowRect(&r);
    bar()->ScreenToClient(&r);
    EXPECT_EQ(r, (RECT{0, 1, cellW(), 1 + cellH()}));
    memory.GetWindowRect(&r);
    bar()->ScreenToClient(&r);
    EXPECT_EQ(r, (RECT{cellW(), 1, 2 * cellW(), 1 + cellH()}));
    // Top moves down by a quarter of the height, then the bottom up by a quarter of what is left
    // (division toward zero).
    const int top = 1 + cellH() / 4;
    // With 40 pixel cells the top is 11, and the bottom is 41 + (11 - 41) / 4 = 41 - 7 = 34.
    // Rounding the negative quotient down instead would give 33.
    const int bottom = 1 + cellH() + (top - (1 + cellH())) / 4;
    EXPECT_EQ(config->ItemRect, (RECT{2 * cellW(), top, 3 * cellW(), bottom}));
    // The tools fill the first three of the four columns, which leaves one cell in the first row
    // for Items[0]; Items[1] starts the second row.
    EXPECT_EQ(bar()->Items[0]->ItemRect, (RECT{3 * cellW(), 1, 4 * cellW(), 1 + cellH()}));
    EXPECT_EQ(bar()->Items[1]->ItemRect, (RECT{0, 1 + cellH(), cellW(), 1 + 2 * cellH()}));
    EXPECT_EQ(hidden->Shown, 0);
    EXPECT_EQ(bar()->Items[3]->ItemRect, (RECT{cellW(), 1 + cellH(), 2 * cellW(), 1 + 2 * cellH()}));

    appState->clockTool = nullptr;
    appState->memoryTool = nullptr;
    clock.DestroyWindow();
    memory.DestroyWindow();
}

TEST_F(BarGeometry, ACellMayOverhangTheClientAreaByFivePixels)
{
    addItems(3);
    struct Case {
        int clientW;
        bool thirdOnFirstRow;
    };
    // The third cell ends at 120. A client width of 115 leaves it 5 pixels over the edge and it
    // stays in the first row; at 114 it is 6 over and wraps. The fixture's autoSize 2 keeps these
    // odd widths from being resized away.
    const Case cases[] = {{3 * 40 - 5, true}, {3 * 40 - 6, false}, {3 * 40, true}};
    for (const Case &c : cases) {
        place(RECT{100, 100, 100 + c.clientW + frameX(), 100 + outerHeight(3)});
        bar()->ShowGroup(0);
        const RECT third = bar()->Items[2]->ItemRect;
        if (c.thirdOnFirstRow)
            EXPECT_EQ(third, (RECT{80, 1, 120, 41})) << c.clientW;
        else
            EXPECT_EQ(third, (RECT{0, 41, 40, 81})) << c.clientW;
    }
}

TEST_F(BarGeometry, MinimumTrackingSizeOnlyWithLiveItems)
{
    // All the values differ, so a field that the handler overwrites or mixes up with another shows
    // in the comparison.
    const MINMAXINFO untouched{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    auto ask = [&] {
        MINMAXINFO info = untouched;
        bar()->SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&info));
        return info;
    };
    appState->itemsCreated = 0;
    MINMAXINFO info = ask();
    EXPECT_EQ(info.ptMinTrackSize, untouched.ptMinTrackSize);

    addItems(1);
    // The tab fields are set by hand, without UpdateTabMetrics, so that the sums below do not
    // depend on a font.
    bar()->FolderTabs = 2;
    bar()->TabColumnWidth = 25;
    bar()->TabRows = 2;
    bar()->TabRowHeight = 7;   // counted once whatever TabRows is
    appState->titleHeight = 15;
    info = ask();
    // The column width is multiplied by TabRows, giving 50 here, so the least width is 64 plus one
    // cell. The least height is 54 plus one cell.
    EXPECT_EQ(info.ptMinTrackSize.x, 2 * 25 + 8 + 6 + appState->cellWidth);
    EXPECT_EQ(info.ptMinTrackSize.y, 8 + 6 + appState->cellHeight + 15 + 18 + 7);
    EXPECT_EQ(info.ptMaxTrackSize, untouched.ptMaxTrackSize);
    EXPECT_EQ(info.ptMaxSize, untouched.ptMaxSize);
}

TEST_F(BarGeometry, LeftTabsWrapWhenTheirLengthExceedsTheItemArea)
{
    appState->tabText = 1;
    appState->tabIcons = 0;
    bar()->FolderTabs = 2;
    UpdateTabMetrics();
    addGroup(bar(), 1, "Games and amusements");
    addGroup(bar(), 2, "Office programs");
    // With hideGroups set, a group item whose PAlways is 1 gets no tab, so its label is left out
    // of the total measured below.
    addGroup(bar(), 3, "Hidden")->PAlways = 1;
    appState->hideGroups = 1;

    // The length of the tabs along the item area.
    DeviceContext dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(appState->tabFontObj.get());
    const int pad = tabPad(dc);
    int total = 10;
    for (const char *label : {"Main", "Games and amusements", "Office programs"})
        total += int(dc.GetTextExtent(label).cx) + pad;

    struct Case {
        int rows;   // item area height in cells
        int wantTabRows;
    };
    // This is the total rounded up to whole cells, the smallest item area that holds the tabs in
    // one row. If the total were 290 with 40 pixel cells, 8 rows give 320 and fit, while 7 give
    // 280 and force a second row of tabs.
    const int fitRows = (total + cellH() - 1) / cellH();
    const Case cases[] = {{fitRows, 1}, {fitRows - 1, 2}};
    for (const Case &c : cases) {
        const int h = c.rows * cellH();
        // FitToCells takes the outer size and may change TabRows, so the width is worked out again
        // from the current value on each pass.
        int cx = bar()->TabColumnWidth * bar()->TabRows + frameX() + 2 * cellW();
        int cy = h + frameY();
        bar()->FitToCells(cx, cy);
        EXPECT_EQ(bar()->TabRows, c.wantTabRows) << c.rows << " rows, tabs " << total;
        EXPECT_EQ(cy, h + frameY());
    }
    EXPECT_GT(bar()->TabColumnWidth, 0);
}

// The steps run on one bar, each from the state the last one left. Room for tabs on the left is
// gained or given up at the window's left edge, room for tabs on top at its bottom edge, so the
// item area keeps its size throughout.
TEST_F(BarGeometry, SwitchingTabPlacementOrFontKeepsTheItemArea)
{
    appState->tabIcons = 0;
    addItems(2);
    bar()->FolderTabs = 0;
    UpdateTabMetrics();
    bar()->ShowGroup(0);
    auto itemArea = [&] {
        RECT c;
        bar()->GetClientRect(&c);
        // Of the two tab sizes at most one is above zero, so the same subtraction serves for tabs
        // on the left, on top or absent.
        return SIZE{c.right - bar()->TabColumnWidth * bar()->TabRows,
                    c.bottom - bar()->TabRowHeight * bar()->TabRows};
    };
    const SIZE area = itemArea();

    struct Step {
        const char *what;
        char folderTabs;
        int fontHeight;
    };
    const Step steps[] = {{"tabs on the left", 2, -11},
                          {"a larger font", 2, -20},
                          {"tabs on top", 1, -20},
                          {"a smaller font", 1, -11},
                          {"no tabs", 0, -11}};
    for (const Step &s : steps) {
        const RECT before = windowRect();
        const int oldColumn = bar()->TabColumnWidth, oldRow = bar()->TabRowHeight;
        bar()->FolderTabs = s.folderTabs;
        appState->tabFont.lfHeight = s.fontHeight;
        UpdateTabMetrics();
        const RECT after = windowRect();
        // The change is not multiplied by TabRows, so this holds as long as the tabs stay in a
        // single row. Going from left to top moves two edges at once: the left one inward by the
        // old column, the bottom one down by the new row.
        EXPECT_EQ(after.left, before.left - (bar()->TabColumnWidth - oldColumn)) << s.what;
        EXPECT_EQ(after.right, before.right) << s.what;
        EXPECT_EQ(after.top, before.top) << s.what;
        EXPECT_EQ(after.bottom, before.bottom + (bar()->TabRowHeight - oldRow)) << s.what;
        const SIZE now = itemArea();
        EXPECT_EQ(now.cx, area.cx) << s.what;
        EXPECT_EQ(now.cy, area.cy) << s.what;
        // Escapement is in tenths of a degree, so 900 is text running upward beside the items.
        EXPECT_EQ(appState->tabFontObj->escapement(), s.folderTabs == 2 ? 900 : 0) << s.what;
        EXPECT_EQ(bar()->TabColumnWidth > 0, s.folderTabs == 2) << s.what;
        EXPECT_EQ(bar()->TabRowHeight > 0, s.folderTabs == 1) << s.what;
    }
}

TEST_F(BarGeometry, TabStripIsAtLeast28WithIcons)
{
    appState->tabFont.lfHeight = -8;
    for (BOOL icons : {0, 1}) {
        appState->tabIcons = icons;
        bar()->FolderTabs = 1;
        UpdateTabMetrics();
        DeviceContext dc;
        dc.CreateCompatibleDC(nullptr);
        // The font is selected after UpdateTabMetrics, so the text is measured with the one made
        // for this height.
        dc.SelectObject(appState->tabFontObj.get());
        const int h = int(dc.GetTextExtent("Wy").cy) + 8;
        EXPECT_EQ(bar()->TabRowHeight, icons ? std::max(28, h) : h);
        EXPECT_EQ(bar()->TabColumnWidth, 0);
    }
}

TEST_F(BarGeometry, WindowPosChangingSnapsAProposedSizeAndLeavesMovesAlone)
{
    addItems(3);
    bar()->ShowGroup(0);
    const RECT start = windowRect();
    struct Case {
        const char *what;
        WINDOWPOS pos;
        RECT want;
    };
    // The expected sizes assume 40 pixel cells and round the change down: 55 becomes 40, 85
    // becomes 80 and 30 becomes nothing. The border opposite the dragged one stays, so a left or
    // top drag needs its position corrected along with its size. With SWP_NOSIZE even a size of 3
    // by 4 passes unchanged.
    const Case cases[] = {
        {"a move keeps its size", {nullptr, nullptr, 50, 60, start.Width(), start.Height(), 0},
         {50, 60, 50 + start.Width(), 60 + start.Height()}},
        {"the right border", {nullptr, nullptr, start.left, start.top, start.Width() + 55, start.Height(), 0},
         {start.left, start.top, start.right + 40, start.bottom}},
        {"the left border", {nullptr, nullptr, start.left - 55, start.top, start.Width() + 55, start.Height(), 0},
         {start.left - 40, start.top, start.right, start.bottom}},
        {"the top border, too little for a cell", {nullptr, nullptr, start.left, start.top - 30, start.Width(), start.Height() + 30, 0},
         {start.left, start.top, start.right, start.bottom}},
        {"the bottom border", {nullptr, nullptr, start.left, start.top, start.Width(), start.Height() + 85, 0},
         {start.left, start.top, start.right, start.bottom + 80}},
        {"SWP_NOSIZE", {nullptr, nullptr, 1, 2, 3, 4, SWP_NOSIZE}, {1, 2, 4, 6}},
    };
    for (const Case &c : cases) {
        bar()->LastRect = start;
        WINDOWPOS pos = c.pos;
        bar()->OnWindowPosChanging(&pos);
        EXPECT_EQ((RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy}), c.want) << c.what;
    }
}

TEST_F(BarGeometry, DraggingTheLeftBorderSnapsTheLeftEdgeAndKeepsTheRightOne)
{
    addItems(3);
    bar()->ShowWindow(SW_SHOWNOACTIVATE);
    bar()->ShowGroup(0);
    const RECT start = windowRect();
    QWidget *outer = bar()->widget();
    const POINT origin{start.left, start.top};
    const int y = start.top + 40;
    uitest::mouseOn(outer, origin, POINT{start.left + 1, y}, QEvent::MouseButtonPress,
                    Qt::LeftButton, Qt::LeftButton);
    struct Step {
        int dx;         // cursor movement from the press
        int wantLeft;   // where the left edge is then
    };
    // Movements count from the press, not from the step before. At -45 the four cells have room
    // for 205 pixels, so five fit. At +41 only 119 remain, which hold two cells, so one pixel more
    // than a cell moves the edge by two.
    const Step steps[] = {{-30, start.left}, {-45, start.left - 40}, {-81, start.left - 80},
                          {+41, start.left + 80}};   // 127 proposed, 2 cells kept
    for (const Step &s : steps) {
        uitest::mouseOn(outer, origin, POINT{start.left + 1 + s.dx, y}, QEvent::MouseMove,
                        Qt::NoButton, Qt::LeftButton);
        const RECT r = windowRect();
        EXPECT_EQ(r.left, s.wantLeft) << s.dx;
        EXPECT_EQ(r.right, start.right) << s.dx;
        EXPECT_EQ(r.top, start.top) << s.dx;
        EXPECT_EQ(r.bottom, start.bottom) << s.dx;
        // After a snap the cursor is moved onto the new edge: at -45 it was at start.left - 44 and
        // ends at start.left - 40.
        if (s.wantLeft != start.left) {
            POINT cursor;
            Window::GetCursorPos(&cursor);
            EXPECT_EQ(cursor.x, s.wantLeft) << s.dx;
        }
    }
    uitest::mouseOn(outer, origin, POINT{start.left + 41, y}, QEvent::MouseButtonRelease,
                    Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(bar()->LastRect, windowRect());
}

TEST_F(BarGeometry, SizingKeepsTheItemsInTheirCellsAndPopupBarsRememberTheirRectangle)
{
    addItems(4);
    BarItem *groupItem = addGroup(bar(), 5, "Five");
    bar()->ShowGroup(0);
    // ProgrammaticMove is not set here, so this takes the path of an ordinary resize. Two columns
    // put the third item at the start of the second row.
    bar()->MoveWindow(100, 100, outerWidth(2), outerHeight(3), TRUE);
    EXPECT_EQ(bar()->Items[2]->ItemRect, (RECT{0, 41, 40, 81}));
    EXPECT_EQ(bar()->LastRect, windowRect());

    auto *popup = new BarWindow(5, FALSE);
    popup->Ready = 1;
    // Placed by the program, as the opening of a popup bar does.
    ProgrammaticMove = 1;
    popup->MoveWindow(30, 40, outerWidth(3), outerHeight(1), TRUE);
    ProgrammaticMove = 0;
    EXPECT_EQ(popup->LastRect, (RECT{30, 40, 30 + outerWidth(3), 40 + outerHeight(1)}));
    // The rectangle of a popup bar is also stored in the main bar's group item with the same group
    // number. Group 0 stands for the main bar itself in the lookups that follow.
    EXPECT_EQ(groupItem->PopupRect, (RECT{30, 40, 30 + outerWidth(3), 40 + outerHeight(1)}));
    EXPECT_EQ(BarWindow::FindPopupBar(5), popup);
    EXPECT_EQ(BarWindow::FindPopupBar(6), nullptr);
    EXPECT_EQ(BarWindow::FindPopupBar(0), bar());
}

TEST_F(BarGeometry, NothingHappensBeforeTheBarIsReady)
{
    addItems(2);
    // The items are placed while the bar is still ready, so there is a real cell to compare with
    // afterwards. The new size is 13 and 7 pixels off whole cells and has one column, so a bar
    // that was ready would have snapped it and moved the second item down a row.
    bar()->ShowGroup(0);
    bar()->Ready = 0;
    const RECT cell = bar()->Items[1]->ItemRect;
    bar()->MoveWindow(100, 100, outerWidth(1) + 13, outerHeight(3) + 7, TRUE);
    EXPECT_EQ(windowRect(), (RECT{100, 100, 100 + outerWidth(1) + 13, 100 + outerHeight(3) + 7}));
    EXPECT_EQ(bar()->Items[1]->ItemRect, cell);
}

TEST_F(BarGeometry, AListModePopupGivesEveryItemARowAndKeepsItsSize)
{
    auto *popup = new BarWindow(5, TRUE);
    popup->Ready = 1;
    ProgrammaticMove = 1;
    popup->MoveWindow(50, 50, 200, 150, TRUE);
    ProgrammaticMove = 0;
    for (int i = 0; i < 3; ++i)
        addItem(popup, QString("C:\\P%1.EXE").arg(i), 5);
    addItem(popup, "C:\\ELSEWHERE.EXE", 6);
    popup->ShowGroup(5);
    const int h = gridCellHeight(TRUE);
    EXPECT_GE(h, 22);
    EXPECT_EQ(popup->VisibleCount, 3);
    // Rows start at 0 here, without the one pixel offset of the grid, and are 3000 wide whatever
    // the window's width. The popup stays at 200 by 150.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(popup->Items[i]->ItemRect, (RECT{0, i * h, 3000, (i + 1) * h})) << i;
    EXPECT_EQ(popup->Items[3]->Shown, 0);
    RECT r;
    popup->GetWindowRect(&r);
    EXPECT_EQ(r, (RECT{50, 50, 250, 200}));
}

}  // namespace

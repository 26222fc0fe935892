// The bubble: its placement beside, above or below the bar, its texts, following the mouse
// from item to item, and hiding itself once the cursor leaves the main bar.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "launch/bubble_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

using namespace platform;
using namespace bartest;

namespace {

// Pure arithmetic on rectangles, no window needed. The bar's shape picks the side: a bar taller
// than wide gets the bubble beside it, a wider one above or below.
TEST(BubblePlacementTest, BesideAboveOrBelowTheBarAndClampedToTheScreen)
{
    const int screen = 1024;
    struct Case {
        const char *what;
        RECT reference, anchor;
        RECT expected;   // outer rectangle: x + 6, top, right, bottom - 4
    };
    const int w = 50, h = 13;
    // With w 50 and h 13, the first case spans 55 to 119 across and 150 to 169 down. In the one
    // past the right edge, starting at 1000 would end at 1070, so the bubble is moved to end at
    // 1024 and starts at 960. In the last, the right side would end at 1075 and the left would
    // start below 0, so it goes above the bar, from 75 to 94.
    const Case cases[] = {
        {"vertical bar at the left edge: right of it, level with the item",
         {0, 100, 44, 300}, {4, 150, 38, 184}, {44 + 5 + 6, 150, 44 + w + 25, 150 + h + 10 - 4}},
        {"vertical bar with room on the left: left of it",
         {500, 100, 544, 300}, {504, 150, 538, 184}, {500 - w - 25 + 6, 150, 495, 150 + h + 6}},
        {"horizontal bar at the top: below it from the item's left edge",
         {100, 0, 400, 44}, {140, 4, 174, 38}, {146, 49, 140 + w + 20, 49 + h + 6}},
        {"horizontal bar lower down: above it",
         {100, 300, 400, 344}, {140, 304, 174, 338}, {146, 300 - h - 12, 210, 300 - h - 12 + h + 6}},
        {"past the right edge: ends at the screen edge",
         {700, 0, 1024, 44}, {1000, 4, 1024, 38}, {screen - w - 20 + 6, 49, screen, 49 + h + 6}},
        {"vertical bar with no room either side: as a horizontal one",
         {10, 100, 1000, 1200}, {20, 150, 54, 184}, {26, 100 - h - 12, 20 + w + 20, 100 - 6}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BubblePlacement(c.reference, c.anchor, w, h, screen), c.expected) << c.what;
}

class Bubble : public BarLayoutTest {
protected:
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        appState->showTitles = 2;
        bar()->ShowWindow(SW_SHOWNORMAL);
    }

    void TearDown() override
    {
        // Null when a test showed no bubble. The window is reached through appState and outlives a
        // single call, so it is destroyed here before the base class clears up.
        if (appState->bubble)
            appState->bubble->DestroyWindow();
        BarLayoutTest::TearDown();
    }

    // Takes a rectangle in the bar's client coordinates and aims at its centre. The cursor is
    // moved as well as the event sent: the event picks the item, and the hiding timer goes by the
    // cursor's position. sendEvent returns after the bar has handled the move, so callers can
    // check at once.
    void moveOver(const RECT &cell)
    {
        QWidget *w = bar()->clientWidget();
        const QPoint p(int(cell.left + cell.Width() / 2), int(cell.top + cell.Height() / 2));
        Window::SetCursorPos(w->mapToGlobal(p).x(), w->mapToGlobal(p).y());
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    RECT bubbleRect() const
    {
        RECT r{};
        appState->bubble->GetWindowRect(&r);
        return r;
    }

    // Runs the event loop in slices of at most 20 ms; a plain sleep would keep the bubble's timer
    // from firing.
    static void waitMs(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(Bubble, BesideAVerticalBarAtTheLeftEdgeLevelWithTheItem)
{
    place(RECT{0, 100, outerWidth(1), 100 + outerHeight(4)});
    addItem(bar(), "/bin/a", 0, 0, "First");
    // The second item is used because its top differs from the bar's, which tells level with the
    // item from level with the bar.
    BarItem *second = addItem(bar(), "/bin/b", 0, 0, "Second");
    bar()->ShowGroup(0);
    moveOver(second->ItemRect);
    ASSERT_NE(appState->bubble, nullptr);
    EXPECT_EQ(appState->bubble->targetItem(), second);
    EXPECT_TRUE(appState->bubble->IsWindowVisible());
    RECT barRect;
    bar()->GetWindowRect(&barRect);
    const RECT r = bubbleRect();
    EXPECT_EQ(r.left, barRect.right + 5 + 6);
    EXPECT_EQ(r.top, second->ScreenRect().top);
}

TEST_F(Bubble, BelowAHorizontalBarAtTheTopFromTheItemsLeftEdge)
{
    place(RECT{200, 0, 200 + outerWidth(4), outerHeight(1)});
    addItem(bar(), "/bin/a", 0, 0, "First");
    BarItem *third = addItem(bar(), "/bin/c", 0, 0, "Third");
    bar()->ShowGroup(0);
    moveOver(third->ItemRect);
    ASSERT_NE(appState->bubble, nullptr);
    RECT barRect;
    bar()->GetWindowRect(&barRect);
    const RECT r = bubbleRect();
    EXPECT_EQ(r.left, third->ScreenRect().left + 6);
    EXPECT_EQ(r.top, barRect.bottom + 5);
}

TEST_F(Bubble, TextsWithAndWithoutHotKey)
{
    struct Case {
        const char *keyText;
        QString expected;
    };
    // The text None and an empty text both stand for no hot key, so neither adds the Key part.
    const Case cases[] = {
        {"Ctrl+Alt+E", "Editor  Key: Ctrl+Alt+E"},
        {"None", "Editor"},
        {"", "Editor"},
    };
    for (const Case &c : cases) {
        BarItem *item = addItem(bar(), "/bin/ed", 0, 0, "Editor");
        std::strcpy(item->AppHotKey.Text, c.keyText);
        bar()->ShowGroup(0);
        ShowItemBubble(item, 0, 0);
        ASSERT_NE(appState->bubble, nullptr);
        EXPECT_EQ(appState->bubble->firstLine(), c.expected);
        EXPECT_TRUE(appState->bubble->secondLine().isEmpty());
        HideBubble();
        DeleteFromBar(item, FALSE, FALSE);
    }
}

TEST_F(Bubble, ToolTextsWithASecondLineMakeItTwiceAsHigh)
{
    BarItem *item = addItem(bar(), "/bin/a", 0, 0, "A");
    bar()->ShowGroup(0);
    ShowItemBubble(item, 0, 0, "Memory");
    const int oneLine = bubbleRect().Height();
    HideBubble();
    ShowItemBubble(item, 0, 0, "Memory", "50% free");
    EXPECT_EQ(appState->bubble->secondLine(), "50% free");
    const int twoLines = bubbleRect().Height();
    // Line height depends on the font, so the test asks for more than 5 pixels of growth and no
    // exact figure.
    EXPECT_GT(twoLines, oneLine + 5);
}

TEST_F(Bubble, MovingBetweenItemsKeepsItShownAndLeavingTheBarHidesIt)
{
    BarItem *a = addItem(bar(), "/bin/a", 0, 0, "A");
    BarItem *b = addItem(bar(), "/bin/b", 0, 0, "B");
    bar()->ShowGroup(0);
    moveOver(a->ItemRect);
    ASSERT_NE(appState->bubble, nullptr);
    BubbleWindow *bubble = appState->bubble;
    // Kept to show that moving on to B reuses the running timer and does not start a second one.
    const UINT timer = appState->bubbleTimer;
    EXPECT_NE(timer, 0u);
    moveOver(b->ItemRect);
    EXPECT_EQ(appState->bubble, bubble);   // one bubble for the application
    EXPECT_EQ(bubble->targetItem(), b);
    EXPECT_EQ(bubble->firstLine(), "B");
    EXPECT_TRUE(bubble->IsWindowVisible());
    EXPECT_EQ(appState->bubbleTimer, timer);

    // Still over the bar: the timer leaves it alone.
    waitMs(650);
    EXPECT_TRUE(bubble->IsWindowVisible());

    RECT barRect;
    bar()->GetWindowRect(&barRect);
    // The cursor moves without a mouse event, as the bar gets none once the pointer is outside.
    // The timer has to find out by itself, within the 650 ms.
    Window::SetCursorPos(barRect.right + 200, barRect.bottom + 200);
    waitMs(650);
    EXPECT_FALSE(bubble->IsWindowVisible());
    // Hiding keeps the window for the next use but drops its target and stops the timer.
    EXPECT_EQ(bubble->targetItem(), nullptr);
    EXPECT_EQ(appState->bubbleTimer, 0u);
}

TEST_F(Bubble, PressingAnItemHidesItAndADeletedTargetIsForgotten)
{
    BarItem *a = addItem(bar(), "/bin/a", 0, 0, "A");
    bar()->ShowGroup(0);
    moveOver(a->ItemRect);
    ASSERT_NE(appState->bubble, nullptr);
    a->OnLButtonDown(0, 1, 1);
    EXPECT_FALSE(appState->bubble->IsWindowVisible());
    a->OnLButtonUp(0, 1, 1);
    ShowItemBubble(a, 0, 0);
    EXPECT_EQ(appState->bubble->targetItem(), a);
    // The item goes while it is the bubble's target; a target kept past this would point at a
    // deleted item.
    DeleteFromBar(a, TRUE, FALSE);
    EXPECT_EQ(appState->bubble->targetItem(), nullptr);
    EXPECT_FALSE(appState->bubble->IsWindowVisible());
}

TEST_F(Bubble, GroupTabShowsTheGroupItemsBubble)
{
    BarItem *work = addGroup(bar(), 3, "Work");
    bar()->ShowGroup(0);
    bar()->FolderTabs = 1;
    bar()->TabRowHeight = 20;
    bar()->TabRows = 1;
    // Tab ends are x positions: the first tab reaches to 50 and the second from there to 120. The
    // centre of 70 to 90 is 80, which falls in the second, group 3; the later move to 20 falls in
    // the first, group 0.
    bar()->TabEnds = {50, 120};
    bar()->TabGroups = {0, 3};
    bar()->TabRowOf = {1, 1};
    work->ItemRect = RECT{0, 40, 34, 74};   // below the strip
    moveOver(RECT{70, 0, 90, 20});
    ASSERT_NE(appState->bubble, nullptr);
    EXPECT_EQ(appState->bubble->targetItem(), work);
    // Anchored at (x, 0) of the bar's window.
    RECT barRect;
    bar()->GetWindowRect(&barRect);
    EXPECT_EQ(bubbleRect().left, barRect.left + 80 + 6);
    // The main group's tab hides it.
    moveOver(RECT{10, 0, 30, 20});
    EXPECT_FALSE(appState->bubble->IsWindowVisible());
}

TEST_F(Bubble, ToolWindowBubbleAnchorsAtTheToolAndNamesItsOwnTexts)
{
    place(RECT{300, 0, 300 + outerWidth(4), outerHeight(1)});
    Window tool;
    ASSERT_TRUE(tool.CreateEx(0, "Clock", WS_CHILD | WS_VISIBLE, RECT{40, 2, 90, 30}, bar()));
    ShowToolBubble(&tool, "Tuesday", "22 December", 0, 0);
    ASSERT_NE(appState->bubble, nullptr);
    EXPECT_EQ(appState->bubble->targetWindow(), &tool);
    EXPECT_EQ(appState->bubble->targetItem(), nullptr);
    EXPECT_EQ(appState->bubble->firstLine(), "Tuesday");
    EXPECT_EQ(appState->bubble->secondLine(), "22 December");
    RECT toolRect, barRect;
    tool.GetWindowRect(&toolRect);
    bar()->GetWindowRect(&barRect);
    const RECT r = bubbleRect();
    EXPECT_EQ(r.left, toolRect.left + 6);
    EXPECT_EQ(r.top, barRect.bottom + 5);
    // The tool is a local object and a child of the bar, so the bubble is hidden and the window
    // destroyed before it goes out of scope.
    HideBubble();
    tool.DestroyWindow();
}

}  // namespace

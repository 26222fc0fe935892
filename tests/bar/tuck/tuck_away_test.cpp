// Tucking the bar away at a screen edge and bringing it back.
#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "bar/tuck_away.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_key.h"
#include "tests/app/app_test_support.h"

#include <QCursor>
#include <gtest/gtest.h>

using namespace platform;
using namespace apptest;

namespace {

// Moves the bar to a known rectangle, tucks it away and brings it back by each route: a direct
// call, a hit test, the timer, a change of activation and a save. Every tucking test calls place()
// first, because the edge chosen and the position restored both follow from that rectangle. The
// outcome is read from the Tucked flag and from the window's real position.
class TuckAway : public BarFixture {
protected:
    void place(int x, int y, int w, int h)
    {
        // Shown as a normal window first, so that the move applies to a visible, restored bar.
        bar()->ShowWindow(SW_SHOWNORMAL);
        bar()->MoveWindow(x, y, w, h, TRUE);
    }
    RECT rect() const
    {
        RECT r;
        bar()->GetWindowRect(&r);
        return r;
    }
    int screenWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
    int screenHeight() const { return GetSystemMetrics(SM_CYSCREEN); }
};

struct TuckCase {
    const char *what;
    int x, y, w, h;
    int tuckedX, tuckedY;   // in terms of the screen: -1 stands for "screen size - 1"
};

TEST_F(TuckAway, TheBarLeavesOnePixelAtItsNearestEdge)
{
    const int sw = screenWidth();
    const int sh = screenHeight();
    // Only the coordinate across the chosen edge changes. A 100-pixel bar sent left lands at 1 -
    // 100 = -99 and covers x from -99 to 0, so column 0 stays on screen. Sent right, it starts at
    // sw - 1 and shows just its first column.
    const TuckCase cases[] = {
        {"square at the left goes left", 40, 50, 100, 100, 1 - 100, 50},
        {"tall at the right goes right", sw - 150, 50, 100, 300, sw - 1, 50},
        {"wide in the upper half goes up", 200, 40, 400, 100, 200, 1 - 100},
        {"wide in the lower half goes down", 200, sh - 150, 400, 100, 200, sh - 1},
    };
    for (const TuckCase &c : cases) {
        place(c.x, c.y, c.w, c.h);
        bar()->TuckAway();
        EXPECT_TRUE(bar()->Tucked) << c.what;
        const RECT r = rect();
        EXPECT_EQ(r.left, c.tuckedX) << c.what;
        EXPECT_EQ(r.top, c.tuckedY) << c.what;
        EXPECT_EQ(r.Width(), c.w) << c.what;
        EXPECT_EQ(r.Height(), c.h) << c.what;
        // Must restore the exact position, as the size never changed while tucked.
        bar()->Untuck();
        EXPECT_FALSE(bar()->Tucked) << c.what;
        EXPECT_EQ(rect().left, c.x) << c.what;
        EXPECT_EQ(rect().top, c.y) << c.what;
    }
}

TEST_F(TuckAway, TheMouseEnteringTheStripBringsTheBarBack)
{
    place(40, 50, 100, 100);
    bar()->TuckAway();
    // The point (0, 60) is in screen coordinates and lies in the one visible column, within the
    // bar's rows 50 to 149.
    bar()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(0, 60));
    EXPECT_FALSE(bar()->Tucked);
    EXPECT_EQ(rect().left, 40);
}

TEST_F(TuckAway, WithoutAutoActivateTheTimerTucksAgainOnceTheMouseIsOutside)
{
    appState->autoActivate = 0;
    bar()->AutoHide = 1;
    place(40, 50, 100, 100);
    bar()->TuckAway();
    bar()->Untuck();
    // Outside the bar, which covers x 40 to 139 and y 50 to 149; (60, 70) further down is inside
    // it.
    QCursor::setPos(600, 500);
    POINT cursor;
    ASSERT_TRUE(Window::GetCursorPos(&cursor));
    if (cursor.x != 600)
        GTEST_SKIP() << "this platform cannot place the cursor";
    // The timer message is sent by hand, so the test needs no waiting and the cursor position
    // alone decides.
    bar()->SendMessage(WM_TIMER, kTuckTimerId, 0);
    EXPECT_TRUE(bar()->Tucked);
    // With the mouse over the bar it stays.
    bar()->Untuck();
    QCursor::setPos(60, 70);
    bar()->SendMessage(WM_TIMER, kTuckTimerId, 0);
    EXPECT_FALSE(bar()->Tucked);
    // Tuck-away switched off: the timer only stops itself.
    bar()->AutoHide = 0;
    QCursor::setPos(600, 500);
    bar()->SendMessage(WM_TIMER, kTuckTimerId, 0);
    EXPECT_FALSE(bar()->Tucked);
}

TEST_F(TuckAway, LosingTheActivationTucksUnlessTheBarsOwnWindowTakesIt)
{
    bar()->AutoHide = 1;
    place(40, 50, 100, 100);
    Window own;
    // Created with the bar as its parent, which is what marks it as the bar's own window.
    own.CreateEx(0, "own", WS_POPUP | WS_CAPTION, RECT{300, 300, 400, 400}, bar());
    bar()->OnActivate(WA_INACTIVE, &own, FALSE);
    EXPECT_FALSE(bar()->Tucked);
    // The keys go inactive even though the bar stays out: the two effects of losing activation are
    // separate.
    EXPECT_EQ(appState->keysActive, 0);
    bar()->OnActivate(WA_INACTIVE, nullptr, FALSE);
    EXPECT_TRUE(bar()->Tucked);
    bar()->OnActivate(WA_ACTIVE, nullptr, FALSE);
    EXPECT_FALSE(bar()->Tucked);
    EXPECT_EQ(appState->keysActive, 1);
    own.DestroyWindow();
}

TEST_F(TuckAway, SavingRecordsTheUntuckedRectangle)
{
    appState->dataPath = env.dataHome() + "/";
    place(40, 50, 100, 100);
    bar()->TuckAway();
    // Saving brings the bar back and leaves it out, so the stored left edge is 40 and not the
    // tucked -99.
    saveAll(FALSE, FALSE);
    EXPECT_FALSE(bar()->Tucked);
    RegistryKey key;
    ASSERT_EQ(key.open(HKEY_CURRENT_USER, kSettingsKey, KEY_READ), ERROR_SUCCESS);
    RECT stored{};
    // Holds the buffer's capacity on entry and must be set before the query, which reads the
    // rectangle as raw bytes.
    DWORD size = sizeof stored;
    ASSERT_EQ(RegQueryValueEx(key, "MainRect", nullptr, nullptr, reinterpret_cast<BYTE *>(&stored),
                              &size),
              ERROR_SUCCESS);
    EXPECT_EQ(stored.left, 40);
    EXPECT_EQ(stored.top, 50);
}

TEST_F(TuckAway, ToggleMinimizeGoesBothWays)
{
    place(40, 50, 100, 100);
    bar()->ToggleMinimize();
    EXPECT_TRUE(bar()->IsIconic());
    // The same call restores a minimized bar, at its former place.
    bar()->ToggleMinimize();
    EXPECT_FALSE(bar()->IsIconic());
    EXPECT_EQ(rect().left, 40);
}

}  // namespace

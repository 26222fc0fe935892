// Real mouse events on the frame and the client area of real windows.
#include "tests/platform/ui/window_fixture.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace uitest;

namespace {

// Feeds mouse and key events to a window of known size and checks the messages, rectangles and
// capture that result. A press is first classified by hit test: in the client area it becomes a
// client message, on the frame it becomes a non-client one and may start a move or sizing loop
// that lasts until release, Enter or Escape. During a loop the proposed rectangle passes through
// the window's own handlers, which can limit or snap it. The fixture builds a fresh window from
// this rectangle before each test, so expected values are offsets from it.
const RECT kRect{100, 100, 300, 250};   // 200 x 150

// The window is a member, so handlers that a test installs on it end with that test.
class WindowMouse : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(makeShown(w, kRect)); }
    // Capture is shared by all windows, so it is released first and cannot leak into the next
    // test. This also runs after tests in which the window has already been closed.
    void TearDown() override
    {
        Window::ReleaseCapture();
        w.DestroyWindow();
    }
    RecordingWindow w;
};

// A double click on the caption is reported with its hit code and not as a client double click.
TEST_F(WindowMouse, CaptionDoubleClickReachesNcLButtonDblClkWithCaptionCode)
{
    // Ten pixels below the top edge: beneath the 4-pixel border and above the client area, which
    // starts at y = 122.
    const POINT p{150, 110};
    mouse(w, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouse(w, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // Qt delivers the second press of a double click as this event in place of another press, so
    // the sequence has one press and two releases.
    mouse(w, p, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    mouse(w, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);

    const auto dbl = w.all(WM_NCLBUTTONDBLCLK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(int(dbl[0].wParam), HTCAPTION);
    // Non-client messages carry screen coordinates, so the point comes back unchanged.
    EXPECT_EQ(lo(dbl[0].lParam), 150);
    EXPECT_EQ(hi(dbl[0].lParam), 110);
    EXPECT_EQ(w.count(WM_LBUTTONDBLCLK), 0);
    // The caption press started a move that the release ended, without moving anything.
    EXPECT_EQ(w.count(WM_ENTERSIZEMOVE), w.count(WM_EXITSIZEMOVE));
    RECT r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, kRect);
}

TEST_F(WindowMouse, RightClicksOnCaptionAndBorderCarryTheirHitCodes)
{
    // The right and bottom edges are exclusive, so 299 is the last column of the right border. The
    // point (101, 101) lies in the left and top borders at once and counts as the corner.
    struct Case { POINT p; int hit; } cases[] = {{{150, 110}, HTCAPTION}, {{299, 180}, HTRIGHT},
                                                 {{101, 101}, HTTOPLEFT}};
    for (const Case &c : cases) {
        // Starts each case with an empty log, so exactly one press and one release can be
        // expected.
        w.clear();
        mouse(w, c.p, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
        mouse(w, c.p, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
        const auto down = w.all(WM_NCRBUTTONDOWN);
        const auto up = w.all(WM_NCRBUTTONUP);
        ASSERT_EQ(down.size(), 1u) << c.hit;
        ASSERT_EQ(up.size(), 1u) << c.hit;
        EXPECT_EQ(int(down[0].wParam), c.hit);
        EXPECT_EQ(int(up[0].wParam), c.hit);
        EXPECT_EQ(lo(up[0].lParam), c.p.x);
        EXPECT_EQ(hi(up[0].lParam), c.p.y);
        EXPECT_EQ(w.count(WM_RBUTTONDOWN), 0);
    }
}

// The client origin is (104, 122), which turns 150 into 150 - 104 = 46 and 150 - 122 = 28.
TEST_F(WindowMouse, ClientClicksArriveInClientCoordinatesWithKeyFlags)
{
    const POINT p{150, 150};   // client (46, 28)
    mouse(w, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    mouse(w, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    mouse(w, p, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    const auto down = w.all(WM_LBUTTONDOWN);
    // The double click adds no second WM_LBUTTONDOWN. It has its own message, counted below.
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(lo(down[0].lParam), 46);
    EXPECT_EQ(hi(down[0].lParam), 28);
    // The flags combine the button with the modifier that was held.
    EXPECT_EQ(down[0].wParam, WPARAM(MK_LBUTTON | MK_SHIFT));
    const auto up = w.all(WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u);
    // On release the flags describe the state afterwards, so the left button is no longer among
    // them.
    EXPECT_EQ(up[0].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(w.count(WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(w.count(WM_NCLBUTTONDOWN), 0);
}

// A handler that rounds the width during a right-border drag must not shift the opposite edge, and
// the frame, client size and messages must all follow the rounded value.
TEST_F(WindowMouse, RightBorderDragSnapsThroughWindowPosChangingAndKeepsTheLeftEdge)
{
    int changing = 0;
    w.onPosChanging = [&](WINDOWPOS *pos) {
        ++changing;
        // The width is rounded down to a multiple of 34 only when the change includes a size.
        if (!(pos->flags & SWP_NOSIZE))
            pos->cx = pos->cx / 34 * 34;
    };
    // The drag events go to the frame widget directly, because the pointer leaves the window as it
    // moves outwards.
    QWidget *outer = w.widget();
    const POINT origin{kRect.left, kRect.top};
    // Column 298 is inside the right border, which covers 296 to 299.
    mouseOn(outer, origin, POINT{298, 180}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(w.count(WM_ENTERSIZEMOVE), 1);
    mouseOn(outer, origin, POINT{320, 185}, QEvent::MouseMove,
            Qt::NoButton, Qt::LeftButton);
    mouseOn(outer, origin, POINT{340, 190}, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseOn(outer, origin, POINT{340, 190}, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);

    // There were two moves, and each one has to be offered to the handler.
    EXPECT_GE(changing, 2);
    EXPECT_EQ(w.count(WM_EXITSIZEMOVE), 1);
    RECT r;
    w.GetWindowRect(&r);
    // 200 + 42 = 242 proposed, 238 (7 x 34) kept; the height is not dragged.
    EXPECT_EQ(r, (RECT{100, 100, 338, 250}));
    RECT c;
    w.GetClientRect(&c);
    // The client area is 8 pixels narrower than the window: 238 - 8 = 230.
    EXPECT_EQ(c.Width(), 230);
    const auto sizes = w.all(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(uintptr_t(sizes.back().lParam)), 230);
    // The frame widget follows the record.
    EXPECT_EQ(w.widget()->geometry(), QRect(100, 100, 238, 150));

    // After the release nothing drags any more.
    mouse(w, POINT{200, 200}, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    w.GetWindowRect(&r);
    // The pointer moved without a button held, so the right edge must stay at 100 + 238 = 338.
    EXPECT_EQ(r.right, 338);
}

// Rounding the width while dragging the left edge has to move that edge and leave the right one
// fixed, so the left is worked out again from the right.
TEST_F(WindowMouse, LeftBorderDragKeepsTheRightEdge)
{
    w.onPosChanging = [&](WINDOWPOS *pos) { pos->cx = pos->cx / 34 * 34; };
    QWidget *outer = w.widget();
    const POINT origin{kRect.left, kRect.top};
    mouseOn(outer, origin, POINT{101, 180}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // Forty pixels to the left propose a width of 240. Rounding gives 238, and 300 - 238 = 62.
    mouseOn(outer, origin, POINT{61, 180}, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    RECT r;
    w.GetWindowRect(&r);
    // 240 proposed, 238 kept, right edge where it was.
    EXPECT_EQ(r, (RECT{62, 100, 300, 250}));
    // Measured from the press point: 150 - 101 = 49 to the right, so 200 - 49 = 151 is proposed.
    // Rounding gives 4 * 34 = 136, and 300 - 136 = 164.
    mouseOn(outer, origin, POINT{150, 180}, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    w.GetWindowRect(&r);
    EXPECT_EQ(r, (RECT{164, 100, 300, 250}));   // 151 proposed, 136 kept
    mouseOn(outer, origin, POINT{150, 180}, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// The limits apply to each direction separately, with the top-left corner fixed.
TEST_F(WindowMouse, MinMaxInfoLimitsSizingAndTheBottomRightCornerSizesBoth)
{
    w.onMinMax = [](MINMAXINFO *info) {
        info->ptMinTrackSize = POINT{150, 120};
        info->ptMaxTrackSize = POINT{260, 400};
    };
    QWidget *outer = w.widget();
    const POINT origin{kRect.left, kRect.top};
    mouseOn(outer, origin, POINT{299, 249}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseOn(outer, origin, POINT{150, 160}, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    RECT r;
    w.GetWindowRect(&r);
    // The drag proposes 200 - 149 = 51 by 150 - 89 = 61. Both are below the minimum, so 150 x 120
    // is used.
    EXPECT_EQ(r, (RECT{100, 100, 250, 220}));
    mouseOn(outer, origin, POINT{500, 300}, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    w.GetWindowRect(&r);
    // The width would be 401 and is held at 260, while the height of 150 + 51 = 201 is under its
    // limit and is taken as it is.
    EXPECT_EQ(r, (RECT{100, 100, 360, 301}));
    mouseOn(outer, origin, POINT{500, 300}, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// The window moves by the distance of the pointer, here -60 and -50, and keeps its size.
TEST_F(WindowMouse, CaptionDragMovesTheWindow)
{
    QWidget *outer = w.widget();
    const POINT origin{kRect.left, kRect.top};
    mouseOn(outer, origin, POINT{150, 110}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseOn(outer, origin, POINT{90, 60}, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseOn(outer, origin, POINT{90, 60}, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    RECT r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, (RECT{40, 50, 240, 200}));
    const auto moves = w.all(WM_MOVE);
    ASSERT_FALSE(moves.empty());
    // WM_MOVE reports the client origin: 40 + 4 = 44 and 50 + 22 = 72.
    EXPECT_EQ(lo(moves.back().lParam), 44);   // client origin
    EXPECT_EQ(hi(moves.back().lParam), 72);
}

// The window's own answer to the hit test outranks the geometry, so a press in the middle of the
// client area starts a caption drag.
TEST_F(WindowMouse, AnOverriddenHitTestDecidesWhatAPressDoes)
{
    // The whole window answers as its caption: a client press drags it.
    w.hitTest = [](int, int) { return HTCAPTION; };
    mouse(w, POINT{150, 150}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(w.count(WM_LBUTTONDOWN), 0);
    ASSERT_EQ(w.count(WM_NCLBUTTONDOWN), 1);
    EXPECT_EQ(int(w.all(WM_NCLBUTTONDOWN)[0].wParam), HTCAPTION);
    mouse(w, POINT{160, 150}, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouse(w, POINT{160, 150}, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    RECT r;
    w.GetWindowRect(&r);
    // The pointer moved 10 pixels to the right, and so did the window: 100 + 10 = 110.
    EXPECT_EQ(r.left, 110);
}

// The press only arms the close box. The window closes on the release over the same box, through
// WM_CLOSE.
TEST_F(WindowMouse, CloseBoxClickClosesTheWindow)
{
    const POINT box{285, 112};
    mouse(w, box, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(w.IsWindow());
    mouse(w, box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.count(WM_CLOSE), 1);
    EXPECT_FALSE(w.IsWindow());
}

// Moving off the box before the release cancels the click, even though the release is still on the
// caption.
TEST_F(WindowMouse, CloseBoxReleasedElsewhereDoesNothing)
{
    mouse(w, POINT{285, 112}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouse(w, POINT{150, 112}, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.count(WM_CLOSE), 0);
    EXPECT_TRUE(w.IsWindow());
}

// With the capture set, mouse input meant for another window goes to the holder as client
// messages, until the capture is released.
TEST_F(WindowMouse, CaptureRoutesMouseOutsideTheWindowToIt)
{
    RecordingWindow other;
    ASSERT_TRUE(makeShown(other, RECT{400, 100, 600, 300}));
    // SetCapture returns the previous holder, and here there is none.
    EXPECT_EQ(w.SetCapture(), nullptr);
    EXPECT_EQ(Window::GetCapture(), &w);
    w.clear();
    // Over the other window: the capture window hears it, in its own client coordinates.
    mouse(other, POINT{450, 200}, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    mouse(other, POINT{450, 200}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(other.count(WM_MOUSEMOVE), 0);
    EXPECT_EQ(other.count(WM_LBUTTONDOWN), 0);
    const auto moves = w.all(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(lo(moves[0].lParam), 450 - 104);
    EXPECT_EQ(hi(moves[0].lParam), 200 - 122);
    EXPECT_EQ(w.count(WM_LBUTTONDOWN), 1);
    // Over its own caption the capture window still gets a client message.
    mouse(w, POINT{150, 110}, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.count(WM_NCMOUSEMOVE), 0);
    // Above the client area the client coordinate is negative, -12, so handlers must read it as
    // signed.
    EXPECT_EQ(hi(w.all(WM_MOUSEMOVE).back().lParam), 110 - 122);

    EXPECT_TRUE(Window::ReleaseCapture());
    EXPECT_EQ(Window::GetCapture(), nullptr);
    const auto changed = w.all(WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    // Zero in lParam means that no other window took over.
    EXPECT_EQ(changed[0].lParam, 0);
    mouse(other, POINT{450, 200}, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    // The other window hears the mouse again as soon as the capture is gone.
    EXPECT_EQ(other.count(WM_MOUSEMOVE), 1);
    other.DestroyWindow();
}

// Taking the capture from another window notifies the loser, and lParam names the new holder.
TEST_F(WindowMouse, CaptureMovesToAnotherWindowWithCaptureChanged)
{
    RecordingWindow other;
    ASSERT_TRUE(makeShown(other, RECT{400, 100, 600, 300}));
    w.SetCapture();
    EXPECT_EQ(other.SetCapture(), &w);
    const auto changed = w.all(WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].lParam, LPARAM(&other));
    // Destroying the capture window releases the capture.
    other.DestroyWindow();
    EXPECT_EQ(Window::GetCapture(), nullptr);
}

// The system commands start a move or sizing loop that is driven by keys. The send returns while
// the loop is active, so the test can feed it keys one by one.
TEST_F(WindowMouse, KeyboardMoveLoopStepsAndEscapeRestores)
{
    w.SetFocus();
    w.SendMessage(WM_SYSCOMMAND, SC_MOVE);
    EXPECT_EQ(w.count(WM_ENTERSIZEMOVE), 1);
    key(w.widget(), QEvent::KeyPress, Qt::Key_Right);
    key(w.widget(), QEvent::KeyPress, Qt::Key_Right);
    key(w.widget(), QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    RECT r;
    w.GetWindowRect(&r);
    // A plain arrow steps 8 pixels and one with Control steps 1: twice right gives 100 + 16 = 116,
    // and one fine step down gives 101.
    EXPECT_EQ(r, (RECT{116, 101, 316, 251}));
    EXPECT_EQ(w.count(WM_KEYDOWN), 0);   // the loop takes the keys
    key(w.widget(), QEvent::KeyPress, Qt::Key_Escape);
    w.GetWindowRect(&r);
    // Escape puts back the rectangle from before the loop, undoing all three steps.
    EXPECT_EQ(r, kRect);
    EXPECT_EQ(w.count(WM_EXITSIZEMOVE), 1);

    // Enter keeps the new place; the first arrow of a keyboard size picks the edge.
    w.SendMessage(WM_SYSCOMMAND, SC_SIZE);
    key(w.widget(), QEvent::KeyPress, Qt::Key_Left);
    key(w.widget(), QEvent::KeyPress, Qt::Key_Left);
    key(w.widget(), QEvent::KeyPress, Qt::Key_Return);
    w.GetWindowRect(&r);
    // The first Left both picks the left edge and moves it: two steps of 8 give 100 - 16 = 84, and
    // the right edge stays at 300.
    EXPECT_EQ(r, (RECT{84, 100, 300, 250}));
    // The log was not cleared, so this counts the end of the move loop as well as that of the
    // sizing loop.
    EXPECT_EQ(w.count(WM_EXITSIZEMOVE), 2);
    key(w.widget(), QEvent::KeyPress, Qt::Key_Left);
    w.GetWindowRect(&r);
    // After Enter the loop is over, and a further arrow key no longer changes the window.
    EXPECT_EQ(r.left, 84);
}

}  // namespace

// Geometry records, show states and painting of real windows.
#include "platform/gdi/device_context.h"
#include "tests/platform/ui/window_fixture.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace uitest;

namespace {

// Checks how a window's stored rectangle, its Qt widgets and its recorded messages stay in step
// when it is created, moved, sized, shown, minimised, painted and activated. A typical test makes
// a window through the fixture, clears its message log, performs one operation and then compares
// the reported rectangles, the widget state and the logged messages. The painting tests use a
// subclass that notes the order of erase and paint calls and marks the painted area, so they can
// tell which pixels were touched. Paints and activation may arrive through the event loop, so
// those tests spin or wait before they look. Expected numbers rest on a frame of 4 pixels at each
// side and 22 at the top.
TEST(WindowGeometry, ClientAreaOfACaptionedSizableWindowIsInsetExactly)
{
    RecordingWindow w;
    ASSERT_TRUE(makeShown(w, RECT{100, 100, 300, 250}));
    RECT c;
    w.GetClientRect(&c);
    // The 200 x 150 window loses 4 pixels left and right and 22 + 4 vertically: 200 - 8 = 192 and
    // 150 - 26 = 124.
    EXPECT_EQ(c, (RECT{0, 0, 192, 124}));
    POINT p{0, 0};
    w.ClientToScreen(&p);
    EXPECT_EQ(p, (POINT{104, 122}));
    RECT screen{0, 0, 192, 124};
    // For a rectangle both corners are shifted by the client origin (104, 122), and ScreenToClient
    // must undo it to the pixel.
    w.ClientToScreen(&screen);
    EXPECT_EQ(screen, (RECT{104, 122, 296, 246}));
    w.ScreenToClient(&screen);
    EXPECT_EQ(screen, c);
    // Works outwards from a client rectangle at (0, 0), so the frame lands on negative
    // coordinates: -4, -22, 192 + 4 and 124 + 4.
    w.CalcWindowRect(&screen);
    EXPECT_EQ(screen, (RECT{-4, -22, 196, 128}));
    EXPECT_EQ(w.clientWidget()->geometry(), QRect(4, 22, 192, 124));
    // The drawing surface covers the client area alone, not the frame.
    EXPECT_EQ(w.surface().size(), QSize(192, 124));
    w.DestroyWindow();
}

// With the window manager bypassed, positions beyond the screen edges are stored as asked, neither
// clamped nor adjusted, in both the record and the widget.
TEST(WindowGeometry, PartlyOffScreenPlacesAreReportedExactly)
{
    RecordingWindow w;
    ASSERT_TRUE(makeShown(w, RECT{10, 10, 110, 210}));
    w.SetBypassWindowManager(true);
    // Drops the messages of creation and showing, so the exact counts below belong to the single
    // move.
    w.clear();
    ASSERT_TRUE(w.SetWindowPos(nullptr, -99, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    RECT r;
    w.GetWindowRect(&r);
    // Only the position changes: -99 + 100 = 1 on the right, and the height stays 200.
    EXPECT_EQ(r, (RECT{-99, 10, 1, 210}));
    EXPECT_EQ(w.widget()->geometry(), QRect(-99, 10, 100, 200));
    EXPECT_TRUE(w.widget()->windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(w.IsWindowVisible());
    const auto moves = w.all(WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    // WM_MOVE carries the client origin, not the window corner: -99 + 4 = -95 and 10 + 22 = 32.
    // The coordinates have to be read as signed 16-bit halves, or -95 would come out as a large
    // positive number.
    EXPECT_EQ(lo(moves[0].lParam), -95);
    EXPECT_EQ(hi(moves[0].lParam), 32);
    EXPECT_EQ(w.count(WM_SIZE), 0);   // only moved
    const auto changing = w.all(WM_WINDOWPOSCHANGING);
    ASSERT_EQ(changing.size(), 1u);

    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    // Leaves a single row of the window on the screen, at the bottom edge.
    w.SetWindowPos(nullptr, 10, screenH - 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    w.GetWindowRect(&r);
    EXPECT_EQ(r.top, screenH - 1);
    w.SetBypassWindowManager(false);
    // Changing the flags of a Qt widget hides it, so the checks after the switch make sure that
    // the window is shown again and that its place, almost wholly off screen, survived.
    EXPECT_FALSE(w.widget()->windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(w.widget()->isVisible());
    w.GetWindowRect(&r);
    EXPECT_EQ(r, (RECT{10, screenH - 1, 110, screenH + 199}));
    w.DestroyWindow();
}

// The change notification must describe the whole outcome: parts that the flags exclude are filled
// in from the current rectangle before the handler runs, and the handler's edits are then
// honoured.
TEST(WindowGeometry, WindowPosChangingSeesTheCurrentValuesForNoMoveAndNoSize)
{
    RecordingWindow w;
    ASSERT_TRUE(makeShown(w, RECT{10, 20, 110, 220}));
    WINDOWPOS seen;
    w.onPosChanging = [&](WINDOWPOS *pos) { seen = *pos; };
    // The zeros for x and y are ignored because of SWP_NOMOVE, so the handler sees 10 and 20
    // instead.
    w.SetWindowPos(nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(seen.x, 10);
    EXPECT_EQ(seen.y, 20);
    EXPECT_EQ(seen.cx, 50);
    w.SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The size of the previous call is now the current one, so 50 x 60 is reported although 0 x 0
    // was passed.
    EXPECT_EQ(seen.cx, 50);
    EXPECT_EQ(seen.cy, 60);
    EXPECT_EQ(seen.hwnd, &w);
    // A handler that refuses the move keeps the window where it is.
    w.onPosChanging = [](WINDOWPOS *pos) { pos->flags |= SWP_NOMOVE; };
    w.MoveWindow(0, 0, 50, 60);
    RECT r;
    w.GetWindowRect(&r);
    // MoveWindow asked for (0, 0), but the added flag holds the window at (30, 40). With the size
    // of 50 x 60 that gives 80 and 100.
    EXPECT_EQ(r, (RECT{30, 40, 80, 100}));
    w.DestroyWindow();
}

// Topmost state shows in three places that must agree: IsTopMost, the extended style and the Qt
// window flag.
TEST(WindowGeometry, TopMostIsTheStaysOnTopHint)
{
    RecordingWindow w;
    ASSERT_TRUE(makeShown(w, RECT{0, 0, 50, 50}));
    EXPECT_FALSE(w.IsTopMost());
    w.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(w.IsTopMost());
    EXPECT_TRUE(w.widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TOPMOST);
    // Setting the hint changes the flags of a live widget, which Qt answers by hiding it.
    // Visibility and rectangle must come through unchanged.
    EXPECT_TRUE(w.IsWindowVisible());
    RECT r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, (RECT{0, 0, 50, 50}));
    w.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(w.IsTopMost());
    EXPECT_FALSE(w.widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    w.DestroyWindow();
}

// Being in the topmost band is separate from being topmost. An owned window takes the Qt hint from
// its owner, while its own IsTopMost stays false and unrelated windows are left alone.
TEST(WindowGeometry, WindowsOwnedByATopMostOneStayAboveIt)
{
    RecordingWindow owner, owned, other;
    ASSERT_TRUE(makeShown(owner, RECT{0, 0, 50, 50}));
    ASSERT_TRUE(makeShown(other, RECT{60, 0, 110, 50}));
    owner.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Created after the owner became topmost, so the hint has to be picked up at creation rather
    // than by a later change of the owner.
    ASSERT_TRUE(makeShown(owned, RECT{10, 10, 40, 40}, kBarStyle, 0, &owner));
    // In the topmost band with its owner, though not topmost itself.
    EXPECT_TRUE(owned.widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(owned.IsTopMost());
    EXPECT_FALSE(other.widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Raising the owner raises what it owns after it.
    owner.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(owned.IsWindowVisible());
    // The band follows the owner.
    owner.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(owned.widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(owned.IsWindowVisible());
    // The owned window goes before its owner, since destroying an owner also destroys the windows
    // it owns.
    owned.DestroyWindow();
    other.DestroyWindow();
    owner.DestroyWindow();
}

// While minimised, the window reports a parking position and keeps the restored rectangle apart,
// so that moves made meanwhile take effect on restore.
TEST(WindowGeometry, MinimisedWindowsReportMinus32000AndRestoreExactly)
{
    RecordingWindow w;
    ASSERT_TRUE(makeShown(w, RECT{40, 50, 240, 200}));
    w.clear();
    w.ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(w.IsIconic());
    EXPECT_TRUE(w.GetStyle() & WS_MINIMIZE);
    RECT r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r.left, -32000);
    EXPECT_EQ(r.top, -32000);
    // Minimising must produce one WM_SIZE, not one for the state and another for the changed
    // rectangle.
    const auto sizes = w.all(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, WPARAM(SIZE_MINIMIZED));
    EXPECT_EQ(w.widget()->windowState() & Qt::WindowMinimized, Qt::WindowMinimized);

    // Moves while minimised are for the restored window.
    w.SetWindowPos(nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    w.GetWindowRect(&r);
    // The new position is remembered but not shown yet: the reported corner is still the minimised
    // one.
    EXPECT_EQ(r.left, -32000);

    w.clear();
    w.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(w.IsIconic());
    w.GetWindowRect(&r);
    // The position set while minimised joins the size from before: 60 + 200 = 260 and 70 + 150 =
    // 220.
    EXPECT_EQ(r, (RECT{60, 70, 260, 220}));
    const auto restored = w.all(WM_SIZE);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].wParam, WPARAM(SIZE_RESTORED));
    // The message gives the client size, 200 - 8 = 192 by 150 - 26 = 124, not the window size.
    EXPECT_EQ(LOWORD(uintptr_t(restored[0].lParam)), 192);
    EXPECT_EQ(HIWORD(uintptr_t(restored[0].lParam)), 124);
    w.DestroyWindow();
}

// A window's own visible style and its effective visibility differ: the second also needs a
// visible parent.
TEST(WindowGeometry, ShowAndHideSendShowWindowAndTrackVisibility)
{
    RecordingWindow parent, child;
    ASSERT_TRUE(parent.CreateEx(0, "P", WS_POPUP, RECT{0, 0, 100, 100}));
    ASSERT_TRUE(child.CreateEx(0, "C", WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30}, &parent));
    EXPECT_FALSE(child.IsWindowVisible());   // its parent is hidden
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    // ShowWindow returns whether the window was visible before the call, hence false here and true
    // for the later hide.
    EXPECT_FALSE(parent.ShowWindow(SW_SHOWNOACTIVATE));
    EXPECT_TRUE(child.IsWindowVisible());
    EXPECT_EQ(parent.count(WM_SHOWWINDOW), 1);
    EXPECT_TRUE(parent.ShowWindow(SW_HIDE));
    EXPECT_FALSE(parent.IsWindowVisible());
    EXPECT_FALSE(parent.widget()->isVisible());
    const auto shows = parent.all(WM_SHOWWINDOW);
    // The log was not cleared in between, so it holds the show first and the hide second.
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[1].wParam, WPARAM(FALSE));
    // A child's rectangle is in its parent's client coordinates.
    RECT r;
    child.GetWindowRect(&r);
    EXPECT_EQ(r, (RECT{10, 10, 30, 30}));
    EXPECT_EQ(child.widget()->geometry(), QRect(10, 10, 20, 20));
    parent.DestroyWindow();
}

// Records what was asked of it and leaves a trace in the pixels: the erase fills the background,
// then the paint colours just the leftmost column of the painted area red. A pixel's colour
// therefore tells whether it was erased, painted or left as it was.
class PaintingWindow : public RecordingWindow {
public:
    BOOL OnEraseBkgnd(DeviceContext &dc) override
    {
        order.push_back("erase");
        eraseRect = paintRect();
        // The base class does the actual filling. Without this call the background colour checks
        // would fail.
        return Window::OnEraseBkgnd(dc);
    }
    void OnPaint() override
    {
        order.push_back("paint");
        painted = paintRect();
        QImage &s = surface();
        // Bounds are half open like the rectangle itself, so right and bottom are not touched.
        for (int y = painted.top; y < painted.bottom; ++y)
            for (int x = painted.left; x < painted.right; ++x)
                if (x == painted.left)
                    s.setPixel(x, y, qRgb(255, 0, 0));
    }
    std::vector<std::string> order;
    // These keep the values of the last call, so a test should check order before it relies on
    // them.
    RECT eraseRect, painted;
};

// Goes through the combinations in turn on one window: first paint, partial paint without erase,
// partial paint with erase, and no paint at all.
TEST(WindowPainting, EraseComesBeforePaintOnlyWhenAskedAndFillsTheClassBackground)
{
    PaintingWindow w;
    w.SetClassBackground(RGB(10, 20, 30));
    // A plain popup has no frame, so the client area is the full 100 x 100 and coordinates need no
    // offset.
    ASSERT_TRUE(makeShown(w, RECT{0, 0, 100, 100}, WS_POPUP));
    w.UpdateWindow();   // the first paint after showing
    ASSERT_EQ(w.order, (std::vector<std::string>{"erase", "paint"}));
    EXPECT_EQ(w.painted, (RECT{0, 0, 100, 100}));
    EXPECT_EQ(w.surface().pixel(50, 50), qRgb(10, 20, 30));
    EXPECT_EQ(w.surface().pixel(0, 50), qRgb(255, 0, 0));

    w.order.clear();
    RECT part{20, 30, 40, 50};
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.order, (std::vector<std::string>{"paint"}));
    EXPECT_EQ(w.painted, part);
    // Column 20 is the left edge of the invalid part, so that is where the red line appears now.
    EXPECT_EQ(w.surface().pixel(20, 35), qRgb(255, 0, 0));

    w.order.clear();
    w.InvalidateRect(&part, TRUE);
    w.UpdateWindow();
    EXPECT_EQ(w.order, (std::vector<std::string>{"erase", "paint"}));
    // The erase is confined to the invalid part, which is why the red pixel at column 0 from the
    // first paint survives.
    EXPECT_EQ(w.eraseRect, part);
    EXPECT_EQ(w.surface().pixel(0, 35), qRgb(255, 0, 0));   // outside: kept
    EXPECT_EQ(w.surface().pixel(25, 35), qRgb(10, 20, 30));

    w.order.clear();
    w.UpdateWindow();   // nothing invalid: no paint
    // Validating the whole window cancels the pending paint, so the following UpdateWindow finds
    // nothing to do.
    w.Invalidate();
    w.ValidateRect(nullptr);
    w.UpdateWindow();
    EXPECT_TRUE(w.order.empty());
    w.DestroyWindow();
}

TEST(WindowPainting, InvalidatingPaintsFromTheEventLoopOnceAndResizingKeepsTheSurface)
{
    PaintingWindow w;
    ASSERT_TRUE(makeShown(w, RECT{0, 0, 60, 40}, WS_POPUP));
    // Lets the first paint after showing happen now, otherwise it would be counted with the paint
    // under test.
    spin(20);
    w.order.clear();
    RECT a{0, 0, 10, 10}, b{20, 20, 30, 30};
    w.InvalidateRect(&a, FALSE);
    w.InvalidateRect(&b, FALSE);
    ASSERT_TRUE(waitFor([&] { return !w.order.empty(); }));
    spin(20);
    EXPECT_EQ(w.order, (std::vector<std::string>{"paint"}));
    // Both areas are merged into the one rectangle that encloses them: from (0, 0) to (30, 30),
    // including parts that neither covered.
    EXPECT_EQ(w.painted, (RECT{0, 0, 30, 30}));

    // A marker that no paint code draws. It can only be there after the resize if the old pixels
    // were carried over.
    w.surface().setPixel(5, 5, qRgb(1, 2, 3));
    w.order.clear();
    w.MoveWindow(0, 0, 80, 40, FALSE);
    EXPECT_EQ(w.surface().size(), QSize(80, 40));
    EXPECT_EQ(w.surface().pixel(5, 5), qRgb(1, 2, 3));
    w.UpdateWindow();
    // Only what was added needs painting.
    EXPECT_EQ(w.painted, (RECT{60, 0, 80, 40}));
    w.DestroyWindow();
}

// An invalid area of a hidden window must neither be painted nor get lost: the paint is due once
// the window is shown.
TEST(WindowPainting, HiddenWindowsWaitWithTheirPaint)
{
    PaintingWindow w;
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 20, 20}));
    w.Invalidate();
    w.UpdateWindow();
    spin(20);
    EXPECT_TRUE(w.order.empty());
    w.ShowWindow(SW_SHOWNOACTIVATE);
    w.UpdateWindow();
    // One erase and one paint, even though the window was both invalidated while hidden and newly
    // shown.
    EXPECT_EQ(w.order, (std::vector<std::string>{"erase", "paint"}));
    w.DestroyWindow();
}

}  // namespace

namespace {

// Each side of an activation change is told, and lParam names the window at the other end of it.
TEST(WindowActivation, ForegroundWindowsHearActivateAndTheOtherDeactivate)
{
    RecordingWindow a, b;
    ASSERT_TRUE(makeShown(a, RECT{0, 0, 100, 100}));
    ASSERT_TRUE(makeShown(b, RECT{200, 0, 300, 100}));
    a.SetForegroundWindow();
    // Activation comes through the event loop, so the test waits for it rather than checking
    // straight after the call.
    ASSERT_TRUE(waitFor([&] { return Window::GetActiveWindow() == &a; }));
    const auto act = a.all(WM_ACTIVATE);
    ASSERT_FALSE(act.empty());
    EXPECT_EQ(LOWORD(act.back().wParam), WA_ACTIVE);
    // Removes the activation messages so far, so that exactly one deactivation can be demanded
    // next.
    a.clear();
    b.SetForegroundWindow();
    ASSERT_TRUE(waitFor([&] { return Window::GetActiveWindow() == &b; }));
    const auto deact = a.all(WM_ACTIVATE);
    ASSERT_EQ(deact.size(), 1u);
    EXPECT_EQ(LOWORD(deact[0].wParam), WA_INACTIVE);
    EXPECT_EQ(deact[0].lParam, LPARAM(&b));
    EXPECT_EQ(b.all(WM_ACTIVATE).back().lParam, LPARAM(&a));
    EXPECT_EQ(Window::GetForegroundWindow(), &b);
    a.DestroyWindow();
    b.DestroyWindow();
    // The active window must not keep pointing at a destroyed one.
    EXPECT_EQ(Window::GetActiveWindow(), nullptr);
}

}  // namespace

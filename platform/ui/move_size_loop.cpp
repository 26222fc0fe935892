/*
 * Runs one interactive move or size at a time as a state object held in current. start records the
 * window's rectangle and tracking limits, tells the window and grabs the input; pointer or key
 * events then go through apply, which computes a new rectangle with propose and sets it on the
 * window. finish releases the grabs, restores the old rectangle on Esc and sends WM_EXITSIZEMOVE.
 * Messages sent on the way can run handlers that end the loop or destroy the window, so the code
 * checks both again before going on.
 */
#include "platform/ui/move_size_loop.h"

#include "platform/ui/window_private.h"
#include "platform/ui/window_widget.h"

#include <algorithm>
#include <memory>

namespace platform {
namespace {

std::unique_ptr<MoveSizeLoop> current;

bool dragsLeft(int hit) { return hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT; }
bool dragsRight(int hit) { return hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT; }
bool dragsTop(int hit) { return hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT; }
bool dragsBottom(int hit) { return hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT; }

// std::clamp is undefined when the upper limit is below the lower one, and a WM_GETMINMAXINFO
// handler can leave them so; the lower limit wins then.
int clampSize(int v, LONG lo, LONG hi)
{
    if (hi < lo)
        hi = lo;
    return std::clamp<int>(v, lo, hi);
}

}  // namespace

bool MoveSizeLoop::isLoopCode(int hit)
{
    return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT);
}

// Clamps the size and then derives the moving edge from the fixed one, so the opposite edge stays
// put at a limit. With left 100, right 300, a minimum width of 112 and the left edge dragged by
// 150, the width 50 becomes 112 and left becomes 188.
RECT MoveSizeLoop::propose(int hit, const RECT &start, int dx, int dy, const MINMAXINFO &info)
{
    RECT r = start;
    if (hit == HTCAPTION) {
        r.Offset(dx, dy);
        return r;
    }
    const LONG minW = info.ptMinTrackSize.x, maxW = info.ptMaxTrackSize.x;
    const LONG minH = info.ptMinTrackSize.y, maxH = info.ptMaxTrackSize.y;
    if (dragsLeft(hit))
        r.left = start.right - clampSize(start.Width() - dx, minW, maxW);
    else if (dragsRight(hit))
        r.right = start.left + clampSize(start.Width() + dx, minW, maxW);
    if (dragsTop(hit))
        r.top = start.bottom - clampSize(start.Height() - dy, minH, maxH);
    else if (dragsBottom(hit))
        r.bottom = start.top + clampSize(start.Height() + dy, minH, maxH);
    return r;
}

MoveSizeLoop *MoveSizeLoop::active() { return current.get(); }

MoveSizeLoop::MoveSizeLoop(Window *window, int hit, bool fromKeyboard, POINT startPoint)
    : window_(window), hit_(hit), keyboard_(fromKeyboard), startPoint_(startPoint),
      virtualPoint_(startPoint)
{
    window->GetWindowRect(&startRect_);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int f = GetSystemMetrics(SM_CXFRAME);
    // A maximized window is a frame width larger than the screen on each side, which is why its
    // position starts at minus f.
    info_.ptMaxSize = POINT{screenW + 2 * f, screenH + 2 * f};
    info_.ptMaxPosition = POINT{-f, -f};
    info_.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info_.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
}

void MoveSizeLoop::start(Window *window, int hit, bool fromKeyboard, POINT startPoint)
{
    if (!window || !window->IsWindow())
        return;
    // An earlier loop ends where it stands, without restoring, before the new one replaces it.
    if (current)
        current->finish(false);
    // From the keyboard a size starts without an edge: the first arrow key picks it.
    if (!fromKeyboard && !isLoopCode(hit))
        return;
    current.reset(new MoveSizeLoop(window, hit, fromKeyboard, startPoint));
    MoveSizeLoop *loop = current.get();
    Window *prevCapture = Window::GetCapture();
    if (prevCapture && prevCapture != window)
        Window::ReleaseCapture();
    window->SendMessage(WM_ENTERSIZEMOVE);
    // The handler may have ended this loop or started another, which frees loop, or destroyed the
    // window.
    if (current.get() != loop || !Window::IsLiveWindow(window))
        return;
    // A plain move does not change the size, so the limits are asked for when an edge is dragged
    // or still to be picked.
    if (hit != HTCAPTION)
        window->SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&loop->info_));
    if (current.get() != loop || !Window::IsLiveWindow(window))
        return;
    if (QWidget *w = window->widget(); w && w->isVisible() && windowSystemGrabs()) {
        w->grabMouse();
        if (fromKeyboard)
            w->grabKeyboard();
    }
}

void MoveSizeLoop::abandon(Window *window)
{
    if (current && current->window_ == window) {
        if (QWidget *w = window->widget()) {
            w->releaseMouse();
            w->releaseKeyboard();
        }
        // Dropped without WM_EXITSIZEMOVE or a restore, as the window is going away.
        current.reset();
    }
}

void MoveSizeLoop::apply(POINT screen)
{
    if (hit_ == 0)
        return;   // a keyboard size that has no edge yet
    // Measured from the start of the loop and not from the last step, so a pointer that overshoots
    // a limit and comes back meets the edge again at the same place.
    const RECT r = propose(hit_, startRect_, screen.x - startPoint_.x, screen.y - startPoint_.y, info_);
    RECT now;
    window_->GetWindowRect(&now);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (hit_ == HTCAPTION)
        flags |= SWP_NOSIZE;
    // The last two arguments tell the window code whether the left and top edges are the ones
    // being dragged.
    WindowWidget::privateOf(window_)->setWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                                                   flags, dragsLeft(hit_), dragsTop(hit_));
}

void MoveSizeLoop::pointerMoved(POINT screen)
{
    if (keyboard_)
        return;
    apply(screen);
}

void MoveSizeLoop::buttonReleased()
{
    if (!keyboard_)
        finish(false);
}

void MoveSizeLoop::buttonPressed()
{
    if (keyboard_)
        finish(false);
}

void MoveSizeLoop::keyPressed(int vk, bool ctrl)
{
    // Arrow keys move by 8 pixels, or by 1 with Ctrl for fine placement.
    const int step = ctrl ? 1 : 8;
    int dx = 0, dy = 0;
    switch (vk) {
    case VK_RETURN:
        finish(false);
        return;
    case VK_ESCAPE:
        finish(true);
        return;
    case VK_LEFT: dx = -step; break;
    case VK_RIGHT: dx = step; break;
    case VK_UP: dy = -step; break;
    case VK_DOWN: dy = step; break;
    default:
        return;
    }
    if (hit_ == 0) {
        // The first arrow of a keyboard size picks the edge it moves.
        hit_ = dx < 0 ? HTLEFT : dx > 0 ? HTRIGHT : dy < 0 ? HTTOP : HTBOTTOM;
        // The limits are asked for again now that an edge is known. A handler may end the loop,
        // and then this object is gone and no member may be touched.
        window_->SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&info_));
        if (current.get() != this)
            return;
    }
    // The steps add up here because apply wants a total offset: three presses of Right give
    // startPoint_.x + 24.
    virtualPoint_.x += dx;
    virtualPoint_.y += dy;
    apply(virtualPoint_);
}

void MoveSizeLoop::finish(bool restore)
{
    // Keep ourselves alive until the end of this call: handlers may start another loop.
    std::unique_ptr<MoveSizeLoop> self = std::move(current);
    // With current now empty, active() is null while the messages below are handled.
    Window *w = window_;
    if (!Window::IsLiveWindow(w))
        return;
    if (QWidget *widget = w->widget()) {
        widget->releaseMouse();
        widget->releaseKeyboard();
    }
    if (restore)
        w->SetWindowPos(nullptr, startRect_.left, startRect_.top, startRect_.Width(),
                        startRect_.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // Restoring the rectangle can run handlers that destroy the window, so it is checked again.
    if (Window::IsLiveWindow(w))
        w->SendMessage(WM_EXITSIZEMOVE);
}

}  // namespace platform

/*
 * Gives each Window a Win32-style life on top of two Qt widgets, an outer one for the frame and an
 * inner client one, plus a retained QImage that painting draws on. State lives in Window::Private.
 * Geometry, visibility and activation changes update it and are then reported through SendMessage,
 * WindowProc and the On... handlers, with DefWindowProc supplying default behaviour. A handler may
 * destroy the window it is called on, so code that sends a message checks IsLiveWindow before
 * touching the window again. Liveness comes from a mutex-guarded registry that gives each created
 * window a fresh serial, which lets delayed work recognise a window that has gone or whose address
 * was reused.
 */
#include "platform/ui/window.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/sys_colors.h"
#include "platform/ui/application.h"
#include "platform/ui/drop_files.h"
#include "platform/ui/frame.h"
#include "platform/ui/input_router.h"
#include "platform/ui/keys.h"
#include "platform/ui/move_size_loop.h"
#include "platform/ui/window_private.h"
#include "platform/ui/window_widget.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define QD_HAVE_XCB 1
#endif

namespace platform {

// ------------------------------------------------------------------ the live windows

namespace {

// Guards the registry and nextSerial, since windowSerial and IsLiveWindow are also reached from
// other threads. It is not recursive: never send a message or call either of those functions while
// holding it.
std::mutex registryMutex;
// Maps each live window to its serial. It is a function-local static, so it is built on first use;
// callers must hold registryMutex while they use the returned reference.
std::unordered_map<const Window *, uint64_t> &registry()
{
    static std::unordered_map<const Window *, uint64_t> live;
    return live;
}
// Starts at 1 so that windowSerial can answer 0 for "not live". Numbers are not handed out twice:
// a window destroyed with serial 7 and created again at the same address gets a higher one, and
// work queued for 7 no longer matches.
uint64_t nextSerial = 1;

// These three are plain pointers kept by the user-interface thread. DestroyWindow clears them when
// they name the dying window, and the public getters still filter them through IsLiveWindow.
Window *captureWindow = nullptr;
Window *activeWindow = nullptr;
Window *focusWindow = nullptr;

// Returns a snapshot, oldest window first, so callers can loop while windows are created or
// destroyed without disturbing the map's iterators. The lock is gone by the time the caller runs,
// so an entry can become stale as soon as a handler has run.
std::vector<Window *> liveWindows()
{
    std::lock_guard lock(registryMutex);
    std::vector<Window *> all;
    for (auto &[w, serial] : registry())
        all.push_back(const_cast<Window *>(w));
    // Creation order comes from the serials, because the map itself has no useful order. The keys
    // were just read from the map under the same lock, so operator[] finds them and inserts
    // nothing.
    std::sort(all.begin(), all.end(), [](Window *a, Window *b) {
        return registry()[a] < registry()[b];
    });
    return all;
}

Window *windowFromQWidget(QWidget *w) { return w ? WindowWidget::windowOf(w) : nullptr; }

QRect toQRect(const RECT &r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// A class background is a system colour index + 1 (small numbers) or an RGB colour.
QColor backgroundColor(COLORREF c)
{
    // A value of 16 is looked up as system colour 15, while 0 passes through as black. Dark reds
    // whose RGB value lies between 1 and COLOR_INFOBK + 1 cannot be expressed, as they are taken
    // for indexes.
    if (c >= 1 && c <= COLOR_INFOBK + 1)
        c = GetSysColor(int(c) - 1);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Sign-extends the packed half, so that points left of or above the screen's origin survive:
// 0xFFF6 comes back as -10, not 65526.
int16_t lo16(LPARAM l) { return int16_t(LOWORD(uintptr_t(l))); }
int16_t hi16(LPARAM l) { return int16_t(HIWORD(uintptr_t(l))); }

}  // namespace

// Uses the pointer purely as a key and never dereferences it, so it may be called with null or
// with the address of a window that was already deleted; both give 0.
uint64_t windowSerial(const Window *window)
{
    std::lock_guard lock(registryMutex);
    auto it = registry().find(window);
    return it == registry().end() ? 0 : it->second;
}

// SetCapture asks this before grabbing the mouse from the window system, which the offscreen and
// minimal platforms do not have.
bool windowSystemGrabs()
{
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

// ------------------------------------------------------------------ private operations

RECT Window::Private::effectiveRect() const
{
    // While minimised the window is reported far off the screen at the minimised size, as on
    // Windows. The member rect is left alone, so the place from before is still there when it is
    // restored.
    if (minimized) {
        const int x = -32000, y = -32000;
        return RECT{x, y, x + GetSystemMetrics(SM_CXMINIMIZED), y + GetSystemMetrics(SM_CYMINIMIZED)};
    }
    return rect;
}

// A child's rect is relative to its parent's client area, so the origins are summed up the parent
// chain: a child at (10, 20) in a parent whose client area starts at (104, 123) lies at (114,
// 143). An owned window has a parent too, but without WS_CHILD its rect is already in screen
// coordinates.
POINT Window::Private::outerOriginOnScreen() const
{
    const RECT r = effectiveRect();
    POINT p{r.left, r.top};
    if ((style & WS_CHILD) && parent && Window::IsLiveWindow(parent)) {
        const POINT po = parent->d->clientOriginOnScreen();
        p.x += po.x;
        p.y += po.y;
    }
    return p;
}

POINT Window::Private::clientOriginOnScreen() const
{
    const POINT o = outerOriginOnScreen();
    const RECT in = frame::insets(style, exStyle);
    return POINT{o.x + in.left, o.y + in.top};
}

// The outer size less the frame, never negative: with 4-pixel side borders a 200-pixel-wide window
// has 192 client pixels, and a 5-pixel-wide one has 0.
QSize Window::Private::clientSize() const
{
    if (minimized)
        return QSize(0, 0);
    const RECT in = frame::insets(style, exStyle);
    return QSize(std::max(0, int(rect.Width() - in.left - in.right)),
                 std::max(0, int(rect.Height() - in.top - in.bottom)));
}

// Pushes rect, style and frame insets out to both widgets. It must be called after any change to
// these, as the client widget and the surface otherwise keep the old size.
void Window::Private::layoutWidgets()
{
    if (!widget)
        return;
    // Marks the geometry changes that follow as coming from this side rather than from the window
    // manager.
    applyingGeometry = true;
    if (!minimized)
        widget->setGeometry(toQRect(rect));
    const RECT in = frame::insets(style, exStyle);
    const QSize cs = clientSize();
    if (client && !minimized)
        client->setGeometry(in.left, in.top, cs.width(), cs.height());
    applyingGeometry = false;
    resizeSurface();
    widget->update();
}

void Window::Private::resizeSurface()
{
    // Compares with surfaceSize rather than with the image itself, so that a size still waiting to
    // be made counts as the current one. Minimising keeps the picture, because a client size of 0
    // by 0 must not throw it away.
    const QSize cs = clientSize();
    const QSize old = surfaceSize();
    if (minimized || cs == old)
        return;
    // A hidden window's surface is made at its last size only when it is first drawn on or
    // painted: windows are sized several times before they are shown, and a large surface costs.
    if (widget && !widget->isVisible()) {
        surfaceWanted = cs;
        // If the window returns to the size the image already has, nothing is pending any more and
        // the image is kept as it is.
        surfaceStale = cs != surface.size();
    } else {
        makeSurface(cs);
    }
    // What the old surface did not cover has to be painted.
    QRegion fresh(QRect(QPoint(0, 0), cs));
    // Growing from 100x50 to 120x50 invalidates just the strip from x = 100 to 119; shrinking
    // leaves the region empty and causes no painting.
    fresh -= QRect(QPoint(0, 0), old);
    if (!fresh.isEmpty()) {
        invalid |= fresh;
        erasePending = true;
        schedulePaint();
    }
}

QSize Window::Private::surfaceSize() const
{
    // The size the surface has or will have once it is made. Invalidation clips against this, so
    // it works before a hidden window's image exists.
    return surfaceStale ? surfaceWanted : surface.size();
}

// Code that reads or draws the picture goes through here, so that a resize put off while the
// window was hidden takes place first.
QImage &Window::Private::currentSurface()
{
    if (surfaceStale)
        makeSurface(surfaceWanted);
    return surface;
}

// Replaces the image with one of the new size. The old picture stays at the top left, and the rest
// shows the class background until it is painted.
void Window::Private::makeSurface(QSize cs)
{
    surfaceStale = false;
    if (cs == surface.size())
        return;
    QImage next(cs, QImage::Format_ARGB32_Premultiplied);
    next.fill(backgroundColor(background));
    if (!surface.isNull()) {
        QPainter p(&next);
        // Copies pixels, alpha included, instead of blending them, so transparent parts of the old
        // picture are not mixed with the background just filled in.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, surface);
    }
    surface = next;
}

// Works out the Qt flags from topmost, ownerTopmost and bypass. Call it after any of these
// changes, and for owned windows too when their owner's topmost state changes. Child windows have
// no flags of their own to set.
void Window::Private::applyWindowFlags()
{
    if (!widget || (style & WS_CHILD))
        return;
    Qt::WindowFlags f = Qt::Window | Qt::FramelessWindowHint;
    // A window owned by a topmost one is in the topmost band too, so that it can stay above it.
    if (topmost || ownerTopmost())
        f |= Qt::WindowStaysOnTopHint;
    if (bypass)
        f |= Qt::X11BypassWindowManagerHint;
    // Setting flags hides a shown window and can make Qt create a new native one, so unchanged
    // flags must return here to avoid flicker.
    if (widget->windowFlags() == f)
        return;
    const bool wasVisible = widget->isVisible();
    applyingGeometry = true;
    widget->setWindowFlags(f);   // hides the window
    // Puts the geometry back after the flag change. A minimised window gets normalRect, the place
    // it should return to.
    widget->setGeometry(toQRect(minimized ? normalRect : rect));
    if (wasVisible) {
        // Showing the window again is a side effect of the flag change, so it must not take the
        // activation from another window.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (minimized)
            widget->showMinimized();
        else
            widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    applyingGeometry = false;
}

// Asks the window manager to keep a tool window out of the taskbar. It does nothing on platforms
// other than xcb or without WS_EX_TOOLWINDOW.
void Window::Private::applySkipTaskbar()
{
#ifdef QD_HAVE_XCB
    if (!widget || !(exStyle & WS_EX_TOOLWINDOW) || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t win = xcb_window_t(widget->winId());
    // Each lookup waits for a reply from the X server. A failed one gives XCB_ATOM_NONE, and the
    // reply is the caller's to free.
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // Before the window is mapped the window manager reads the property; once it is mapped it
    // takes a request.
    xcb_get_property_reply_t *prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, win, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool present = false;
    if (prop && prop->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(prop));
        // The length is in bytes and an atom of a format 32 property takes four, so 12 bytes mean
        // three atoms.
        const int n = xcb_get_property_value_length(prop) / 4;
        for (int i = 0; i < n; ++i)
            present = present || atoms[i] == skip;
    }
    free(prop);
    // Appending keeps the other states already in the property, and the check before it stops the
    // atom from being entered twice.
    if (!present)
        xcb_change_property(c, XCB_PROP_MODE_APPEND, win, state, XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = win;
    ev.type = state;
    ev.data.data32[0] = 1;   // _NET_WM_STATE_ADD
    ev.data.data32[1] = skip;
    // Tells the window manager that the request comes from an ordinary application.
    ev.data.data32[3] = 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    // xcb buffers requests, so without a flush this one could stay in the client until something
    // else is sent.
    xcb_flush(c);
#endif
}

// Posts at most one paint request at a time; areas invalidated before it is handled are covered by
// the same request. The low priority lets other queued events, such as further moves and
// invalidations, go first.
void Window::Private::schedulePaint()
{
    if (paintPosted || !client || invalid.isEmpty())
        return;
    paintPosted = true;
    QCoreApplication::postEvent(client, new QEvent(ClientWidget::paintRequestType()), Qt::LowEventPriority);
}

// Runs one whole paint: erase if asked for, then WM_PAINT, then an update of the client widget.
// The inPaint test stops an UpdateWindow called from OnPaint from recursing. For a hidden or
// minimised window the invalid region is kept and painted later.
void Window::Private::paintNow()
{
    if (inPaint || invalid.isEmpty() || !q->IsWindowVisible() || minimized)
        return;
    // Makes a postponed surface now, because the next line clips against the size of the actual
    // image.
    currentSurface();
    const QRect bounds = invalid.boundingRect().intersected(QRect(QPoint(0, 0), surface.size()));
    const bool erase = erasePending;
    // Cleared before the handlers run, so that whatever they invalidate is kept for the next paint
    // instead of being wiped afterwards.
    invalid = QRegion();
    erasePending = false;
    if (bounds.isEmpty())
        return;
    // QRect's right and bottom are inclusive and RECT's are exclusive: a 100-pixel-wide area
    // starting at 0 has right() 99 and becomes 100 here.
    paintRect = RECT{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    inPaint = true;
    // Kept in a local because a handler may delete the window and this object with it, after which
    // even reading q would be invalid.
    Window *self = q;
    if (erase) {
        // The device context lives just for this block, so it has let go of the surface before
        // WM_PAINT draws on it.
        DeviceContext dc(surface);
        dc.IntersectClipRect(paintRect);
        self->SendMessage(WM_ERASEBKGND, WPARAM(&dc));
    }
    if (Window::IsLiveWindow(self))
        self->SendMessage(WM_PAINT);
    if (!Window::IsLiveWindow(self))
        return;
    inPaint = false;
    paintRect = RECT{};
    if (client)
        client->update(bounds);
}

void Window::Private::updateFrame()
{
    if (widget)
        widget->update();
}

// Looks at the direct owner only. A child window's parent is not an owner and does not count.
bool Window::Private::ownerTopmost() const
{
    return parent && !(style & WS_CHILD) && Window::IsLiveWindow(parent) && parent->d->topmost;
}

// Raises this window first and then the windows it owns, recursively, so that each ends up above
// its owner. As liveWindows is ordered by age, the newest of several owned windows comes out on
// top.
void Window::Private::raiseWithOwned()
{
    if (!widget)
        return;
    widget->raise();
    for (Window *w : liveWindows())
        if (w->d->parent == q && !(w->d->style & WS_CHILD) && w->d->visible)
            w->d->raiseWithOwned();
}

void Window::Private::childrenShown()
{
    // A window that becomes visible paints its children that waited while it was hidden.
    for (Window *w : liveWindows())
        if (w->d->parent == q && (w->d->style & WS_CHILD) && w->d->visible) {
            // Does nothing for a child that has no invalid area. The recursion then reaches
            // grandchildren, which were waiting on the same hidden ancestor.
            w->d->schedulePaint();
            w->d->childrenShown();
        }
}

void Window::Private::activationChanged(bool active)
{
    Window *self = q;
    if (active) {
        Window *previous = activeWindow;
        // Recorded before the message goes out, so a WM_ACTIVATE handler that asks for the active
        // window already gets this one.
        activeWindow = self;
        self->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized ? 1 : 0), LPARAM(previous));
    } else {
        // Another window may have recorded itself already when this loss is reported; its entry
        // must not be wiped.
        if (activeWindow == self)
            activeWindow = nullptr;
        Window *next = windowFromQWidget(QApplication::activeWindow());
        self->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimized ? 1 : 0), LPARAM(next));
    }
    if (Window::IsLiveWindow(self))
        updateFrame();
}

// Follows the pattern of activationChanged: the new focus is recorded before WM_SETFOCUS, and a
// loss clears the record only if it still names this window.
void Window::Private::focusChanged(bool in)
{
    Window *self = q;
    if (in) {
        Window *old = focusWindow;
        focusWindow = self;
        self->SendMessage(WM_SETFOCUS, WPARAM(old));
    } else {
        if (focusWindow == self)
            focusWindow = nullptr;
        self->SendMessage(WM_KILLFOCUS, WPARAM(windowFromQWidget(QApplication::focusWidget())));
    }
}

// Called when the window manager minimises or restores the window. ShowWindow sets minimized
// before it calls Qt, so the echo of the program's own change finds the two equal and stops here.
void Window::Private::followMinimize(bool minimize)
{
    if (minimize == minimized)
        return;
    q->ShowWindow(minimize ? SW_SHOWMINNOACTIVE : SW_RESTORE);
}

// Takes over a place that the window already has. The move cannot be refused any more, so there is
// no WM_WINDOWPOSCHANGING, just the report that it happened.
void Window::Private::followGeometry(const QRect &g)
{
    const RECT r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    if (r == rect)
        return;
    // The window manager placed the window elsewhere: that is now where it is.
    WINDOWPOS wp{q, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE};
    const bool moved = r.left != rect.left || r.top != rect.top;
    const bool sized = r.Width() != rect.Width() || r.Height() != rect.Height();
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    rect = r;
    // The outer widget already has its new size, so it is enough to fit the client widget and the
    // surface to it.
    if (sized) {
        applyingGeometry = true;
        const RECT in = frame::insets(style, exStyle);
        const QSize cs = clientSize();
        if (client)
            client->setGeometry(in.left, in.top, cs.width(), cs.height());
        applyingGeometry = false;
        resizeSurface();
    }
    Window *self = q;
    self->SendMessage(WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
    if (Window::IsLiveWindow(self))
        self->notifyMoveSize();
}

// The path for moving, sizing, restacking and showing in one call: it completes the proposal, lets
// WM_WINDOWPOSCHANGING edit it, applies the result, and reports it with WM_WINDOWPOSCHANGED. It
// returns false when the window is not created or a handler destroyed it on the way.
bool Window::Private::setWindowPos(Window *insertAfter, int x, int y, int cx, int cy, UINT flags,
                                   bool anchorRight, bool anchorBottom)
{
    Window *self = q;
    if (!created)
        return false;
    // A minimised or maximised window is moved in terms of its normal rectangle, so SWP_NOMOVE and
    // SWP_NOSIZE also keep the values of that one.
    const RECT cur = minimized || maximized ? normalRect : rect;
    WINDOWPOS wp{self, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        wp.x = cur.left;
        wp.y = cur.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = cur.Width();
        wp.cy = cur.Height();
    }
    // A copy from before the handler runs; comparing with it shows which values the handler
    // changed.
    const WINDOWPOS proposed = wp;
    self->SendMessage(WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    if (!Window::IsLiveWindow(self))
        return false;
    // Keeps the far edge still when the handler alters only the size. With x = 100 and cx = 200
    // proposed, the right edge is at 300; if the handler makes cx 180, x becomes 120 and the edge
    // stays at 300. A handler that changes x as well has the last word.
    if (anchorRight && wp.x == proposed.x && wp.cx != proposed.cx)
        wp.x = proposed.x + proposed.cx - wp.cx;
    if (anchorBottom && wp.y == proposed.y && wp.cy != proposed.cy)
        wp.y = proposed.y + proposed.cy - wp.cy;
    // A handler or caller may give a negative size, which would turn the rectangle inside out.
    wp.cx = std::max(0, wp.cx);
    wp.cy = std::max(0, wp.cy);

    RECT next = cur;
    if (!(wp.flags & SWP_NOMOVE) || !(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED)) {
        if (!(wp.flags & SWP_NOMOVE)) {
            next.right = wp.x + cur.Width();
            next.bottom = wp.y + cur.Height();
            next.left = wp.x;
            next.top = wp.y;
        }
        // Measured from next.left and next.top, so a new size applies at the new position when
        // both change.
        if (!(wp.flags & SWP_NOSIZE)) {
            next.right = next.left + wp.cx;
            next.bottom = next.top + wp.cy;
        }
    }
    // A minimised or maximised window keeps the new place for its restore.
    if (minimized || maximized) {
        normalRect = next;
    } else if (next != rect || (wp.flags & SWP_FRAMECHANGED)) {
        // Reached with an unchanged rectangle too when SWP_FRAMECHANGED is set, because new frame
        // insets move the client area inside the same outer one.
        rect = next;
        layoutWidgets();
    }

    if (!(wp.flags & SWP_NOZORDER) && widget) {
        Window *after = wp.hwndInsertAfter;
        if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            const bool top = after == HWND_TOPMOST;
            if (top != topmost) {
                topmost = top;
                exStyle = top ? (exStyle | WS_EX_TOPMOST) : (exStyle & ~WS_EX_TOPMOST);
                applyWindowFlags();
                // Owned windows take the topmost band from their owner, so their flags have to be
                // worked out again when it changes.
                for (Window *w : liveWindows())
                    if (w->d->parent == q && !(w->d->style & WS_CHILD))
                        w->d->applyWindowFlags();
            }
            raiseWithOwned();
        } else if (after == HWND_TOP) {
            raiseWithOwned();
        } else if (after == HWND_BOTTOM) {
            widget->lower();
        } else if (Window::IsLiveWindow(after) && after->d->widget) {
            if (style & WS_CHILD) {
                // Qt can stack a widget only under a sibling, which is why this is kept to child
                // windows.
                widget->stackUnder(after->d->widget);
            } else if (after->d->topmost && !topmost) {
                // After a topmost window is among the topmost windows.
                topmost = true;
                exStyle |= WS_EX_TOPMOST;
                applyWindowFlags();
            }
        }
    }
    // Hiding wins if both flags are given. Without either, a visible top-level window is still
    // activated unless SWP_NOACTIVATE forbids it.
    if (wp.flags & SWP_HIDEWINDOW) {
        self->ShowWindow(SW_HIDE);
    } else if (wp.flags & SWP_SHOWWINDOW) {
        self->ShowWindow((wp.flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    } else if (!(wp.flags & SWP_NOACTIVATE) && visible && !(style & WS_CHILD) && widget) {
        widget->activateWindow();
    }
    // ShowWindow sends messages of its own, so the window may have gone since the last check.
    if (!Window::IsLiveWindow(self))
        return false;
    self->SendMessage(WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
    if (Window::IsLiveWindow(self))
        self->notifyMoveSize();
    return true;
}

void Window::Private::startMoveSize(int hit, bool fromKeyboard, POINT start)
{
    MoveSizeLoop::start(q, hit, fromKeyboard, start);
}

// ------------------------------------------------------------------ Window

Window::Window() : d(std::make_unique<Private>(this)) {}

// DestroyWindow must run before the registry entry goes, since SendMessage drops messages to
// windows that are not live. The second erase covers a window that was never created or is already
// out; erasing an absent key does nothing.
Window::~Window()
{
    if (d->created)
        DestroyWindow();   // only this base's handlers run now
    {
        std::lock_guard lock(registryMutex);
        registry().erase(this);
    }
    if (d->widget) {
        d->widget->detach();
        d->widget->hide();
        d->widget->deleteLater();
    }
}

// Builds the widgets, registers the window and sends WM_CREATE, then shows it if WS_VISIBLE was
// given. It fails if the window already exists, there is no application, a child has no created
// parent, or OnCreate returns -1. A false result can also mean that a handler destroyed the
// window.
bool Window::CreateEx(DWORD exStyle, const QString &title, DWORD style, const RECT &rect,
                      Window *parent, int id)
{
    if (d->created || !qApp)
        return false;
    if ((style & WS_CHILD) && (!parent || !parent->IsWindow()))
        return false;
    // For a top-level window the parent is just its owner, so one that no longer exists is dropped
    // instead of making the creation fail.
    if (parent && !parent->IsWindow())
        parent = nullptr;
    InputRouter::ensure();
    // Visibility and the minimised and maximised states are tracked in separate flags, starting as
    // off; GetStyle puts the bits back in. The requested ones are read from the style parameter
    // further down.
    d->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    d->exStyle = exStyle;
    d->title = title;
    d->parent = parent;
    d->id = id;
    d->rect = rect;
    d->normalRect = rect;
    d->topmost = exStyle & WS_EX_TOPMOST;
    d->enabled = !(style & WS_DISABLED);

    if (style & WS_CHILD) {
        // The Qt parent is the parent's client widget, so the child's rectangle is relative to the
        // client area and is clipped to it.
        d->widget = new WindowWidget(this, parent->clientWidget(), Qt::Widget);
    } else {
        d->widget = new WindowWidget(this, nullptr, Qt::Window | Qt::FramelessWindowHint);
        d->widget->setWindowTitle(title);
        d->applyWindowFlags();
        if (parent && parent->d->widget) {
            // Owned windows stay above their owner.
            d->widget->winId();
            parent->d->widget->winId();
            if (QWindow *handle = d->widget->windowHandle())
                handle->setTransientParent(parent->d->widget->windowHandle());
        }
    }
    d->client = d->widget->client();
    d->widget->setAcceptDrops(d->acceptDrops);
    d->widget->hide();
    d->widget->setEnabled(d->enabled);
    {
        // Registered before WM_CREATE, because SendMessage ignores a window that is not in the
        // registry.
        std::lock_guard lock(registryMutex);
        d->serial = nextSerial++;
        registry()[this] = d->serial;
    }
    d->created = true;
    d->layoutWidgets();
    // Values that no real window has, so that the first notifyMoveSize reports both WM_MOVE and
    // WM_SIZE even for an empty window at the origin.
    d->lastClientSize = QSize(-1, -1);
    d->lastClientOrigin = POINT{INT32_MIN, INT32_MIN};

    if (SendMessage(WM_CREATE) == -1) {
        if (IsLiveWindow(this))
            DestroyWindow();
        return false;
    }
    if (!IsLiveWindow(this))
        return false;
    notifyMoveSize();
    if ((style & WS_VISIBLE) && IsLiveWindow(this))
        ShowWindow((style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    return IsLiveWindow(this);
}

// Sends WM_MOVE and WM_SIZE only when the client area's origin or size differs from the last one
// reported, so it can be called after any change. The origin is that of the client area, not of
// the frame, and for a child it is relative to the parent's client area.
void Window::notifyMoveSize()
{
    const QSize cs = d->clientSize();
    POINT origin{0, 0};
    if (!d->minimized) {
        const RECT in = frame::insets(d->style, d->exStyle);
        origin = POINT{d->rect.left + in.left, d->rect.top + in.top};
    } else {
        origin = POINT{-32000, -32000};
    }
    const bool moved = !(origin == d->lastClientOrigin);
    const bool sized = cs != d->lastClientSize;
    // Stored before sending: a handler that moves the window comes back here, and the nested call
    // must compare with the values now being reported.
    d->lastClientOrigin = origin;
    d->lastClientSize = cs;
    if (moved)
        SendMessage(WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (sized && IsLiveWindow(this)) {
        const UINT type = d->minimized ? SIZE_MINIMIZED : d->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(WM_SIZE, type, MAKELPARAM(cs.width(), cs.height()));
    }
}

void Window::DestroyWindow()
{
    // Makes a second call harmless, including one made by a handler while the destruction is under
    // way.
    if (!d->created || d->destroying)
        return;
    d->destroying = true;
    // Owned windows go first, then this window hears WM_DESTROY while its children still exist.
    for (Window *w : liveWindows())
        if (w != this && w->d->parent == this && !(w->d->style & WS_CHILD) && IsLiveWindow(w))
            w->DestroyWindow();
    MoveSizeLoop::abandon(this);
    // Given up while the window is still live, so that it receives its WM_CAPTURECHANGED.
    if (captureWindow == this)
        ReleaseCapture();
    SendMessage(WM_DESTROY);
    // The children are still there during WM_DESTROY, so OnDestroy can read them; they go now.
    for (Window *w : liveWindows())
        if (w != this && w->d->parent == this && IsLiveWindow(w))
            w->DestroyWindow();
    for (auto &[id, timer] : d->timers) {
        timer->stop();
        timer->deleteLater();
    }
    d->timers.clear();
    {
        std::lock_guard lock(registryMutex);
        // From here on the window is not live: messages sent to it are ignored, and its serial no
        // longer matches the one stored with posted messages, timers and cross-thread calls.
        registry().erase(this);
    }
    if (activeWindow == this)
        activeWindow = nullptr;
    if (focusWindow == this)
        focusWindow = nullptr;
    if (d->widget) {
        // Cut off from the window first, as the widget itself lives on until the event loop
        // deletes it; it may be the one whose event is being handled.
        d->widget->detach();
        d->widget->hide();
        d->widget->deleteLater();
    }
    d->widget = nullptr;
    d->client = nullptr;
    d->created = false;
    d->visible = false;
    d->destroying = false;
    // Has to stay last, as no member may be touched after it.
    PostNcDestroy();   // may delete this
}

// ------------------------------------------------------------------ messages

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the window procedure directly on the user-interface thread; other threads hand the
    // call over and block. A window that is not live answers 0, which cannot be told from a
    // handler's own 0.
    if (!message_queue::onUiThread()) {
        // From another thread the message waits for the user-interface thread, as on Windows.
        const uint64_t serial = windowSerial(this);
        if (!serial)
            return 0;
        LRESULT result = 0;
        message_queue::runOnUiThread([&] {
            // Checked again because the window may have been destroyed, or created anew, while the
            // call waited for its turn. Blocking until it has run is what allows the lambda to
            // hold the caller's locals by reference.
            if (windowSerial(this) == serial)
                result = WindowProc(message, wParam, lParam);
        }, true);
        return result;
    }
    if (!IsLiveWindow(this))
        return 0;
    return WindowProc(message, wParam, lParam);
}

// May be called from any thread. The serial travels with the message, so it can be told apart from
// one meant for a later window at the same address.
bool Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const uint64_t serial = windowSerial(this);
    if (!serial)
        return false;
    return message_queue::post(this, serial, message, wParam, lParam);
}

// Unpacks each message's parameters and calls the matching handler; messages without one go to
// DefWindowProc. Positions are read as signed halves and sizes, counts and flags as unsigned ones.
// A subclass that overrides this should pass on what it does not handle.
LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = lo16(lParam), y = hi16(lParam);
    switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND:
        if (!wParam)
            return 0;
        return OnEraseBkgnd(*reinterpret_cast<DeviceContext *>(wParam));
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return 0;
    case WM_MOVE: OnMove(x, y); return 0;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS *>(lParam)); return 0;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<const WINDOWPOS *>(lParam)); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO *>(lParam)); return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), reinterpret_cast<Window *>(lParam), HIWORD(wParam));
        return 0;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<Window *>(wParam)); return 0;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<Window *>(wParam)); return 0;
    case WM_TIMER: OnTimer(UINT(wParam)); return 0;
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    case WM_SYSCOMMAND: OnSysCommand(UINT(wParam), lParam); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), x, y); return 0;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), x, y); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(UINT(wParam), x, y); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(UINT(wParam), x, y); return 0;
    case WM_RBUTTONUP: OnRButtonUp(UINT(wParam), x, y); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(UINT(wParam), x, y); return 0;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), x, y); return 0;
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return 0;
    case WM_KEYUP: OnKeyUp(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return 0;
    case WM_CHAR: OnChar(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return 0;
    case WM_SYSKEYDOWN: OnSysKeyDown(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return 0;
    case WM_NCHITTEST: return OnNcHitTest(x, y);
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(int(wParam), x, y); return 0;
    case WM_NCLBUTTONDBLCLK: OnNcLButtonDblClk(int(wParam), x, y); return 0;
    case WM_NCRBUTTONDOWN: OnNcRButtonDown(int(wParam), x, y); return 0;
    case WM_NCRBUTTONUP: OnNcRButtonUp(int(wParam), x, y); return 0;
    case WM_NCMOUSEMOVE: OnNcMouseMove(int(wParam), x, y); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<Window *>(lParam)); return 0;
    case WM_HOTKEY: OnHotKey(int(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); return 0;
    case WM_DISPLAYCHANGE:
        OnDisplayChange(int(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
        return 0;
    case WM_SHOWWINDOW: OnShowWindow(BOOL(wParam), UINT(lParam)); return 0;
    case WM_DROPFILES: return OnDropFiles(reinterpret_cast<DropFiles *>(wParam));
    default: return DefWindowProc(message, wParam, lParam);
    }
}

// The default behaviour, reached from the base handlers and for messages WindowProc does not list.
// Unknown messages answer 0.
LRESULT Window::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_ERASEBKGND:
        if (!wParam)
            return 0;
        eraseBackground(*reinterpret_cast<DeviceContext *>(wParam));
        return 1;
    case WM_NCHITTEST: {
        const RECT outer = [this] {
            const POINT o = d->outerOriginOnScreen();
            const RECT r = d->effectiveRect();
            return RECT{o.x, o.y, o.x + r.Width(), o.y + r.Height()};
        }();
        // A minimised window has no separate borders or client area to hit, so all of it counts as
        // caption.
        if (d->minimized)
            return outer.PtIn(POINT{lo16(lParam), hi16(lParam)}) ? HTCAPTION : HTNOWHERE;
        return frame::hitTest(d->style, d->exStyle, outer, POINT{lo16(lParam), hi16(lParam)});
    }
    case WM_NCLBUTTONDOWN: {
        const int hit = int(wParam);
        const POINT p{lo16(lParam), hi16(lParam)};
        // Pressing the close button only starts tracking and redraws it as pressed; nothing is
        // closed here.
        if (hit == HTCLOSE) {
            d->closeTracking = true;
            d->closePressed = true;
            d->updateFrame();
        } else if (hit == HTCAPTION && !d->minimized && !d->maximized) {
            d->startMoveSize(HTCAPTION, false, p);
        } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && frame::isSizable(d->style) &&
                   !d->minimized && !d->maximized) {
            d->startMoveSize(hit, false, p);
        }
        return 0;
    }
    case WM_SYSCOMMAND: {
        // The low four bits carry extra information and are split off: 0xF008 is SC_SIZE (0xF000)
        // with edge 8, the bottom right corner.
        const UINT cmd = UINT(wParam) & 0xFFF0;
        const UINT sub = UINT(wParam) & 0x000F;
        switch (cmd) {
        // Goes through WM_CLOSE rather than destroying the window, so that OnClose can ask the
        // user or refuse.
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(SW_RESTORE); break;
        case SC_MOVE:
        case SC_SIZE: {
            if (d->minimized || d->maximized)
                break;
            POINT p;
            GetCursorPos(&p);
            // An lParam of 0 means that no point was given, and the pointer's present position is
            // used.
            if (lParam != 0)
                p = POINT{lo16(lParam), hi16(lParam)};
            if (cmd == SC_MOVE) {
                // SC_MOVE with HTCAPTION in the low bits is a mouse drag; alone, the keyboard's.
                d->startMoveSize(HTCAPTION, sub == 0, p);
            } else {
                // The low bits name the edge (WMSZ_LEFT 1 ... WMSZ_BOTTOMRIGHT 8).
                static const int edge[9] = {0, HTLEFT, HTRIGHT, HTTOP, HTTOPLEFT, HTTOPRIGHT,
                                            HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};
                // With no edge in the low bits a keyboard loop starts with hit code 0; values
                // above 8 name no edge and also become 0.
                if (frame::isSizable(d->style))
                    d->startMoveSize(sub <= 8 ? edge[sub] : 0, sub == 0, p);
            }
            break;
        }
        default:
            break;
        }
        return 0;
    }
    case WM_SETTEXT:
        SetWindowText(lParam ? QString::fromUtf8(reinterpret_cast<const char *>(lParam)) : QString());
        return TRUE;
    case WM_GETTEXT: {
        char *buffer = reinterpret_cast<char *>(lParam);
        const int size = int(wParam);
        if (!buffer || size <= 0)
            return 0;
        QByteArray text = d->title.toUtf8();
        // Leaves room for the closing NUL. For the title "aé", three bytes in UTF-8, and a buffer
        // of 3, n starts at 2; byte 2 is the second half of "é", so n drops to 1 and the buffer
        // receives "a". The result does not count the NUL.
        int n = std::min<int>(int(text.size()), size - 1);
        while (n > 0 && n < text.size() && (uchar(text[n]) & 0xC0) == 0x80)
            --n;   // never cut a character in two
        std::memcpy(buffer, text.constData(), size_t(n));
        buffer[n] = '\0';
        return n;
    }
    // Counts UTF-8 bytes and not characters, so a buffer of this length plus one holds the whole
    // title for WM_GETTEXT.
    case WM_GETTEXTLENGTH:
        return d->title.toUtf8().size();
    case WM_QUERYENDSESSION:
        return TRUE;   // a window with nothing to keep lets the session end
    default:
        return 0;
    }
}

// ------------------------------------------------------------------ default handlers

void Window::OnClose() { DefWindowProc(WM_CLOSE, 0, 0); }

void Window::OnPaint() {}

BOOL Window::OnEraseBkgnd(DeviceContext &dc)
{
    eraseBackground(dc);
    return TRUE;
}

// Fills the whole client area; during a paint the device context is clipped to the invalid bounds,
// so nothing outside them changes.
void Window::eraseBackground(DeviceContext &dc)
{
    RECT client;
    GetClientRect(&client);
    const QColor c = backgroundColor(d->background);
    dc.FillSolidRect(client, RGB(c.red(), c.green(), c.blue()));
}

void Window::OnSysCommand(UINT id, LPARAM lParam) { DefWindowProc(WM_SYSCOMMAND, id, lParam); }

// The point is packed into 16-bit halves and unpacked with their sign, so negative screen
// coordinates come through.
int Window::OnNcHitTest(int x, int y)
{
    return int(DefWindowProc(WM_NCHITTEST, 0, MAKELPARAM(x, y)));
}

void Window::OnNcLButtonDown(int hit, int x, int y)
{
    DefWindowProc(WM_NCLBUTTONDOWN, WPARAM(hit), MAKELPARAM(x, y));
}

// ------------------------------------------------------------------ geometry

void Window::GetWindowRect(RECT *r) const
{
    if (!r)
        return;
    // The size comes from the effective rectangle but the origin from the parent chain, so a child
    // window is reported in screen coordinates as well.
    const RECT e = d->effectiveRect();
    const POINT o = d->outerOriginOnScreen();
    *r = RECT{o.x, o.y, o.x + e.Width(), o.y + e.Height()};
}

void Window::GetClientRect(RECT *r) const
{
    if (!r)
        return;
    const QSize cs = d->clientSize();
    *r = RECT{0, 0, cs.width(), cs.height()};
}

void Window::ClientToScreen(POINT *p) const
{
    if (!p)
        return;
    const POINT o = d->clientOriginOnScreen();
    p->x += o.x;
    p->y += o.y;
}

void Window::ScreenToClient(POINT *p) const
{
    if (!p)
        return;
    const POINT o = d->clientOriginOnScreen();
    p->x -= o.x;
    p->y -= o.y;
}

void Window::ClientToScreen(RECT *r) const
{
    if (!r)
        return;
    const POINT o = d->clientOriginOnScreen();
    r->Offset(o.x, o.y);
}

void Window::ScreenToClient(RECT *r) const
{
    if (!r)
        return;
    const POINT o = d->clientOriginOnScreen();
    r->Offset(-o.x, -o.y);
}

bool Window::SetWindowPos(Window *insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return d->setWindowPos(insertAfter, x, y, cx, cy, flags);
}

void Window::MoveWindow(int x, int y, int cx, int cy, BOOL repaint)
{
    // On its own this repaints just what the old surface did not cover; a true repaint then
    // invalidates the entire client area.
    d->setWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
    if (repaint && IsLiveWindow(this))
        Invalidate(TRUE);
}

// The reverse of taking the client area out of a window: with insets of 4, 23, 4 and 4, a client
// rectangle (0, 0, 100, 50) becomes (-4, -23, 104, 54).
void Window::CalcWindowRect(RECT *clientRect) const
{
    if (!clientRect)
        return;
    const RECT in = frame::insets(d->style, d->exStyle);
    clientRect->left -= in.left;
    clientRect->top -= in.top;
    clientRect->right += in.right;
    clientRect->bottom += in.bottom;
}

RECT Window::FrameInsets(DWORD style, DWORD exStyle) { return frame::insets(style, exStyle); }

// ------------------------------------------------------------------ state

bool Window::IsWindow() const { return d->created; }

// Returns whether the window was visible before, not whether the command worked. After the hide
// and minimise cases, which return early, the remaining commands restore, maximise or simply show,
// and share the activation and repaint steps at the end.
bool Window::ShowWindow(int cmd)
{
    if (!d->created || !d->widget)
        return false;
    Window *self = this;
    const bool wasVisible = d->visible;
    WindowWidget *w = d->widget;
    const bool child = d->style & WS_CHILD;

    if (cmd == SW_HIDE) {
        if (!wasVisible)
            return false;
        // Sent while the window is still visible; the handler may destroy it, hence the check
        // before the state changes.
        SendMessage(WM_SHOWWINDOW, FALSE, 0);
        if (!IsLiveWindow(self))
            return wasVisible;
        d->visible = false;
        d->applyingGeometry = true;
        w->hide();
        d->applyingGeometry = false;
        if (captureWindow == self)
            ReleaseCapture();
        return wasVisible;
    }

    const bool minimize = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
    const bool maximize = cmd == SW_MAXIMIZE;
    const bool restore = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT;
    const bool activate = cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && cmd != SW_SHOWMINNOACTIVE &&
                          cmd != SW_MINIMIZE && !child;

    if (!wasVisible) {
        SendMessage(WM_SHOWWINDOW, TRUE, 0);
        if (!IsLiveWindow(self))
            return false;
    }

    if (minimize && !d->minimized && !child) {
        // When the window is maximised, rect holds the maximised place, and normalRect already has
        // the one to go back to. The maximized flag stays set, so that a restore can return to the
        // maximised state.
        d->normalRect = d->maximized ? d->normalRect : d->rect;
        d->minimized = true;
        d->style |= WS_MINIMIZE;
        // For information: whatever a handler writes into this structure is not read back.
        WINDOWPOS wp{self, nullptr, -32000, -32000, GetSystemMetrics(SM_CXMINIMIZED),
                     GetSystemMetrics(SM_CYMINIMIZED), SWP_NOZORDER | SWP_NOACTIVATE};
        SendMessage(WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
        if (!IsLiveWindow(self))
            return wasVisible;
        d->visible = true;
        d->applyingGeometry = true;
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->showMinimized();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        d->applyingGeometry = false;
        SendMessage(WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
        if (IsLiveWindow(self))
            notifyMoveSize();
        return wasVisible;
    }

    if ((restore || (!minimize && !maximize && d->minimized && cmd != SW_SHOW && cmd != SW_SHOWNA &&
                     cmd != SW_SHOWNOACTIVATE)) &&
        (d->minimized || d->maximized)) {
        // Back to the rectangle it had before.
        const bool wasMin = d->minimized;
        d->minimized = false;
        d->style &= ~WS_MINIMIZE;
        // Minimised from the maximised state, so this restore leads back to maximised, and rect
        // still holds that place. A second restore takes the other branch and returns to
        // normalRect.
        if (wasMin && d->maximized) {
            d->visible = true;
            d->applyingGeometry = true;
            w->showNormal();
            d->applyingGeometry = false;
            d->layoutWidgets();
        } else {
            d->maximized = false;
            d->style &= ~WS_MAXIMIZE;
            d->visible = true;
            d->applyingGeometry = true;
            w->setGeometry(toQRect(d->normalRect));
            w->showNormal();
            d->applyingGeometry = false;
            const RECT target = d->normalRect;
            d->rect = target;
            d->layoutWidgets();
        }
        WINDOWPOS wp{self, nullptr, d->rect.left, d->rect.top, d->rect.Width(), d->rect.Height(),
                     SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE)};
        SendMessage(WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
        if (!IsLiveWindow(self))
            return wasVisible;
        notifyMoveSize();
        if (!IsLiveWindow(self))
            return wasVisible;
    } else if (maximize && !d->maximized && !child) {
        // Coming from the minimised state, normalRect was already saved and must not be
        // overwritten.
        if (!d->minimized)
            d->normalRect = d->rect;
        d->minimized = false;
        d->style &= ~WS_MINIMIZE;
        d->maximized = true;
        d->style |= WS_MAXIMIZE;
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
        // The top edge moves up by the bottom border's thickness, not by the caption's height, so
        // the caption stays in view. With insets of 4, 23, 4 and 4 and a work area of 1024x740 at
        // the origin, the window becomes (-4, -4, 1028, 744) and its client area starts at y = 19.
        const RECT in = frame::insets(d->style, d->exStyle);
        // The frame lies just outside the work area, as on the classic desktop.
        d->rect = RECT{avail.left() - in.left, avail.top() - in.bottom,
                       avail.left() + avail.width() + in.right, avail.top() + avail.height() + in.bottom};
        d->visible = true;
        d->applyingGeometry = true;
        w->setGeometry(toQRect(d->rect));
        w->show();
        d->applyingGeometry = false;
        d->layoutWidgets();
        WINDOWPOS wp{self, nullptr, d->rect.left, d->rect.top, d->rect.Width(), d->rect.Height(), SWP_NOZORDER};
        SendMessage(WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
        if (!IsLiveWindow(self))
            return wasVisible;
        notifyMoveSize();
        if (!IsLiveWindow(self))
            return wasVisible;
    } else if (!d->minimized) {
        d->visible = true;
        d->applyingGeometry = true;
        w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        w->setGeometry(toQRect(d->rect));
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        d->applyingGeometry = false;
    } else {
        // A plain show of a minimised window makes it count as visible but leaves it minimised.
        d->visible = true;
    }

    if (activate && !child && !d->minimized) {
        w->raise();
        w->activateWindow();
    }
    // A window coming into view is painted from scratch, background included, and so are the
    // children that waited for it.
    if (!wasVisible || restore) {
        d->invalid = QRegion(QRect(QPoint(0, 0), d->surfaceSize()));
        d->erasePending = true;
        d->schedulePaint();
        d->childrenShown();
    }
    return wasVisible;
}

// A child counts as visible only if every ancestor up to its top-level window is visible too.
bool Window::IsWindowVisible() const
{
    if (!d->created || !d->visible)
        return false;
    if ((d->style & WS_CHILD) && d->parent)
        return d->parent->IsWindowVisible();
    return true;
}

bool Window::IsIconic() const { return d->created && d->minimized; }

bool Window::GetWindowPlacement(WINDOWPLACEMENT *placement) const
{
    if (!placement || !d->created)
        return false;
    placement->flags = 0;
    placement->showCmd = d->minimized ? SW_SHOWMINIMIZED : d->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // The rectangle the window would have if restored, so callers can save it whatever the present
    // state is.
    placement->rcNormalPosition = d->minimized || d->maximized ? d->normalRect : d->rect;
    return true;
}

bool Window::IsTopMost() const { return d->topmost; }

void Window::EnableWindow(bool enable)
{
    if (d->enabled == enable)
        return;
    d->enabled = enable;
    if (d->widget)
        d->widget->setEnabled(enable);
    if (d->created)
        SendMessage(WM_ENABLE, enable ? TRUE : FALSE);
}

bool Window::IsWindowEnabled() const { return d->enabled; }

void Window::SetWindowText(const QString &text)
{
    d->title = text;
    if (d->widget) {
        if (!(d->style & WS_CHILD))
            d->widget->setWindowTitle(text);
        d->updateFrame();
    }
}

QString Window::GetWindowText() const { return d->title; }

// Puts together the stored style and the states kept in separate flags, so the result reflects
// what the window is now.
DWORD Window::GetStyle() const
{
    DWORD s = d->style;
    if (d->visible)
        s |= WS_VISIBLE;
    if (!d->enabled)
        s |= WS_DISABLED;
    if (d->minimized)
        s |= WS_MINIMIZE;
    if (d->maximized)
        s |= WS_MAXIMIZE;
    return s;
}

DWORD Window::GetExStyle() const { return d->exStyle; }

void Window::ModifyStyle(DWORD remove, DWORD add)
{
    // Visibility, enabling and the show state have their own operations.
    const DWORD managed = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
    const DWORD before = d->style;
    // The managed bits are masked out of both arguments: adding WS_VISIBLE, for example, changes
    // nothing here, and ShowWindow has to be used. Changes to the border bits alter the insets,
    // hence the new layout.
    d->style = (d->style & ~(remove & ~managed)) | (add & ~managed);
    if (before != d->style && d->created)
        d->layoutWidgets();
}

void Window::ModifyStyleEx(DWORD remove, DWORD add)
{
    const DWORD before = d->exStyle;
    d->exStyle = (d->exStyle & ~remove) | add;
    if (before == d->exStyle || !d->created)
        return;
    // The exclusive or picks out the bits that changed, so the window flags are touched only when
    // the topmost bit really flips.
    if ((before ^ d->exStyle) & WS_EX_TOPMOST) {
        d->topmost = d->exStyle & WS_EX_TOPMOST;
        d->applyWindowFlags();
    }
    if ((d->exStyle & WS_EX_TOOLWINDOW) && !(before & WS_EX_TOOLWINDOW) && d->visible)
        d->applySkipTaskbar();
    d->layoutWidgets();
}

// For a top-level window this is the owner. The stored pointer is not cleared when the parent
// dies, so it is checked on each call.
Window *Window::GetParent() const { return d->parent && IsLiveWindow(d->parent) ? d->parent : nullptr; }

int Window::GetDlgCtrlID() const { return d->id; }

void Window::SetForegroundWindow()
{
    if (!d->widget)
        return;
    // For a child window this is the Qt window it sits in, since only a top-level window can come
    // to the front.
    QWidget *top = d->widget->window();
    if (top == d->widget)
        d->raiseWithOwned();
    else
        top->raise();
    top->activateWindow();
}

void Window::SetFocus()
{
    if (d->client)
        d->client->setFocus(Qt::OtherFocusReason);
}

void Window::UpdateWindow() { d->paintNow(); }

// Hands the window's present picture straight to the X server as its background, without waiting
// for Qt's next repaint. It applies to visible top-level windows on xcb and quietly does nothing
// if the screen's pixel format does not match.
void Window::PresentNow()
{
#ifdef QD_HAVE_XCB
    if (!d->widget || (d->style & WS_CHILD) || !d->widget->isVisible() ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t win = xcb_window_t(d->widget->winId());
    // What the window paints: its frame, and the client area's surface inside it.
    QImage shown;
    // At a scale of 1 the picture is put together from the frame and the surface; at other scales
    // the widget is grabbed, so that Qt does the scaling.
    if (d->widget->devicePixelRatioF() == 1.0) {
        shown = QImage(d->widget->size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        QPainter painter(&shown);
        frame::paint(painter, shown.width(), shown.height(), d->style, d->exStyle, d->title,
                     d->widget->isActiveWindow(), d->closePressed);
        const RECT in = frame::insets(d->style, d->exStyle);
        painter.drawImage(in.left, in.top, d->currentSurface());
    } else {
        shown = d->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    if (shown.isNull())
        return;
    // Windows that are not translucent have the screen's depth. A 24-bit one takes 32-bit pixels,
    // blue first, exactly as the picture holds them.
    const xcb_setup_t *setup = xcb_get_setup(c);
    const uint8_t depth = xcb_setup_roots_iterator(setup).data->root_depth;
    bool fits = depth == 24 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // Some servers pack 24-bit pixels into three bytes; the picture's four-byte pixels would not
    // match those.
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24 && f.data->bits_per_pixel != 32)
            fits = false;
    if (!fits)
        return;
    const int width = shown.width();
    const int height = shown.height();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, win, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // In bands of rows that each fit in one request.
    const size_t rowBytes = size_t(width) * 4;
    // The server states its limit in units of four bytes, and 64 bytes are set aside for the
    // request's header. With a limit of 65535 units, 262076 bytes remain; a picture 1000 pixels
    // wide takes 4000 bytes a row, so a band has 65 rows.
    const size_t requestBytes = size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int rowsPerBand = std::max(1, int(requestBytes / rowBytes));
    for (int y = 0; y < height; y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(rows), 0,
                      int16_t(y), 0, depth, uint32_t(rowBytes * size_t(rows)), shown.constScanLine(y));
    }
    xcb_change_window_attributes(c, win, XCB_CW_BACK_PIXMAP, &pixmap);
    // A width and height of 0 mean the whole window, which the server fills from the background
    // pixmap just set.
    xcb_clear_area(c, 0, win, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    // The server keeps the picture for as long as the window uses it as background, so the handle
    // can be given up at once.
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
#endif
}

void Window::InvalidateRect(const RECT *r, BOOL erase)
{
    if (!message_queue::onUiThread()) {
        const uint64_t serial = windowSerial(this);
        if (!serial)
            return;
        // The call does not wait, so the caller's rectangle may be gone when it runs. It is
        // copied, and a null pointer is remembered as "everything".
        const bool whole = r == nullptr;
        const RECT copy = r ? *r : RECT{};
        message_queue::runOnUiThread([this, serial, whole, copy, erase] {
            if (windowSerial(this) == serial)
                InvalidateRect(whole ? nullptr : &copy, erase);
        }, false);
        return;
    }
    if (!d->created)
        return;
    const QRect all(QPoint(0, 0), d->surfaceSize());
    const QRect area = r ? toQRect(*r).intersected(all) : all;
    if (area.isEmpty())
        return;
    // Areas add up until the next paint, and a single request to erase applies to all of them; a
    // later call without erase does not take it back.
    d->invalid |= area;
    if (erase)
        d->erasePending = true;
    d->schedulePaint();
}

void Window::ValidateRect(const RECT *r)
{
    if (!r) {
        d->invalid = QRegion();
        d->erasePending = false;
        return;
    }
    d->invalid -= toQRect(*r);
    // A pending erase is dropped only once nothing is left to paint, as the remaining area may
    // still need it.
    if (d->invalid.isEmpty())
        d->erasePending = false;
}

void Window::SetBypassWindowManager(bool bypass)
{
    if (d->bypass == bypass)
        return;
    d->bypass = bypass;
    d->applyWindowFlags();
}

// Takes effect the next time something is erased or the surface grows; it does not repaint by
// itself.
void Window::SetClassBackground(COLORREF color) { d->background = color; }

void Window::SetClassCursor(StdCursor cursor)
{
    d->classCursor = cursor;
    if (d->client)
        d->client->setCursor(cursorShape(cursor));
}

void Window::DragAcceptFiles(BOOL accept)
{
    d->acceptDrops = accept != FALSE;
    if (d->widget)
        d->widget->setAcceptDrops(d->acceptDrops);
}

// The default takes no files and just hands the drop to DragFinish.
LRESULT Window::OnDropFiles(DropFiles *drop)
{
    DragFinish(drop);
    return 0;
}

void Window::SetIcon(const QImage &icon)
{
    d->icon = icon;
    if (d->widget && !(d->style & WS_CHILD))
        d->widget->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

// Has the client widget redraw from the surface as it stands. It sends no WM_PAINT, so it suits
// code that has drawn on the surface directly.
void Window::flushSurface(const RECT *r)
{
    if (!d->client)
        return;
    if (r)
        d->client->update(toQRect(*r));
    else
        d->client->update();
}

// ------------------------------------------------------------------ timers, mouse, cursor

UINT Window::SetTimer(UINT id, UINT milliseconds)
{
    if (!d->created || !d->widget)
        return 0;
    // A reference into the map: a new id inserts a null entry that is filled below, and a known id
    // restarts its timer with the new interval.
    QTimer *&timer = d->timers[id];
    if (!timer) {
        timer = new QTimer(d->widget);
        Window *self = this;
        const uint64_t serial = d->serial;
        QObject::connect(timer, &QTimer::timeout, timer, [self, serial, id] {
            // The serial keeps a late timeout from reaching a window destroyed meanwhile. Nothing
            // follows the message, because its handler may kill this very timer.
            if (windowSerial(self) == serial)
                self->SendMessage(WM_TIMER, id);
        });
    }
    // QTimer takes a signed int, so larger intervals are cut to its maximum instead of turning
    // negative.
    timer->start(int(std::min<UINT>(milliseconds, INT32_MAX)));
    // 0 means failure to the caller, so a timer with id 0 answers 1.
    return id == 0 ? 1 : id;
}

bool Window::KillTimer(UINT id)
{
    auto it = d->timers.find(id);
    if (it == d->timers.end())
        return false;
    it->second->stop();
    // Deleted later because KillTimer is often called from OnTimer, while this timer's own signal
    // is still being delivered.
    it->second->deleteLater();
    d->timers.erase(it);
    return true;
}

Window *Window::SetCapture()
{
    Window *previous = captureWindow;
    if (!d->created)
        return previous;
    if (previous == this)
        return previous;
    // Set before the previous owner is told, so its WM_CAPTURECHANGED handler already sees the new
    // capture window.
    captureWindow = this;
    InputRouter::ensure();
    // A hidden client widget or a platform without grabs skips the grab; the capture is then known
    // only through captureWindow.
    if (d->client && d->client->isVisible() && windowSystemGrabs())
        d->client->grabMouse();
    if (previous && IsLiveWindow(previous)) {
        if (previous->d->client)
            previous->d->client->releaseMouse();
        previous->SendMessage(WM_CAPTURECHANGED, 0, LPARAM(this));
    }
    return previous;
}

bool Window::ReleaseCapture()
{
    Window *previous = captureWindow;
    if (!previous)
        return true;
    // Cleared first, so a handler that calls ReleaseCapture again finds nothing to release and
    // does not loop.
    captureWindow = nullptr;
    if (IsLiveWindow(previous)) {
        if (previous->d->client)
            previous->d->client->releaseMouse();
        previous->SendMessage(WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

Window *Window::GetCapture() { return IsLiveWindow(captureWindow) ? captureWindow : nullptr; }

namespace {

// The widget whose cursor the mouse shows now: the capture's, else the one under the pointer.
QWidget *cursorWidget()
{
    if (Window *c = Window::GetCapture())
        return c->clientWidget();
    if (MoveSizeLoop *loop = MoveSizeLoop::active())
        return loop->window()->widget();
    QWidget *w = QApplication::widgetAt(QCursor::pos());
    return w;
}

}  // namespace

// The cursor is set on the widget itself and stays there until another is set, also after the
// pointer has left and returned.
void Window::SetCursor(StdCursor cursor)
{
    if (QWidget *w = cursorWidget())
        w->setCursor(cursorShape(cursor));
}

void Window::SetCursorImage(const QImage &image, POINT hotSpot)
{
    if (QWidget *w = cursorWidget())
        w->setCursor(QCursor(QPixmap::fromImage(image), hotSpot.x, hotSpot.y));
}

bool Window::GetCursorPos(POINT *p)
{
    if (!p || !qGuiApp)
        return false;
    const QPoint pos = QCursor::pos();
    *p = POINT{pos.x(), pos.y()};
    return true;
}

bool Window::SetCursorPos(int x, int y)
{
    if (!qGuiApp)
        return false;
    QCursor::setPos(x, y);
    return true;
}

Window *Window::GetActiveWindow() { return IsLiveWindow(activeWindow) ? activeWindow : nullptr; }

Window *Window::GetFocus()
{
    // Qt's own answer comes first; the recorded window is used while no Window's widget has Qt's
    // focus.
    if (Window *w = windowFromQWidget(QApplication::focusWidget()))
        return w;
    return IsLiveWindow(focusWindow) ? focusWindow : nullptr;
}

Window *Window::GetForegroundWindow()
{
    if (Window *w = windowFromQWidget(QApplication::activeWindow()))
        return w;
    return GetActiveWindow();
}

// Compares the pointer only, so it can be called for a deleted window but cannot notice a new one
// at the same address. Work that is delayed should keep the serial and compare it with
// windowSerial.
bool Window::IsLiveWindow(const Window *window)
{
    if (!window)
        return false;
    std::lock_guard lock(registryMutex);
    return registry().count(window) != 0;
}

// Oldest first, and including hidden and owned windows. It is a snapshot, so check each entry
// before use if handlers run in between.
std::vector<Window *> Window::TopLevelWindows()
{
    std::vector<Window *> topLevel;
    for (Window *w : liveWindows())
        if (!(w->d->style & WS_CHILD))
            topLevel.push_back(w);
    return topLevel;
}

void Window::BeginMoveSize(int hit, bool fromKeyboard)
{
    POINT p;
    GetCursorPos(&p);
    d->startMoveSize(hit, fromKeyboard, p);
}

// ------------------------------------------------------------------ surface

QImage &Window::surface() { return d->currentSurface(); }

// Empty outside a paint. During one it is the bounding rectangle of the invalid region, so it can
// cover more than was invalidated.
RECT Window::paintRect() const { return d->inPaint ? d->paintRect : RECT{}; }

QWidget *Window::widget() const { return d->widget; }

QWidget *Window::clientWidget() const { return d->client; }

}  // namespace platform

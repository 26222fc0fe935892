/*
 * Turns Qt events on a window's two nested widgets into numeric messages for the Window that owns
 * them. Mouse and key events from both widgets meet in shared routing code, which hit-tests or
 * translates them and calls SendMessage; focus, activation and geometry changes go to the window's
 * private state instead. Painting runs the other way: the outer widget draws the frame from that
 * state, and the inner one copies the finished surface to the screen. Once the window is detached
 * its pointer is null, and since a message handler can bring that about, the pointer is tested
 * again before further use.
 */
#include "platform/ui/window_widget.h"

#include "platform/ui/drop_files.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_private.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <memory>

namespace platform {

namespace {

// buttons() is the state after the event, so a press includes its own button and a release does
// not. With Shift held, pressing the left button gives MK_LBUTTON | MK_SHIFT, and letting it go
// gives MK_SHIFT alone.
UINT mkFlags(const QMouseEvent *e)
{
    UINT f = 0;
    if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton) f |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Dropped files are never taken away from where they were: a drop is a copy or a link, so a
// source offering only a move is refused.
bool chooseDropAction(QDropEvent *e)
{
    // Copy wins when the source offers both. The action must be set before the caller accepts the
    // event, because accept() keeps whatever action is set at that point.
    if (e->possibleActions() & Qt::CopyAction)
        e->setDropAction(Qt::CopyAction);
    else if (e->possibleActions() & Qt::LinkAction)
        e->setDropAction(Qt::LinkAction);
    else
        return false;
    return true;
}

// The client message and the non-client message of a mouse event (0 where there is none).
void messagesFor(const QMouseEvent *e, UINT *client, UINT *nonClient)
{
    *client = *nonClient = 0;
    // button() is the button that caused the event; for a move it is NoButton, so moves are told
    // apart by type alone.
    const Qt::MouseButton b = e->button();
    switch (e->type()) {
    case QEvent::MouseMove:
        *client = WM_MOUSEMOVE;
        *nonClient = WM_NCMOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
        if (b == Qt::LeftButton) { *client = WM_LBUTTONDOWN; *nonClient = WM_NCLBUTTONDOWN; }
        if (b == Qt::RightButton) { *client = WM_RBUTTONDOWN; *nonClient = WM_NCRBUTTONDOWN; }
        // The middle button has no non-client message here, so over the frame routeMouse sends
        // nothing for it.
        if (b == Qt::MiddleButton) *client = WM_MBUTTONDOWN;
        break;
    case QEvent::MouseButtonRelease:
        if (b == Qt::LeftButton) { *client = WM_LBUTTONUP; *nonClient = WM_NCLBUTTONUP; }
        if (b == Qt::RightButton) { *client = WM_RBUTTONUP; *nonClient = WM_NCRBUTTONUP; }
        if (b == Qt::MiddleButton) *client = WM_MBUTTONUP;
        break;
    case QEvent::MouseButtonDblClick:
        if (b == Qt::LeftButton) { *client = WM_LBUTTONDBLCLK; *nonClient = WM_NCLBUTTONDBLCLK; }
        if (b == Qt::RightButton) { *client = WM_RBUTTONDBLCLK; *nonClient = WM_NCRBUTTONDBLCLK; }
        if (b == Qt::MiddleButton) *client = WM_MBUTTONDBLCLK;
        break;
    default:
        break;
    }
}

}  // namespace

Qt::CursorShape cursorShape(StdCursor cursor)
{
    switch (cursor) {
    case StdCursor::Arrow: return Qt::ArrowCursor;
    case StdCursor::IBeam: return Qt::IBeamCursor;
    case StdCursor::Wait: return Qt::WaitCursor;
    case StdCursor::Cross: return Qt::CrossCursor;
    case StdCursor::SizeAll: return Qt::SizeAllCursor;
    case StdCursor::SizeWE: return Qt::SizeHorCursor;
    case StdCursor::SizeNS: return Qt::SizeVerCursor;
    case StdCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case StdCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case StdCursor::No: return Qt::ForbiddenCursor;
    case StdCursor::Hand: return Qt::PointingHandCursor;
    }
    // Reached only for a value outside the enumeration. With no default label above, a compiler
    // can warn when a new cursor is not handled.
    return Qt::ArrowCursor;
}

// ------------------------------------------------------------------ outer widget

WindowWidget::WindowWidget(Window *window, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), window_(window), client_(new ClientWidget(this))
{
    // Moves must arrive with no button held too, or the border cursors and WM_MOUSEMOVE would work
    // only during a drag.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

WindowWidget::~WindowWidget() = default;

// The widget may outlive its Window. From here on the handlers find a null pointer and send
// nothing.
void WindowWidget::detach() { window_ = nullptr; }

Window *WindowWidget::windowOf(const QWidget *widget)
{
    // The search stops at the nearest outer widget. If that one is detached the answer is null,
    // even when it sits inside another live window.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *outer = dynamic_cast<const WindowWidget *>(w))
            return outer->window_;
    }
    return nullptr;
}

// Border codes give sizing arrows, the client area gives the class cursor, and other codes such as
// HTCAPTION keep the plain arrow.
void WindowWidget::setCursorForHit(int hit, QWidget *from)
{
    Window *w = window_;
    if (!w)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (hit) {
    case HTLEFT: case HTRIGHT: shape = Qt::SizeHorCursor; break;
    case HTTOP: case HTBOTTOM: shape = Qt::SizeVerCursor; break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: shape = Qt::SizeFDiagCursor; break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: shape = Qt::SizeBDiagCursor; break;
    case HTCLIENT: shape = cursorShape(privateOf(w)->classCursor); break;
    default: break;
    }
    // This runs on mouse moves, so the cursor is set only when its shape differs. It is set on the
    // widget the event reached, because a cursor set on the client widget hides the outer widget's
    // there.
    if (from->cursor().shape() != shape)
        from->setCursor(shape);
}

void WindowWidget::routeMouse(QMouseEvent *e, QWidget *from)
{
    Window *w = window_;
    if (!w)
        return;
    Window::Private *d = privateOf(w);
    keys::noteModifiers(e->modifiers());
    // Points are rebuilt from the window's own origin, not from the event's global position. With
    // the outer origin at (100, 50) and the client widget at (4, 23) inside it, a client point
    // (10, 5) becomes local (14, 28) and screen (114, 78).
    const QPoint local = from == this ? e->position().toPoint()
                                      : from->mapTo(this, e->position().toPoint());
    const POINT origin = d->outerOriginOnScreen();
    const POINT screen{origin.x + local.x(), origin.y + local.y()};
    // MAKELPARAM keeps 16 bits of each coordinate, so a receiver must read them back as signed for
    // points left of or above the screen origin.
    const LPARAM screenParam = MAKELPARAM(screen.x, screen.y);

    // The close box acts when the button comes up over it.
    if (d->closeTracking && e->type() != QEvent::MouseMove) {
        // While the close box is held, other presses and releases are swallowed and do not end the
        // tracking. The flags are cleared before any message goes out, so a handler sees the
        // tracking finished.
        if (e->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) {
            d->closeTracking = false;
            d->closePressed = false;
            update();
            // The hit is asked afresh at release: letting go anywhere but on the box cancels the
            // close.
            const int hit = int(w->SendMessage(WM_NCHITTEST, 0, screenParam));
            if (window_ && hit == HTCLOSE)
                w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, screenParam);
        }
        e->accept();
        return;
    }

    // The hit test runs the window's own handlers, which may end the window. d must not be touched
    // until window_ has been checked.
    const int hit = int(w->SendMessage(WM_NCHITTEST, 0, screenParam));
    if (!window_)
        return;
    if (d->closeTracking) {   // moving with the close box held: it looks pressed over it only
        const bool over = hit == HTCLOSE;
        if (over != d->closePressed) {
            d->closePressed = over;
            update();
        }
        e->accept();
        return;
    }
    if (hit == HTTRANSPARENT) {
        e->ignore();   // to the window underneath (the parent's client area)
        return;
    }
    e->accept();
    // The event stays accepted, so these hits go neither to the window nor to the parent widget.
    if (hit == HTNOWHERE || hit == HTERROR)
        return;
    if (e->type() == QEvent::MouseMove)
        setCursorForHit(hit, from);

    UINT clientMsg, ncMsg;
    messagesFor(e, &clientMsg, &ncMsg);
    if (hit == HTCLIENT) {
        if (!clientMsg)
            return;
        const POINT co = d->clientOriginOnScreen();
        // Client messages carry button flags and a client point; non-client ones carry the hit
        // code and the screen point. With the client origin at (104, 73), screen (114, 78) becomes
        // (10, 5) again.
        w->SendMessage(clientMsg, mkFlags(e), MAKELPARAM(screen.x - co.x, screen.y - co.y));
    } else if (ncMsg) {
        w->SendMessage(ncMsg, WPARAM(hit), screenParam);
    }
}

void WindowWidget::routeKey(QKeyEvent *e)
{
    Window *w = window_;
    if (!w)
        return;
    const bool press = e->type() == QEvent::KeyPress;
    const int vk = keys::vkFromEvent(*e);
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Ctrl with Alt is not a system key, which keeps AltGr characters as WM_CHAR where AltGr is
    // reported as Ctrl+Alt. So Alt+F gives WM_SYSKEYDOWN, Ctrl+Alt+F gives WM_KEYDOWN, and F10 is
    // a system key even alone.
    const bool sys = (alt && !ctrl) || vk == VK_F10;
    // A release passes true where a press passes its auto-repeat state, since a key being released
    // was down before.
    const LPARAM lParam = keys::lParamFor(vk, alt, press ? e->isAutoRepeat() : true, !press);
    e->accept();
    // A key without a virtual code sends no key message, but any text it produced still goes out
    // below.
    if (vk != 0) {
        const UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        w->SendMessage(msg, WPARAM(vk), lParam);
    }
    if (!press)
        return;
    const QString text = e->text();
    // One message goes out per UTF-16 unit, so a character beyond U+FFFF arrives as two. The
    // window is checked before each, as the key message or an earlier character may have ended it.
    for (QChar ch : text) {
        if (!window_)
            return;
        w->SendMessage(sys ? WM_SYSCHAR : WM_CHAR, WPARAM(ch.unicode()), lParam);
    }
}

bool WindowWidget::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        if (window_)
            privateOf(window_)->activationChanged(true);
        break;
    case QEvent::WindowDeactivate:
        if (window_)
            privateOf(window_)->activationChanged(false);
        break;
    case QEvent::WindowStateChange:
        if (window_ && isWindow()) {
            Window::Private *d = privateOf(window_);
            // Only a change that came from outside is followed: applyingGeometry marks our own
            // changes, and an equal state needs nothing.
            const bool min = windowState() & Qt::WindowMinimized;
            if (!d->applyingGeometry && min != d->minimized)
                d->followMinimize(min);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys reach the outer widget only when nothing inside has the focus.
        if (window_) {
            routeKey(static_cast<QKeyEvent *>(e));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void WindowWidget::paintEvent(QPaintEvent *)
{
    Window *w = window_;
    if (!w)
        return;
    Window::Private *d = privateOf(w);
    QPainter p(this);
    // A child window's caption is always drawn inactive.
    const bool active = isWindow() ? isActiveWindow() : false;
    frame::paint(p, width(), height(), d->style, d->exStyle, d->title, active, d->closePressed);
}

void WindowWidget::mousePressEvent(QMouseEvent *e) { routeMouse(e, this); }
void WindowWidget::mouseReleaseEvent(QMouseEvent *e) { routeMouse(e, this); }
void WindowWidget::mouseDoubleClickEvent(QMouseEvent *e) { routeMouse(e, this); }
void WindowWidget::mouseMoveEvent(QMouseEvent *e) { routeMouse(e, this); }

void WindowWidget::followGeometry()
{
    // Child windows and hidden widgets are left out, so the recorded rectangle changes here only
    // for a visible top-level window.
    if (!window_ || !isWindow() || !isVisible())
        return;
    Window::Private *d = privateOf(window_);
    // Events caused by our own geometry calls must not be fed back, and the geometry of a
    // minimised window must not replace the recorded one.
    if (d->applyingGeometry || d->minimized)
        return;
    d->followGeometry(geometry());
}

void WindowWidget::moveEvent(QMoveEvent *) { followGeometry(); }
void WindowWidget::resizeEvent(QResizeEvent *) { followGeometry(); }

void WindowWidget::closeEvent(QCloseEvent *e)
{
    // The window manager's close request: the window decides.
    e->ignore();
    // Ignoring the event stops Qt from hiding the widget by itself; the window stays until its
    // WM_CLOSE handler acts.
    if (window_)
        window_->SendMessage(WM_CLOSE);
}

void WindowWidget::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (window_ && isWindow())
        privateOf(window_)->applySkipTaskbar();
}

void WindowWidget::dragEnterEvent(QDragEnterEvent *e)
{
    // What the drag carries is read now: some sources no longer hand it out once dropped.
    dragContents_ = window_ && e->mimeData() ? dropContentsOf(*e->mimeData()) : DropContents{};
    // Ignoring the enter event refuses the drag as a whole, so Qt sends no moves or drop for it.
    if (!dragContents_.empty() && chooseDropAction(e))
        e->accept();
    else
        e->ignore();
}

void WindowWidget::dragMoveEvent(QDragMoveEvent *e)
{
    if (window_ && !dragContents_.empty() && chooseDropAction(e))
        e->accept();
    else
        e->ignore();
}

void WindowWidget::dragLeaveEvent(QDragLeaveEvent *)
{
    dragContents_ = DropContents{};
}

void WindowWidget::dropEvent(QDropEvent *e)
{
    // The stored contents are taken out whatever happens next, so a refused drop leaves nothing
    // for a later one. If nothing was stored, the drop's own data is read.
    DropContents contents = std::exchange(dragContents_, DropContents{});
    if (contents.empty() && e->mimeData())
        contents = dropContentsOf(*e->mimeData());
    if (!window_ || contents.empty() || !chooseDropAction(e)) {
        e->ignore();
        return;
    }
    e->accept();
    keys::noteModifiers(e->modifiers());
    // A drop on the frame gives a point outside the client area: with the client at (4, 23), a
    // drop at (50, 10) becomes (46, -13), and the contains() test passes false.
    const QPoint inClient = client_->mapFrom(this, e->position().toPoint());
    auto drop = std::make_shared<DropFiles>(std::move(contents), POINT{inClient.x(), inClient.y()},
                                            client_->rect().contains(inClient),
                                            bool(e->modifiers() & Qt::ControlModifier));
    // The window acts once the drag is over, so that the source is not kept waiting while it
    // asks questions.
    QTimer::singleShot(0, this, [this, drop] {
        // The lambda's shared pointer keeps the drop alive until the handler returns; the message
        // carries only a raw pointer, which is not to be kept. If the widget is destroyed first,
        // the timer never fires and the drop is freed.
        if (window_)
            window_->SendMessage(WM_DROPFILES, WPARAM(drop.get()), 0);
    });
}

// ------------------------------------------------------------------ client widget

ClientWidget::ClientWidget(WindowWidget *outer) : QWidget(outer), outer_(outer)
{
    setMouseTracking(true);
    // This promises Qt that paintEvent covers every pixel it is asked for, so nothing is cleared
    // beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::ClickFocus);
}

QEvent::Type ClientWidget::paintRequestType()
{
    // The number is registered once, on the first call, and then shared by all client widgets.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool ClientWidget::event(QEvent *e)
{
    if (e->type() == paintRequestType()) {
        if (Window *w = outer_->owningWindow()) {
            auto *d = WindowWidget::privateOf(w);
            // Cleared before painting, so that a request made by a paint handler is not mistaken
            // for one still waiting.
            d->paintPosted = false;
            d->paintNow();
        }
        return true;
    }
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        // Every key is the window's, Tab included.
        if (outer_->owningWindow()) {
            outer_->routeKey(static_cast<QKeyEvent *>(e));
            return true;
        }
    }
    return QWidget::event(e);
}

void ClientWidget::paintEvent(QPaintEvent *e)
{
    Window *w = outer_->owningWindow();
    QPainter p(this);
    if (!w) {
        // Even without a window the area must be filled, because the widget is declared opaque.
        p.fillRect(e->rect(), palette().window());
        return;
    }
    // Exposed areas are copied from the surface. currentSurface() is used rather than the image
    // itself because a resize while hidden leaves the image still to be made.
    const QImage &surface = WindowWidget::privateOf(w)->currentSurface();
    // One rectangle at a time, each its own clip: a copy under a clip of several rectangles
    // goes through Qt's general span path, which hands the rows to a pool of threads.
    for (const QRect &r : e->region()) {
        p.setClipRect(r);
        // Source and target are the same rectangle, as surface pixels and client coordinates match
        // one to one.
        p.drawImage(r, surface, r);
    }
}

void ClientWidget::mousePressEvent(QMouseEvent *e) { outer_->routeMouse(e, this); }
void ClientWidget::mouseReleaseEvent(QMouseEvent *e) { outer_->routeMouse(e, this); }
void ClientWidget::mouseDoubleClickEvent(QMouseEvent *e) { outer_->routeMouse(e, this); }
void ClientWidget::mouseMoveEvent(QMouseEvent *e) { outer_->routeMouse(e, this); }

void ClientWidget::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (Window *w = outer_->owningWindow())
        WindowWidget::privateOf(w)->focusChanged(true);
}

void ClientWidget::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    if (Window *w = outer_->owningWindow())
        WindowWidget::privateOf(w)->focusChanged(false);
}

}  // namespace platform

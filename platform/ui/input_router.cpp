/*
 * Filters the application's key and mouse events before their receivers see them. Each handled
 * event first updates the recorded key or button state, then goes to an active move/size loop;
 * after that, keys are offered to the keyboard hooks and mouse events to the capturing window.
 * Returning true stops Qt's normal delivery, and false lets it go on.
 */
#include "platform/ui/input_router.h"

#include "platform/ui/keyboard_hook.h"
#include "platform/ui/keys.h"
#include "platform/ui/move_size_loop.h"
#include "platform/ui/window_private.h"
#include "platform/ui/window_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace platform {
namespace {

// Clears itself when the application deletes the filter, so ensure can install a new one for a
// later application.
QPointer<InputRouter> router;

bool isMouse(QEvent::Type t)
{
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
}

UINT mkFlags(const QMouseEvent *e)
{
    // buttons() is the state after the event, so a release no longer carries the flag of the
    // button let go.
    UINT f = 0;
    if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton) f |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

UINT captureMessage(const QMouseEvent *e)
{
    const Qt::MouseButton b = e->button();
    switch (e->type()) {
    case QEvent::MouseMove: return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
        return b == Qt::LeftButton ? WM_LBUTTONDOWN : b == Qt::RightButton ? WM_RBUTTONDOWN
               : b == Qt::MiddleButton ? WM_MBUTTONDOWN : 0;
    case QEvent::MouseButtonRelease:
        return b == Qt::LeftButton ? WM_LBUTTONUP : b == Qt::RightButton ? WM_RBUTTONUP
               : b == Qt::MiddleButton ? WM_MBUTTONUP : 0;
    case QEvent::MouseButtonDblClick:
        return b == Qt::LeftButton ? WM_LBUTTONDBLCLK : b == Qt::RightButton ? WM_RBUTTONDBLCLK
               : b == Qt::MiddleButton ? WM_MBUTTONDBLCLK : 0;
    default: return 0;
    }
}

bool loopKey(QKeyEvent *k)
{
    MoveSizeLoop *loop = MoveSizeLoop::active();
    if (!loop)
        return false;
    if (k->type() == QEvent::KeyPress)
        loop->keyPressed(keys::vkFromEvent(*k), k->modifiers() & Qt::ControlModifier);
    // Releases are swallowed as well, though only presses reach the loop.
    return true;
}

}  // namespace

void InputRouter::ensure()
{
    if (router || !qApp)
        return;
    router = new InputRouter;
    router->setParent(qApp);
    qApp->installEventFilter(router);
}

bool InputRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Key events reach the window first and then the widget with the focus; the window
        // stage sees each key once.
        if (watched->isWindowType()) {
            const bool press = type == QEvent::KeyPress;
            const int vk = keys::vkFromEvent(*k);
            // A release always follows a down key; a press does so only when it is an auto-repeat.
            const bool wasDown = press ? k->isAutoRepeat() : true;
            // Recorded before the loop and the hooks run, so that they find the current key state.
            keys::noteKeyEvent(*k, vk, press);
            if (loopKey(k))
                return true;
            if (vk != 0 && keyboard_hooks::any()) {
                const LPARAM l = keys::lParamFor(vk, k->modifiers() & Qt::AltModifier, wasDown, !press);
                if (keyboard_hooks::run(HC_ACTION, WPARAM(vk), l))
                    return true;
            }
        } else if (watched->isWidgetType() && loopKey(k)) {
            return true;
        }
        return false;
    }

    // Mouse events pass through the window stage too; acting only on widgets avoids handling one
    // twice.
    if (!isMouse(type) || !watched->isWidgetType())
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    keys::noteModifiers(me->modifiers());
    keys::noteMouseButtons(me->buttons());
    const QPoint global = me->globalPosition().toPoint();

    // The loop takes precedence over capture and gets screen coordinates, which stay valid while
    // the window moves.
    if (MoveSizeLoop *loop = MoveSizeLoop::active()) {
        if (type == QEvent::MouseMove)
            loop->pointerMoved(POINT{global.x(), global.y()});
        else if (type == QEvent::MouseButtonRelease)
            loop->buttonReleased();
        else
            loop->buttonPressed();
        return true;
    }

    Window *capture = Window::GetCapture();
    // An open popup, such as a menu, keeps its own mouse input even while a window has the
    // capture.
    if (!capture || QApplication::activePopupWidget())
        return false;
    const UINT msg = captureMessage(me);
    if (msg) {
        POINT p{global.x(), global.y()};
        // Coordinates can be negative outside the window: a client origin of (300, 200) and a
        // pointer at (290, 210) give (-10, 10), so receivers must read the packed halves as
        // signed.
        capture->ScreenToClient(&p);
        capture->SendMessage(msg, mkFlags(me), MAKELPARAM(p.x, p.y));
    }
    // Events of other buttons have no message, but they are still kept from the widget under the
    // mouse.
    return true;
}

}  // namespace platform

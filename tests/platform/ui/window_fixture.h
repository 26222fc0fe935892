#pragma once
// A window that records the messages it gets, and real Qt input sent to its widgets at screen
// points, for the window tests.
#include "platform/ui/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <QCloseEvent>
#include <QPointer>
#include <functional>
#include <ostream>
#include <vector>

inline void PrintTo(const RECT &r, std::ostream *os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace uitest {

struct Msg {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline int lo(LPARAM l) { return int16_t(LOWORD(uintptr_t(l))); }
inline int hi(LPARAM l) { return int16_t(HIWORD(uintptr_t(l))); }

class RecordingWindow : public platform::Window {
public:
    std::vector<Msg> log;
    std::function<void(platform::WINDOWPOS *)> onPosChanging;
    std::function<void(platform::MINMAXINFO *)> onMinMax;
    std::function<int(int, int)> hitTest;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log.push_back(Msg{message, wParam, lParam});
        return Window::WindowProc(message, wParam, lParam);
    }
    void OnWindowPosChanging(platform::WINDOWPOS *pos) override
    {
        if (onPosChanging)
            onPosChanging(pos);
    }
    void OnGetMinMaxInfo(platform::MINMAXINFO *info) override
    {
        if (onMinMax)
            onMinMax(info);
    }
    int OnNcHitTest(int x, int y) override
    {
        if (hitTest)
            return hitTest(x, y);
        return Window::OnNcHitTest(x, y);
    }

    std::vector<Msg> all(UINT message) const
    {
        std::vector<Msg> out;
        for (const Msg &m : log)
            if (m.message == message)
                out.push_back(m);
        return out;
    }
    int count(UINT message) const { return int(all(message).size()); }
    void clear() { log.clear(); }
};

inline constexpr DWORD kBarStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

// Creates and shows a captioned, sizable window at the given outer rectangle.
inline bool makeShown(RecordingWindow &w, RECT r, DWORD style = kBarStyle, DWORD ex = 0,
                      platform::Window *parent = nullptr)
{
    if (!w.CreateEx(ex, QStringLiteral("Test"), style, r, parent))
        return false;
    w.ShowWindow(SW_SHOWNOACTIVATE);
    return true;
}

// The widget of ours that a screen point of window w falls on, and the point in it.
inline QWidget *widgetAt(platform::Window &w, POINT screen, QPoint *local)
{
    POINT c = screen;
    w.ScreenToClient(&c);
    RECT client;
    w.GetClientRect(&client);
    if (client.PtIn(c)) {
        *local = QPoint(c.x, c.y);
        return w.clientWidget();
    }
    RECT outer;
    w.GetWindowRect(&outer);
    *local = QPoint(screen.x - outer.left, screen.y - outer.top);
    return w.widget();
}

inline void sendMouseTo(QWidget *target, QPoint local, POINT screen, QEvent::Type type,
                        Qt::MouseButton button, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(local), QPointF(screen.x, screen.y), button, buttons, mods);
    QApplication::sendEvent(target, &e);
}

// Sends a mouse event at a screen point to the widget of w under it.
inline void mouse(platform::Window &w, POINT screen, QEvent::Type type, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QPoint local;
    QWidget *target = widgetAt(w, screen, &local);
    sendMouseTo(target, local, screen, type, button, buttons, mods);
}

// A mouse event that stays with the widget it started on (Qt's implicit grab while pressed).
inline void mouseOn(QWidget *target, POINT origin, POINT screen, QEvent::Type type,
                    Qt::MouseButton button, Qt::MouseButtons buttons)
{
    sendMouseTo(target, QPoint(screen.x - origin.x, screen.y - origin.y), screen, type, button, buttons);
}

// A key as the window system delivers it: to the window, which hands it to the focus widget.
inline void key(QWidget *topLevel, QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods = {},
                const QString &text = QString(), bool autoRepeat = false)
{
    QWindow *handle = topLevel->window()->windowHandle();
    QKeyEvent e(type, qtKey, mods, text, autoRepeat);
    if (handle)
        QCoreApplication::sendEvent(handle, &e);
    else
        QCoreApplication::sendEvent(topLevel, &e);
}

// Runs the event loop until done() or the time is up.
inline bool waitFor(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace uitest

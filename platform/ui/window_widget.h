#pragma once
// The Qt widgets behind a Window: the outer widget (the whole window, which draws our frame)
// and the client widget inside it (which shows the window's surface). Both turn Qt events into
// the window's messages.
#include "platform/ui/drop_files.h"
#include "platform/ui/window.h"

#include <QEvent>
#include <QWidget>

class QMouseEvent;
class QKeyEvent;

namespace platform {

class ClientWidget;

class WindowWidget : public QWidget {
public:
    WindowWidget(Window *window, QWidget *parent, Qt::WindowFlags flags);
    ~WindowWidget() override;

    Window *owningWindow() const { return window_; }
    ClientWidget *client() const { return client_; }
    // The window is gone: no more messages.
    void detach();

    static Window::Private *privateOf(Window *window) { return window->d.get(); }
    static Window *windowOf(const QWidget *widget);   // the Window a widget of ours belongs to

    // Turns a mouse event that reached `from` (this or the client widget) into a message.
    void routeMouse(QMouseEvent *event, QWidget *from);
    void routeKey(QKeyEvent *event);
    void setCursorForHit(int hit, QWidget *from);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void followGeometry();
    Window *window_;
    DropContents dragContents_;   // what the drag over this window carries
    ClientWidget *client_;
};

class ClientWidget : public QWidget {
public:
    ClientWidget(WindowWidget *outer);
    WindowWidget *outer() const { return outer_; }
    static QEvent::Type paintRequestType();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    WindowWidget *outer_;
};

// The Qt cursor of a standard cursor.
Qt::CursorShape cursorShape(StdCursor cursor);

}  // namespace platform

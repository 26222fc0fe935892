#pragma once
// The state behind a Window, shared by the window's own implementation files (window.cpp, the
// widgets, the move/size loop and the input router).
#include "platform/ui/window.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>

namespace platform {

// The identity of a live window (0 when it is not live). Any thread.
uint64_t windowSerial(const Window *window);
// Whether the window system can grab the pointer and keyboard (not on the offscreen platform).
bool windowSystemGrabs();

class ClientWidget;
class MoveSizeLoop;

struct Window::Private {
    explicit Private(Window *q) : q(q) {}

    Window *q;
    uint64_t serial = 0;
    QPointer<WindowWidget> widget;
    QPointer<ClientWidget> client;

    DWORD style = 0;
    DWORD exStyle = 0;
    QString title;
    Window *parent = nullptr;   // the parent of a child window, the owner of a top-level one
    int id = 0;

    // Our own record of the outer rectangle (screen or parent-client coordinates): what was
    // set is what is reported, whatever the window manager has answered so far.
    RECT rect;
    RECT normalRect;            // while minimised or maximised: the rectangle to restore
    bool minimized = false;
    bool maximized = false;
    bool visible = false;
    bool enabled = true;
    bool topmost = false;
    bool bypass = false;
    bool created = false;
    bool destroying = false;
    bool applyingGeometry = false;
    bool closeTracking = false;
    bool closePressed = false;
    bool acceptDrops = false;
    QSize lastClientSize{-1, -1};
    POINT lastClientOrigin{INT32_MIN, INT32_MIN};

    QImage surface;             // see currentSurface()
    bool surfaceStale = false;  // the surface is still to be made at surfaceWanted
    QSize surfaceWanted;
    QRegion invalid;
    bool erasePending = false;
    bool paintPosted = false;
    bool inPaint = false;
    RECT paintRect;

    COLORREF background = COLOR_BTNFACE + 1;
    StdCursor classCursor = StdCursor::Arrow;
    std::map<UINT, QTimer *> timers;
    QImage icon;

    // Window-private operations used by the widgets and the loop.
    RECT effectiveRect() const;          // the rectangle GetWindowRect reports
    POINT clientOriginOnScreen() const;
    QSize clientSize() const;
    void layoutWidgets();
    void resizeSurface();
    // The client area's surface, made first when the window was resized while hidden.
    QImage &currentSurface();
    QSize surfaceSize() const;
    void makeSurface(QSize clientSize);
    void applyWindowFlags();
    // Raises the window and then the visible top-level windows it owns, which stay above it.
    void raiseWithOwned();
    bool ownerTopmost() const;
    void schedulePaint();
    void paintNow();
    void updateFrame();
    void applySkipTaskbar();
    void childrenShown();
    // Applies a position after WM_WINDOWPOSCHANGING; anchorRight/anchorBottom keep that edge
    // when the handler changed only the size (our size loop dragging the left or top edge).
    bool setWindowPos(Window *insertAfter, int x, int y, int cx, int cy, UINT flags,
                      bool anchorRight = false, bool anchorBottom = false);
    void startMoveSize(int hit, bool fromKeyboard, POINT start);
    POINT outerOriginOnScreen() const;
    void activationChanged(bool active);
    void focusChanged(bool in);
    // The window manager changed what we set: follow it.
    void followMinimize(bool minimize);
    void followGeometry(const QRect &geometry);
};

}  // namespace platform

#pragma once
// The window base of the system: one QWidget per window, message-style virtual handlers, and
// numeric messages. Every event a window receives (mouse, keys, timers, paint, commands) goes
// through WindowProc, so SendMessage from code and real input reach the same handlers.
//
// Top-level windows draw their own caption and frame (non-client area): hit-testing, caption
// clicks, moving and sizing are ours and pass through SetWindowPos and OnWindowPosChanging.
// Client-area drawing goes to a per-window raster surface (surface()) that is shown on the
// screen after each paint, so device contexts work outside OnPaint and tests can read pixels.
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

class DeviceContext;
class DropFiles;
class Window;
class WindowWidget;

// The special insert-after values of SetWindowPos.
Window *const HWND_TOP = nullptr;
inline Window *const HWND_BOTTOM = reinterpret_cast<Window *>(intptr_t(1));
inline Window *const HWND_TOPMOST = reinterpret_cast<Window *>(intptr_t(-1));
inline Window *const HWND_NOTOPMOST = reinterpret_cast<Window *>(intptr_t(-2));

struct WINDOWPOS {
    Window *hwnd = nullptr;
    Window *hwndInsertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;   // outer rectangle; screen (top-level) or parent client
    UINT flags = 0;                     // SWP_*
};

// Where a window sits when it is neither minimised nor maximised, and how it is shown now.
struct WINDOWPLACEMENT {
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 0;   // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    POINT ptMinPosition{-1, -1};
    POINT ptMaxPosition{-1, -1};
    RECT rcNormalPosition;   // screen coordinates (top-level) or parent client coordinates
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Standard cursors for SetCursor.
enum class StdCursor { Arrow, IBeam, Wait, Cross, SizeAll, SizeWE, SizeNS, SizeNWSE, SizeNESW, No, Hand };

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // ---------------------------------------------------------------- creation
    // rect is the outer rectangle (screen coordinates for top-level windows, the parent's client
    // coordinates for WS_CHILD windows). parent is the owner of a top-level window.
    bool CreateEx(DWORD exStyle, const QString &title, DWORD style, const RECT &rect,
                  Window *parent = nullptr, int id = 0);
    void DestroyWindow();
    // Called after the window is gone (the MFC PostNcDestroy); the default does nothing.
    // A window that owns itself deletes itself here.
    virtual void PostNcDestroy() {}

    // ---------------------------------------------------------------- messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Dispatches a message to the handlers below; unhandled messages go to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // ---------------------------------------------------------------- handlers
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnClose();   // default: DestroyWindow
    virtual void OnPaint();   // default: validates
    virtual BOOL OnEraseBkgnd(DeviceContext &dc);   // default: fills with the class background
    virtual void OnSize(UINT type, int cx, int cy) {}
    virtual void OnMove(int x, int y) {}
    virtual void OnWindowPosChanging(WINDOWPOS *pos) {}
    virtual void OnWindowPosChanged(const WINDOWPOS *pos) {}
    virtual void OnGetMinMaxInfo(MINMAXINFO *info) {}
    virtual void OnActivate(UINT state, Window *other, BOOL minimized) {}
    virtual void OnSetFocus(Window *old) {}
    virtual void OnKillFocus(Window *next) {}
    virtual void OnTimer(UINT id) {}
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) { return FALSE; }
    virtual void OnSysCommand(UINT id, LPARAM lParam);   // default: move, size, close, minimise
    virtual void OnLButtonDown(UINT flags, int x, int y) {}
    virtual void OnLButtonUp(UINT flags, int x, int y) {}
    virtual void OnLButtonDblClk(UINT flags, int x, int y) {}
    virtual void OnRButtonDown(UINT flags, int x, int y) {}
    virtual void OnRButtonUp(UINT flags, int x, int y) {}
    virtual void OnRButtonDblClk(UINT flags, int x, int y) {}
    virtual void OnMouseMove(UINT flags, int x, int y) {}
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags) {}
    virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags) {}
    virtual void OnChar(UINT ch, UINT repeat, UINT flags) {}
    virtual void OnSysKeyDown(UINT vk, UINT repeat, UINT flags) {}
    // Non-client area: points are in screen coordinates.
    virtual int OnNcHitTest(int x, int y);   // default: the frame's codes
    virtual void OnNcLButtonDown(int hit, int x, int y);     // default: move/size loop, close box
    virtual void OnNcLButtonDblClk(int hit, int x, int y) {}
    virtual void OnNcRButtonDown(int hit, int x, int y) {}
    virtual void OnNcRButtonUp(int hit, int x, int y) {}
    virtual void OnNcMouseMove(int hit, int x, int y) {}
    virtual void OnCaptureChanged(Window *next) {}
    virtual void OnHotKey(int id, UINT modifiers, UINT vk) {}
    virtual void OnDisplayChange(int bitsPerPixel, int cx, int cy) {}
    virtual void OnShowWindow(BOOL show, UINT status) {}
    // WM_DROPFILES (a window that accepts dropped files); the default finishes the drop.
    virtual LRESULT OnDropFiles(DropFiles *drop);

    // ---------------------------------------------------------------- geometry
    void GetWindowRect(RECT *rect) const;   // outer rectangle, screen coordinates
    void GetClientRect(RECT *rect) const;   // (0, 0, client width, client height)
    void ClientToScreen(POINT *p) const;
    void ScreenToClient(POINT *p) const;
    void ClientToScreen(RECT *r) const;
    void ScreenToClient(RECT *r) const;
    bool SetWindowPos(Window *insertAfter, int x, int y, int cx, int cy, UINT flags);
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    // Outer rectangle for a wanted client rectangle, with this window's frame.
    void CalcWindowRect(RECT *clientRect) const;
    // The frame of a window of these styles: client inset from the outer rectangle.
    static RECT FrameInsets(DWORD style, DWORD exStyle);

    // ---------------------------------------------------------------- state
    bool IsWindow() const;
    bool ShowWindow(int showCommand);   // SW_*
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool GetWindowPlacement(WINDOWPLACEMENT *placement) const;
    bool IsTopMost() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void SetWindowText(const QString &text);
    QString GetWindowText() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    void ModifyStyle(DWORD remove, DWORD add);
    void ModifyStyleEx(DWORD remove, DWORD add);
    Window *GetParent() const;
    int GetDlgCtrlID() const;
    void SetForegroundWindow();
    void SetFocus();
    void UpdateWindow();   // paints now when anything is invalid
    // Hands what a shown top-level window shows to the display at once, for a window that is to
    // be seen before the event loop first runs (the display otherwise waits for the program to
    // answer its first expose). On X11 it becomes the window's background, which the X server
    // draws by itself; elsewhere nothing is done.
    void PresentNow();
    void InvalidateRect(const RECT *rect, BOOL erase = TRUE);   // null: the whole client area
    void Invalidate(BOOL erase = TRUE) { InvalidateRect(nullptr, erase); }
    void ValidateRect(const RECT *rect);
    // Leaves (or rejoins) the window manager's placement, for windows parked partly off screen.
    void SetBypassWindowManager(bool bypass);
    // Background of the window class, used by the default OnEraseBkgnd (a COLOR_* + 1 index or
    // an RGB colour).
    void SetClassBackground(COLORREF color);
    void SetClassCursor(StdCursor cursor);
    void SetIcon(const QImage &icon);
    // Files and web pages dropped on the window arrive as WM_DROPFILES after the drop.
    void DragAcceptFiles(BOOL accept);

    // ---------------------------------------------------------------- timers, mouse, cursor
    UINT SetTimer(UINT id, UINT milliseconds);
    bool KillTimer(UINT id);
    Window *SetCapture();
    static bool ReleaseCapture();
    static Window *GetCapture();
    static void SetCursor(StdCursor cursor);
    static void SetCursorImage(const QImage &image, POINT hotSpot);
    static bool GetCursorPos(POINT *p);
    static bool SetCursorPos(int x, int y);
    static Window *GetActiveWindow();
    static Window *GetFocus();
    static Window *GetForegroundWindow();
    // The window whose handle this is, or null when it no longer exists: a safe check for
    // windows that may have gone (IsWindow on a raw pointer).
    static bool IsLiveWindow(const Window *window);
    // The live windows that are not child windows (owned ones included), oldest first.
    static std::vector<Window *> TopLevelWindows();

    // Starts our own move or size loop as a caption or border press would (hit is HTCAPTION or
    // a border code); with fromKeyboard the arrow keys move or size and Enter ends it.
    void BeginMoveSize(int hit, bool fromKeyboard);

    // ---------------------------------------------------------------- painting surface
    // The client area's raster surface (Format_ARGB32_Premultiplied, client size).
    QImage &surface();
    // During OnPaint: the invalid rectangle being painted (the PAINTSTRUCT rcPaint).
    RECT paintRect() const;

    // The outer widget (frame and client), and the client area's widget: controls and child
    // windows are children of the client widget, placed in client coordinates.
    QWidget *widget() const;
    QWidget *clientWidget() const;
    // Shows on the screen what was drawn on the surface outside OnPaint (null: all of it).
    void flushSurface(const RECT *rect = nullptr);

private:
    void eraseBackground(DeviceContext &dc);
    void notifyMoveSize();
    friend class WindowWidget;
    struct Private;
    std::unique_ptr<Private> d;
};

// Global facts of the desktop: the classic 96-dpi metrics table.
int GetSystemMetrics(int index);

}  // namespace platform

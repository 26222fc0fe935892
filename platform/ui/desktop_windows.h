#pragma once
// The top-level windows of the whole desktop, other programs' as well as ours, as the window
// manager lists them (EWMH), and the switch to one of them. Each call opens its own connection
// to the X server of $DISPLAY, so it works whatever Qt platform plugin draws our windows;
// without a display the list is empty and every query answers false.
//
// Our own windows are recognised by their handle (DesktopWindowOf) even when Qt draws them
// off any X server, so switching to one of them works everywhere.
//
// Here a window's owner is the window it is transient for, a withdrawn window is hidden
// (showCmd SW_HIDE) and an iconified one minimised (SW_SHOWMINIMIZED, still visible).
#include "platform/win_types.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace platform {

class Window;

// An X window id; 0 is no window.
using DesktopWindowHandle = std::uint32_t;

struct DesktopWindow {
    DesktopWindowHandle handle = 0;
    QString title;                    // _NET_WM_NAME, else WM_NAME
    int showCmd = 0;                  // SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED
    bool visible = false;             // mapped, or minimised
    DesktopWindowHandle owner = 0;    // WM_TRANSIENT_FOR, 0 when none
};

// The managed top-level windows, top of the stacking order first (client-list order when the
// window manager gives no stacking order). Windows that vanish while being read are left out.
std::vector<DesktopWindow> EnumDesktopWindows();

// Whether the handle names an existing window.
bool IsDesktopWindow(DesktopWindowHandle handle);
bool IsDesktopWindowIconic(DesktopWindowHandle handle);

// Restores the window when it is minimised and asks the window manager to activate it (as a
// pager would). False when the window does not exist or the request could not be made.
bool SwitchToDesktopWindow(DesktopWindowHandle handle);

// The handle of one of our own top-level windows (0 for none or a child window).
DesktopWindowHandle DesktopWindowOf(const Window *window);

}  // namespace platform

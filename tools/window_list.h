#pragma once
// The window list of the resource and memory tools: a pop-up menu of the desktop's visible
// top-level windows, and the switch to the one chosen from it (commands 30000 and up, whose
// handles are kept in AppState.taskWindows).
#include "platform/ui/desktop_windows.h"

#include <functional>
#include <vector>

namespace platform {
class Menu;
}

// Where fillWindowMenu gets the desktop's windows from; EnumDesktopWindows unless replaced.
using WindowListSource = std::function<std::vector<platform::DesktopWindow>()>;
// Installs another source (an empty one restores the desktop's) and gives back the previous.
WindowListSource setWindowListSource(WindowListSource source);

constexpr UINT kFirstWindowCommand = 30000;
// The commands after the last of these belong to the bar menu.
constexpr UINT kLastWindowCommand = 39999;

void fillWindowMenu(platform::Menu *menu);
void switchToWindow(platform::DesktopWindowHandle hwnd);

#pragma once
// The bar's key combinations: a thread keyboard hook that, while the bar is active, turns ALT
// and CTRL combinations and a few plain keys into bar commands before any window sees them.
#include "platform/ui/keyboard_hook.h"
#include "platform/win_types.h"

// Set by the first move or size started from the menus and never cleared: from then on the
// end of a menu no longer makes the keys active again.
extern BOOL MoveLatch;

// Installs the hook; platform::SetWindowsHookEx unless replaced (a refused installation can
// only be had this way while an application runs).
using AppHookInstaller = platform::HHOOK (*)(int idHook, platform::HOOKPROC proc);
extern AppHookInstaller appHookInstaller;

// Reports a refused installation; the bar then works without its key combinations.
void InstallAppHook();
void RemoveAppHook();
// code and lParam as for every keyboard hook; wParam the virtual key. 1 when the key was used.
LRESULT AppKeyboardProc(int code, WPARAM wParam, LPARAM lParam);

// A move or size started from the menus: the keys stay inactive until the bar is activated.
void LatchKeysForMoveSize();
// WM_ENTERMENULOOP (entering) and WM_EXITMENULOOP of the main bar.
void OnBarMenuLoop(bool entering);

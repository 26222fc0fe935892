#pragma once
// Thread keyboard hooks (WH_KEYBOARD): callbacks that see every key event of the application,
// down and up, before the window with the focus does, and swallow it by returning non-zero.
// They are application event filters here. The most recently installed hook runs first; the
// next one runs when it returns 0, so CallNextHookEx only has to return 0.
#include "platform/win_types.h"

#include <cstdint>
#include <functional>

namespace platform {

using HHOOK = uintptr_t;   // 0: no hook
// code is HC_ACTION, wParam the virtual key, lParam the key-message bits (29 Alt held,
// 30 previously down, 31 released).
using HOOKPROC = std::function<LRESULT(int code, WPARAM wParam, LPARAM lParam)>;

// Only WH_KEYBOARD is offered; any other kind, a missing callback or no running application
// gives 0.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc);
bool UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace keyboard_hooks {
// Runs the hooks for one key event; true when one of them swallowed it.
bool run(int code, WPARAM vk, LPARAM lParam);
bool any();
}  // namespace keyboard_hooks

}  // namespace platform

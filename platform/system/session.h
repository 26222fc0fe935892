#pragma once
// Ending the desktop session in the manner of ExitWindowsEx: logging off asks systemd-logind
// to terminate this login session; shutting down, rebooting and powering off ask logind to
// power off or reboot the machine. The request is handed over and the call returns; the
// session then ends around the program (SIGTERM reaches it like any other process).
#include "platform/win_types.h"

#include <functional>

constexpr UINT EWX_LOGOFF = 0;
constexpr UINT EWX_SHUTDOWN = 0x00000001;
constexpr UINT EWX_REBOOT = 0x00000002;
constexpr UINT EWX_FORCE = 0x00000004;
constexpr UINT EWX_POWEROFF = 0x00000008;

namespace platform {

using SessionEnder = std::function<bool(UINT flags)>;

// TRUE when the request was accepted, FALSE when there is no system bus, no session to end
// or logind refused it. `reserved` is ignored.
BOOL ExitWindowsEx(UINT flags, DWORD reserved);

// Replaces what ExitWindowsEx does (tests must never end the real session); an empty function
// restores the logind ender. Returns the previous one.
SessionEnder setSessionEnder(SessionEnder ender);

// The logind ender itself, for callers and tests that need it regardless of a replacement.
bool endSessionThroughLogind(UINT flags);

}  // namespace platform

#include "bar/app_keyboard_hook.h"

#include "app/app_state.h"
#include "platform/ui/keyboard_hook.h"

BOOL MoveLatch = 0;

void InstallAppHook() {}

void RemoveAppHook() {}

LRESULT AppKeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    return platform::CallNextHookEx(0, code, wParam, lParam);
}

void LatchKeysForMoveSize()
{
    MoveLatch = 1;
    if (appState)
        appState->keysActive = 0;
}

void OnBarMenuLoop(bool entering)
{
    if (!appState)
        return;
    if (entering)
        appState->keysActive = 0;
    else if (!MoveLatch)
        appState->keysActive = 1;
}

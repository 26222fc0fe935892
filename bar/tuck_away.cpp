/*
 * Slides an auto-hiding bar off the screen edge and brings it back. Losing the activation tucks
 * it, a hit test on what still shows untucks it, and a timer tucks it again if untucking did not
 * activate it. Tucked and RestoreRect carry the state between these events.
 */
#include "bar/tuck_away.h"

#include "app/app_state.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"

void BarWindow::TuckAway()
{
    Tucked = 1;
    // Needs an untucked bar, or the tucked position would replace the one Untuck returns to; the
    // callers here test Tucked first.
    GetWindowRect(&RestoreRect);
    const int w = RestoreRect.Width();
    const int h = RestoreRect.Height();
    const int screenWidth = platform::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = platform::GetSystemMetrics(SM_CYSCREEN);
    int x = RestoreRect.left;
    int y = RestoreRect.top;
    // A bar at least as tall as it is wide goes sideways: 84 wide on a 1920 screen, it moves from
    // left 1800 to 1919, or from left 20 to -83.
    if (h >= w)
        x = RestoreRect.left < screenWidth / 2 ? 1 - w : screenWidth - 1;
    else
        y = RestoreRect.top > screenHeight / 2 ? screenHeight - 1 : 1 - h;
    // Window managers keep windows partly on screen; a tucked bar leaves their placement so
    // that exactly one pixel stays visible.
    SetBypassWindowManager(true);
    ProgrammaticMove = 1;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    ProgrammaticMove = 0;
}

void BarWindow::Untuck()
{
    // Cleared first, since SetForegroundWindow below can lead to OnActivate, which untucks a bar
    // still marked as tucked.
    Tucked = 0;
    ProgrammaticMove = 1;
    SetWindowPos(nullptr, RestoreRect.left, RestoreRect.top, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    ProgrammaticMove = 0;
    SetBypassWindowManager(false);
    KillTimer(kTuckTimerId);
    if (appState && appState->autoActivate)
        SetForegroundWindow();
    else
        SetTimer(kTuckTimerId, kTuckTimerMs);
}

void BarWindow::ToggleMinimize()
{
    ProgrammaticMove = 1;
    ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOWMINIMIZED);
    ProgrammaticMove = 0;
}

int BarWindow::OnNcHitTest(int x, int y)
{
    if (Tucked)
        Untuck();
    return Window::OnNcHitTest(x, y);
}

void BarWindow::OnActivate(UINT state, platform::Window *other, BOOL minimized)
{
    if (state != WA_INACTIVE) {
        if (appState)
            appState->keysActive = 1;
        if (AutoHide) {
            if (Tucked)
                Untuck();
            // Comes after Untuck, which starts the timer when autoActivate is off, so that the
            // timer does not tuck an active bar.
            KillTimer(kTuckTimerId);
        }
    } else {
        if (appState)
            appState->keysActive = 0;
        // The bar's own dialogs and child windows taking the activation do not tuck it away.
        const bool ownWindow = other && other->GetParent() == this;
        if (AutoHide && !Tucked && !ownWindow)
            TuckAway();
    }
    if (appState && appState->isTopMost)
        SetWindowPos(platform::HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void OnTuckTimer(BarWindow *bar)
{
    if (!bar->AutoHide || bar->Tucked) {
        bar->KillTimer(kTuckTimerId);
        return;
    }
    POINT cursor;
    RECT rect;
    bar->GetWindowRect(&rect);
    // While the cursor is inside or cannot be read, the timer keeps running and the next tick
    // tries again.
    if (platform::Window::GetCursorPos(&cursor) && !rect.PtIn(cursor)) {
        bar->KillTimer(kTuckTimerId);
        bar->TuckAway();
    }
}

/*
 * Holds the flag behind the clock's launch notice and runs the timer that ends it.
 * startLaunchNotice raises the flag without repainting, so its callers follow it with
 * repaintClock; OnLaunchNoticeTimer lowers the flag and repaints by itself.
 */
#include "launch/launch_notice.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "platform/ui/window.h"

#include <atomic>

namespace {
std::atomic<bool> noticeFlag{false};
// Kept inside a function so that it is constructed on first use, whatever the order of static
// initialisation.
std::function<void(bool)> &clockRepaint()
{
    static std::function<void(bool)> repaint;
    return repaint;
}
}  // namespace

bool clockNotice()
{
    return noticeFlag.load();
}

void setClockNotice(bool on)
{
    noticeFlag.store(on);
}

void setClockRepaint(std::function<void(bool erase)> repaint)
{
    clockRepaint() = std::move(repaint);
}

void repaintClock(bool erase)
{
    if (clockRepaint())
        clockRepaint()(erase);
}

void startLaunchNotice(platform::Window *owner, unsigned milliseconds)
{
    setClockNotice(true);
    // The main bar outlives every popup bar that may have launched: the notice always ends.
    if (appState && appState->barWindow)
        owner = appState->barWindow;
    if (owner) {
        const UINT id = owner->SetTimer(kLaunchNoticeTimerId, milliseconds);
        if (appState)
            appState->clockNoticeTimer = id;
    }
}

void OnLaunchNoticeTimer(platform::Window *owner)
{
    // A window timer repeats until it is killed, so it is stopped at its first tick.
    if (owner)
        owner->KillTimer(kLaunchNoticeTimerId);
    setClockNotice(false);
    repaintClock(true);
}

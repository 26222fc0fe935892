#pragma once
// The clock's launch notice: set by each launch and each drop on an item, cleared when the
// launch timer (id 5 on the bar that launched) fires. While it is set the clock draws its text
// in red.
namespace platform {
class Window;
}

#include <functional>

constexpr unsigned kLaunchNoticeTimerId = 5;
constexpr unsigned kLaunchNoticeMs = 1000;
constexpr unsigned kDropNoticeMs = 5000;

bool clockNotice();
void setClockNotice(bool on);

// The clock tool registers how it is repainted (erase or not); without one nothing repaints.
void setClockRepaint(std::function<void(bool erase)> repaint);
void repaintClock(bool erase);

// Sets the notice and (re)starts timer 5 for milliseconds on the main bar (on owner when there
// is no main bar).
void startLaunchNotice(platform::Window *owner, unsigned milliseconds);
// The bar's OnTimer calls this for timer 5: kills the timer, clears the notice, repaints the
// clock with erasing.
void OnLaunchNoticeTimer(platform::Window *owner);

#pragma once
// The clock tool: the first fixed tool window of the main bar. It shows the time as a digital
// line with the short date under it (dateFormat 3) or as an analog dial, draws the time in red
// while the launch notice is on, chimes when the bar's chime setting asks for it, and offers
// help, the bar menu and the preferences from the mouse.
#include "tools/tool_window.h"
#include "platform/win_types.h"

#include <QDateTime>
#include <QString>
#include <functional>

class BarWindow;

namespace platform {
class DeviceContext;
class Font;
}  // namespace platform

class ClockWindow : public ToolWindow {
public:
    explicit ClockWindow(BarWindow *parent);
    ~ClockWindow() override;

    void PostNcDestroy() override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnRButtonDblClk(UINT flags, int x, int y) override;

    // Plays the chime sound when now is a chime minute of the bar's ChimeType that has not
    // chimed yet (the poll calls this every two seconds).
    void CheckChime(const QDateTime &now);

    int second = 0;
    int minute = 0;
    int hour = 0;   // modulo 12
    BOOL refit = 1;

private:
    void drawDigital(platform::DeviceContext &dc);
    void drawDial(platform::DeviceContext &dc);
    void readTime();

    QDateTime lastChime_;   // the minute that chimed last
};

// Where the clock takes the local time from; the system clock unless replaced. Returns the
// previous source; an empty one restores the system clock.
using ClockTimeSource = std::function<QDateTime()>;
ClockTimeSource setClockTimeSource(ClockTimeSource source);
QDateTime clockNow();

// The largest font height (either sign) the growing fit goes to: a font that stops getting
// wider as it grows must not make the fit run for ever.
constexpr int kLargestFitHeight = 400;

// The height fitting of the clock's text lines: h is the LOGFONT height the text measured
// width at, limit the window's width; widthAt(h) rebuilds the font at height h and measures
// the text again. Returns the fitted height.
int fitHeight(int h, int width, int limit, const std::function<int(int)> &widthAt);

// Whether a clock chimes at this minute: ChimeType 1 on the hour, 3 on the hour and half hour,
// 2 every quarter hour; any other type never.
bool isChimeMinute(int chimeType, int minute);

// The dial's drawing, on a context already mapped to the 1000 x 1000 isotropic dial.
void drawHourMarks(platform::DeviceContext &dc);
void drawHand(platform::DeviceContext &dc, int length, int divisor, int degrees);
void drawSecondHand(platform::DeviceContext &dc, int length, int divisor, int degrees);

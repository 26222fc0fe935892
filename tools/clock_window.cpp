/*
 * Draws a clock on the bar and sounds its chimes. A paint takes the time through clockNow() and
 * shows either two text lines or a dial, depending on dateFormat in the shared AppState. While
 * refit is set, the text lines may also resize the fonts kept in AppState, with fitHeight() trying
 * one height after another. CheckChime() works apart from painting and remembers the last minute
 * it handled. The constructor needs appState to exist already and registers a repaint callback
 * that the destructor removes.
 */
#include "tools/clock_window.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "launch/bubble_window.h"
#include "launch/launch_engine.h"
#include "launch/launch_notice.h"
#include "platform/gdi/font.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"
#include "platform/system/time_format.h"
#include "platform/ui/menu.h"
#include "tools/tool_window.h"

#include <QLocale>
#include <cmath>
#include <memory>

using namespace platform;

namespace {

ClockTimeSource &timeSource()
{
    static ClockTimeSource source;
    return source;
}

// Rebuilds the font object of a LOGFONT at each step of a fit, with the context's earlier font
// selected meanwhile so that the old object is never selected when it goes.
void fitFontHeight(DeviceContext &dc, const QString &text, LOGFONT &logFont,
                   std::unique_ptr<Font> &object, Font *before, int limit)
{
    const int width = dc.GetTextExtent(text).cx;
    // The callback writes every height it tries into logFont, so the LOGFONT and the font object
    // stay in step; on return the context has the fitted font selected.
    logFont.lfHeight = fitHeight(logFont.lfHeight, width, limit, [&](int h) {
        logFont.lfHeight = h;
        dc.SelectObject(before);
        object = std::make_unique<Font>();
        object->CreateFontIndirect(logFont);
        dc.SelectObject(object.get());
        return int(dc.GetTextExtent(text).cx);
    });
}

}  // namespace

ClockTimeSource setClockTimeSource(ClockTimeSource source)
{
    return std::exchange(timeSource(), std::move(source));
}

QDateTime clockNow()
{
    // An empty std::function tests false, which is how clearing the source brings the system clock
    // back.
    return timeSource() ? timeSource()() : QDateTime::currentDateTime();
}

// Only the magnitude of h changes, since a LOGFONT height may be negative (character height) or
// positive (cell height). A width equal to limit returns h untouched, without calling widthAt.
int fitHeight(int h, int width, int limit, const std::function<int(int)> &widthAt)
{
    int w = width;
    if (w > limit) {
        while (w > limit) {
            // Shrinking stops at a magnitude of 5 even if the text is still too wide.
            if (h >= -5 && h <= 5)
                break;
            h = h >= 0 ? h - 1 : h + 1;
            w = widthAt(h);
        }
    } else if (w < limit) {
        do {
            h = h < 0 ? h - 1 : h + 1;
            w = widthAt(h);
        } while (w < limit && std::abs(h) < kLargestFitHeight);
        // The loop ends one step past the last height that was narrower than limit, so go back
        // one. With limit 60 and widths of 50 at -12, 55 at -13 and 61 at -14, the result is -13.
        // The extra widthAt call matters: it rebuilds the font at that height.
        h = h > 0 ? h - 1 : h + 1;
        widthAt(h);
    }
    return h;
}

bool isChimeMinute(int chimeType, int minute)
{
    switch (chimeType) {
    case 1: return minute == 0;
    case 3: return minute % 30 == 0;
    case 2: return minute % 15 == 0;
    default: return false;
    }
}

void drawHourMarks(DeviceContext &dc)
{
    // Points on a circle of radius 450, 30 degrees apart, clockwise from twelve with y pointing
    // up: 225 is 450 * sin 30 and 390 is about 450 * cos 30. The null brush leaves each 40-unit
    // square as an outline.
    static constexpr POINT marks[12] = {{0, 450},     {225, 390},   {390, 225},  {450, 0},
                                        {390, -225},  {225, -390},  {0, -450},   {-225, -390},
                                        {-390, -225}, {-450, 0},    {-390, 225}, {-225, 390}};
    dc.SelectStockObject(NULL_BRUSH);
    for (const POINT &p : marks)
        dc.Rectangle(p.x - 20, p.y + 20, p.x + 20, p.y - 20);
}

namespace {

POINT handTip(int length, int degrees)
{
    // The factor turns degrees into radians. Sine gives x and cosine y, so 0 degrees points
    // straight up and angles run clockwise.
    const double a = degrees * 0.017453292;
    return POINT{int(std::sin(a) * length), int(std::cos(a) * length)};
}

}  // namespace

void drawHand(DeviceContext &dc, int length, int d, int degrees)
{
    const POINT t = handTip(length, degrees);
    Pen pen(PS_SOLID, 6, RGB(0, 0, 0));
    Pen *old = dc.SelectObject(&pen);
    dc.MoveTo(t.x, t.y);
    // The outline is a kite whose side and tail corners lie at 1/d of the length from the centre.
    // Length 200, d 4 and 0 degrees give (0, 200), (50, 0), (0, -50), (-50, 0) and back to the
    // tip. d must not be zero.
    dc.LineTo(t.y / d, -t.x / d);
    dc.LineTo(-t.x / d, -t.y / d);
    dc.LineTo(-t.y / d, t.x / d);
    dc.LineTo(t.x, t.y);
    dc.SelectObject(old);
}

void drawSecondHand(DeviceContext &dc, int length, int d, int degrees)
{
    const POINT t = handTip(length, degrees);
    // Width 0 gives a line one device pixel wide whatever the mapping scale.
    Pen pen(PS_SOLID, 0, RGB(0, 0, 0));
    Pen *old = dc.SelectObject(&pen);
    dc.MoveTo(t.x, t.y);
    dc.LineTo(-t.x / d, -t.y / d);
    dc.SelectObject(old);
}

ClockWindow::ClockWindow(BarWindow *parentBar) : ToolWindow(parentBar)
{
    readTime();
    lastChime_ = clockNow();
    // Dropping the seconds marks the current minute as already chimed: a clock opened at 10:00:20
    // stays silent until the next chime minute.
    lastChime_.setTime(QTime(lastChime_.time().hour(), lastChime_.time().minute()));
    refit = 1;
    const AppState &s = *appState;
    createToolWindow(RECT{0, 0, s.cellWidth + 6, s.cellHeight + 6});
    setClockRepaint([this](bool erase) { Invalidate(erase); });
}

ClockWindow::~ClockWindow()
{
    // There is one clock: whatever repaint is registered is this one's.
    setClockRepaint({});
    if (appState && appState->clockTool == this)
        appState->clockTool = nullptr;
}

void ClockWindow::PostNcDestroy()
{
    if (appState && appState->clockTool == this)
        appState->clockTool = nullptr;
    delete this;
}

void ClockWindow::readTime()
{
    const QTime now = clockNow().time();
    second = now.second();
    minute = now.minute();
    hour = now.hour() % 12;
}

void ClockWindow::OnPaint()
{
    PaintDC dc(this);
    if (appState->dateFormat == 3)
        drawDigital(dc);
    else
        drawDial(dc);
    // Cleared after either kind of drawing, so the fonts are fitted again only once refit has been
    // set anew.
    refit = 0;
}

void ClockWindow::drawDigital(DeviceContext &dc)
{
    AppState &s = *appState;
    const QDateTime now = clockNow();
    const QLocale locale = QLocale::system();
    const QString time = shortTimeText(now.time(), locale);
    const int limit = s.cellWidth + 6;

    Font *before = dc.currentFont();
    if (s.largeFontObj)
        dc.SelectObject(s.largeFontObj.get());
    dc.SetTextColor(clockNotice() ? RGB(255, 0, 0) : s.fontColor);
    dc.SetBkMode(TRANSPARENT);
    if (s.autoSizeClockText && refit && s.largeFontObj)
        fitFontHeight(dc, time, s.largeFont, s.largeFontObj, before, limit);
    dc.TextOut(1, 1, time);
    // Measured after any fitting, so the date line follows the height the time really has.
    const int timeHeight = dc.GetTextExtent(time).cy;

    const QString date = shortDateText(now.date(), locale);
    if (s.smallFontObj)
        dc.SelectObject(s.smallFontObj.get());
    dc.SetTextColor(s.sFontColor);
    if (s.autoSizeClockText && refit && s.smallFontObj)
        fitFontHeight(dc, date, s.smallFont, s.smallFontObj, before, limit);
    dc.TextOut(1, timeHeight - 2, date);
    // The selected fonts belong to AppState and can be replaced later, so the context must not
    // keep one.
    dc.SelectObject(before);
}

void ClockWindow::drawDial(DeviceContext &dc)
{
    readTime();
    RECT client;
    GetClientRect(&client);
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    // In isotropic mode the window extent has to be set before the viewport extent. The negative
    // height makes y grow upwards, as the marks and hands expect.
    dc.SetViewportExt(client.right, client.top - client.bottom);
    dc.SetViewportOrg(client.right / 2, client.bottom / 2);
    drawHourMarks(dc);
    // The hour hand moves half a degree a minute: 3:40 gives 20 + 90 = 110 degrees.
    drawHand(dc, 200, 4, minute / 2 + hour * 30);
    drawHand(dc, 400, 8, minute * 6);
    drawSecondHand(dc, 400, 8, second * 6);
}

void ClockWindow::OnMouseMove(UINT, int, int)
{
    if (appState->showTitles == 2 || appState->showTitles == 3)
        ShowToolBubble(this, QStringLiteral("Clock, Preferences, Help"), QString(), 0, 0);
}

void ClockWindow::OnLButtonDblClk(UINT, int, int)
{
    if (parent)
        parent->ShowHelpContents();
}

void ClockWindow::OnRButtonDown(UINT, int x, int y)
{
    if (!parent || !parent->SysPopup)
        return;
    POINT p{x, y};
    // The menu is placed in screen coordinates, while the mouse position arrives in client ones.
    ClientToScreen(&p);
    parent->SysPopup->TrackPopupMenu(TPM_RIGHTBUTTON, p.x, p.y, parent);
}

void ClockWindow::OnRButtonDblClk(UINT, int, int)
{
    // The bar's Preferences command.
    if (parent)
        parent->SendMessage(WM_COMMAND, 40019, 0);
}

void ClockWindow::CheckChime(const QDateTime &now)
{
    if (!parent || !isChimeMinute(parent->ChimeType, now.time().minute()))
        return;
    // The slot is the date and time cut to the minute. With polls at 10:15:01 and 10:15:03 both
    // give 10:15, so the second returns early; the same minute on another day is a new slot.
    QDateTime slot = now;
    slot.setTime(QTime(now.time().hour(), now.time().minute()));
    if (slot == lastChime_)
        return;
    lastChime_ = slot;
    // The length is bounded by the array, so a name that fills ChimeSound without a terminator is
    // not read past its end.
    if (parent->ChimeSound[0])
        launchServices().playSound(QString::fromLocal8Bit(
            parent->ChimeSound, qstrnlen(parent->ChimeSound, sizeof parent->ChimeSound)));
}

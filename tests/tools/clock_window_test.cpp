// The clock tool: analog or digital by the date format, the height fitting of its text lines,
// the dial's hands on its pixels, the red launch notice, chimes, the background picture, the
// mouse and its lifetime.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "app/default_fonts.h"
#include "bar/bar_paint.h"
#include "launch/bubble_window.h"
#include "launch/launch_engine.h"
#include "launch/launch_notice.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/sys_colors.h"
#include "platform/shell/opener_recording.h"
#include "platform/system/time_format.h"
#include "tools/clock_window.h"
#include "tools/fixed_tools.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cmath>
#include <cstring>
#include <vector>

using namespace platform;
using namespace bartest;

namespace {

QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2026, 3, 14), QTime(h, m, s));
}

// The three channels must all be below 80, so black lines count even when slightly smoothed, while
// pure red, green or blue do not.
bool dark(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
}

// Any dark pixel within radius r of (x, y).
bool darkNear(const QImage &image, int x, int y, int r = 1)
{
    // The square reaches r pixels to each side, so the point must lie at least that far inside the
    // image.
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dark(image, x + dx, y + dy))
                return true;
    return false;
}

// Runs the clock with a time the test sets and a sound player that only notes the file names. Both
// are global hooks, so the previous ones are kept and put back, and the launch notice is switched
// off before and after.
class ClockTest : public BarLayoutTest {
protected:
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        makeDefaultFonts(*appState);
        // The lambda reads the member at each call, so a test moves the time by assigning to now.
        previousTime = setClockTimeSource([this] { return now; });
        previousSound = launchServices().playSound;
        launchServices().playSound = [this](const QString &file) { played << file; };
        setClockNotice(false);
    }
    void TearDown() override
    {
        // The clock goes first, while the time source it was made with is still in place. A test
        // may have closed it already, hence the check.
        if (appState->clockTool)
            appState->clockTool->DestroyWindow();
        setClockTimeSource(previousTime);
        launchServices().playSound = previousSound;
        setClockNotice(false);
        BarLayoutTest::TearDown();
    }
    // A clock whose window is size x size pixels.
    ClockWindow *makeClock(int size)
    {
        // The window is six pixels larger than its cell: a clock of 100 pixels needs cells of 94.
        appState->cellWidth = appState->cellHeight = size - 6;
        createClockTool(bar());
        EXPECT_NE(appState->clockTool, nullptr);
        bar()->ShowWindow(SW_SHOWNOACTIVATE);
        return appState->clockTool;
    }
    const QImage &paint(ClockWindow *clock)
    {
        // Invalidating the whole window and then updating it paints at once, without the event
        // loop. The image returned is the clock's own surface, so a later paint changes what it
        // shows.
        clock->Invalidate(TRUE);
        clock->UpdateWindow();
        return clock->surface();
    }

    QDateTime now = at(12, 0, 0);
    ClockTimeSource previousTime;
    std::function<void(const QString &)> previousSound;
    QStringList played;
};

TEST(ClockFit, HeightSteps)
{
    // Three model fonts: one is four pixels wide per unit of height, whatever the sign; one is
    // always 100 wide and never fits; one stays at 10 however tall it gets.
    const auto grows = [](int h) { return 4 * std::abs(h); };
    const auto neverFits = [](int) { return 100; };
    const auto stuck = [](int) { return 10; };
    // With the first model, height 20 is 80 wide and shrinks to 10, where 40 meets the limit of
    // 40. From 5 with limit 42 it grows to 11, which is 44 wide, and steps back to 10. With limit
    // 40 it already stops growing at 10 and steps back to 9.
    struct Case {
        const char *what;
        int h, limit;
        std::function<int(int)> widthAt;
        int expected;
    } cases[] = {
        {"a shrink ends when the text fits", 20, 40, grows, 10},
        {"a negative height shrinks toward zero", -20, 40, grows, -10},
        {"a shrink stops at 5 though still too wide", 10, 40, neverFits, 5},
        {"a shrink stops at -5 though still too wide", -10, 40, neverFits, -5},
        {"a height already within -5..5 is not shrunk", 3, 40, neverFits, 3},
        {"a height of 0 is not shrunk", 0, 40, neverFits, 0},
        {"a grow ends one step below the first size that reaches the limit", 5, 42, grows, 10},
        {"a negative height grows more negative", -5, 42, grows, -10},
        {"reaching the limit exactly also counts", 5, 40, grows, 9},
        {"a height of 0 grows upward", 0, 42, grows, 10},
        {"exactly as wide as the limit stays", 10, 40, grows, 10},
        {"a font that stops widening ends below the largest height", 5, 40, stuck,
         kLargestFitHeight - 1},
        {"a height beyond the largest grows one step and goes back", 1000, 40, stuck, 1000},
        {"a huge height shrinks down until the text fits", 1000, 40, grows, 10},
    };
    for (const Case &c : cases) {
        std::vector<int> tried;
        // The callback stands for building the font at a height and measuring it. The width at the
        // starting height is passed in, so a height that needs no change can return without a
        // call.
        const int h = fitHeight(c.h, c.widthAt(c.h), c.limit, [&](int v) {
            tried.push_back(v);
            return c.widthAt(v);
        });
        EXPECT_EQ(h, c.expected) << c.what;
        // The font is left built at the height returned.
        if (!tried.empty())
            EXPECT_EQ(tried.back(), h) << c.what;
    }
}

TEST(ClockChime, MinutesByType)
{
    // Type 1 chimes on the hour, type 3 on the hour and half hour, type 2 on the quarters. The
    // numbers do not follow how often they chime, and other types stay silent.
    struct Case {
        int type, minute;
        bool chimes;
    } cases[] = {
        {1, 0, true},   {1, 30, false}, {1, 15, false}, {3, 0, true},  {3, 30, true},
        {3, 15, false}, {2, 0, true},   {2, 15, true},  {2, 45, true}, {2, 10, false},
        {0, 0, false},  {7, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isChimeMinute(c.type, c.minute), c.chimes) << c.type << " at " << c.minute;
}

TEST_F(ClockTest, OnlyDateFormatThreeIsDigital)
{
    ClockWindow *clock = makeClock(100);
    // Format 0 is included to show that the dial is also drawn for values other than 1 and 2.
    for (int format : {1, 2, 0, 3}) {
        appState->dateFormat = BYTE(format);
        const QImage &image = paint(clock);
        // The six o'clock hour mark: its top edge at logical y -430, device y 93.
        EXPECT_EQ(dark(image, 50, 93), format != 3) << "dateFormat " << format;
    }
}

TEST_F(ClockTest, AtTwelveAllHandsPointUp)
{
    ClockWindow *clock = makeClock(200);
    appState->dateFormat = 1;
    const QImage &image = paint(clock);
    // Hours are kept as 0 to 11, so twelve o'clock is 0.
    EXPECT_EQ(clock->hour, 0);
    EXPECT_EQ(clock->minute, 0);
    EXPECT_EQ(clock->second, 0);
    // Mapped as 1000 x 1000 units around the centre (100, 100), y upward: 0.2 pixel a unit.
    for (int y = 21; y < 100; y += 4)
        EXPECT_TRUE(darkNear(image, 100, y, 0)) << "above the centre at y " << y;
    // These three points lie halfway from the centre to the other edges, where a hand drawn in a
    // wrong direction would pass.
    EXPECT_FALSE(darkNear(image, 100, 150)) << "no hand points down";
    EXPECT_FALSE(darkNear(image, 150, 100)) << "no hand points right";
    EXPECT_FALSE(darkNear(image, 50, 100)) << "no hand points left";
}

TEST_F(ClockTest, AtHalfPastSixTheHourHandPointsHalfwayToSeven)
{
    now = at(18, 30, 0);
    ClockWindow *clock = makeClock(200);
    appState->dateFormat = 2;
    const QImage &image = paint(clock);
    // 18:30 is hour 6 on the dial. The hour hand stands at 6 times 30 degrees plus half of 30,
    // which is 195.
    EXPECT_EQ(clock->hour, 6);
    // 195 degrees at length 200: (-51, -193) units.
    const int x = 100 + int(-51 * 0.2), y = 100 + int(193 * 0.2);
    // int() drops the fractions, so -10.2 and 38.6 give the pixel (90, 138); the radius of one
    // pixel takes up the rounding.
    EXPECT_TRUE(darkNear(image, x, y)) << "the hour hand's tip";
    // An hour hand at 180 degrees would end inside the minute hand's open outline.
    EXPECT_FALSE(darkNear(image, 100, y, 0));
    // The minute hand points straight down, the second hand straight up.
    EXPECT_TRUE(darkNear(image, 100, 178));
    EXPECT_TRUE(darkNear(image, 100, 25));
    EXPECT_FALSE(darkNear(image, 150, 100));
}

TEST_F(ClockTest, TheLaunchNoticeTurnsOnlyTheTimeRed)
{
    now = at(10, 45, 0);
    ClockWindow *clock = makeClock(60);
    appState->dateFormat = 3;
    // Fitting is off so that the font keeps the height from which split is computed.
    appState->autoSizeClockText = 0;
    // The time is drawn in fontColor and the date in sFontColor; green and blue keep them apart
    // from each other and from the red of the notice.
    appState->fontColor = RGB(0, 128, 0);
    appState->sFontColor = RGB(0, 0, 255);
    // About where the date line begins: the height of the time's font less two pixels.
    const int split = int(appState->largeFontObj->textMetrics().tmHeight) - 2;

    // Text is smoothed: a pixel counts for the colour that clearly dominates it.
    const auto count = [&](const QImage &image, QRgb color, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // A channel that is set in the wanted colour must reach half its value plus 20,
                // and one that is zero must stay below 60. For a green of 128 that means at least
                // 84, for a red of 255 at least 147.
                const auto near = [](int a, int b) { return b ? a >= b / 2 + 20 : a < 60; };
                n += near(qRed(p), qRed(color)) && near(qGreen(p), qGreen(color)) &&
                     near(qBlue(p), qBlue(color));
            }
        return n;
    };
    // Running with the notice first and without it afterwards also shows that the time gets its
    // own colour back.
    for (bool notice : {true, false}) {
        setClockNotice(notice);
        const QImage &image = paint(clock);
        const int red = count(image, qRgb(255, 0, 0), 0, image.height());
        const int green = count(image, qRgb(0, 128, 0), 0, image.height());
        const int blue = count(image, qRgb(0, 0, 255), split + 1, image.height());
        EXPECT_EQ(red > 0, notice) << "notice " << notice;
        EXPECT_EQ(green > 0, !notice) << "notice " << notice;
        EXPECT_GT(blue, 0) << "the date keeps its colour, notice " << notice;
        // This count starts three rows lower than the one for blue, which leaves out rows next to
        // the red time line.
        EXPECT_EQ(count(image, qRgb(255, 0, 0), split + 4, image.height()), 0)
            << "nothing red in the date line";
    }
}

TEST_F(ClockTest, TheNoticeTimerEndsTheNoticeAndRepaintsTheClock)
{
    ClockWindow *clock = makeClock(60);
    appState->dateFormat = 3;
    startLaunchNotice(bar(), kLaunchNoticeMs);
    EXPECT_TRUE(clockNotice());
    // Painting now leaves nothing invalid, so a repaint further down can only come from the timer
    // message.
    paint(clock);
    // The message is sent directly, so the test does not wait for the real timer.
    bar()->SendMessage(WM_TIMER, kLaunchNoticeTimerId, 0);
    EXPECT_FALSE(clockNotice());
    // The timer asked the clock to repaint: something is invalid again.
    clock->surface().fill(Qt::black);
    clock->UpdateWindow();
    // The surface was filled with black, so a light pixel near the corner proves that the clock
    // painted again. Without an invalid area, UpdateWindow() would have left it black.
    EXPECT_FALSE(dark(clock->surface(), 58, 58));
}

TEST_F(ClockTest, ANoticeFromAPopupBarEndsAlsoWhenThatBarHasClosed)
{
    auto *popup = new BarWindow(5, FALSE);
    // The notice is set to 50 milliseconds, and the bar that asked for it is destroyed before that
    // time is over.
    startLaunchNotice(popup, 50);
    popup->DestroyWindow();
    QElapsedTimer waited;
    waited.start();
    // The end of the notice has to come through the event loop, as no timer message is sent by
    // hand here. The limit of five seconds turns a notice that never ends into a failure.
    while (clockNotice() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(clockNotice());
}

TEST_F(ClockTest, FittingRunsOnceAfterARefitAndOnlyWithAutoSize)
{
    now = at(10, 45, 0);
    ClockWindow *clock = makeClock(40);
    appState->dateFormat = 3;
    // The same heights run with fitting off and on: 40 and 1000 are kept when it is off and
    // changed when it is on. Height 0 checks that fitting also starts from an unset height.
    struct Case {
        BOOL autoSize;
        LONG height;
        bool changes;
    } cases[] = {{0, 40, false}, {1, 40, true}, {0, 1000, false}, {1, 1000, true}, {1, 0, true}};
    for (const Case &c : cases) {
        appState->autoSizeClockText = c.autoSize;
        appState->largeFont.lfHeight = c.height;
        // The font object is rebuilt to match the height just stored, so that the fit starts from
        // a font and a LOGFONT that agree.
        appState->largeFontObj = std::make_unique<Font>();
        appState->largeFontObj->CreateFontIndirect(appState->largeFont);
        // Asks for one fit; the next paint carries it out if auto size is on and clears the flag
        // in either case.
        clock->refit = 1;
        paint(clock);
        EXPECT_EQ(clock->refit, 0);
        EXPECT_EQ(appState->largeFont.lfHeight != c.height, c.changes) << c.height;
        EXPECT_EQ(appState->largeFontObj->logFont().lfHeight, appState->largeFont.lfHeight);
        if (c.changes) {
            // Fitted: the time line is no wider than the window, the next size up would be.
            DeviceContext dc;
            dc.CreateCompatibleDC(nullptr);
            dc.SelectObject(appState->largeFontObj.get());
            EXPECT_LE(dc.GetTextExtent(shortTimeText(now.time(), QLocale::system())).cx, 40)
                << c.height;
        }
        // No second fit until the next refit.
        const LONG fitted = appState->largeFont.lfHeight;
        // Puts the unfitted height back without asking for a refit. If the paint fitted again, the
        // height would change.
        appState->largeFont.lfHeight = c.height;
        paint(clock);
        EXPECT_EQ(appState->largeFont.lfHeight, c.height);
        appState->largeFont.lfHeight = fitted;
    }
}

TEST_F(ClockTest, ChimesOnceAtTheChimeMinutesOfItsType)
{
    // The clock is made in a minute that is not a chime minute, so its starting minute cannot hide
    // one of the chimes below.
    now = at(10, 29, 0);
    ClockWindow *clock = makeClock(40);
    std::strcpy(bar()->ChimeSound, "/sounds/chime.wav");
    bar()->ChimeType = 3;
    for (const QDateTime &t : {at(10, 29, 58), at(10, 30, 0), at(10, 30, 2), at(10, 45, 0),
                               at(11, 0, 0), at(11, 0, 58)})
        clock->CheckChime(t);
    // Type 3 plays at 10:30:00 and 11:00:00. The calls at 10:30:02 and 11:00:58 fall in minutes
    // that have already chimed, and 10:45 is not one of its minutes.
    EXPECT_EQ(played, QStringList({"/sounds/chime.wav", "/sounds/chime.wav"}));

    played.clear();
    bar()->ChimeType = 2;
    clock->CheckChime(at(11, 15, 0));
    // A clock set back an hour reaches the quarter again.
    clock->CheckChime(at(10, 15, 0));
    bar()->ChimeType = 1;
    clock->CheckChime(at(11, 15, 0));
    // The two sounds are 11:15 and 10:15 under type 2. Comparing the minute alone would miss the
    // second, since both are minute 15. Type 1 adds nothing at a quarter past.
    EXPECT_EQ(played.size(), 2);

    played.clear();
    // An empty file name means silence, even at twelve with type 1, which would otherwise chime.
    bar()->ChimeSound[0] = 0;
    clock->CheckChime(at(12, 0, 0));
    EXPECT_TRUE(played.isEmpty());
}

TEST_F(ClockTest, NoChimeForTheMinuteItStartsIn)
{
    now = at(9, 0, 10);
    // Made at 9:00:10, the clock counts that minute as done, so the check two seconds later stays
    // silent although minute 0 is a chime minute of type 1.
    ClockWindow *clock = makeClock(40);
    std::strcpy(bar()->ChimeSound, "/sounds/chime.wav");
    bar()->ChimeType = 1;
    clock->CheckChime(at(9, 0, 12));
    EXPECT_TRUE(played.isEmpty());
}

TEST_F(ClockTest, TheBarPictureShowsBehindTheClock)
{
    // Six different colours in three columns and two rows: a picture shifted by a single pixel in
    // either direction shows a wrong colour.
    QImage tile(3, 2, QImage::Format_RGB32);
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                           qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};
    for (int i = 0; i < 6; ++i)
        tile.setPixel(i % 3, i / 3, colors[i]);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // BMP stores the colours without loss, so the pixels can be compared exactly later.
    tile.save(&buffer, "BMP");
    SetBackground(env.writeFile("tile.bmp", bytes));
    ASSERT_NE(bar()->BackgroundBitmap, nullptr);

    ClockWindow *clock = makeClock(40);
    // Lays out the bar, which gives the clock the position that the offsets below are taken from.
    bar()->ShowGroup(0);
    RECT r;
    clock->GetWindowRect(&r);
    bar()->ScreenToClient(&r);
    ASSERT_EQ(r.top, 1);   // below the top line of the grid
    appState->dateFormat = 1;
    // The picture is tiled from the bar's corner, not the clock's. With the top at 1, the clock's
    // pixel row 1 is bar row 2 and shows tile row 0. The masks below leave out the alpha byte.
    const QImage &image = paint(clock);
    // Away from the dial's marks and hands: the picture as it lies on the bar.
    for (POINT p : {POINT{1, 1}, POINT{2, 8}, POINT{38, 2}, POINT{5, 33}})
        EXPECT_EQ(image.pixel(p.x, p.y) & 0xFFFFFF,
                  tile.pixel((p.x + r.left) % 3, (p.y + r.top) % 2) & 0xFFFFFF)
            << p.x << "," << p.y;

    ClearBackground();
    // With the picture gone, the same spot shows the plain button face colour.
    EXPECT_EQ(paint(clock).pixel(1, 1) & 0xFFFFFF, QRgb(GetSysColor(COLOR_BTNFACE)) & 0xFFFFFF);
}

TEST_F(ClockTest, MouseShowsTheBubbleOpensTheBarMenuAndHelp)
{
    ClockWindow *clock = makeClock(40);
    for (int titles : {0, 1, 2, 3}) {
        appState->showTitles = titles;
        // A bubble left from the round before would otherwise count as shown.
        HideBubble();
        clock->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        const bool shown = appState->bubble && appState->bubble->targetWindow() == clock;
        // Only the values 2 and 3 of showTitles bring up the clock's bubble.
        EXPECT_EQ(shown, titles >= 2) << titles;
        if (shown)
            EXPECT_EQ(appState->bubble->firstLine(), "Clock, Preferences, Help");
    }

    ASSERT_NE(bar()->SysPopup, nullptr);
    // The answer is queued first because the menu opens while the right click is being handled.
    responder.dismissMenu();
    clock->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(responder.requestsOf(ScriptedResponder::Kind::Menu).size(), 1u);

    // Created only now, so that its list holds nothing but the call made by the double click.
    RecordingOpener opener;
    clock->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(opener.calls().size(), 1u);
    EXPECT_TRUE(opener.calls()[0].target.contains("help/index.html"));
}

TEST_F(ClockTest, ClosingTheClockClearsItsPointerAndItsRepaint)
{
    makeClock(40);
    appState->clockTool->SendMessage(WM_CLOSE);
    // The pointer must be cleared on closing: the fixture's TearDown and repaintClock() both run
    // after this.
    EXPECT_EQ(appState->clockTool, nullptr);
    repaintClock(true);   // nothing left to repaint, and no crash
    bar()->ShowGroup(0);
    // Laying out the bar again shows that the closed clock is no longer counted among its visible
    // tools.
    EXPECT_EQ(bar()->VisibleCount, 0);
}

}  // namespace

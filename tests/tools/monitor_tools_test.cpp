// The resource and memory tools: bars and gauges on their pixels, the alert colour, empty bars,
// the warnings and their re-arming, the memory lines at fixed heights, the strip-only redraw,
// 64-bit figures, no swap, the bubbles, the window list, the Resource Tracker, and the bar of
// four fixed tools.
#include "tests/bar/layout/bar_layout_fixture.h"
#include "tests/support/fake_companion.h"

#include "app/default_fonts.h"
#include "app/resource_poll.h"
#include "launch/bubble_window.h"
#include "launch/launch_engine.h"
#include "platform/gdi/font.h"
#include "platform/gdi/sys_colors.h"
#include "tools/clock_window.h"
#include "tools/fixed_tools.h"
#include "tools/memory_window.h"
#include "tools/resource_tracker_dialog.h"
#include "tools/resource_window.h"
#include "tools/window_list.h"

#include <QFile>
#include <QImage>
#include <cstring>

using namespace platform;
using namespace bartest;

namespace {

// The constants are uint64_t so that products such as 8 * GiB are worked out in 64 bits. 4 GiB is
// already 2^32 and would wrap to zero in a 32-bit type.
constexpr uint64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

// QRgb keeps red in the higher byte and COLORREF keeps it in the lowest, so the channels are taken
// out and repacked, and alpha is dropped. The point must lie inside the image.
COLORREF colorAt(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// The fixture replaces the two outside inputs of the tools: memory figures come from the status
// member, and warning sounds land in the played list instead of being heard. Both hooks live
// outside the fixture, so SetUp keeps the earlier ones and TearDown puts them back.
class MonitorTools : public BarLayoutTest {
protected:
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        makeDefaultFonts(*appState);
        // The pixel checks compare against exactly these colours: blue for a normal fill, red for
        // the alert and 127 grey for the bar edges. A change here has to be carried into the
        // expected values of the tests.
        appState->graphBrush = std::make_unique<Brush>(RGB(0, 0, 255));
        appState->graphAlertBrush = std::make_unique<Brush>(RGB(255, 0, 0));
        appState->gridPen = std::make_unique<Pen>(PS_SOLID, 1, RGB(127, 127, 127));
        // The poll keeps its state outside the fixture, so it is cleared before a tool is created.
        // The tracker test clears it again for each of its cases.
        resetResourcePoll();
        previousSound = launchServices().playSound;
        // The lambda captures this fixture, so it must not stay installed once the test is over.
        // TearDown puts the previous function back for that reason.
        launchServices().playSound = [this](const QString &file) { played << file; };
        std::strcpy(bar()->WarningSound, "/sounds/warn.wav");
        // The default is 10 GiB in total, RAM and swap together, of which 4 + 2 = 6 GiB are free.
        // Tests that leave status alone count on these sums.
        status.totalPhys = 8 * GiB;
        status.availPhys = 4 * GiB;
        status.totalPageFile = 2 * GiB;
        status.availPageFile = 2 * GiB;
        // The source reads status at the moment of the call, so a test can change the member after
        // the tool exists and the next paint works with the new figures.
        previousStatus = setMemoryStatusSource([this] { return status; });
        bar()->ShowWindow(SW_SHOWNOACTIVATE);
    }
    void TearDown() override
    {
        // The hooks are taken out before the base class takes down its part, so neither lambda is
        // still installed when the fixture object goes away.
        launchServices().playSound = previousSound;
        setMemoryStatusSource(previousStatus);
        BarLayoutTest::TearDown();
    }
    // The new tool is fetched from appState, where its creation registers it. A test that wants a
    // second one first destroys the old window, as the tracker test does.
    ResourceWindow *resource()
    {
        createResourceTool(bar());
        return appState->resourceTool;
    }
    MemoryWindow *memory()
    {
        createMemoryTool(bar());
        return appState->memoryTool;
    }
    // Invalidate marks the whole window and UpdateWindow paints it at once, without an event loop.
    // The result is a reference to the window's own surface, so pixels must be read before the
    // next paint. Painting is also when the warnings are checked, which is why the warning tests
    // call this even when they look at no pixel.
    static const QImage &paint(Window *w)
    {
        w->Invalidate(TRUE);
        w->UpdateWindow();
        return w->surface();
    }
    // The order is system, GDI, user, as the bars stand from left to right. The companion's reply
    // in the tracker test packs the three differently.
    static void setValues(ResourceWindow *t, int system, int gdi, int user)
    {
        t->systemPercent = BYTE(system);
        t->gdiPercent = BYTE(gdi);
        t->userPercent = BYTE(user);
    }

    MemoryStatus status;
    MemoryStatusSource previousStatus;
    std::function<void(const QString &)> previousSound;
    // Sounds pile up over the whole test, so the expected counts are running totals and not counts
    // per step.
    QStringList played;
};

// Only the system bar changes: 24 must take the alert brush and 25 the normal one. The monochrome
// rows repeat this with white as the alert and black as the normal fill.
TEST_F(MonitorTools, ResourceBarsAreRedBelowTwentyFiveAndBlueFromIt)
{
    ResourceWindow *t = resource();   // 40 x 40: bars of 8 from x 4, gaps of 3, bottom at 35
    struct Case {
        BOOL mono;
        int value;
        COLORREF fill;
    } cases[] = {{0, 24, RGB(255, 0, 0)},   {0, 25, RGB(0, 0, 255)}, {0, 100, RGB(0, 0, 255)},
                 {1, 24, RGB(255, 255, 255)}, {1, 25, RGB(0, 0, 0)}};
    for (const Case &c : cases) {
        // Both brushes are replaced while the tool exists, so the test also shows that painting
        // takes the current brushes from appState and not ones remembered at creation.
        appState->graphBrush = std::make_unique<Brush>(c.mono ? RGB(0, 0, 0) : RGB(0, 0, 255));
        appState->graphAlertBrush =
            std::make_unique<Brush>(c.mono ? RGB(255, 255, 255) : RGB(255, 0, 0));
        setValues(t, c.value, 50, 50);
        const QImage &image = paint(t);
        // The system bar covers x 4 to 12 and grows upwards from y 35, so (7, 33) is inside it and
        // just above its bottom, where even a bar of 24 % is filled.
        EXPECT_EQ(colorAt(image, 7, 33), c.fill) << c.value << (c.mono ? " mono" : "");
        // The GDI bar starts at 4 + 8 + 3.
        EXPECT_EQ(colorAt(image, 18, 33), c.mono ? RGB(0, 0, 0) : RGB(0, 0, 255));
    }
}

// At zero the top edge comes out at y 39, four pixels below the bottom edge at 35. The sample at y
// 37 therefore lies between the two lines and must show the plain button face.
TEST_F(MonitorTools, AnEmptyBarKeepsItsEdgeLines)
{
    ResourceWindow *t = resource();
    setValues(t, 0, 0, 0);
    const QImage &image = paint(t);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(colorAt(image, 7, 37), face) << "nothing filled";
    EXPECT_EQ(colorAt(image, 7, 35), RGB(127, 127, 127)) << "bottom edge in grey";
    EXPECT_EQ(colorAt(image, 7, 39), RGB(255, 255, 255)) << "top edge in white, below the bottom";
    EXPECT_EQ(colorAt(image, 12, 37), RGB(127, 127, 127)) << "right edge";
    // The third bar starts at 4 + 2 * (8 + 3) = 26 and ends at 34, so x 37 is to the right of all
    // three.
    EXPECT_EQ(colorAt(image, 37, 35), RGB(0, 0, 0)) << "the grid line outside the bars";
}

// The warning compares the average of the three percents with the level. Below it an armed warning
// sounds and disarms itself, above it the warning is armed again, and an equal average leaves the
// flag alone.
TEST_F(MonitorTools, ResourceWarningSoundsOnceBelowTheLevelAndAgainAfterRising)
{
    ResourceWindow *t = resource();
    // The average is a whole number: 20, 40 and 50 add up to 110, which gives 36. The steps depend
    // on their order, because the armed flag carries over from one to the next.
    struct Step {
        int level, system, gdi, user;
        int sounds;   // played so far
    } steps[] = {
        {30, 20, 40, 50, 0},    // average 36
        {30, 10, 20, 30, 1},    // average 20
        {30, 10, 20, 30, 1},    // still below: once only
        {30, 30, 30, 30, 1},    // equal: nothing changes, still disarmed
        {30, 10, 10, 10, 1},
        {30, 40, 40, 40, 1},    // above: armed again
        {30, 10, 10, 10, 2},
        {0, 0, 0, 0, 2},        // level 0 never sounds
        {100, 100, 100, 100, 2},
        {100, 100, 100, 99, 2}, // the average 99 is below 100, but the warning was not re-armed
    };
    // Armed once before the loop and not between steps, so that any later change of the flag comes
    // from the tool's own painting.
    appState->resWarningArmed = 1;
    for (const Step &s : steps) {
        appState->resWarning = s.level;
        setValues(t, s.system, s.gdi, s.user);
        paint(t);
        EXPECT_EQ(played.size(), s.sounds) << s.level << ": " << s.system << " " << s.gdi << " " << s.user;
    }
    EXPECT_EQ(played.value(0), "/sounds/warn.wav");
}

TEST_F(MonitorTools, ResourceTextModeAndBubble)
{
    ResourceWindow *t = resource();
    appState->resToolIsGraph = 0;
    setValues(t, 30, 51, 90);
    const QImage &image = paint(t);
    EXPECT_NE(colorAt(image, 30, 35), RGB(0, 0, 0)) << "no grid in text mode";
    // Counts dark pixels in the top ten rows instead of comparing glyphs, so the check holds
    // whichever font the machine supplies.
    int inked = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 3; x < 20; ++x)
            inked += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(inked, 0) << "the System line at the top";

    appState->showTitles = 2;
    t->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    ASSERT_NE(appState->bubble, nullptr);
    EXPECT_EQ(appState->bubble->firstLine(), "Resource Display & Tracker");
    // The three values differ from one another, so two figures swapped in the text would be
    // noticed.
    EXPECT_EQ(appState->bubble->secondLine(), "Sys: 30%  GDI: 51%  User: 90%");
}

TEST_F(MonitorTools, BothToolsOfferTheWindowListToTheBar)
{
    // One made-up window stands in for the desktop, so the menu doesn't depend on what is running.
    // The old source is kept and put back at the end.
    const WindowListSource previous = setWindowListSource([] {
        DesktopWindow w;
        w.handle = 77;
        w.title = QStringLiteral("An editor");
        w.visible = true;
        w.showCmd = SW_SHOWNORMAL;
        return std::vector<DesktopWindow>{w};
    });
    for (Window *tool : {static_cast<Window *>(resource()), static_cast<Window *>(memory())}) {
        // The answer has to be queued before the click, because the menu is asked for while the
        // right-button message is being handled.
        responder.dismissMenu();
        tool->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(3, 3));
    }
    const auto menus = responder.requestsOf(ScriptedResponder::Kind::Menu);
    ASSERT_EQ(menus.size(), 2u);
    for (const auto &m : menus)
        EXPECT_EQ(m.menu.owner, bar());
    setWindowListSource(previous);
}

TEST_F(MonitorTools, ResourceToolWithoutACompanionStartsAtZero)
{
    ResourceWindow *t = resource();
    EXPECT_EQ(t->userPercent + t->systemPercent + t->gdiPercent, 0);
    EXPECT_EQ(t->userBefore + t->systemBefore + t->gdiBefore, 0);
    // The starting figure is free RAM plus free swap: 4 GiB + 2 GiB from the fixture's status.
    EXPECT_EQ(t->memoryBefore, 6 * GiB);
}

// Each case creates a tool, overwrites its before and after values, opens the tracker by a double
// click and reads the nine fields twice, before and after Reset. Reset brings both columns to the
// same figures: with an answering companion 40 and 30 become 30 and 30, while without one 40 stays
// and 41 is dropped.
TEST_F(MonitorTools, TrackerShowsBeforeAndAfterAndResets)
{
    struct Case {
        const char *what;
        std::optional<FakeCompanion::Mode> companion;
        uint32_t reply;
        QStringList shown, afterReset;
    } cases[] = {
        // Without a companion window the values are left as they are.
        {"no companion", std::nullopt, 0,
         {"40%", "41%", "60%", "61%", "80%", "81%", "5242880K", "7340032K", "-2097152K"},
         {"40%", "40%", "60%", "60%", "80%", "80%", "7340032K", "7340032K", "0K"}},
        {"a companion that does not answer", FakeCompanion::Mode::Close, 0,
         {"40%", "0%", "60%", "0%", "80%", "0%", "5242880K", "7340032K", "-2097152K"},
         {"0%", "0%", "0%", "0%", "0%", "0%", "7340032K", "7340032K", "0K"}},
        {"a companion that answers", FakeCompanion::Mode::Answer, 90u | 30u << 8 | 51u << 16,
         {"40%", "30%", "60%", "90%", "80%", "51%", "5242880K", "7340032K", "-2097152K"},
         {"30%", "30%", "90%", "90%", "51%", "51%", "7340032K", "7340032K", "0K"}},
    };
    // The ids follow the order of the expected lists: before and after for system, for user and
    // for GDI, then memory before, memory now and the difference. That difference is before minus
    // now, so 5 GiB - 7 GiB gives -2097152K.
    const int ids[] = {1324, 1326, 1328, 1330, 1320, 1322, 1332, 1334, 1336};
    for (const Case &c : cases) {
        resetResourcePoll();
        std::optional<FakeCompanion> companion;
        if (c.companion) {
            // The reply holds user in the lowest byte, system in the next and GDI in the third:
            // 90, 30 and 51. The companion must exist before the poll, or the poll has nothing to
            // find.
            companion.emplace(*c.companion, c.reply);
            pollResources();
            ASSERT_TRUE(companionAlive()) << c.what;
        }
        ResourceWindow *t = resource();
        t->systemBefore = 40;
        t->userBefore = 60;
        t->gdiBefore = 80;
        t->systemAfter = 41;
        t->userAfter = 61;
        t->gdiAfter = 81;
        t->memoryBefore = 5 * GiB;
        status.availPhys = 5 * GiB;   // 7 GiB free now: 2 GiB more than at the reset

        QStringList shown, afterReset;
        // The callback runs inside the double-click message further down, while the dialog is
        // open, so it must be queued first. Both lists are filled by the time SendMessage returns.
        responder.answerDialog([&](Dialog &dialog) {
            EXPECT_EQ(dialog.GetWindowText(), "Resource Tracker");
            for (int id : ids)
                shown << dialog.GetDlgItemText(id);
            dialog.SendMessage(WM_COMMAND, ResourceTrackerDialog::kResetId, 0);
            for (int id : ids)
                afterReset << dialog.GetDlgItemText(id);
            return IDCANCEL;
        });
        t->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(afterReset, c.afterReset) << c.what;
        // Cancelling the dialog doesn't take the reset back: the tool keeps the 7 GiB as its new
        // starting point.
        EXPECT_EQ(t->memoryBefore, 7 * GiB) << c.what;
        t->DestroyWindow();
    }
}

// The only blue text is on the third line, so blue pixels tell where that line begins. Spaced by
// the 30-pixel font it would start at 60, below the 40-pixel tool, and nothing blue would be
// counted.
TEST_F(MonitorTools, MemoryTextLinesSitAtZeroElevenAndTwentyTwoWhateverTheFont)
{
    appState->memToolIsGraph = 0;
    appState->smallFont.lfHeight = 30;
    appState->smallFontObj = std::make_unique<Font>();
    // Changing lfHeight alters only the description, so the font object has to be created anew
    // from it.
    appState->smallFontObj->CreateFontIndirect(appState->smallFont);
    MemoryWindow *m = memory();
    const QImage &image = paint(m);
    int blueAbove = 0, blueFrom = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The limits are loose so that smoothed glyph edges count as blue too.
            const bool blue = qBlue(p) > 150 && qRed(p) < 90 && qGreen(p) < 90;
            (y < 22 ? blueAbove : blueFrom) += blue;
        }
    EXPECT_EQ(blueAbove, 0);
    EXPECT_GT(blueFrom, 0);
}

TEST_F(MonitorTools, MemoryFiguresAreSixtyFourBitKilobytes)
{
    status.totalPhys = 16 * GiB;
    status.availPhys = 6 * GiB;
    status.totalPageFile = 8 * GiB;
    status.availPageFile = 8 * GiB;
    MemoryWindow *m = memory();
    appState->showTitles = 3;
    m->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    ASSERT_NE(appState->bubble, nullptr);
    EXPECT_EQ(appState->bubble->firstLine(), "Memory Display, System Info");
    // RAM and swap are added before the text is made: 16 + 8 = 24 GiB is 25165824K, and 6 + 8 = 14
    // GiB is 14680064K. In bytes both sums are beyond 32 bits.
    EXPECT_EQ(appState->bubble->secondLine(), "RAM Total: 25165824K  Free: 14680064K");
}

TEST_F(MonitorTools, TheMemoryBubbleTotalsThisMachinesRamAndSwap)
{
    // An empty source makes the tool read the real machine. The returned source isn't needed here,
    // since TearDown restores the one from before SetUp.
    setMemoryStatusSource({});
    QFile meminfo("/proc/meminfo");
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    qint64 totalKiB = 0;
    // A line such as "MemTotal:   8000000 kB" is cut after the colon and trimmed, and its first
    // word, 8000000, is added.
    for (const QByteArray &line : meminfo.readAll().split('\n'))
        if (line.startsWith("MemTotal:") || line.startsWith("SwapTotal:"))
            totalKiB += line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    ASSERT_GT(totalKiB, 0);
    MemoryWindow *m = memory();
    appState->showTitles = 2;
    m->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    ASSERT_NE(appState->bubble, nullptr);
    // Only the start of the text is compared, because the free figure may change between the two
    // readings.
    EXPECT_TRUE(appState->bubble->secondLine().startsWith(
        QStringLiteral("RAM Total: %1K  Free: ").arg(totalKiB)))
        << appState->bubble->secondLine().toStdString();
}

// The free share is blue from the left and the rest is red. Half free splits at 2 + 36 / 2 = 20,
// between the samples at 10 and 30; 7 of 8 GiB splits near 33, so both samples are blue. A total
// of zero gives a wholly red gauge.
TEST_F(MonitorTools, MemoryGaugesSplitAtTheFreeShare)
{
    MemoryWindow *m = memory();   // 40 wide: gauges from 2 to 38, span 36
    struct Case {
        const char *what;
        uint64_t availPhys, totalPhys, availSwap, totalSwap;
        COLORREF physAt10, physAt30, swapAt10, swapAt30;
    } cases[] = {
        {"half of the RAM free, all swap free", 4 * GiB, 8 * GiB, 2 * GiB, 2 * GiB,
         RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255)},
        {"no swap at all", 7 * GiB, 8 * GiB, 0, 0, RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 0, 0),
         RGB(255, 0, 0)},
        {"no figures at all", 0, 0, 0, 0, RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0),
         RGB(255, 0, 0)},
    };
    for (const Case &c : cases) {
        status.availPhys = c.availPhys;
        status.totalPhys = c.totalPhys;
        status.availPageFile = c.availSwap;
        status.totalPageFile = c.totalSwap;
        const QImage &image = paint(m);
        // Physical memory from y 5 to 13, swap from 15 to 23.
        EXPECT_EQ(colorAt(image, 10, 9), c.physAt10) << c.what;
        EXPECT_EQ(colorAt(image, 30, 9), c.physAt30) << c.what;
        EXPECT_EQ(colorAt(image, 10, 19), c.swapAt10) << c.what;
        EXPECT_EQ(colorAt(image, 30, 19), c.swapAt30) << c.what;
    }
}

TEST_F(MonitorTools, MemoryWarningByTheFreeShare)
{
    MemoryWindow *m = memory();
    appState->memWarning = 50;
    appState->memWarningArmed = 1;
    status.availPhys = 2 * GiB;   // 4 of 10 GiB free: 40 %
    paint(m);
    // The second paint with the same figures must stay silent, because the first sound disarmed
    // the warning.
    paint(m);
    EXPECT_EQ(played.size(), 1);
    status.availPhys = 6 * GiB;   // 80 %
    paint(m);
    // With the swap gone too, 1 of 10 GiB is free, which is 10 %. The 80 % paint before it had
    // armed the warning again.
    status.availPhys = 1 * GiB;
    status.availPageFile = 0;
    paint(m);
    EXPECT_EQ(played.size(), 2);
    // Nothing to measure: no warning, and no division by zero.
    status = MemoryStatus{};
    paint(m);
    EXPECT_EQ(played.size(), 2);
}

// Green is painted over the finished surface as a marker: where it is still there after the
// refresh, nothing was redrawn. At size 0 it must survive above and below the gauges, at size 1 it
// must be gone there as well.
TEST_F(MonitorTools, ThePollRedrawsOnlyTheGaugeStripsAtNormalSize)
{
    MemoryWindow *m = memory();
    for (int size : {0, 1}) {
        appState->iconSize = size;
        // A full paint first uses up any pending invalidation, which would otherwise widen the
        // redraw being measured.
        paint(m);
        m->surface().fill(qRgb(0, 255, 0));
        m->refreshMemoryTool();
        m->UpdateWindow();
        const QImage &image = m->surface();
        const bool stripsOnly = size == 0;
        EXPECT_EQ(colorAt(image, 6, 3) == RGB(0, 255, 0), stripsOnly) << "above the gauges, size " << size;
        EXPECT_EQ(colorAt(image, 6, 36) == RGB(0, 255, 0), stripsOnly) << "below them, size " << size;
        EXPECT_NE(colorAt(image, 6, 8), RGB(0, 255, 0)) << "a gauge, size " << size;
    }
}

TEST_F(MonitorTools, ADoubleClickOnTheMemoryToolOpensSystemInformation)
{
    MemoryWindow *m = memory();
    // Answers for both a message box and a dialog are queued, but just one request may come, so
    // the other answer stays unused.
    responder.allowUnused();
    responder.answerMessageBox(IDOK);
    responder.answerDialog([](Dialog &dialog) {
        EXPECT_EQ(dialog.GetWindowText(), "System Information");
        return IDOK;
    });
    m->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(responder.requests().size(), 1u);
}

TEST_F(MonitorTools, FourFixedToolsAndSixItemsOnTwoColumnsMakeFiveRows)
{
    createClockTool(bar());
    createResourceTool(bar());
    createMemoryTool(bar());
    new BarItem(bar(), "QORCONFIG", "", "", "", 0, "CONFIG", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    addItems(6);
    appState->autoSize = 0;
    // The window starts only one row high, so the five rows checked below come from ShowGroup. The
    // width for two columns is what turns ten items into five rows.
    place(RECT{100, 100, 100 + outerWidth(2), 100 + outerHeight(1)});
    bar()->ShowGroup(0);
    EXPECT_EQ(bar()->VisibleCount, 10);
    EXPECT_EQ(windowRect().Height(), outerHeight(5));
    // Clock, resource tool, memory tool: the first three cells.
    const Window *tools[] = {appState->clockTool, appState->resourceTool, appState->memoryTool};
    const RECT cells[] = {{0, 1, cellW(), 1 + cellH()},
                          {cellW(), 1, 2 * cellW(), 1 + cellH()},
                          {0, 1 + cellH(), cellW(), 1 + 2 * cellH()}};
    for (int i = 0; i < 3; ++i) {
        RECT r;
        tools[i]->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while the expected cells are relative to the
        // bar's client area.
        bar()->ScreenToClient(&r);
        EXPECT_EQ(r, cells[i]) << "tool " << i;
    }
}

TEST_F(MonitorTools, EachToolSwitchedOffByCloseClearsItsPointer)
{
    createClockTool(bar());
    createResourceTool(bar());
    createMemoryTool(bar());
    EXPECT_TRUE(ResourceWindow::Exists());
    appState->resourceTool->SendMessage(WM_CLOSE);
    EXPECT_EQ(appState->resourceTool, nullptr);
    EXPECT_FALSE(ResourceWindow::Exists());
    appState->memoryTool->SendMessage(WM_CLOSE);
    EXPECT_EQ(appState->memoryTool, nullptr);
    EXPECT_NE(appState->clockTool, nullptr);
    // The bar's own end takes the rest with it.
    bar()->DestroyWindow();
    EXPECT_EQ(appState->clockTool, nullptr);
}

}  // namespace

// The poll of the resource companion: the answer's bytes in the resource tool, zeros for no
// answer, the last values once the companion has gone, the lookup while none is known, the
// drive refresh of every 21st poll, and a companion that never answers leaving the user
// interface free.
#include "tests/bar/layout/bar_layout_fixture.h"
#include "tests/support/fake_companion.h"
#include "tests/support/while_serving.h"

#include "app/default_fonts.h"
#include "app/resource_poll.h"
#include "launch/launch_engine.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/ipc/ipc_socket_dir.h"
#include "tools/clock_window.h"
#include "tools/fixed_tools.h"
#include "tools/memory_window.h"
#include "tools/resource_window.h"

#include <QDeadlineTimer>
#include <QFile>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace bartest;

namespace {

std::atomic<int> driveRefreshes{0};
void countDriveRefresh() { ++driveRefreshes; }

class ResourcePoll : public BarLayoutTest {
protected:
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        makeDefaultFonts(*appState);
        resetResourcePoll();
        driveRefreshes = 0;
        setDriveRefresher(countDriveRefresh);
    }
    void TearDown() override
    {
        stopResourcePollThread();
        setDriveRefresher(nullptr);
        resetResourcePoll();
        BarLayoutTest::TearDown();
    }
    ResourceWindow *tool()
    {
        createResourceTool(bar());
        return appState->resourceTool;
    }
    static std::tuple<int, int, int> values(const ResourceWindow *t)
    {
        return {t->userPercent, t->systemPercent, t->gdiPercent};
    }
};

TEST_F(ResourcePoll, TheAnswersBytesGoIntoTheResourceTool)
{
    struct Case {
        const char *what;
        FakeCompanion::Mode mode;
        uint32_t reply;
        std::tuple<int, int, int> expected;   // User, System, GDI
    } cases[] = {
        {"bytes 90, 30, 51, 0", FakeCompanion::Mode::Answer, 90u | 30u << 8 | 51u << 16, {90, 30, 51}},
        {"a reply of 0", FakeCompanion::Mode::Answer, 0, {0, 0, 0}},
        {"no answer", FakeCompanion::Mode::Close, 0, {0, 0, 0}},
        {"the top byte is not a value", FakeCompanion::Mode::Answer, 0xFF000000u | 7u, {7, 0, 0}},
    };
    for (const Case &c : cases) {
        resetResourcePoll();
        FakeCompanion companion(c.mode, c.reply);
        ResourceWindow *t = tool();
        t->userPercent = t->systemPercent = t->gdiPercent = 77;
        pollResources();
        EXPECT_EQ(companion.queries(), 1) << c.what;
        EXPECT_EQ(values(t), c.expected) << c.what;
        t->DestroyWindow();
    }
}

TEST_F(ResourcePoll, AGoneCompanionLeavesTheLastValuesAndNoneLeavesThemAsTheyAre)
{
    ResourceWindow *t = tool();
    t->userPercent = 5;
    t->systemPercent = 6;
    t->gdiPercent = 7;
    pollResources();   // nobody there
    EXPECT_EQ(values(t), std::make_tuple(5, 6, 7));

    auto companion = std::make_unique<FakeCompanion>(FakeCompanion::Mode::Answer,
                                                     90u | 30u << 8 | 51u << 16);
    pollResources();   // found now, and asked
    EXPECT_EQ(values(t), std::make_tuple(90, 30, 51));
    EXPECT_TRUE(companionAlive());
    companion->kill();
    EXPECT_FALSE(companionAlive());
    pollResources();
    EXPECT_EQ(values(t), std::make_tuple(90, 30, 51));
}

// The tool is made at start-up, before the poll has found the companion: the tracker's
// baselines are the first answer, not the zeros of no answer, and later answers leave them.
TEST_F(ResourcePoll, AToolMadeBeforeTheCompanionAnswersTakesItsBaselinesFromTheFirstAnswer)
{
    auto baselines = [](const ResourceWindow *t) {
        return std::make_tuple(t->userBefore, t->systemBefore, t->gdiBefore);
    };
    ResourceWindow *t = tool();
    EXPECT_EQ(baselines(t), std::make_tuple(0, 0, 0));
    pollResources();   // nobody there yet
    EXPECT_EQ(baselines(t), std::make_tuple(0, 0, 0));

    FakeCompanion companion(FakeCompanion::Mode::Answer, 90u | 30u << 8 | 51u << 16);
    pollResources();
    EXPECT_EQ(baselines(t), std::make_tuple(90, 30, 51));
    EXPECT_EQ(std::make_tuple(t->userAfter, t->systemAfter, t->gdiAfter), std::make_tuple(90, 30, 51));
    companion.setReply(80u | 20u << 8 | 41u << 16);
    pollResources();
    EXPECT_EQ(values(t), std::make_tuple(80, 20, 41));
    EXPECT_EQ(baselines(t), std::make_tuple(90, 30, 51));
    t->DestroyWindow();

    // A tool made while the companion answers keeps the baselines of its making.
    ResourceWindow *answered = tool();
    EXPECT_EQ(baselines(answered), std::make_tuple(80, 20, 41));
    companion.setReply(70u | 10u << 8 | 31u << 16);
    pollResources();
    EXPECT_EQ(baselines(answered), std::make_tuple(80, 20, 41));
}

TEST_F(ResourcePoll, WithoutAResourceToolTheCompanionIsNotAsked)
{
    FakeCompanion companion(FakeCompanion::Mode::Answer, 42);
    pollResources();
    EXPECT_EQ(companion.queries(), 0);
    EXPECT_TRUE(companionAlive());
}

TEST_F(ResourcePoll, TheDrivesAreRefreshedOnEveryTwentyFirstPoll)
{
    for (int poll = 1; poll <= 42; ++poll) {
        pollResources();
        EXPECT_EQ(driveRefreshes, poll / 21) << "poll " << poll;
        EXPECT_EQ(pollCount(), poll % 21) << "poll " << poll;
    }
}

TEST_F(ResourcePoll, EachPollRepaintsTheTools)
{
    createClockTool(bar());
    ResourceWindow *t = tool();
    bar()->ShowWindow(SW_SHOWNOACTIVATE);
    for (platform::Window *w : {static_cast<platform::Window *>(appState->clockTool),
                                static_cast<platform::Window *>(t)}) {
        w->UpdateWindow();
        w->surface().fill(Qt::black);
    }
    pollResources();
    for (platform::Window *w : {static_cast<platform::Window *>(appState->clockTool),
                                static_cast<platform::Window *>(t)}) {
        w->UpdateWindow();
        // Erased and drawn again: the bottom right corner is background once more.
        EXPECT_NE(w->surface().pixel(w->surface().width() - 1, w->surface().height() - 1) & 0xFFFFFF,
                  0u);
    }
}

TEST_F(ResourcePoll, TheMemoryToolsTextIsErasedAndItsGaugesAreNot)
{
    createMemoryTool(bar());
    MemoryWindow *m = appState->memoryTool;
    bar()->ShowWindow(SW_SHOWNOACTIVATE);
    appState->iconSize = 0;
    for (BOOL graph : {1, 0}) {
        appState->memToolIsGraph = graph;
        m->UpdateWindow();
        m->surface().fill(qRgb(0, 255, 0));
        pollResources();
        m->UpdateWindow();
        // Above the gauge strips: kept by the gauges' redraw, erased for the text.
        EXPECT_EQ((m->surface().pixel(38, 2) & 0xFFFFFF) == 0x00FF00u, graph == 1) << graph;
    }
}

// A window of this process titled like the companion, as a bar titled so would be: the poll
// takes only the companion's class for the companion.
TEST_F(ResourcePoll, OnlyTheCompanionsClassIsTakenForTheCompanion)
{
    bar()->SetWindowText("MiniQOR");
    platform::IpcEndpoint endpoint(bar(), "QorDock");
    ASSERT_TRUE(endpoint.isListening());
    tool();
    whileServing([] { pollResources(); });
    EXPECT_FALSE(companionAlive());

    FakeCompanion companion(FakeCompanion::Mode::Answer, 5);
    pollResources();
    EXPECT_TRUE(companionAlive());
    EXPECT_EQ(companion.queries(), 1);
}

TEST_F(ResourcePoll, ACompanionThatNeverAnswersLeavesTheUserInterfaceFree)
{
    FakeCompanion companion(FakeCompanion::Mode::Hold);
    ResourceWindow *t = tool();
    bar()->ShowWindow(SW_SHOWNOACTIVATE);
    startResourcePollThread(50);
    ASSERT_TRUE(companion.waitHeld(10000));

    // A paint and a click are handled while the poll thread still waits for its answer.
    t->surface().fill(Qt::black);
    t->Invalidate(TRUE);
    t->UpdateWindow();
    EXPECT_NE(t->surface().pixel(1, 1) & 0xFFFFFF, 0u);
    responder.dismissMenu();
    t->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::Menu).size(), 1u);
    EXPECT_TRUE(companion.holding());

    // Stopping waits at most for the query's time-out.
    companion.release();
    stopResourcePollThread();
    EXPECT_FALSE(resourcePollRunning());
}

}  // namespace

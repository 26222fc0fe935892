// Messages, timers, destruction and the application's loop.
#include "platform/ui/application.h"
#include "tests/platform/ui/window_fixture.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>

using namespace platform;
using namespace uitest;

namespace {

// Answers WM_USER + 3 itself and keeps it in answered, returning before the base class, so that
// message never shows up in log. Other messages go to RecordingWindow and are logged there.
class AnsweringWindow : public RecordingWindow {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 3)
            answered.push_back(Msg{message, wParam, lParam});
        // The answer depends on wParam so that a handled send can be told from a dropped one:
        // sending 4 gives 40, while a send to a dead window gives 0.
        if (message == WM_USER + 3)
            return LRESULT(wParam * 10);
        return RecordingWindow::WindowProc(message, wParam, lParam);
    }
    std::vector<Msg> answered;
};

TEST(WindowMessages, SendCallsWindowProcAtOnceAndPostWaitsForTheLoop)
{
    AnsweringWindow w;
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    EXPECT_EQ(w.SendMessage(WM_USER + 3, 4, 5), 40);
    ASSERT_EQ(w.answered.size(), 1u);
    EXPECT_EQ(w.answered[0].lParam, 5);

    EXPECT_TRUE(w.PostMessage(WM_USER + 3, 6, 7));
    EXPECT_TRUE(w.PostMessage(WM_USER + 3, 8, 9));
    // Nothing has run the event loop since the two posts, so only the sent message may be here.
    EXPECT_EQ(w.answered.size(), 1u);
    // ASSERT, because the lines below index elements 1 and 2.
    ASSERT_TRUE(waitFor([&] { return w.answered.size() == 3; }));
    EXPECT_EQ(w.answered[1].wParam, 6u);   // in the order posted
    EXPECT_EQ(w.answered[2].wParam, 8u);
    w.DestroyWindow();
}

TEST(WindowMessages, PostToADestroyedWindowIsDropped)
{
    AnsweringWindow w;
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    // The post is accepted because the window is still live. It is destroyed before the loop runs,
    // so the drop has to happen at delivery.
    EXPECT_TRUE(w.PostMessage(WM_USER + 3, 1, 0));
    w.DestroyWindow();
    spin(50);
    EXPECT_TRUE(w.answered.empty());
    EXPECT_FALSE(w.PostMessage(WM_USER + 3, 2, 0));
    // A call that reached WindowProc would return 20 here (2 * 10), so 0 shows the dead window was
    // not called.
    EXPECT_EQ(w.SendMessage(WM_USER + 3, 2, 0), 0);

    // A new window made by the same object is a different window: the old post stays dropped.
    EXPECT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    // Two windows interleave their posts: other posts 3, w is destroyed and made again, w posts 4,
    // then other is destroyed. Only 4 may arrive, because its target is the one window still alive
    // in the incarnation that was posted to.
    AnsweringWindow other;
    ASSERT_TRUE(other.CreateEx(0, "O", WS_POPUP, RECT{0, 0, 50, 50}));
    other.PostMessage(WM_USER + 3, 3, 0);
    w.DestroyWindow();
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    w.PostMessage(WM_USER + 3, 4, 0);
    other.DestroyWindow();
    spin(50);
    ASSERT_EQ(w.answered.size(), 1u);
    EXPECT_EQ(w.answered[0].wParam, 4u);
    EXPECT_TRUE(other.answered.empty());
    w.DestroyWindow();
}

TEST(WindowMessages, PostFromAnotherThreadArrivesOnTheUiThread)
{
    AnsweringWindow w;
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    std::thread t([&] { w.PostMessage(WM_USER + 3, 11, 12); });
    // Joining first means the worker is finished before answered is read, so the unlocked vector
    // is not used by two threads at once.
    t.join();
    ASSERT_TRUE(waitFor([&] { return !w.answered.empty(); }));
    EXPECT_EQ(w.answered[0].wParam, 11u);
    w.DestroyWindow();
}

// Nothing on the user-interface thread has posted anything yet: the calls of a worker still
// arrive.
TEST(WindowMessages, AWorkersFirstCallsRunOnTheUiThread)
{
    // Raised after the slot in ranOn is written, so once ran reads 2 both thread ids are in place.
    std::atomic<int> ran{0};
    std::thread::id ranOn[2];
    std::thread worker([&] {
        // The index is captured by copy because the queued call runs after its loop pass is over.
        for (int i = 0; i < 2; ++i)
            message_queue::runOnUiThread([&, i] { ranOn[i] = std::this_thread::get_id(); ++ran; }, false);
    });
    // The loop of this thread has not run yet, so the worker's calls must not wait for their
    // result: if they did, this join would never return.
    worker.join();
    ASSERT_TRUE(waitFor([&] { return ran.load() == 2; }));
    EXPECT_EQ(ranOn[0], std::this_thread::get_id());
    EXPECT_EQ(ranOn[1], std::this_thread::get_id());
}

TEST(WindowMessages, TimersFireWithTheirIdUntilKilled)
{
    RecordingWindow w;
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    EXPECT_EQ(w.SetTimer(1200, 10), 1200u);
    EXPECT_EQ(w.SetTimer(8, 15), 8u);
    // Two ticks of each timer are needed to show that they repeat. Any id other than 1200 is
    // counted as b here; the loop below then checks that it really was 8.
    ASSERT_TRUE(waitFor([&] {
        int a = 0, b = 0;
        for (const Msg &m : w.all(WM_TIMER))
            (m.wParam == 1200 ? a : b)++;
        return a >= 2 && b >= 2;
    }));
    for (const Msg &m : w.all(WM_TIMER))
        EXPECT_TRUE(m.wParam == 1200 || m.wParam == 8);
    EXPECT_TRUE(w.KillTimer(1200));
    EXPECT_FALSE(w.KillTimer(1200));
    // A tick of the killed timer that was already on its way may still land here. The clear that
    // follows discards it, so the next 80 ms show only what fires after the kill.
    spin(30);
    w.clear();
    spin(80);
    for (const Msg &m : w.all(WM_TIMER))
        EXPECT_EQ(m.wParam, 8u);
    // At 15 ms about five ticks fit into 80 ms, but one is enough, which keeps a slow machine from
    // failing the test.
    EXPECT_GE(w.count(WM_TIMER), 1);
    w.DestroyWindow();
    // Drops the ticks logged before the destruction, so the count below covers only the time after
    // it.
    w.clear();
    spin(50);
    EXPECT_EQ(w.count(WM_TIMER), 0);   // a destroyed window's timers are gone
}

// Keeps the order of destruction across a family of windows.
std::vector<std::string> events;

// Writes its steps into the shared events list, so a test has to clear that list before it uses
// these windows.
class FamilyWindow : public Window {
public:
    explicit FamilyWindow(std::string name) : name(std::move(name)) {}
    void OnDestroy() override
    {
        events.push_back(name + " destroy");
        // Children still exist while the parent hears WM_DESTROY.
        for (Window *c : children)
            if (!Window::IsLiveWindow(c))
                events.push_back(name + " saw a dead child");
    }
    void PostNcDestroy() override { events.push_back(name + " gone"); }
    std::string name;
    // Not owned, and only looked at in OnDestroy. The test fills it once the children exist.
    std::vector<Window *> children;
};

TEST(WindowMessages, DestroyGoesFromOwnedWindowsToTheParentThenChildrenThenTheParentsEnd)
{
    events.clear();
    FamilyWindow parent("parent"), child("child"), owned("owned");
    ASSERT_TRUE(parent.CreateEx(0, "P", kBarStyle, RECT{0, 0, 200, 200}));
    ASSERT_TRUE(child.CreateEx(0, "C", WS_CHILD | WS_VISIBLE, RECT{5, 5, 50, 50}, &parent));
    ASSERT_TRUE(owned.CreateEx(0, "O", WS_POPUP, RECT{0, 0, 20, 20}, &parent));
    // Only the child is listed: the owned window is already gone when the parent hears its own
    // WM_DESTROY, and would be reported as dead.
    parent.children = {&child};
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(owned.GetParent(), &parent);
    EXPECT_EQ(child.widget()->parentWidget(), parent.clientWidget());

    parent.DestroyWindow();
    const std::vector<std::string> expected = {"owned destroy", "owned gone", "parent destroy",
                                               "child destroy", "child gone", "parent gone"};
    // Comparing the whole list also catches a "saw a dead child" entry, which would be one element
    // too many.
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(Window::IsLiveWindow(&parent));
    EXPECT_FALSE(Window::IsLiveWindow(&child));
    EXPECT_FALSE(child.IsWindow());
}

// Has to be made with new, since PostNcDestroy deletes it. A button press sends WM_CLOSE, which
// destroys the window and ends in that delete, all while OnLButtonDown is still on the stack. The
// flag lives outside the object so it can be read afterwards.
class SelfOwnedWindow : public Window {
public:
    explicit SelfOwnedWindow(bool *deleted) : deleted(deleted) {}
    ~SelfOwnedWindow() override { *deleted = true; }
    void PostNcDestroy() override { delete this; }
    // The object no longer exists when SendMessage returns, so nothing that uses a member may
    // follow it.
    void OnLButtonDown(UINT, int, int) override { SendMessage(WM_CLOSE); }
    bool *deleted;
};

TEST(WindowMessages, AWindowMayDeleteItselfFromItsOwnInputHandler)
{
    bool deleted = false;
    auto *w = new SelfOwnedWindow(&deleted);
    ASSERT_TRUE(w->CreateEx(0, "S", WS_POPUP | WS_VISIBLE, RECT{10, 10, 60, 60}));
    QWidget *client = w->clientWidget();
    sendMouseTo(client, QPoint(5, 5), POINT{15, 15}, QEvent::MouseButtonPress, Qt::LeftButton,
                Qt::LeftButton);
    EXPECT_TRUE(deleted);
    // w dangles by now: it may serve as an address to look up, but must not be dereferenced.
    EXPECT_FALSE(Window::IsLiveWindow(w));
    spin(20);   // the widget goes later, without its window
}

TEST(WindowMessages, AWindowDeletedByItsOwnerDestroysItselfFirst)
{
    events.clear();
    auto *w = new FamilyWindow("w");
    ASSERT_TRUE(w->CreateEx(0, "W", WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20}));
    // Taken while the window exists; the QPointer turns null by itself when Qt deletes the widget.
    QPointer<QWidget> widget = w->widget();
    // On the stack and not owned by w, so its log can still be read after w is deleted.
    RecordingWindow child;
    ASSERT_TRUE(child.CreateEx(0, "C", WS_CHILD, RECT{0, 0, 5, 5}, w));
    delete w;
    EXPECT_FALSE(child.IsWindow());
    EXPECT_EQ(child.count(WM_DESTROY), 1);
    // Qt holds deferred deletions back until control returns to a suitable event loop. Sending
    // them explicitly makes the widget's end happen before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

TEST(WindowMessages, CreateFailsWhenOnCreateRefusesAndChildNeedsAParent)
{
    class Refusing : public Window {
        // A negative result refuses the creation, after which the object must not count as a
        // window.
        int OnCreate() override { return -1; }
    } refusing;
    EXPECT_FALSE(refusing.CreateEx(0, "R", WS_POPUP, RECT{0, 0, 10, 10}));
    EXPECT_FALSE(refusing.IsWindow());
    RecordingWindow orphan;
    EXPECT_FALSE(orphan.CreateEx(0, "C", WS_CHILD, RECT{0, 0, 10, 10}, nullptr));
}

TEST(WindowMessages, CloseRequestFromTheWindowManagerBecomesWmClose)
{
    RecordingWindow w;
    ASSERT_TRUE(makeShown(w, RECT{0, 0, 100, 100}));
    QCloseEvent close;
    QApplication::sendEvent(w.widget(), &close);
    EXPECT_EQ(w.count(WM_CLOSE), 1);
    EXPECT_FALSE(w.IsWindow());   // the default closes it
}

TEST(WindowMessages, TextMessagesCopyWithoutOverrunning)
{
    RecordingWindow w;
    ASSERT_TRUE(w.CreateEx(0, "QorDock", WS_POPUP, RECT{0, 0, 10, 10}));
    // Filled with x so that a missing terminator would show. Five bytes hold four characters and
    // the null, so "QorDock" is cut to "QorD" and the result, 4, leaves the null out.
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(w.SendMessage(WM_GETTEXT, sizeof buffer, LPARAM(buffer)), 4);
    EXPECT_STREQ(buffer, "QorD");
    EXPECT_EQ(w.SendMessage(WM_GETTEXTLENGTH), 7);
    EXPECT_EQ(w.SendMessage(WM_SETTEXT, 0, LPARAM("Bar")), TRUE);
    EXPECT_EQ(w.GetWindowText(), QStringLiteral("Bar"));
    EXPECT_EQ(w.widget()->windowTitle(), QStringLiteral("Bar"));
    // A character is never cut in two: "é" is two bytes.
    w.SetWindowText(QString::fromUtf8("ab\xC3\xA9"));
    // The text takes four bytes plus the null, one more than fits. Filling all three usable bytes
    // would keep half of the last character, so only "ab" is copied and the result is 2.
    char small[4];
    EXPECT_EQ(w.SendMessage(WM_GETTEXT, sizeof small, LPARAM(small)), 2);
    EXPECT_STREQ(small, "ab");
    w.DestroyWindow();
}

TEST(ApplicationLoop, RunDeliversPostedMessagesAndReturnsTheQuitCode)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    Application app(argc, argv);
    EXPECT_EQ(Application::instance(), &app);
    AnsweringWindow w;
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    w.PostMessage(WM_USER + 3, 1, 0);
    w.PostMessage(WM_USER + 3, 2, 0);
    // Posted before the loop starts and behind the two messages, so Run has to deliver those first
    // instead of returning at once.
    PostQuitMessage(3);
    EXPECT_EQ(app.Run(), 3);
    ASSERT_EQ(w.answered.size(), 2u);   // what was posted before the quit arrived
    EXPECT_EQ(w.answered[1].wParam, 2u);
    w.DestroyWindow();
    spin(10);
}

// A quit that a message box's loop takes before the message loop runs (the end of the session
// while a start-up question is shown) still ends the message loop, and only that once.
TEST(ApplicationLoop, AQuitTakenBeforeTheMessageLoopRunsEndsItAtOnce)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    Application app(argc, argv);
    PostQuitMessage(5);
    QEventLoop modal;
    // A fallback: if the quit does not end this loop, it ends with -1 after three seconds and the
    // test fails instead of hanging.
    QTimer::singleShot(3000, &modal, [&] { modal.exit(-1); });
    EXPECT_EQ(modal.exec(), 5);

    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends a Run that missed its quit with a code no quit here uses. The one three-second limit
    // covers both runs below.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(3000);
    EXPECT_EQ(app.Run(), 5);

    // Taken once: the next run waits for its own quit.
    QTimer::singleShot(50, [] { PostQuitMessage(6); });
    // Had the first quit been kept, this run would return 5 straight away instead of waiting 50 ms
    // for 6.
    EXPECT_EQ(app.Run(), 6);
    watchdog.stop();
}

}  // namespace

// The session's end reaching the windows: SIGTERM and SIGHUP ask every top-level window and end
// the loop; the session manager's save request only asks.
#include "platform/ui/session_end.h"

#include "platform/ui/application.h"
#include "tests/platform/ui/window_fixture.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace platform;
using namespace uitest;

namespace {

// Every window of a test writes to one journal, so the order of the questions shows.
class EndingWindow : public RecordingWindow {
public:
    // The journal is held by reference, so it has to outlive the window; the tests declare it
    // first. The default answer, TRUE, agrees to the session's end, and FALSE refuses it.
    EndingWindow(std::vector<std::string> &journal, std::string name, LRESULT answer = TRUE)
        : journal_(journal), name_(std::move(name)), answer_(answer) {}
    // Runs while the question is still unanswered, so a test can destroy another window or raise a
    // further signal from inside it.
    std::function<void()> onQuery;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Other messages take the recorder's normal path. The question never reaches the base
        // class, which is why it has to be put into the log here, and the answer stays the one the
        // test chose.
        if (message != WM_QUERYENDSESSION)
            return RecordingWindow::WindowProc(message, wParam, lParam);
        // Recorded before onQuery, so a window that runs a loop of its own while answering still
        // stands in the journal ahead of those asked after it.
        log.push_back(Msg{message, wParam, lParam});
        journal_.push_back(name_);
        if (onQuery)
            onQuery();
        return answer_;
    }

private:
    std::vector<std::string> &journal_;
    std::string name_;
    LRESULT answer_;
};

// Qt needs argc and argv to stay valid as long as the application object, so each test declares
// this before its Application. argv points into name of the same object, and a copy would still
// point into the original.
struct AppArgs {
    int argc = 1;
    char name[5] = "test";
    char *argv[2] = {name, nullptr};
};

bool create(platform::Window &w, DWORD style = WS_POPUP, platform::Window *parent = nullptr)
{
    return w.CreateEx(0, QStringLiteral("W"), style, RECT{0, 0, 60, 40}, parent);
}

// Runs the loop, raising the signal once it runs; a loop still running after 10 s ends with 99.
int runRaising(Application &app, int signal)
{
    // A zero timer fires only when events are processed, so the signal comes with the loop already
    // running rather than before Run().
    QTimer::singleShot(0, [signal] { raise(signal); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { Application::Quit(99); });
    guard.start(10000);
    return app.Run();
}

// The parameter is the number of the signal to raise.
class SessionEndSignal : public ::testing::TestWithParam<int> {};

TEST_P(SessionEndSignal, AsksEveryTopLevelWindowOnceThenEndsTheLoopWithZero)
{
    AppArgs args;
    Application app(args.argc, args.argv);
    std::vector<std::string> journal;
    EndingWindow first(journal, "first");
    EndingWindow refusing(journal, "refusing", FALSE);   // cannot stop a signal
    EndingWindow owned(journal, "owned");
    EndingWindow child(journal, "child");
    EndingWindow gone(journal, "gone");
    ASSERT_TRUE(create(first));
    ASSERT_TRUE(create(gone));
    ASSERT_TRUE(create(refusing, WS_CAPTION | WS_SYSMENU));
    ASSERT_TRUE(create(owned, WS_POPUP, &first));
    ASSERT_TRUE(create(child, WS_CHILD | WS_VISIBLE, &first));
    // The C++ object lives on without a window, so a question to it would still show in the
    // journal and in its log.
    gone.DestroyWindow();

    // A zero can only come from the signal's path, since the guard would end the loop with 99.
    EXPECT_EQ(runRaising(app, GetParam()), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "refusing", "owned"}));
    for (EndingWindow *w : {&first, &refusing, &owned}) {
        const std::vector<Msg> asked = w->all(WM_QUERYENDSESSION);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].wParam, 0u);
        EXPECT_EQ(asked[0].lParam, ENDSESSION_LOGOFF);
        // Compared at 64 bits to catch sign extension: a negative 32-bit value widened carelessly
        // would give 0xFFFFFFFF80000000 instead.
        EXPECT_EQ(uint64_t(asked[0].lParam), 0x80000000u);
    }
    EXPECT_EQ(child.count(WM_QUERYENDSESSION), 0);
    EXPECT_EQ(gone.count(WM_QUERYENDSESSION), 0);
    first.DestroyWindow();
    refusing.DestroyWindow();
}

// The names replace the plain index in the test's name, so a failure reads as Term or HangUp.
INSTANTIATE_TEST_SUITE_P(TermAndHangUp, SessionEndSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGTERM ? "Term" : "HangUp");
                         });

TEST(SessionEnd, AWindowDestroyedByAnEarlierAnswerIsNotAsked)
{
    AppArgs args;
    Application app(args.argc, args.argv);
    std::vector<std::string> journal;
    EndingWindow first(journal, "first");
    EndingWindow second(journal, "second");
    EndingWindow third(journal, "third");
    ASSERT_TRUE(create(first));
    ASSERT_TRUE(create(second));
    ASSERT_TRUE(create(third));
    // second is alive when the questions start and gone before its turn, so whoever asks has to
    // check each window again just before asking it. third shows that the round goes on past the
    // gap.
    first.onQuery = [&] { second.DestroyWindow(); };

    EXPECT_EQ(runRaising(app, SIGTERM), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "third"}));
    first.DestroyWindow();
    third.DestroyWindow();
}

TEST(SessionEnd, ASignalDuringTheQuestionsJoinsThemAndTheLoopEndsOnce)
{
    AppArgs args;
    Application app(args.argc, args.argv);
    std::vector<std::string> journal;
    EndingWindow saving(journal, "saving");
    EndingWindow other(journal, "other");
    ASSERT_TRUE(create(saving));
    ASSERT_TRUE(create(other));
    // The second signal comes while the first window saves with a loop of its own running.
    saving.onQuery = [] {
        raise(SIGTERM);
        // Running events here gives the second signal the chance to be handled while the first
        // question is still open. If it started a round of its own, saving or other would appear
        // twice in the journal.
        spin(50);
    };

    EXPECT_EQ(runRaising(app, SIGTERM), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"saving", "other"}));

    // Nothing left over ends a loop that runs after this one.
    QEventLoop later;
    bool endedByItsTimer = false;
    // The 150 ms leave time for a stale quit to arrive. One would end this loop early, with a code
    // other than 5 and the flag still false.
    QTimer::singleShot(150, [&] {
        endedByItsTimer = true;
        later.exit(5);
    });
    EXPECT_EQ(later.exec(), 5);
    EXPECT_TRUE(endedByItsTimer);
    // The later loop brought no further questions either.
    EXPECT_EQ(journal.size(), 2u);
    saving.DestroyWindow();
    other.DestroyWindow();
}

TEST(SessionEnd, TheSaveRequestAsksButDoesNotEndTheLoop)
{
    std::vector<std::string> journal;
    EndingWindow w(journal, "w", FALSE);
    ASSERT_TRUE(create(w));
    // No Application is made in this test, so the watcher is built by hand and the loop runs
    // through QCoreApplication.
    SessionEndWatcher watcher;
    ASSERT_TRUE(watcher.watching());
    SessionEndWatcher second;   // one watches at a time
    EXPECT_FALSE(second.watching());
    // A watcher that lost the place to another ignores the request. The journal is checked at once
    // here, and its single entry at the end also rules out a delayed question.
    second.saveRequested();
    EXPECT_TRUE(journal.empty());

    QTimer::singleShot(0, [&] { watcher.saveRequested(); });
    // If the save request ended the loop, exec() would return before this timer and not with 5.
    // The window's refusal changes nothing about that.
    QTimer::singleShot(150, [] { QCoreApplication::exit(5); });
    EXPECT_EQ(QCoreApplication::exec(), 5);
    EXPECT_EQ(journal, (std::vector<std::string>{"w"}));
    w.DestroyWindow();
}

TEST(SessionEnd, AWatcherWithoutTheApplicationObjectAlsoEndsTheLoop)
{
    std::vector<std::string> journal;
    EndingWindow w(journal, "w");
    ASSERT_TRUE(create(w));
    SessionEndWatcher watcher;
    ASSERT_TRUE(watcher.watching());
    QTimer::singleShot(0, [] { raise(SIGTERM); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"w"}));
    w.DestroyWindow();
}

TEST(SessionEnd, QueryAnswersWhetherEveryWindowAgreed)
{
    std::vector<std::string> journal;
    EndingWindow yes(journal, "yes");
    EndingWindow no(journal, "no", FALSE);
    ASSERT_TRUE(create(yes));
    // Called directly with no loop running: the answer comes back as the return value. This first
    // call asks only yes, and the second asks both, which makes three journal entries.
    EXPECT_EQ(queryEndSession(), TRUE);
    ASSERT_TRUE(create(no));
    EXPECT_EQ(queryEndSession(), FALSE);
    // Everyone is asked even after a refusal: each saves its own state.
    EXPECT_EQ(journal, (std::vector<std::string>{"yes", "yes", "no"}));
    yes.DestroyWindow();
    no.DestroyWindow();
}

TEST(SessionEnd, TheSignalsGetTheirDispositionsBackAndAnIgnoredOneStaysIgnored)
{
    struct sigaction before = {};
    // With a null new action sigaction only reads the current disposition.
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction hupBefore = {};
    // SIGHUP has to be ignored before the Application is built, because what is tested is that its
    // set-up leaves an ignored signal alone. The old disposition is kept for the last line.
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &hupBefore), 0);
    {
        // The inner scope destroys the Application before the dispositions are read again.
        AppArgs args;
        Application app(args.argc, args.argv);
        struct sigaction now = {};
        ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
        EXPECT_NE(now.sa_handler, before.sa_handler);
        ASSERT_EQ(sigaction(SIGHUP, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
    }
    struct sigaction after = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    // Undoes the test's own change, or SIGHUP would stay ignored for the tests that follow in this
    // process.
    ASSERT_EQ(sigaction(SIGHUP, &hupBefore, nullptr), 0);
}

}  // namespace

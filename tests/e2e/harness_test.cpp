// The end-to-end harness itself, exercised with small X programs that every such machine has
// (xmessage and xlogo from x11-apps), so that a failing bar test points at the bar.
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each fixture test starts a small X program through session(), finds its window through
// desktop(), acts on it, and then judges by what the program itself shows: its exit code, its
// pixels or what it printed. Input is checked through xev, whose growing output is parsed afresh
// by pointerEvents and typedText whenever eventually polls. The last test builds a session of its
// own and follows process ids past its end with alive and goneWithin. Colours are compared as
// text, so red is written the way QColor::name() gives it, in lower case.
const QString red = "#ff0000";

// Alive means running: a zombie nobody reaped yet has stopped.
bool alive(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists and may be signalled.
    // Zero and negative ids would address whole process groups, so they are turned away first.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    // The process can end between the signal and this open; a missing file then counts as gone.
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or a ')', so the last one
    // is sought. In "42 (a) b) Z 1" the state letter is two places after it. Text without any ')'
    // counts as alive, so an unreadable state does not pass for an end.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

// The process is looked at before the clock, so a timeout of 0 means one look without waiting.
bool goneWithin(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (alive(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The condition is tried at least once, and once more after the sleep in which the time ran out.
// It must fetch fresh data itself on each call, as nothing is passed to it.
bool eventually(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Pointer events as xev prints them.
struct PointerEvent {
    QString type;   // ButtonPress, ButtonRelease, MotionNotify
    QPoint local;   // in the event window
    QPoint root;
    // The modifiers and buttons held just before the event: a first press of button 1 does not
    // show its own bit yet, while its release does.
    unsigned state = 0;
    // Stays 0 for motion, for which xev names no button.
    int button = 0;
};

std::vector<PointerEvent> pointerEvents(const QString &xevOutput)
{
    // One match spans three lines of xev's output: the event's name, the line with both positions,
    // and the state. From "(40,30), root:(141,150)," and "state 0x100, button 1" come local 40,30,
    // root 141,150, state 256 and button 1. The button is optional so that MotionNotify matches
    // too; its empty capture turns into 0.
    static const QRegularExpression event(
        R"((ButtonPress|ButtonRelease|MotionNotify) event, [^\n]*\n[^\n]*\((-?\d+),(-?\d+)\), )"
        R"(root:\((-?\d+),(-?\d+)\),\n\s*state 0x([0-9a-f]+), (?:button (\d+))?)");
    std::vector<PointerEvent> events;
    for (auto it = event.globalMatch(xevOutput); it.hasNext();) {
        const auto m = it.next();
        events.push_back({m.captured(1), QPoint(m.captured(2).toInt(), m.captured(3).toInt()),
                          QPoint(m.captured(4).toInt(), m.captured(5).toInt()),
                          m.captured(6).toUInt(nullptr, 16), m.captured(7).toInt()});
    }
    return events;
}

// The characters of the key presses xev saw.
QString typedText(const QString &xevOutput)
{
    // The delimiter re is needed because the pattern contains )" itself, which would end a plain
    // raw string early. The character group is optional: pressing Shift alone gives 0 bytes and
    // adds nothing to the text.
    static const QRegularExpression press(
        R"re(KeyPress event, [^\n]*\n[^\n]*\n[^\n]*\n\s*XLookupString gives \d+ bytes: (?:\([0-9a-f]+\) "(.)")?)re");
    QString typed;
    for (auto it = press.globalMatch(xevOutput); it.hasNext();)
        typed += it.next().captured(1);
    return typed;
}

// X's mask bit for button 1 in an event's state.
constexpr unsigned button1Mask = 0x100;

}   // namespace

class Harness : public E2eTest {};

TEST_F(Harness, FindsMeasuresShootsAndClicksAWindow)
{
    // The values here come back below: the size and position in the geometry checks, the
    // background in the pixel checks, and 7 as the exit code of the button labelled Seven.
    E2eProcess &probe = session().start(
        "xmessage", {"-title", "harness probe", "-geometry", "300x120+200+150", "-bg", "#ff0000",
                     "-fg", "#0000ff", "-buttons", "Seven:7", "a message from the harness"});
    ASSERT_TRUE(probe.started()) << text(probe.startError());

    const auto id = desktop().findWindow("harness probe", 10000);
    ASSERT_TRUE(id) << text(desktop().describeWindows());
    // This means something only because the full title has just been found: the window is there,
    // and a part of its title must still not match.
    EXPECT_FALSE(desktop().findWindow("harness", 0)) << "titles must match as a whole";
    EXPECT_EQ(desktop().windowTitle(*id), "harness probe");
    EXPECT_TRUE(desktop().isMapped(*id));

    const auto rect = desktop().windowGeometry(*id);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->size(), QSize(300, 120));
    // The window manager's frame puts the client below and right of the asked position.
    EXPECT_GE(rect->left(), 200);
    EXPECT_GT(rect->top(), 150);
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(*rect)) << rect->x() << "," << rect->y();

    // The screenshot agrees with the geometry to the pixel: red inside, the frame outside.
    const QImage screen = desktop().grabScreen();
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screen.size(), QSize(1024, 768));
    EXPECT_EQ(screen.pixelColor(rect->topLeft()).name(), red);
    // QRect's bottomRight is the last pixel inside: with left 201 and width 300 it is column 500.
    // A geometry one pixel too large would therefore hit the frame here.
    EXPECT_EQ(screen.pixelColor(rect->bottomRight()).name(), red);
    EXPECT_NE(screen.pixelColor(rect->topLeft() - QPoint(0, 1)).name(), red);
    EXPECT_NE(screen.pixelColor(rect->topLeft() - QPoint(1, 0)).name(), red);
    // A pixel that could not be read becomes an invalid colour, whose name is black, so it fails
    // the comparison.
    EXPECT_EQ(desktop().pixel(rect->left() + 1, rect->top() + 1).value_or(QColor()).name(), red);
    // Columns run from 0 to 1023, so 1024 is the first one beyond the screen.
    EXPECT_FALSE(desktop().pixel(1024, 0)) << "outside the screen";

    // The button is the lowest of the window's parts; clicking its middle ends xmessage with
    // the button's exit code.
    const auto parts = desktop().childWindows(*id);
    ASSERT_FALSE(parts.empty());
    const auto button = std::max_element(parts.begin(), parts.end(), [](auto &a, auto &b) {
        return a.geometry.top() < b.geometry.top();
    });
    // The parts must be in screen coordinates like rect, since the click below uses them as they
    // are. This stops the test before it clicks on something else.
    ASSERT_TRUE(rect->contains(button->geometry));
    ASSERT_TRUE(desktop().click(button->geometry.center()));
    EXPECT_EQ(probe.waitForExit(5000), 7) << text(probe.describe());
    EXPECT_TRUE(desktop().waitForWindowGone(*id, 5000));
}

TEST_F(Harness, KeysGoToTheActivatedWindow)
{
    // The default button answers Return, and each program has its own exit code, so 11 or 12 tells
    // which window got the key.
    E2eProcess &alpha = session().start(
        "xmessage", {"-title", "alpha", "-buttons", "Alpha:11", "-default", "Alpha", "first"});
    const auto a = desktop().findWindow("alpha", 10000);
    ASSERT_TRUE(a) << text(desktop().describeWindows());
    // The window manager gives the newest window the focus, so alpha must be activated anew.
    E2eProcess &beta = session().start(
        "xmessage", {"-title", "beta", "-buttons", "Beta:12", "-default", "Beta", "second"});
    const auto b = desktop().findWindow("beta", 10000);
    ASSERT_TRUE(b) << text(desktop().describeWindows());
    QDeadlineTimer focused(5000);
    // Beta must have the focus before alpha is activated. Otherwise the window manager's late
    // focus change to beta could undo the activation, and Return would go to the wrong window.
    while (desktop().activeWindow() != *b && !focused.hasExpired())
        QThread::msleep(50);
    ASSERT_EQ(desktop().activeWindow(), *b);

    ASSERT_TRUE(desktop().activate(*a));
    EXPECT_EQ(desktop().activeWindow(), *a);
    ASSERT_TRUE(desktop().key("Return"));
    EXPECT_EQ(alpha.waitForExit(5000), 11);
    EXPECT_TRUE(beta.running()) << "the key went to the other window too";

    ASSERT_TRUE(desktop().activate(*b));
    ASSERT_TRUE(desktop().key("Return"));
    EXPECT_EQ(beta.waitForExit(5000), 12);
}

// xev reports every key and pointer event it gets, with its coordinates.
TEST_F(Harness, InputArrivesWhereItIsAimed)
{
    E2eProcess &xev = session().start("xev", {"-name", "input probe", "-geometry", "400x300+100+100",
                                              "-event", "keyboard", "-event", "mouse"});
    const auto id = desktop().findWindow("input probe", 10000);
    ASSERT_TRUE(id) << text(desktop().describeWindows()) << text(xev.stderrText());
    const auto rect = desktop().windowGeometry(*id);
    ASSERT_TRUE(rect);
    // Keys go to the focused window, so this must come before the typing.
    ASSERT_TRUE(desktop().activate(*id));

    ASSERT_TRUE(desktop().type("Hi! 42"));
    ASSERT_TRUE(desktop().key("x shift+y"));
    // Six typed characters and two from the key call make eight. Waiting for at least eight and
    // then comparing the whole text also catches characters that arrive twice.
    EXPECT_TRUE(eventually([&] { return typedText(xev.stdoutText()).size() >= 8; }));
    EXPECT_EQ(typedText(xev.stdoutText()), "Hi! 42xY");

    const QPoint a = rect->topLeft() + QPoint(40, 30);
    const QPoint b = rect->topLeft() + QPoint(300, 200);
    ASSERT_TRUE(desktop().click(a));
    ASSERT_TRUE(desktop().rightClick(b));
    ASSERT_TRUE(desktop().doubleClick(a));
    ASSERT_TRUE(desktop().moveMouse(b));
    // The press falls on a and the release on b, which is why the last pair in the list below
    // differs in its position.
    ASSERT_TRUE(desktop().drag(a, b));

    struct Expected {
        const char *type;
        int button;
        QPoint root;
    };
    // In order: the click, the right click, the two clicks of the double click, and the drag.
    const std::vector<Expected> expected{
        {"ButtonPress", 1, a},   {"ButtonRelease", 1, a}, {"ButtonPress", 3, b},
        {"ButtonRelease", 3, b}, {"ButtonPress", 1, a},   {"ButtonRelease", 1, a},
        {"ButtonPress", 1, a},   {"ButtonRelease", 1, a}, {"ButtonPress", 1, a},
        {"ButtonRelease", 1, b}};
    std::vector<PointerEvent> buttons;
    auto collect = [&] {
        // Each poll parses the whole output again, so what the last poll gathered must go or it
        // would be counted twice.
        buttons.clear();
        for (const PointerEvent &e : pointerEvents(xev.stdoutText()))
            if (e.type != "MotionNotify")
                buttons.push_back(e);
        return buttons.size() >= expected.size();
    };
    ASSERT_TRUE(eventually(collect)) << text(xev.stdoutText().right(2000));
    // The wait accepts surplus events; this does not, and it also keeps the indexing below within
    // both lists.
    ASSERT_EQ(buttons.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i].type, expected[i].type);
        EXPECT_EQ(buttons[i].button, expected[i].button);
        EXPECT_EQ(buttons[i].root, expected[i].root);
        // The window's geometry is where the server delivers: local + origin = root.
        EXPECT_EQ(buttons[i].local + rect->topLeft(), buttons[i].root);
    }

    // Between the double click and the drag the pointer moved to b with no button held; the
    // drag moved through the middle with button 1 held.
    const auto events = pointerEvents(xev.stdoutText());
    // The release that ended the wait above is the last event of the drag, so xev has already
    // printed the motion before it.
    bool movedFree = false, draggedThrough = false;
    int presses = 0;
    for (const PointerEvent &e : events) {
        presses += e.type == "ButtonPress";
        if (e.type != "MotionNotify")
            continue;
        // Presses are counted as 1 for the click, 2 for the right click, 3 and 4 for the double
        // click and 5 for the drag. Four presses therefore mark the stretch in which only
        // moveMouse acted.
        if (presses == 4 && e.root == b && !(e.state & button1Mask))
            movedFree = true;
        // A point that is neither end is required, so a pointer that jumped straight from a to b
        // would fail.
        if (presses == 5 && (e.state & button1Mask) && e.root != a && e.root != b)
            draggedThrough = true;
    }
    EXPECT_TRUE(movedFree);
    EXPECT_TRUE(draggedThrough);
}

TEST_F(Harness, ReadsWindowStatesAndMapping)
{
    session().start("xlogo", {"-title", "states"});
    const auto id = desktop().findWindow("states", 10000);
    ASSERT_TRUE(id) << text(desktop().describeWindows());
    EXPECT_FALSE(desktop().hasWindowState(*id, "_NET_WM_STATE_ABOVE"));

    ASSERT_TRUE(desktop().requestWindowState(*id, "_NET_WM_STATE_ABOVE", true));
    ASSERT_TRUE(desktop().requestWindowState(*id, "_NET_WM_STATE_SKIP_TASKBAR", true));
    // The window manager carries out a request in its own time, so the states are polled.
    EXPECT_TRUE(eventually([&] {
        return desktop().hasWindowState(*id, "_NET_WM_STATE_ABOVE") &&
               desktop().hasWindowState(*id, "_NET_WM_STATE_SKIP_TASKBAR");
    })) << text(desktop().windowStates(*id).join(' '));

    ASSERT_TRUE(desktop().requestWindowState(*id, "_NET_WM_STATE_ABOVE", false));
    EXPECT_TRUE(eventually([&] { return !desktop().hasWindowState(*id, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(desktop().hasWindowState(*id, "_NET_WM_STATE_SKIP_TASKBAR"));

    EXPECT_TRUE(desktop().isMapped(*id));
    ASSERT_TRUE(session().run("xdotool", {"windowminimize", QString::number(*id)}).ok());
    // The checks below look only once, so they need the minimising to be finished here.
    EXPECT_TRUE(eventually([&] { return !desktop().isMapped(*id); }));
    EXPECT_TRUE(desktop().hasWindowState(*id, "_NET_WM_STATE_HIDDEN"));
    EXPECT_FALSE(desktop().findWindow("states", 0)) << "a minimised window is not shown";
    // The last argument lets the search find windows that are not mapped.
    EXPECT_TRUE(desktop().findWindow("states", 0, true));
}

TEST_F(Harness, StopsAProgramAndReportsItsEnd)
{
    E2eProcess &logo = session().start("xlogo", {"-title", "logo"});
    ASSERT_TRUE(desktop().findWindow("logo", 10000)) << text(desktop().describeWindows());
    EXPECT_TRUE(logo.running());
    EXPECT_FALSE(logo.waitForExit(200)) << "xlogo ends only when told";
    logo.kill();
    EXPECT_FALSE(logo.running());
    // An end by signal is reported as a shell does it: 128 + 15 = 143. No waiting time is given,
    // as kill() must already have seen the end.
    EXPECT_EQ(logo.waitForExit(0), 128 + SIGTERM);

    // A program that cannot be started still yields an object; started() tells the difference, and
    // there is no exit code to wait for.
    E2eProcess &missing = session().start("/nonexistent/program");
    EXPECT_FALSE(missing.started());
    EXPECT_FALSE(missing.waitForExit(100));
}

TEST_F(Harness, EachSessionHasItsOwnDisplayAndFolders)
{
    XSession other;
    ASSERT_TRUE(other.ok()) << text(other.error());
    EXPECT_NE(other.displayNumber(), session().displayNumber());
    EXPECT_NE(other.env().home(), session().env().home());
    EXPECT_EQ(other.childEnvironment().value("DISPLAY"), other.display());
    EXPECT_EQ(session().childEnvironment().value("HOME"), session().env().home());
    EXPECT_FALSE(session().childEnvironment().contains("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_EQ(session().childEnvironment().value("QT_QPA_PLATFORM"), "xcb");

    // A window shown on one display is not on the other.
    other.start("xlogo", {"-title", "only on the other display"});
    EXPECT_TRUE(other.desktop().findWindow("only on the other display", 10000));
    // The window has just been found on its own display, so its absence here is not a matter of
    // slowness. Unmapped windows are searched too.
    EXPECT_FALSE(desktop().findWindow("only on the other display", 500, true));

    // The child's shell expands the variables, so this shows what a program really receives, not
    // just what the session's table says.
    const auto env = session().run("sh", {"-c", "echo \"$HOME|$XDG_CONFIG_HOME|$DISPLAY\""});
    ASSERT_TRUE(env.ok()) << text(env.describe());
    EXPECT_EQ(env.out.trimmed(), session().env().home() + "|" + session().env().configHome() +
                                     "|" + session().display());
}

// Not a fixture test: the session must end inside the test to look at what it leaves.
TEST(HarnessTeardown, LeavesNothingRunning)
{
    if (auto why = XSession::unavailable())
        GTEST_SKIP() << text(*why);
    // These outlive the inner block, whose end destroys the session; only the ids remain to be
    // checked.
    qint64 server = 0, windowManager = 0, shell = 0, grandchild = 0;
    int display = -1;
    {
        XSession session;
        ASSERT_TRUE(session.ok()) << text(session.error());
        display = session.displayNumber();
        server = session.serverPid();
        windowManager = session.windowManagerPid();
        // A program that ignores SIGTERM and leaves a child of its own behind, as a launcher
        // does with what it starts.
        E2eProcess &sh = session.start(
            "sh", {"-c", "trap '' TERM; xlogo -title grandchild & echo $!; wait"});
        // An ignored signal stays ignored in the programs a shell starts, so xlogo does not heed
        // SIGTERM either, and ending these two takes more than that.
        shell = sh.pid();
        ASSERT_TRUE(session.desktop().findWindow("grandchild", 10000))
            << text(session.desktop().describeWindows()) << text(session.processReport());
        grandchild = sh.stdoutText().trimmed().toLongLong();
        ASSERT_GT(grandchild, 0) << text(sh.stdoutText());
        // All four must be running now, or the checks after the block would pass without proving
        // anything.
        for (qint64 pid : {server, windowManager, shell, grandchild})
            ASSERT_TRUE(alive(pid)) << pid;
    }
    // The first three get no grace: they must be gone by the time the session's destructor
    // returns. The grandchild, which the shell started, gets two seconds.
    EXPECT_TRUE(goneWithin(server, 0)) << "Xvfb " << server;
    EXPECT_TRUE(goneWithin(windowManager, 0)) << "openbox " << windowManager;
    EXPECT_TRUE(goneWithin(shell, 0)) << "sh " << shell;
    EXPECT_TRUE(goneWithin(grandchild, 2000)) << "xlogo " << grandchild;

    // Xvfb ended cleanly: its lock is gone (another test may already hold the number anew).
    QFile lock(QString("/tmp/.X%1-lock").arg(display));
    // The lock holds the server's process id as padded text, hence the trimming. A missing file
    // passes as well.
    if (lock.open(QIODevice::ReadOnly)) {
        EXPECT_NE(lock.readAll().trimmed().toLongLong(), server);
    }
}

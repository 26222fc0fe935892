// The end-to-end harness itself, exercised with small X programs that every such machine has
// (xmessage and xlogo from x11-apps), so that a failing bar test points at the bar.
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const QString red = "#ff0000";

std::string text(const QString &s)
{
    return s.toStdString();
}

// Alive means running: a zombie nobody reaped yet has stopped.
bool alive(qint64 pid)
{
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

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

}   // namespace

class Harness : public E2eTest {};

TEST_F(Harness, FindsMeasuresShootsAndClicksAWindow)
{
    E2eProcess &probe = session().start(
        "xmessage", {"-title", "harness probe", "-geometry", "300x120+200+150", "-bg", "#ff0000",
                     "-fg", "#0000ff", "-buttons", "Seven:7", "a message from the harness"});
    ASSERT_TRUE(probe.started()) << text(probe.startError());

    const auto id = desktop().findWindow("harness probe", 10000);
    ASSERT_TRUE(id) << text(desktop().describeWindows());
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
    EXPECT_EQ(screen.pixelColor(rect->bottomRight()).name(), red);
    EXPECT_NE(screen.pixelColor(rect->topLeft() - QPoint(0, 1)).name(), red);
    EXPECT_NE(screen.pixelColor(rect->topLeft() - QPoint(1, 0)).name(), red);
    EXPECT_EQ(desktop().pixel(rect->left() + 1, rect->top() + 1).value_or(QColor()).name(), red);
    EXPECT_FALSE(desktop().pixel(1024, 0)) << "outside the screen";

    // The button is the lowest of the window's parts; clicking its middle ends xmessage with
    // the button's exit code.
    const auto parts = desktop().childWindows(*id);
    ASSERT_FALSE(parts.empty());
    const auto button = std::max_element(parts.begin(), parts.end(), [](auto &a, auto &b) {
        return a.geometry.top() < b.geometry.top();
    });
    ASSERT_TRUE(rect->contains(button->geometry));
    ASSERT_TRUE(desktop().click(button->geometry.center()));
    EXPECT_EQ(probe.waitForExit(5000), 7) << text(probe.describe());
    EXPECT_TRUE(desktop().waitForWindowGone(*id, 5000));
}

TEST_F(Harness, KeysGoToTheActivatedWindow)
{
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

TEST_F(Harness, StopsAProgramAndReportsItsEnd)
{
    E2eProcess &logo = session().start("xlogo", {"-title", "logo"});
    ASSERT_TRUE(desktop().findWindow("logo", 10000)) << text(desktop().describeWindows());
    EXPECT_TRUE(logo.running());
    EXPECT_FALSE(logo.waitForExit(200)) << "xlogo ends only when told";
    logo.kill();
    EXPECT_FALSE(logo.running());
    EXPECT_EQ(logo.waitForExit(0), 128 + SIGTERM);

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
    EXPECT_FALSE(desktop().findWindow("only on the other display", 500, true));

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
        shell = sh.pid();
        ASSERT_TRUE(session.desktop().findWindow("grandchild", 10000))
            << text(session.desktop().describeWindows()) << text(session.processReport());
        grandchild = sh.stdoutText().trimmed().toLongLong();
        ASSERT_GT(grandchild, 0) << text(sh.stdoutText());
        for (qint64 pid : {server, windowManager, shell, grandchild})
            ASSERT_TRUE(alive(pid)) << pid;
    }
    EXPECT_TRUE(goneWithin(server, 0)) << "Xvfb " << server;
    EXPECT_TRUE(goneWithin(windowManager, 0)) << "openbox " << windowManager;
    EXPECT_TRUE(goneWithin(shell, 0)) << "sh " << shell;
    EXPECT_TRUE(goneWithin(grandchild, 2000)) << "xlogo " << grandchild;

    // Xvfb ended cleanly: its lock is gone (another test may already hold the number anew).
    QFile lock(QString("/tmp/.X%1-lock").arg(display));
    if (lock.open(QIODevice::ReadOnly)) {
        EXPECT_NE(lock.readAll().trimmed().toLongLong(), server);
    }
}

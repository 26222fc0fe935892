/*
 * Gives each end-to-end test its own session and offers the steps that tests share, such as
 * getting the bar past its first-start dialogs, closing it and spotting its menus. SetUp() creates
 * the session and TearDown() destroys it, saving a report and a screenshot first if the test
 * failed. The helpers drive windows through the session's desktop.
 */
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <iostream>

void E2eTest::SetUp()
{
    // The skip leaves session_ empty, so TearDown() has to cope with a null pointer.
    if (auto why = XSession::unavailable())
        GTEST_SKIP() << why->toStdString();
    // Clears results of an earlier run, so whatever lies there afterwards comes from this one.
    QDir(outputFolder() + "/" + currentTestName()).removeRecursively();
    session_ = std::make_unique<XSession>();
    ASSERT_TRUE(session_->ok()) << session_->error().toStdString();
}

void E2eTest::TearDown()
{
    // Must come before the reset, as the screenshot needs the desktop still running.
    if (session_ && HasFailure())
        saveFailureArtifacts(*session_, currentTestName());
    session_.reset();
}

// Answers whichever dialog is showing until the bar's window appears. Gives nullopt if the bar
// does not start, exits early or shows no window within about 15 seconds.
std::optional<XWindowId> E2eTest::startBarAnsweringFirstStart()
{
    E2eProcess &bar = session().start(program("qordock"));
    if (!bar.started())
        return std::nullopt;
    const QString dataFolder = session().env().home() + "/qordock-data";
    QDeadlineTimer deadline(15000);
    std::optional<XWindowId> barWindow;
    while (!deadline.hasExpired() && bar.running()) {
        // Zero timeouts make each search a single look, so the loop can check for the bar and both
        // dialogs in turn. Titles match whole, so "QorDock" does not catch the bar or the setup
        // question.
        barWindow = desktop().findWindow(QRegularExpression::escape("QorDock Pro V2.1"), 0);
        if (barWindow)
            break;
        if (auto dialog = desktop().findWindow("Data Path", 0)) {
            desktop().activate(*dialog);
            desktop().type(dataFolder);
            desktop().key("Return");
            desktop().waitForWindowGone(*dialog, 3000);
        } else if (auto box = desktop().findWindow("QorDock", 0)) {
            desktop().activate(*box);
            desktop().key("Return");
            desktop().waitForWindowGone(*box, 3000);
        } else {
            QThread::msleep(100);
        }
    }
    if (barWindow) {
        // This question may not come, in which case the wait runs out and nothing is answered.
        if (auto question = desktop().findWindow("QorDock Setup", 3000)) {
            desktop().activate(*question);
            desktop().key("alt+n");
            desktop().waitForWindowGone(*question, 3000);
        }
        // Last comes the tip of the day, closed by the session.
        session().waitForStartupTip(bar);
    }
    return barWindow;
}

// Returns once the answer is sent, without waiting for the bar to exit. The ASSERT macros leave
// only this method, so a caller must check for a fatal failure itself.
void E2eTest::closeBarAnsweringYes(const QString &barProgram)
{
    const QString bar = barProgram.isEmpty() ? program("qordock") : barProgram;
    const ToolResult sent = session().run(bar, {"--send-command", "40014"}, 20000);
    ASSERT_TRUE(sent.ok()) << text(sent.describe());
    const auto question = desktop().findWindow("QorDock", 10000);
    ASSERT_TRUE(question) << text(desktop().describeWindows());
    ASSERT_TRUE(desktop().activate(*question));
    ASSERT_TRUE(desktop().key("alt+y"));
}

std::set<XWindowId> E2eTest::barMenus()
{
    std::set<XWindowId> ids;
    for (const XWindowInfo &w : desktop().listWindows())
        if (w.overrideRedirect && w.viewable && w.title == QLatin1String("qordock"))
            ids.insert(w.id);
    return ids;
}

// Take the set from barMenus() before opening a menu and pass it here. The do loop looks at least
// once, even with a timeout of 0.
std::optional<XWindowId> E2eTest::waitForNewMenu(const std::set<XWindowId> &before, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        for (XWindowId id : barMenus())
            if (!before.count(id))
                return id;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

QString E2eTest::program(const QString &name)
{
    return QStringLiteral(QD_BIN_DIR) + "/" + name;
}

QString E2eTest::outputFolder()
{
    // An empty variable counts as unset.
    if (const char *dir = std::getenv("QD_TEST_OUTPUT_DIR"); dir && *dir)
        return QString::fromLocal8Bit(dir);
    return QDir::cleanPath(QStringLiteral(QD_BIN_DIR) + "/../test-output/e2e");
}

QString E2eTest::currentTestName()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return "unknown";
    // Parameterised tests have slashes in their names, which would create nested folders:
    // "All/Bar.Opens/0" becomes "All_Bar.Opens_0".
    return QString("%1.%2").arg(info->test_suite_name(), info->name()).replace('/', '_');
}

QString E2eTest::saveFailureArtifacts(XSession &session, const QString &name)
{
    const QString dir = outputFolder() + "/" + name;
    QDir().mkpath(dir);
    QString report = session.processReport();
    // A session that failed to start still gets its process report, just without windows and
    // picture.
    if (session.ok() && session.desktop().connected()) {
        report += "== windows\n" + session.desktop().describeWindows();
        session.desktop().screenshot(dir + "/screen.png");
    }
    QFile file(dir + "/report.txt");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(report.toUtf8());
    std::cerr << "Failure screenshot and report in " << dir.toStdString() << "\n"
              << report.toStdString();
    return dir;
}

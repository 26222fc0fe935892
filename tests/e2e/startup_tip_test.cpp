// The tip of the day at the end of start-up, as a user meets it, and the session's answering of
// it that every other test relies on.
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kTip = "Tip of the Day";
const QString kBarTitle = QRegularExpression::escape("QorDock Pro V2.1");

class StartupTip : public E2eTest {
protected:
    // A user who has used the bar before (nothing is asked), with the given ShowTips.
    void settledUser(bool showTips)
    {
        const QString reg =
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock]\n"
            "\"NotesPath\"=\"" + session().env().home() + "/qordock-data/\"\n"
            "\"NumApps\"=dword:00000000\n"
            "\"ShowTips\"=dword:0000000" + QString::number(showTips ? 1 : 0) + "\n";
        const QString file = session().env().writeFile("settings.reg", reg.toUtf8());
        const ToolResult result = session().run(program("qordock"), {"--import-registry", file}, 20000);
        ASSERT_TRUE(result.ok()) << text(result.describe());
    }
    // The tip shown from the bar's menu.
    void openTipFromTheMenu()
    {
        const ToolResult sent = session().run(program("qordock"), {"--send-command", "40043"}, 20000);
        ASSERT_TRUE(sent.ok()) << text(sent.describe());
    }
};

TEST_F(StartupTip, AFirstStartEndsWithTheTipWhichTheSessionClosesOnce)
{
    ASSERT_TRUE(startBarAnsweringFirstStart()) << text(desktop().describeWindows());
    E2eProcess &bar = *session().processes().back();
    EXPECT_TRUE(session().startupTipAnswered(bar)) << text(desktop().describeWindows());
    EXPECT_FALSE(desktop().findWindow(kTip, 0));

    // A tip asked for later is the user's: it stays until it is closed.
    openTipFromTheMenu();
    const auto tip = desktop().findWindow(kTip, 10000);
    ASSERT_TRUE(tip) << text(desktop().describeWindows());
    QThread::msleep(1500);
    EXPECT_TRUE(desktop().isViewable(*tip));
    ASSERT_TRUE(desktop().activate(*tip));
    ASSERT_TRUE(desktop().key("Return"));   // Close is the default button
    EXPECT_TRUE(desktop().waitForWindowGone(*tip, 5000));
    EXPECT_TRUE(bar.running());
}

TEST_F(StartupTip, ASettledUserSeesTheTipOnTheBarUntilClosingIt)
{
    settledUser(true);
    session().answerStartupTips = false;
    E2eProcess &bar = session().start(program("qordock"));
    ASSERT_TRUE(bar.started());
    const auto barWindow = desktop().findWindow(kBarTitle, 15000);
    ASSERT_TRUE(barWindow) << text(desktop().describeWindows());
    const auto tip = desktop().findWindow(kTip, 10000);
    ASSERT_TRUE(tip) << text(desktop().describeWindows());
    EXPECT_EQ(desktop().windowPid(*tip), bar.pid());
    QThread::msleep(1000);
    EXPECT_TRUE(desktop().isViewable(*tip)) << "nothing closed it";
    ASSERT_TRUE(desktop().activate(*tip));
    ASSERT_TRUE(desktop().key("Return"));
    EXPECT_TRUE(desktop().waitForWindowGone(*tip, 5000));
    EXPECT_TRUE(bar.running());
    EXPECT_FALSE(session().startupTipAnswered(bar));
}

TEST_F(StartupTip, TipsSwitchedOffShowNoneAndTheMenuTipIsLeftAlone)
{
    settledUser(false);
    E2eProcess &bar = session().start(program("qordock"));
    ASSERT_TRUE(bar.started());
    ASSERT_TRUE(desktop().findWindow(kBarTitle, 15000)) << text(desktop().describeWindows());
    EXPECT_FALSE(desktop().findWindow(kTip, 2000)) << text(desktop().describeWindows());
    openTipFromTheMenu();
    const auto tip = desktop().findWindow(kTip, 10000);
    ASSERT_TRUE(tip) << text(desktop().describeWindows());
    QThread::msleep(1000);
    EXPECT_TRUE(desktop().isViewable(*tip));
    EXPECT_FALSE(session().startupTipAnswered(bar));
}

}  // namespace

// The bar without a task-bar button in a real notification area (trayer): its icon docks into
// the tray, a left click brings the bar forward, a right click opens the bar's menu, and the icon
// leaves with the bar. A bar with a task-bar button has no icon.
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <set>

namespace {

class TrayIconEndToEnd : public E2eTest {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString trayer = QStandardPaths::findExecutable("trayer");
        if (trayer.isEmpty())
            GTEST_SKIP() << "no tray host: the package trayer is not installed";
        tray_ = &session().start(trayer, {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                          "--width", "120", "--heighttype", "pixel", "--height", "28"});
        panel_ = desktop().findWindow("panel", 10000);
        ASSERT_TRUE(panel_) << "trayer did not show its panel\n" << text(desktop().describeWindows());
    }

    // Settings of a bar that has been set up before: no task-bar button, no questions at start.
    void importSettings(bool displayInTaskBar)
    {
        const QString data = session().env().home() + "/qordock-data/";
        ASSERT_TRUE(QDir().mkpath(data));
        const QString path = session().folder() + "/settings.reg";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString dword = QStringLiteral("\"%1\"=dword:%2\n");
        QString reg = QStringLiteral("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock]\n");
        reg += QStringLiteral("\"NotesPath\"=\"%1\"\n").arg(data);
        reg += dword.arg("NumApps", "00000000");
        reg += dword.arg("DisplayInTaskBar", displayInTaskBar ? "00000001" : "00000000");
        reg += dword.arg("ShowTips", "00000000");
        reg += dword.arg("ConfirmExit", "00000000");
        for (const char *tool : {"ClockTool", "MemoryTool", "ResourceTool", "ConfigTool"})
            reg += dword.arg(tool, "00000001");
        ASSERT_EQ(file.write(reg.toUtf8()), reg.toUtf8().size());
        file.close();
        const ToolResult imported = session().run(program("qordock"), {"--import-registry", path});
        ASSERT_TRUE(imported.ok()) << text(imported.describe());
    }

    std::optional<XWindowId> startBar()
    {
        bar_ = &session().start(program("qordock"));
        return desktop().findWindow(QRegularExpression::escape("QorDock Pro V2.1") + ".*", 15000);
    }

    // The bar's icon as the tray shows it: a window of the program inside the panel.
    std::optional<XWindowInfo> dockedIcon()
    {
        for (const XWindowInfo &child : desktop().childWindows(*panel_))
            if (child.viewable && child.title == QLatin1String("qordock") && child.geometry.width() > 4
                && child.geometry.height() > 4)
                return child;
        return std::nullopt;
    }

    std::optional<XWindowInfo> waitForDockedIcon(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        do {
            if (auto icon = dockedIcon())
                return icon;
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }

    // The program's pop-up windows (menus) on the screen now.
    E2eProcess *tray_ = nullptr;
    E2eProcess *bar_ = nullptr;
    std::optional<XWindowId> panel_;
};

TEST_F(TrayIconEndToEnd, TheIconDocksAnswersBothButtonsAndLeavesWithTheBar)
{
    importSettings(false);
    const std::optional<XWindowId> bar = startBar();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());

    const std::optional<XWindowInfo> icon = waitForDockedIcon(5000);
    ASSERT_TRUE(icon) << "no icon in the tray\n" << text(desktop().describeWindows());
    const std::optional<QRect> panel = desktop().windowGeometry(*panel_);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->contains(icon->geometry.center())) << "the icon lies outside the tray";

    // A left click brings the bar forward from behind another program.
    session().start("xmessage", {"-title", "other program", "-buttons", "OK:0", "another program"});
    const std::optional<XWindowId> other = desktop().findWindow("other program", 10000);
    ASSERT_TRUE(other) << text(desktop().describeWindows());
    ASSERT_TRUE(desktop().activate(*other));
    ASSERT_TRUE(desktop().click(icon->geometry.center()));
    QDeadlineTimer deadline(5000);
    while (desktop().activeWindow() != bar && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(desktop().activeWindow(), bar) << "the left click did not bring the bar forward";

    // A right click opens the bar's menu, and Escape closes it.
    const std::set<XWindowId> before = barMenus();
    ASSERT_TRUE(desktop().rightClick(icon->geometry.center()));
    const std::optional<XWindowId> menu = waitForNewMenu(before);
    ASSERT_TRUE(menu) << "the right click opened no menu\n" << text(desktop().describeWindows());
    ASSERT_TRUE(desktop().key("Escape"));
    EXPECT_TRUE(desktop().waitForWindowGone(*menu, 5000));

    // Closing the bar takes its icon out of the tray.
    const ToolResult closed = session().run(program("qordock"), {"--send-command", "40014"}, 20000);
    ASSERT_TRUE(closed.ok()) << text(closed.describe());
    EXPECT_TRUE(bar_->waitForExit(15000)) << "the bar did not end";
    deadline = QDeadlineTimer(5000);
    while (dockedIcon() && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_FALSE(dockedIcon()) << "the icon stayed in the tray";
    EXPECT_TRUE(tray_->running());
}

TEST_F(TrayIconEndToEnd, ABarWithATaskBarButtonHasNoIcon)
{
    importSettings(true);
    ASSERT_TRUE(startBar()) << text(desktop().describeWindows());
    EXPECT_FALSE(waitForDockedIcon(2000)) << "an icon docked although the bar has a task-bar button";
}

}  // namespace

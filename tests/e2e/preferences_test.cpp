// The preferences on a real desktop, used by keyboard as a user would: the bar's command opens
// them, Ctrl+Tab walks the twelve pages, a main group name typed on its page is saved by OK and
// shows on the bar's main tab, and the clock switched off leaves the bar at once.
#include "tests/support/e2e_test.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class PreferencesEndToEnd : public E2eTest {
protected:
    QString shotFolder()
    {
        const QString folder = outputFolder() + "/PreferencesEndToEnd";
        QDir().mkpath(folder);
        return folder;
    }
    // The window's pixels as they are now.
    QImage windowImage(XWindowId id)
    {
        const auto rect = desktop().windowGeometry(id);
        const QImage screen = desktop().grabScreen();
        if (!rect || screen.isNull())
            return {};
        return screen.copy(*rect);
    }
    // Waits until the window shows something else than before, and has finished drawing it.
    QImage waitForChange(XWindowId id, const QImage &before, int timeoutMs = 3000)
    {
        QImage changed;
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            const QImage now = windowImage(id);
            if (!now.isNull() && now != before) {
                if (now == changed)
                    return now;
                changed = now;
            }
            QThread::msleep(100);
        }
        return changed;
    }
    // The settings are saved just after the dialog has gone: waits for them to hold line.
    bool settingsHold(const QString &line, int timeoutMs = 5000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 200) {
            if (exportedSettings().contains(line))
                return true;
            QThread::msleep(200);
        }
        return false;
    }
    QString exportedSettings()
    {
        const QString file = session().env().root() + "/export.reg";
        const ToolResult result = session().run(program("qordock"), {"--export-registry", file}, 20000);
        EXPECT_TRUE(result.ok()) << text(result.describe());
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
};

TEST_F(PreferencesEndToEnd, OpenedByTheCommandWalkedByCtrlTabAndSavedByOk)
{
    const std::optional<XWindowId> bar = startBarAnsweringFirstStart();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());
    QThread::msleep(500);
    const auto barRect = desktop().windowGeometry(*bar);
    ASSERT_TRUE(barRect);
    const QImage barBefore = windowImage(*bar);

    const ToolResult sent = session().run(program("qordock"), {"--send-command", "40019"}, 20000);
    ASSERT_TRUE(sent.ok()) << text(sent.describe());
    const std::optional<XWindowId> prefs = desktop().findWindow("QorDock Preferences", 10000);
    ASSERT_TRUE(prefs) << text(desktop().describeWindows());
    ASSERT_TRUE(desktop().activate(*prefs));
    QThread::msleep(300);

    // Ctrl+Tab shows each page in turn and comes back to the first.
    QImage page = windowImage(*prefs);
    ASSERT_FALSE(page.isNull());
    page.save(shotFolder() + "/page-00.png");
    const QImage first = page;
    for (int i = 1; i <= 12; ++i) {
        ASSERT_TRUE(desktop().key("ctrl+Tab"));
        const QImage next = waitForChange(*prefs, page);
        ASSERT_FALSE(next.isNull()) << "page " << i << " looks like the one before";
        page = next;
        if (i < 12)
            page.save(shotFolder() + QString("/page-%1.png").arg(i, 2, 10, QChar('0')));
    }
    EXPECT_EQ(page, first);

    // On "Titles & Tabs" the label's mnemonic reaches the name, whose text is selected.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(desktop().key("ctrl+Tab"));
    QThread::msleep(300);
    ASSERT_TRUE(desktop().key("alt+m"));
    QThread::msleep(200);
    ASSERT_TRUE(desktop().type("Desk"));
    QThread::msleep(200);
    windowImage(*prefs).save(shotFolder() + "/typed-name.png");
    ASSERT_TRUE(desktop().key("Return"));
    ASSERT_TRUE(desktop().waitForWindowGone(*prefs, 5000)) << text(desktop().describeWindows());

    EXPECT_TRUE(settingsHold("\"MainGroupName\"=\"Desk\"")) << text(exportedSettings());
    // The main tab runs down the bar's left edge; it shows the new name.
    const QImage barAfter = waitForChange(*bar, barBefore);
    ASSERT_FALSE(barAfter.isNull());
    barAfter.save(shotFolder() + "/bar-after.png");
    EXPECT_NE(barAfter.copy(0, 0, 30, barAfter.height()), barBefore.copy(0, 0, 30, barBefore.height()));
}

TEST_F(PreferencesEndToEnd, TheClockSwitchedOffLeavesTheBarAtOnce)
{
    const std::optional<XWindowId> bar = startBarAnsweringFirstStart();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());
    QThread::msleep(800);
    const auto before = desktop().windowGeometry(*bar);
    ASSERT_TRUE(before);
    const QImage barBefore = windowImage(*bar);
    barBefore.save(shotFolder() + "/clock-before.png");

    ASSERT_TRUE(session().run(program("qordock"), {"--send-command", "40019"}, 20000).ok());
    const std::optional<XWindowId> prefs = desktop().findWindow("QorDock Preferences", 10000);
    ASSERT_TRUE(prefs) << text(desktop().describeWindows());
    ASSERT_TRUE(desktop().activate(*prefs));
    QThread::msleep(300);
    // "Tools" is the third page; Tab leaves the tab strip for its first box, "Clock".
    ASSERT_TRUE(desktop().key("ctrl+Tab ctrl+Tab"));
    QThread::msleep(300);
    ASSERT_TRUE(desktop().key("Tab"));
    QThread::msleep(200);
    ASSERT_TRUE(desktop().key("space"));
    QThread::msleep(200);
    windowImage(*prefs).save(shotFolder() + "/clock-unchecked.png");
    ASSERT_TRUE(desktop().key("Return"));
    ASSERT_TRUE(desktop().waitForWindowGone(*prefs, 5000)) << text(desktop().describeWindows());

    const QImage barAfter = waitForChange(*bar, barBefore);
    ASSERT_FALSE(barAfter.isNull()) << "the bar still looks the same";
    barAfter.save(shotFolder() + "/clock-after.png");
    EXPECT_TRUE(settingsHold("\"ClockTool\"=dword:00000000")) << text(exportedSettings());
}

}  // namespace

// The installation: cmake --install into a staging prefix puts the programs, the help book,
// the tips and the desktop's entries in their places, and the installed bar starts on a fresh
// user with its companion and its tips from there.
#include "platform/ipc/remote_window.h"
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Installation = E2eTest;

// The steps build on each other: the copy installed first is the one started, closed and asked for
// its settings later. Assertions stop the test where the next step would have nothing to work on,
// while the expectations over the file lists let every missing file be named in one run.
TEST_F(Installation, AStagedCopyHasEverythingInPlaceAndStartsWithItsOwnTips)
{
    const QString stage = session().env().root() + "/stage";
    // The install command wants the top of the build tree, taken here as the parent of the
    // programs' folder; cleanPath turns "/b/bin/.." into "/b".
    const QString buildDir = QDir::cleanPath(QStringLiteral(QD_BIN_DIR) + "/..");
    const ToolResult installed = session().run("cmake", {"--install", buildDir, "--prefix", stage}, 120000);
    ASSERT_TRUE(installed.ok()) << text(installed.describe());

    for (const char *file : {"bin/qordock", "libexec/miniqor", "share/qordock/QorDock.tps",
                             "share/qordock/help/index.html", "share/applications/qordock.desktop",
                             "share/xsessions/qordock.desktop", "share/qordock/autostart.desktop",
                             "share/icons/hicolor/scalable/apps/qordock.svg", "share/man/man1/qordock.1"})
        EXPECT_TRUE(QFileInfo::exists(stage + "/" + file)) << file;
    EXPECT_TRUE(QFileInfo(stage + "/bin/qordock").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(stage + "/bin/QorDock.tps")) << "nothing of the data beside the program";

    if (const QString validator = QStandardPaths::findExecutable("desktop-file-validate"); !validator.isEmpty()) {
        for (const char *entry : {"share/applications/qordock.desktop", "share/xsessions/qordock.desktop",
                                  "share/qordock/autostart.desktop"}) {
            // The validator can print remarks and still succeed, so its output must be empty as
            // well.
            const ToolResult valid = session().run(validator, {stage + "/" + entry});
            EXPECT_TRUE(valid.ok() && valid.out.trimmed().isEmpty()) << entry << ": " << text(valid.describe())
                                                                     << text(valid.out);
        }
    } else {
        // A missing validator fails the test instead of quietly leaving the entries unchecked.
        ADD_FAILURE() << "desktop-file-validate is missing (Debian package desktop-file-utils)";
    }

    // A fresh user starts the installed bar and answers its questions; the tip stays for them.
    session().answerStartupTips = false;
    const QString installedBar = stage + "/bin/qordock";
    E2eProcess &bar = session().start(installedBar);
    ASSERT_TRUE(bar.started()) << text(bar.startError());
    std::optional<XWindowId> tip;
    QDeadlineTimer deadline(30000);
    // Each round deals with at most one window and looks without waiting, so the questions may
    // come in any order or not at all. The tip is looked for only when none of them is open, and
    // the pause applies only to such rounds.
    while (!deadline.hasExpired() && !tip) {
        // A bar that has ended fails the test at once, not after the full 30 seconds.
        ASSERT_TRUE(bar.running()) << text(bar.stderrText());
        if (auto dialog = desktop().findWindow("Data Path", 0)) {
            desktop().activate(*dialog);
            desktop().key("Return");
            desktop().waitForWindowGone(*dialog, 3000);
        } else if (auto question = desktop().findWindow("QorDock Setup", 0)) {
            desktop().activate(*question);
            desktop().key("n");
            desktop().waitForWindowGone(*question, 3000);
        } else if (auto box = desktop().findWindow("QorDock", 0)) {
            desktop().activate(*box);
            desktop().key("Return");
            desktop().waitForWindowGone(*box, 3000);
        } else {
            tip = desktop().findWindow("Tip of the Day", 0);
            QThread::msleep(100);
        }
    }
    ASSERT_TRUE(tip) << text(desktop().describeWindows());
    // The title is a pattern, so the dot in V2.1 has to be escaped to stand for itself.
    ASSERT_TRUE(desktop().findWindow(QRegularExpression::escape("QorDock Pro V2.1"), 0));
    const QString folder = outputFolder() + "/Installation";
    QDir().mkpath(folder);
    desktop().screenshot(folder + "/installed-tip.png");
    ASSERT_TRUE(desktop().activate(*tip));
    ASSERT_TRUE(desktop().key("Return"));
    ASSERT_TRUE(desktop().waitForWindowGone(*tip, 5000));

    // The companion it started is the installed one.
    std::optional<platform::RemoteWindow> companion;
    // The pause sits in the loop's last clause, so it comes after each look and before the next
    // check of the time.
    for (QDeadlineTimer wait(10000); !companion && !wait.hasExpired(); QThread::msleep(50))
        companion = platform::FindWindow("MINIQOR", {});
    ASSERT_TRUE(companion) << "no companion";
    // The exe link leads to the file the process really runs. Resolving both sides keeps symbolic
    // links in the path from making equal files look different, and a companion run from another
    // folder is told apart.
    EXPECT_EQ(QFileInfo("/proc/" + QString::number(companion->pid) + "/exe").canonicalFilePath(),
              QFileInfo(stage + "/libexec/miniqor").canonicalFilePath());

    // Closing saves the tip position: it moved on, so the installed tips file was read.
    ASSERT_NO_FATAL_FAILURE(closeBarAnsweringYes(installedBar));
    // The bar must have ended before the export below, which is a second process and can read only
    // what the first has saved.
    ASSERT_TRUE(bar.waitForExit(15000)) << text(bar.describe());
    const QString exported = session().env().root() + "/after.reg";
    const ToolResult result = session().run(installedBar, {"--export-registry", exported}, 20000);
    ASSERT_TRUE(result.ok()) << text(result.describe());
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    // The value is eight hexadecimal digits: 0000000c would be read as 12. Anything above 0 shows
    // that the position moved.
    const QRegularExpressionMatch tips = QRegularExpression("\"Tips\"=dword:([0-9a-f]{8})").match(saved);
    ASSERT_TRUE(tips.hasMatch()) << text(saved);
    EXPECT_GT(tips.captured(1).toUInt(nullptr, 16), 0u);
}

}  // namespace

// The import of a group from the desktop's application menu and the export of a bar group to
// it, on a real X server with the bar's own Program Manager.
#include "platform/shell/desktop_entry.h"
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using ProgmanE2e = E2eTest;

// Creates a do-nothing shell script that its owner may execute, and returns its full path. The
// test puts that path into an Exec line and later looks for it in the settings and in the exported
// entry.
QString writeProgram(const TempEnv &env, const QString &name)
{
    const QString path = env.writeFile("bin/" + name, "#!/bin/sh\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The bar's settings as REGEDIT4 text.
QString exportedSettings(XSession &session, const QString &program)
{
    const QString file = session.folder() + "/settings.reg";
    // Removes an earlier export, so that a failed run can't pass off old settings as the current
    // ones.
    QFile::remove(file);
    const ToolResult result = session.run(program, {"--export-registry", file}, 20000);
    EXPECT_TRUE(result.ok()) << text(result.describe());
    QFile in(file);
    // A file that can't be opened gives an empty string, which fails the caller's checks for
    // expected lines.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

// Follows one item both ways: a desktop entry becomes a bar group through the import dialog, the
// group is checked in the exported settings, and the group's menu then writes it out as new
// desktop files. The second entry, in another category, shows that only the chosen group is taken.
TEST_F(ProgmanE2e, GroupImportedFromTheMenuAndExportedBack)
{
    const TempEnv &env = session().env();
    const QString cards = writeProgram(env, "cards");
    const QString editor = writeProgram(env, "editor");
    env.writeFile("apps/applications/test-cards.desktop",
                  ("[Desktop Entry]\nType=Application\nName=Cards\nExec=" + cards
                   + " --deal\nCategories=Game;CardGame;\n")
                      .toUtf8());
    env.writeFile("apps/applications/test-editor.desktop",
                  ("[Desktop Entry]\nType=Application\nName=Editor\nExec=" + editor
                   + " %F\nCategories=Utility;TextEditor;\n")
                      .toUtf8());
    // Must come before the bar starts, since a process gets its environment at launch. It replaces
    // the system's data folders, so the applications installed there stay out of the import;
    // entries are looked up in the "applications" folder below it.
    session().setChildVariable("XDG_DATA_DIRS", env.root() + "/apps");

    const std::optional<XWindowId> barWindow = startBarAnsweringFirstStart();
    ASSERT_TRUE(barWindow) << text(desktop().describeWindows());

    // The command no menu carries any more opens the dialog.
    E2eProcess &send = session().start(program("qordock"), {"--send-command", "40031"});
    // The command runs as a process of its own and isn't waited for; the dialog's appearance is
    // the sign that it arrived.
    ASSERT_TRUE(send.started());
    const std::optional<XWindowId> dialog = desktop().findWindow("Program Manager Import", 15000);
    ASSERT_TRUE(dialog) << text(desktop().describeWindows());
    QThread::msleep(500);
    const QString folder = outputFolder() + "/ProgmanE2e";
    QDir().mkpath(folder);
    desktop().screenshot(folder + "/import-dialog.png");

    // "I&mport >>" next to the groups: the first group, Game, with its item.
    ASSERT_TRUE(desktop().activate(*dialog));
    ASSERT_TRUE(desktop().key("alt+m"));
    // Time for the import to finish before the dialog is activated again for its closing key.
    QThread::msleep(800);
    ASSERT_TRUE(desktop().activate(*dialog));
    ASSERT_TRUE(desktop().key("Return"));   // &Close
    ASSERT_TRUE(desktop().waitForWindowGone(*dialog, 5000)) << text(desktop().describeWindows());
    desktop().screenshot(folder + "/bar-after-import.png");

    // The bar is still running here, so these checks also require that the import was saved
    // without waiting for the bar to close.
    const QString settings = exportedSettings(session(), program("qordock"));
    EXPECT_TRUE(settings.contains("\"Name\"=\"Game\"")) << text(settings);
    // The Exec line is stored in two parts: the program's path here and its argument "--deal" as
    // the command line below.
    EXPECT_TRUE(settings.contains("\"TheApp\"=\"" + cards + "\"")) << text(settings);
    EXPECT_TRUE(settings.contains("\"CommandLine\"=\"--deal\"")) << text(settings);
    EXPECT_FALSE(settings.contains(editor)) << "only the first group was imported";

    // Back in the main group, the new group's tab is the last one of the tab strip; its item
    // menu exports the group.
    ASSERT_TRUE(desktop().activate(*barWindow));
    ASSERT_TRUE(desktop().key("Escape"));
    QThread::msleep(700);
    const auto rect = desktop().windowGeometry(*barWindow);
    ASSERT_TRUE(rect);
    const QImage shot = desktop().grabScreen();
    ASSERT_FALSE(shot.isNull());
    const int tabX = rect->left() + 14;
    // -1 means not found. The scan goes up one column of the tab strip from 6 pixels above the
    // bar's bottom edge, and stops at the first pixel that isn't the grey (192, 192, 192): the
    // lower edge of the last tab.
    int lastTabBottom = -1;
    for (int y = rect->bottom() - 6; y > rect->top() + 30 && lastTabBottom < 0; --y)
        if (QColor(shot.pixel(tabX, y)) != QColor(192, 192, 192))
            lastTabBottom = y;
    ASSERT_GT(lastTabBottom, 0);
    // 25 pixels above that edge lies within the tab: an edge found at y = 400 gives a click at y =
    // 375.
    ASSERT_TRUE(desktop().rightClick(QPoint(tabX, lastTabBottom - 25)));
    QThread::msleep(500);
    desktop().screenshot(folder + "/item-menu.png");
    ASSERT_TRUE(desktop().key("e"));   // "&Export..."
    const std::optional<XWindowId> question = desktop().findWindow("QorDock", 5000);
    ASSERT_TRUE(question) << text(desktop().describeWindows());
    desktop().screenshot(folder + "/export-question.png");
    ASSERT_TRUE(desktop().activate(*question));
    ASSERT_TRUE(desktop().key("Return"));   // Yes
    desktop().waitForWindowGone(*question, 5000);

    const QDir applications(env.dataHome() + "/applications");
    // The files may appear some time after the question has closed, so the folder is polled for up
    // to 5 s. On a timeout the list stays empty and the size check below fails.
    QDeadlineTimer deadline(5000);
    QStringList written;
    while (written.isEmpty() && !deadline.hasExpired()) {
        written = applications.entryList({"qordock-game-*.desktop"}, QDir::Files);
        QThread::msleep(100);
    }
    ASSERT_EQ(written.size(), 1) << text(desktop().describeWindows());
    const auto entry = platform::readDesktopEntry(applications.filePath(written[0]));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Cards");
    // The exported entry must give back the same program and argument that the import had split
    // apart.
    EXPECT_EQ(entry->command(), (QStringList{cards, "--deal"}));
    // Besides the item's entry, the group needs one menu file to place it in the menu and one
    // directory entry to describe it.
    EXPECT_EQ(QDir(env.configHome() + "/menus/applications-merged").entryList({"qordock-game-*.menu"}).size(), 1);
    EXPECT_EQ(QDir(env.dataHome() + "/desktop-directories").entryList({"qordock-game-*.directory"}).size(), 1);
}

}  // namespace

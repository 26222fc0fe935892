/*
 * Checks how desktop entry files are collected from the applications folders, filtered by
 * category, matched to a program and read as shortcuts. The fixture points the data folders and
 * PATH into a temporary tree; each test writes its files there and then calls the lookups. Results
 * depend on environment variables as well as files, and tests that change a variable between two
 * calls expect the second answer to follow it. The last test needs no environment and checks shell
 * quoting alone.
 */
#include "platform/shell/desktop_entry_index.h"
#include "platform/shell/file_description.h"
#include "platform/shell/shortcut.h"
#include "tests/support/temp_env.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Text of an application entry. The extra bytes are appended unchanged to the same group, so each
// line in them must bring its own newline.
QByteArray entry(const QString &name, const QString &exec, const QString &categories,
                 const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8()
           + "\nCategories=" + categories.toUtf8() + "\n" + extra;
}

// A fresh environment whose only applications folders are the test's own.
class InstalledEntries : public ::testing::Test {
protected:
    // Folder order matters: sys1 is searched before sys2. The C locale selects the plain Name, the
    // unset desktop makes OnlyShowIn entries drop out whatever session runs the tests, and the
    // narrow PATH keeps the host's programs from being found.
    void SetUp() override
    {
        env.set("XDG_DATA_DIRS", env.root() + "/sys1:" + env.root() + "/sys2");
        env.set("LC_ALL", "C");
        env.unset("XDG_CURRENT_DESKTOP");
        env.set("PATH", env.root() + "/bin");
    }
    // Creates an executable file in the only PATH folder and returns its absolute path. Without
    // the execute bit a PATH search would pass it over.
    QString program(const QString &name)
    {
        const QString path = env.writeFile("bin/" + name, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Joins id and name, so that one list comparison checks which file won each id and in what
    // order the entries come.
    QStringList names(const std::vector<InstalledEntry> &entries)
    {
        QStringList out;
        for (const InstalledEntry &e : entries)
            out << e.id + "=" + e.entry.name;
        return out;
    }
    TempEnv env;
};

TEST_F(InstalledEntries, UserFolderWinsOverSystemFoldersByDesktopFileId)
{
    env.writeFile("data/applications/calc.desktop", entry("User Calc", "calc", "Utility;Calculator;"));
    env.writeFile("sys1/applications/calc.desktop", entry("System Calc", "calc", "Utility;Calculator;"));
    env.writeFile("sys1/applications/editor.desktop", entry("Sys1 Editor", "ed", "Utility;TextEditor;"));
    env.writeFile("sys2/applications/editor.desktop", entry("Sys2 Editor", "ed", "TextEditor;"));
    // The subfolder becomes part of the id with a dash for the slash, giving kde-games.desktop.
    // The file lying directly in the folder is the one expected to win.
    env.writeFile("sys2/applications/kde/games.desktop", entry("Cards", "cards", "Game;CardGame;"));
    env.writeFile("sys2/applications/kde-games.desktop", entry("Shadowed", "x", "Game;CardGame;"));
    env.writeFile("sys2/applications/notes.txt", entry("Not an entry file", "x", "Utility;"));

    EXPECT_EQ(names(installedDesktopEntries()),
              (QStringList{"calc.desktop=User Calc", "editor.desktop=Sys1 Editor",
                           "kde-games.desktop=Shadowed"}))
        << "kde/games.desktop and kde-games.desktop share an id; the first one read wins";
    EXPECT_EQ(names(desktopEntriesInCategory("Calculator")), QStringList{"calc.desktop=User Calc"});
    EXPECT_EQ(names(desktopEntriesInCategory("TextEditor")), QStringList{"editor.desktop=Sys1 Editor"});
    EXPECT_TRUE(desktopEntriesInCategory("Calc").empty()) << "categories match whole words";
}

TEST_F(InstalledEntries, HiddenInAnEarlierFolderHidesTheIdEverywhere)
{
    // This entry has neither Name nor Exec, yet it must still claim the id. If hidden entries were
    // dropped before ids are compared, the Mixer from sys1 would appear.
    env.writeFile("data/applications/mixer.desktop", "[Desktop Entry]\nHidden=true\n");
    env.writeFile("sys1/applications/mixer.desktop", entry("Mixer", "mixer", "AudioVideo;Mixer;"));
    EXPECT_TRUE(installedDesktopEntries().empty());
}

TEST_F(InstalledEntries, CategoryFinderLeavesOutWhatIsNotShownOrNotInstalled)
{
    program("present");
    // No program named a exists on PATH, yet this entry is listed: only a TryExec that cannot be
    // found counts as not installed.
    env.writeFile("sys1/applications/a.desktop", entry("Shown", "a", "Game;"));
    env.writeFile("sys1/applications/b.desktop", entry("NoDisplay", "b", "Game;", "NoDisplay=true\n"));
    env.writeFile("sys1/applications/c.desktop", entry("OnlyKDE", "c", "Game;", "OnlyShowIn=KDE;\n"));
    env.writeFile("sys1/applications/d.desktop", entry("Missing", "d", "Game;", "TryExec=absent\n"));
    env.writeFile("sys1/applications/e.desktop", entry("Present", "e", "Game;", "TryExec=present\n"));
    // Has the right category but is a Link, so the finder leaves it out.
    env.writeFile("sys1/applications/f.desktop",
                  "[Desktop Entry]\nType=Link\nName=Link\nURL=http://x\nCategories=Game;\n");
    EXPECT_EQ(names(desktopEntriesInCategory("Game")),
              (QStringList{"a.desktop=Shown", "e.desktop=Present"}));
    // The variable is a colon-separated list, and a match with any of its names is enough. KDE
    // stands second here, and c.desktop now appears.
    env.set("XDG_CURRENT_DESKTOP", "ubuntu:KDE");
    EXPECT_EQ(names(desktopEntriesInCategory("Game")),
              (QStringList{"a.desktop=Shown", "c.desktop=OnlyKDE", "e.desktop=Present"}));
}

TEST_F(InstalledEntries, FindsTheEntryThatRunsAProgram)
{
    const QString calc = program("gcalc");
    const QString other = program("other");
    env.writeFile("sys1/applications/calc.desktop", entry("Calculator", "gcalc %U", "Utility;"));
    env.writeFile("sys1/applications/abs.desktop", entry("Absolute", other + " --x", "Utility;"));
    // The program name starts with gcalc, so a prefix comparison would wrongly match it.
    env.writeFile("sys1/applications/help.desktop",
                  entry("Helper", "gcalc-helper", "Utility;", "NoDisplay=true\n"));

    // An empty name stands for no entry found; fileDescription is expected to give an empty string
    // in the same cases.
    struct {
        QString program;
        QString name;
    } cases[] = {
        {calc, "Calculator"},          // an absolute path, the entry names it bare
        {"gcalc", "Calculator"},       // a bare name, found on PATH
        {other, "Absolute"},           // the entry names the absolute path
        {"other", "Absolute"},
        {env.root() + "/elsewhere/gcalc", ""},  // same file name, another program
        {"nothing", ""},
    };
    for (const auto &c : cases) {
        const std::optional<InstalledEntry> e = desktopEntryForProgram(c.program);
        EXPECT_EQ(e ? e->entry.name : QString(), c.name) << c.program.toStdString();
        EXPECT_EQ(fileDescription(c.program), c.name) << c.program.toStdString();
    }
}

TEST_F(InstalledEntries, PrefersThePlainEntryAndLooksThroughEnv)
{
    program("settings");
    program("viewer");
    // Comes first by file name but passes a fixed argument. The entry in b-main has only a field
    // code, which disappears, so it is the plain one and must be preferred.
    env.writeFile("sys1/applications/a-panel.desktop", entry("Mouse Panel", "settings mouse", "Settings;"));
    env.writeFile("sys1/applications/b-main.desktop", entry("Settings", "settings %U", "Settings;"));
    // The assignment and the -u option with its operand must be skipped before viewer is
    // recognised as the program.
    env.writeFile("sys1/applications/c-view.desktop",
                  entry("Viewer", "env GDK_BACKEND=x11 -u LANG viewer %f", "Graphics;"));
    EXPECT_EQ(fileDescription("settings"), "Settings");
    EXPECT_EQ(fileDescription("viewer"), "Viewer");
}

TEST_F(InstalledEntries, FileDescriptionThroughASymbolicLinkToTheProgram)
{
    const QString real = program("realprog");
    const QString link = env.root() + "/links/alias";
    // The folder must exist before the link is made, since QFile::link creates no folders. The
    // link's own name matches no entry and is not on PATH, so only its target can lead to the
    // description.
    QDir().mkpath(env.root() + "/links");
    ASSERT_TRUE(QFile::link(real, link));
    env.writeFile("sys1/applications/r.desktop", entry("Real Program", "realprog", "Utility;"));
    EXPECT_EQ(fileDescription(link), "Real Program");
}

TEST_F(InstalledEntries, ReadsAShortcut)
{
    const QString editor = program("editor");
    const QString path = env.writeFile(
        "home/Desktop/Edit.DESKTOP",
        "[Desktop Entry]\nType=Application\nName=Edit Notes\nName[de]=Notizen\n"
        "Exec=editor --line 3 \"my notes.txt\" %F\nPath=/srv/notes\nIcon=/usr/share/icons/e.png\n");
    ASSERT_TRUE(isShortcutPath(path));
    std::optional<Shortcut> s = readShortcut(path);
    ASSERT_TRUE(s);
    // The bare name in Exec is resolved through PATH to the absolute path.
    EXPECT_EQ(s->target, editor);
    EXPECT_EQ(s->workingDirectory, "/srv/notes");
    EXPECT_EQ(s->icon, "/usr/share/icons/e.png");
    EXPECT_EQ(s->name, "Edit Notes");
    // The list holds the words with quotes removed and %F dropped; the arguments string below
    // quotes them again for a shell, only where a word needs it.
    EXPECT_EQ(s->argumentList, (QStringList{"--line", "3", "my notes.txt"}));
    EXPECT_EQ(s->arguments, "--line 3 'my notes.txt'");

    // The same file is read again under another locale; de_DE has no name of its own and falls
    // back to Name[de].
    env.set("LC_ALL", "de_DE.UTF-8");
    s = readShortcut(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "Notizen");
}

TEST_F(InstalledEntries, ShortcutEdgeCases)
{
    // The entry has no Type key either and is still accepted.
    const QString unknown = env.writeFile("a/unknown.desktop", "[Desktop Entry]\nExec=not-on-path x\n");
    std::optional<Shortcut> s = readShortcut(unknown);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->target, "not-on-path") << "a program not found stays as written";
    EXPECT_EQ(s->name, "unknown") << "no Name: the file's base name";

    const QString link = env.writeFile("a/site.desktop",
                                       "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/\n");
    s = readShortcut(link);
    ASSERT_TRUE(s);
    // For a Link the URL takes the place of the program as target.
    EXPECT_EQ(s->target, "https://example.org/");

    EXPECT_FALSE(readShortcut(env.writeFile("a/bad.desktop", "not an entry\n")));
    EXPECT_FALSE(readShortcut(env.root() + "/a/missing.desktop"));
    // The answer comes from the path's ending alone, in any letter case; neither of these files is
    // created.
    EXPECT_FALSE(isShortcutPath("/x/notes.txt"));
    EXPECT_TRUE(isShortcutPath("/x/APP.Desktop"));
}

TEST(ShellQuote, RoundTripsThroughShellSplitting)
{
    EXPECT_EQ(shellQuote("plain-word_1.txt"), "plain-word_1.txt");
    // An empty word must be quoted, or it would vanish when the shell splits the line.
    EXPECT_EQ(shellQuote(""), "''");
    // A single quote cannot stand inside single quotes, so the quoting closes, adds an escaped
    // quote and opens again.
    EXPECT_EQ(shellQuote("it's here"), "'it'\\''s here'");
    EXPECT_EQ(shellQuote("$HOME;rm"), "'$HOME;rm'");
}

}  // namespace

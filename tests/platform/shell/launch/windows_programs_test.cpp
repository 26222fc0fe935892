/*
 * Checks how Windows program names lead to programs installed on a freedesktop system. A name maps
 * to a WindowsProgram, counterpartEntry picks a .desktop entry for it, and launchWindowsProgram or
 * shellExecute opens that entry with its parameters turned into file URIs. The fixture writes
 * made-up entries into a temporary data folder and reads back what the recording opener collected,
 * so a test must install its entries before it launches. Winhelp takes another path and opens the
 * help book.
 */
#include "platform/shell/help_book.h"
#include "platform/shell/launch_association.h"
#include "platform/shell/opener_recording.h"
#include "platform/shell/paths.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/windows_programs.h"
#include "platform/win_constants.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class WindowsProgramsTest : public ::testing::Test {
protected:
    // Points the desktop-entry search at the folder entry() writes to and fixes locale, desktop
    // and PATH, so that the settings of the machine running the tests don't change which entry is
    // picked.
    void SetUp() override
    {
        env.set("XDG_DATA_DIRS", env.root() + "/sys");
        env.set("LC_ALL", "C");
        env.unset("XDG_CURRENT_DESKTOP");
        env.set("PATH", "/usr/bin:/bin");
    }
    // Writes one .desktop file and returns its full path, which the tests compare with the entry
    // found. Text in extra goes after the Categories line, so it has to be complete key=value
    // lines ending in a newline.
    QString entry(const QString &id, const QString &name, const QString &categories,
                  const QString &extra = {})
    {
        return env.writeFile("sys/applications/" + id,
                             ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true %F\nCategories="
                              + categories + "\n" + extra).toUtf8());
    }
    TempEnv env;
    // No test hands this to the launcher; having it alive is enough for launches to show up in
    // calls().
    RecordingOpener opened;
};

TEST_F(WindowsProgramsTest, NamesInAnyCaseWithOrWithoutFolderAndExtension)
{
    // Folders are cut at either kind of slash and a missing .EXE is accepted, but what remains
    // must match as a whole: .COM is another extension, and MYNOTEPAD merely ends in a known name.
    struct Case {
        const char *text;
        std::optional<WindowsProgram> program;
    } cases[] = {
        {"NOTEPAD.EXE", WindowsProgram::Notepad},
        {"notepad", WindowsProgram::Notepad},
        {"C:\\WINDOWS\\Notepad.Exe", WindowsProgram::Notepad},
        {"/opt/win/SOL.EXE", WindowsProgram::Sol},
        {"explorer.exe", WindowsProgram::Explorer},
        {"DRVSPACE.EXE", WindowsProgram::Drvspace},
        {"WINHELP", WindowsProgram::Winhelp},
        {"NOTEPAD.COM", std::nullopt},
        {"MYNOTEPAD.EXE", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(windowsProgramFromName(c.text), c.program) << c.text;
}

TEST_F(WindowsProgramsTest, EachProgramFindsItsCategory)
{
    const QString files = entry("files.desktop", "Files", "System;FileManager;");
    const QString settings = entry("settings.desktop", "System Settings", "Settings;");
    // A second Settings entry that sorts first by file name. Control must still resolve to
    // settings.desktop, so taking the first match in the folder is not enough.
    entry("a-panel.desktop", "Mouse", "Settings;HardwareSettings;");
    const QString editor = entry("editor.desktop", "Editor", "Utility;TextEditor;");
    const QString paint = entry("paint.desktop", "Paint", "Graphics;RasterGraphics;");
    const QString calc = entry("calc.desktop", "Calculator", "Utility;Calculator;");
    entry("a-archiver.desktop", "Archiver", "Utility;Archiving;");
    // Utility is also a category of the editor, calculator, archiver and disk entries, so the
    // category alone cannot single this one out for Charmap.
    const QString charmap = entry("chars.desktop", "Characters", "Utility;");
    const QString cards = entry("cards.desktop", "Solitaire", "Game;CardGame;");
    const QString mines = entry("mines.desktop", "Mines", "Game;LogicGame;");
    const QString mixer = entry("mixer.desktop", "Volume", "AudioVideo;Audio;Mixer;");
    // Nothing in the categories speaks of disks; the generic name is what sets this entry apart
    // for Scandskw and Drvspace.
    const QString disks = entry("disks.desktop", "Disks", "Utility;", "GenericName=Disk Utility\n");
    // Has the right category but NoDisplay=true, so Calc must still give calc.desktop.
    entry("hidden-calc.desktop", "Hidden", "Calculator;", "NoDisplay=true\n");

    struct Case {
        WindowsProgram program;
        QString entry;
    } cases[] = {
        {WindowsProgram::Explorer, files},  {WindowsProgram::Control, settings},
        {WindowsProgram::Notepad, editor},  {WindowsProgram::Sysedit, editor},
        {WindowsProgram::Wordpad, editor},  {WindowsProgram::Mspaint, paint},
        {WindowsProgram::Calc, calc},       {WindowsProgram::Charmap, charmap},
        {WindowsProgram::Sol, cards},       {WindowsProgram::Freecell, cards},
        {WindowsProgram::Winmine, mines},   {WindowsProgram::Regedit, editor},
        {WindowsProgram::Sndvol32, mixer},  {WindowsProgram::Scandskw, disks},
        {WindowsProgram::Drvspace, disks},
    };
    for (const Case &c : cases) {
        const std::optional<InstalledEntry> found = counterpartEntry(c.program);
        // Stops here when nothing is found, because the next line dereferences the result.
        ASSERT_TRUE(found) << int(c.program);
        EXPECT_EQ(found->filePath, c.entry) << int(c.program);
    }
    // Winhelp has no counterpart even with all these entries installed; its launch is covered by
    // the help book test below.
    EXPECT_FALSE(counterpartEntry(WindowsProgram::Winhelp));

    // A word processor is preferred to a text editor; a file-system tool to a disk utility.
    const QString writer = entry("writer.desktop", "Writer", "Office;WordProcessor;");
    const QString parted = entry("zparted.desktop", "Partitions", "System;Filesystem;");
    // The two entries were added after earlier lookups, so this also needs counterpartEntry to
    // notice new files. Both sort after the entries they replace (writer after editor, zparted
    // after disks), so file order does not explain the choice.
    EXPECT_EQ(counterpartEntry(WindowsProgram::Wordpad)->filePath, writer);
    EXPECT_EQ(counterpartEntry(WindowsProgram::Scandskw)->filePath, parted);
}

TEST_F(WindowsProgramsTest, NoCounterpartIsFileNotFound)
{
    // An editor is installed, yet it must not stand in for a calculator, a paint program or a card
    // game.
    entry("editor.desktop", "Editor", "TextEditor;");
    for (WindowsProgram p : {WindowsProgram::Calc, WindowsProgram::Mspaint, WindowsProgram::Sol}) {
        const LaunchResult result = launchWindowsProgram(p, {}, {});
        EXPECT_EQ(result.error, ERROR_FILE_NOT_FOUND);
    }
    // The same failure has to come through when the program is given by name, and neither route
    // may reach the opener.
    EXPECT_EQ(shellExecute({"", "CALC.EXE", "", "", 1}).error, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(opened.calls().empty());
}

TEST_F(WindowsProgramsTest, ShellExecuteRunsTheCounterpartWithItsFiles)
{
    const QString files = entry("files.desktop", "Files", "FileManager;");
    const QString editor = entry("editor.desktop", "Editor", "TextEditor;");
    const QString settings = entry("settings.desktop", "Settings", "Settings;");
    const QString panel = env.writeFile("panel.desktop", "[Desktop Entry]\nType=Application\nName=P\nExec=true\n");
    // Covers three forms of file parameter: a plain drive path, a quoted path with a space, and a
    // relative name that is resolved against the working directory given in the fourth field.
    ASSERT_TRUE(shellExecute({"", "NOTEPAD", "C:\\A.TXT \"C:\\Program Files\\b c.txt\" rel.txt", env.root(), 1}).ok());
    // An unknown drive and a missing folder are refused before anything is opened, so these two
    // requests leave no entry in calls().
    EXPECT_EQ(shellExecute({"", "EXPLORER.EXE", "Q:\\", "", 1}).error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(shellExecute({"", "EXPLORER.EXE", env.root() + "/none", "", 1}).error, ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(shellExecute({"", "explorer.exe", "/e,C:\\", "", 1}).ok());
    ASSERT_TRUE(shellExecute({"", "EXPLORER.EXE", "", "", 1}).ok());
    ASSERT_TRUE(shellExecute({"", "CONTROL.EXE", "", "", 1}).ok());
    // The parameter names a .desktop file outside the applications folder. That entry itself is
    // opened, in place of the general settings program.
    ASSERT_TRUE(shellExecute({"", "CONTROL.EXE", panel, "", 1}).ok());
    // Regedit opens the file this provider names in the text editor. The file is never created
    // here, as only its URI is compared.
    setSettingsExportProvider([&] { return std::optional<QString>(env.root() + "/settings.reg"); });
    ASSERT_TRUE(shellExecute({"", "REGEDIT.EXE", "", "", 1}).ok());
    // The provider refers to the fixture's env, so it is removed before env goes away.
    setSettingsExportProvider({});

    const std::vector<OpenerCall> calls = opened.calls();
    // Eight requests were made and two were refused, which leaves six calls in request order. The
    // indexing below relies on this count.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], (OpenerCall{OpenerCall::DesktopEntry, editor,
                                    {"file:///A.TXT", "file:///Program%20Files/b%20c.txt",
                                     fileUri(env.root() + "/rel.txt")},
                                    env.root()}));
    EXPECT_EQ(calls[1], (OpenerCall{OpenerCall::DesktopEntry, files, {"file:///"}, {}}));
    EXPECT_EQ(calls[2], (OpenerCall{OpenerCall::DesktopEntry, files, {fileUri(homeDirectory())}, {}}));
    EXPECT_EQ(calls[3], (OpenerCall{OpenerCall::DesktopEntry, settings, {}, {}}));
    EXPECT_EQ(calls[4], (OpenerCall{OpenerCall::DesktopEntry, panel, {}, {}}));
    EXPECT_EQ(calls[5], (OpenerCall{OpenerCall::DesktopEntry, editor, {fileUri(env.root() + "/settings.reg")}, {}}));
}

TEST_F(WindowsProgramsTest, AProgramOfThatNameFoundAsGivenWins)
{
    entry("editor.desktop", "Editor", "TextEditor;");
    const QString own = env.writeFile("bin/NOTEPAD.EXE", "#!/bin/sh\nexit 0\n");
    // Without the execute bit the file could not be started as a program of its own.
    QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner);
    const LaunchResult result = shellExecute({"", own, "", "", 1});
    ASSERT_TRUE(result.ok());
    // A process was started directly and the opener saw nothing, although an editor was installed
    // as counterpart.
    EXPECT_TRUE(result.process);
    EXPECT_TRUE(opened.calls().empty());
}

TEST_F(WindowsProgramsTest, WindowsParameterSplitting)
{
    // Runs of spaces separate once, quotes keep a space inside an argument, and neither backslash
    // nor apostrophe is special as it would be in a Unix shell.
    EXPECT_EQ(splitWindowsParameters("a  \"b c\" C:\\X\\it's"), (QStringList{"a", "b c", "C:\\X\\it's"}));
    EXPECT_EQ(splitWindowsParameters(""), QStringList());
    // Empty quotes are one empty argument, while empty input above is no argument at all.
    EXPECT_EQ(splitWindowsParameters("\"\""), QStringList{""});
    // An unclosed quote gives no list, which callers can tell apart from an empty one.
    EXPECT_FALSE(splitWindowsParameters("\"open"));
    EXPECT_EQ(nativePathFromWindows("C:\\DATA\\A.TXT"), "/DATA/A.TXT");
    EXPECT_EQ(nativePathFromWindows("c:"), "/");
    EXPECT_EQ(nativePathFromWindows("Q:\\X"), "Q:\\X");  // no such drive
    // Without a drive letter the text is left alone, backslash included.
    EXPECT_EQ(nativePathFromWindows("rel\\a"), "rel\\a");
}

TEST_F(WindowsProgramsTest, HelpBookAddressesAndWinhelp)
{
    EXPECT_EQ(helpBookUri(std::nullopt), fileUri(programDirectory() + "help/index.html"));
    EXPECT_EQ(helpBookUri(12), fileUri(programDirectory() + "help/index.html") + "#context-12");
    // The help book may or may not lie beside the test program, so the expected outcome is chosen
    // by looking for it first.
    const bool installed = QFile::exists(helpBookPath());
    const LaunchResult result = launchWindowsProgram(WindowsProgram::Winhelp, {}, {});
    if (installed) {
        ASSERT_TRUE(result.ok());
        ASSERT_EQ(opened.calls().size(), 1u);
        EXPECT_EQ(opened.calls()[0].target, helpBookUri(std::nullopt));
    } else {
        EXPECT_EQ(result.error, ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(opened.calls().empty());
    }
}

}  // namespace

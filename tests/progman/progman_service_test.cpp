/*
 * Tests the built-in Program Manager, which offers the desktop's application menu as groups and
 * turns DDE commands into menu folders and desktop entries. SetUp() builds a small menu of its own
 * inside the test environment and registers the service, so that the bar's import and export
 * commands reach it without a fake server. Some tests go through the bar, others call
 * ProgmanService directly with command strings, and the results are read back from the bar's items
 * or from the written files. AddItem writes into the service's current group, so a CreateGroup or
 * ShowGroup has to come before it.
 */
#include "tests/progman/progman_fixture.h"

#include "launch/launch_engine.h"
#include "platform/shell/app_menu_folder.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/opener_recording.h"
#include "platform/shell/shortcut.h"
#include "platform/shell/windows_programs.h"
#include "progman/progman_answers.h"
#include "progman/progman_service.h"

#include <QFile>
#include <QFileInfo>

using namespace progmantest;

namespace {

// Puts the real service in the place of the fake one. The data folders point into the test
// environment, so the menu's contents are known down to the single entry.
class BuiltinProgman : public ProgmanTest {
protected:
    void SetUp() override
    {
        ProgmanTest::SetUp();
        env.set("XDG_DATA_DIRS", env.root() + "/sys");
        // Desktop entries may be limited to certain desktops. With the variable unset, the result
        // does not depend on the desktop the tests are run under.
        env.unset("XDG_CURRENT_DESKTOP");
        editor = program("editor");
        calculator = program("calculator");
        const QString game = program("cards");
        // The %F stands for the files to open and must not turn up in an imported command line. Of
        // the two categories, Utility becomes a group and TextEditor does not.
        env.writeFile("sys/applications/test-editor.desktop",
                      ("[Desktop Entry]\nType=Application\nName=Test Editor\nExec=" + editor
                       + " --new-window %F\nPath=/tmp\nIcon=accessories-text-editor\n"
                         "Categories=Utility;TextEditor;\n")
                          .toUtf8());
        env.writeFile("sys/applications/test-calculator.desktop",
                      ("[Desktop Entry]\nType=Application\nName=Calculator\nExec=" + calculator
                       + "\nIcon=" + env.root() + "/icons/calc.png\nCategories=Utility;\n")
                          .toUtf8());
        // Has neither Path nor Icon, and its quoted argument holds a space, so the quoting has to
        // survive the import.
        env.writeFile("sys/applications/test-cards.desktop",
                      ("[Desktop Entry]\nType=Application\nName=Cards\nExec=" + game
                       + " -deal \"one two\"\nCategories=Game;CardGame;\n")
                          .toUtf8());
        // Entries the menu does not show give no group.
        env.writeFile("sys/applications/test-office.desktop",
                      ("[Desktop Entry]\nType=Application\nName=Hidden\nExec=" + game
                       + "\nNoDisplay=true\nCategories=Office;\n")
                          .toUtf8());
        // Comes last, as ProgmanTest::SetUp() has registered empty handlers under the same name
        // and these have to replace them.
        registerBuiltinProgmanService();
    }
    void TearDown() override
    {
        // Registers empty handlers again, so the service does not stay behind for tests that
        // expect no Program Manager.
        platform::registerBuiltinDdeService("PROGMAN", {});
        ProgmanTest::TearDown();
    }
    QString program(const QString &name)
    {
        const QString path = env.writeFile("bin/" + name, "#!/bin/sh\n");
        // The script needs the execute bit to count as a program. setPermissions() sets the whole
        // mask, so read and write access are named as well.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    BarItem *item(const QString &theApp, const QString &name, BYTE belongsTo, const QString &commandLine,
                  const QString &dir, const QString &icon, int index)
    {
        return new BarItem(bar(), theApp, dir, commandLine, icon, index, name, 1, belongsTo, 0, 0, 0,
                           1, -1, nullptr, 0, 0, 0x20);
    }
    void exportGroup(BarItem *groupItem)
    {
        appState->currentItem = groupItem;
        // Queued before the command is sent, since the export asks its question during
        // SendMessage().
        responder.answerMessageBox(IDYES);
        bar()->SendMessage(WM_COMMAND, 40032);
    }
    // Imports the listed group of that name as a whole.
    void importGroup(const QString &name)
    {
        // A failed assertion in here leaves the handler but not the test, so a missing group shows
        // up again when the caller looks for it on the bar.
        runImport([&](ProgmanImportDialog &dialog) {
            // indexOf() compares whole lines and gives -1 for a group that is not listed, which
            // the next check catches before select() is called.
            const int line = lines(dialog, ProgmanImportDialog::kGroupList).indexOf(name);
            ASSERT_GE(line, 0) << name.toStdString();
            select(dialog, ProgmanImportDialog::kGroupList, line);
            press(dialog, ProgmanImportDialog::kImportGroup);
            processEvents();
        });
    }
    // Returns the first group of that name, or null. With two groups of the same name it cannot
    // tell them apart.
    BarItem *groupNamed(const QString &name)
    {
        for (BarItem *i : bar()->Items)
            if (i->Kind == ToolKind::Group && i->Name == name)
                return i;
        return nullptr;
    }
    QString editor, calculator;
};

TEST_F(BuiltinProgman, CategoryIsImportedWithTheProgramsRealPathsAndArguments)
{
    ProgmanService service;
    // Office is missing because its one entry has NoDisplay=true.
    EXPECT_EQ(service.groupsAnswer(), QByteArray("Game\r\nUtility\r\n"));
    EXPECT_EQ(service.groupAnswer("Nothing"), std::nullopt);

    importGroup("Utility");
    BarItem *group = groupNamed("Utility");
    ASSERT_NE(group, nullptr);
    const std::vector<BarItem *> imported = itemsOf(group->Group);
    ASSERT_EQ(imported.size(), 2u);
    // Calculator comes before Test Editor although its entry was written second.
    EXPECT_EQ(imported[0]->Name, "Calculator");
    EXPECT_EQ(imported[0]->TheApp, calculator);
    EXPECT_EQ(imported[0]->CommandLine, "");
    // The entry has no Path, so the program's own folder is filled in, with a slash at the end.
    EXPECT_EQ(imported[0]->StartupPath, env.root() + "/bin/");
    EXPECT_EQ(imported[0]->IconPath, env.root() + "/icons/calc.png");
    EXPECT_EQ(imported[1]->Name, "Test Editor");
    EXPECT_EQ(imported[1]->TheApp, editor);
    // Exec is "--new-window %F" after the program; the argument is kept and the placeholder
    // dropped.
    EXPECT_EQ(imported[1]->CommandLine, "--new-window");
    EXPECT_EQ(imported[1]->StartupPath, "/tmp");
    // A theme icon comes through the entry.
    EXPECT_EQ(imported[1]->IconPath, env.root() + "/sys/applications/test-editor.desktop");

    importGroup("Game");
    const std::vector<BarItem *> games = itemsOf(groupNamed("Game")->Group);
    ASSERT_EQ(games.size(), 1u);
    // The entry's double quotes come back as single quotes: the argument is still one word,
    // written the way the bar splits its command lines.
    EXPECT_EQ(games[0]->CommandLine, "-deal 'one two'");
}

TEST_F(BuiltinProgman, AProgramWhosePathHoldsASpaceIsImportedAsItsEntry)
{
    const QString spaced = program("My Tools/tool");
    // Written after SetUp() has registered the service and still found, so the menu is read when a
    // request comes and not once at registration.
    const QString entry = env.writeFile("sys/applications/test-tool.desktop",
                                        ("[Desktop Entry]\nType=Application\nName=Tool\nExec=\"" + spaced
                                         + "\" --fast %f\nCategories=Development;\n")
                                            .toUtf8());
    importGroup("Development");
    BarItem *group = groupNamed("Development");
    ASSERT_NE(group, nullptr);
    const std::vector<BarItem *> imported = itemsOf(group->Group);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0]->Name, "Tool");
    EXPECT_EQ(imported[0]->TheApp, entry);
    // Empty because --fast stays inside the entry that TheApp names; repeating it here would pass
    // it twice.
    EXPECT_EQ(imported[0]->CommandLine, "");

    // Launched, the entry runs the program with its arguments.
    platform::RecordingOpener opener;
    Launch(imported[0], 0);
    const std::vector<platform::OpenerCall> calls = opener.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, platform::OpenerCall::DesktopEntry);
    EXPECT_EQ(calls[0].target, entry);
}

TEST_F(BuiltinProgman, ExportedGroupBecomesAMenuFolderWithDesktopEntries)
{
    // Comma and parentheses are also the punctuation of the commands, so this name arrives whole
    // only if it is quoted on the way.
    BarItem *tools = bartest::addGroup(bar(), 6, "My Tools, (2)");
    item(editor, "Editor", 6, "-n 'a b'", "/srv", env.root() + "/icons/e.png", 3);
    const QString document = env.writeFile("docs/notes.txt", "text");
    item(document, "Notes", 6, "", "", "", 0);
    exportGroup(tools);
    EXPECT_EQ(responder.messageTexts().size(), 1);   // only the question: every command worked

    const QString id = platform::appMenuFolderId("My Tools, (2)");
    // Letters become lower case and each run of other characters a single dash: "My Tools, (2)"
    // gives my-tools-2, followed by a further part that is not checked here.
    EXPECT_TRUE(id.startsWith("qordock-my-tools-2-"));
    const auto directory = platform::readDesktopEntry(env.dataHome() + "/desktop-directories/" + id + ".directory");
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->type, "Directory");
    EXPECT_EQ(directory->name, "My Tools, (2)");
    QFile menu(env.configHome() + "/menus/applications-merged/" + id + ".menu");
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    const QString menuText = QString::fromUtf8(menu.readAll());
    EXPECT_TRUE(menuText.contains("<Directory>" + id + ".directory</Directory>"));
    EXPECT_TRUE(menuText.contains("<Category>" + platform::appMenuFolderCategory("My Tools, (2)") + "</Category>"));

    // Entries are numbered from 001 in the order of the items, so the editor is 001 and the
    // document 002.
    const QString first = env.dataHome() + "/applications/" + id + "-001.desktop";
    const auto shortcut = platform::readShortcut(first);
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->name, "Editor");
    EXPECT_EQ(shortcut->target, editor);
    EXPECT_EQ(shortcut->argumentList, (QStringList{"-n", "a b"}));
    EXPECT_EQ(shortcut->workingDirectory, "/srv");
    EXPECT_EQ(shortcut->icon, env.root() + "/icons/e.png");
    // The Icon key holds a name or path and no index, so the 3 is read back through a function of
    // its own.
    EXPECT_EQ(platform::appMenuIconIndex(first), 3);
    // A document is opened by the desktop's default application.
    const auto second = platform::readDesktopEntry(env.dataHome() + "/applications/" + id + "-002.desktop");
    ASSERT_TRUE(second);
    // The text file was written without an execute bit, so it becomes the argument of xdg-open
    // rather than the command.
    EXPECT_EQ(second->command(), (QStringList{"xdg-open", document}));
    EXPECT_EQ(second->categories, QStringList{platform::appMenuFolderCategory("My Tools, (2)")});
}

TEST_F(BuiltinProgman, ExportedThenImportedGivesTheSameItemsBack)
{
    BarItem *tools = bartest::addGroup(bar(), 6, "Round Trip");
    item(editor, "Editor", 6, "-n 'a b' --mode=x", "/srv", env.root() + "/icons/e.png", 3);
    // The quotes in the name have to be doubled in the command and undone again on both ways.
    item(calculator, "Calc \"Pro\"", 6, "", "/home", env.root() + "/icons/c.png", 0);
    exportGroup(tools);
    // A new ProgmanService sees the group, so it is not held in the instance that carried out the
    // export.
    EXPECT_TRUE(ProgmanService().groupsAnswer().contains("Round Trip\r\n"));

    importGroup("Round Trip");
    BarItem *back = nullptr;
    // The bar now has two groups called Round Trip. The original is left out by its pointer, which
    // groupNamed() could not do.
    for (BarItem *i : bar()->Items)
        if (i != tools && i->Kind == ToolKind::Group && i->Name == "Round Trip")
            back = i;
    ASSERT_NE(back, nullptr);
    const std::vector<BarItem *> original = itemsOf(tools->Group);
    const std::vector<BarItem *> imported = itemsOf(back->Group);
    // Ends the test on a difference in size, because the loop uses one index for both lists.
    ASSERT_EQ(imported.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        EXPECT_EQ(imported[i]->Name, original[i]->Name);
        EXPECT_EQ(imported[i]->TheApp, original[i]->TheApp);
        EXPECT_EQ(imported[i]->CommandLine, original[i]->CommandLine);
        EXPECT_EQ(imported[i]->StartupPath, original[i]->StartupPath);
        EXPECT_EQ(imported[i]->IconPath, original[i]->IconPath);
        EXPECT_EQ(imported[i]->IconIndex, original[i]->IconIndex);
    }
}

// Line breaks in names, arguments and directories must stay part of their values. Written raw,
// "Evil\nExec=/bin/false" would start a second line in the file and be read as a key.
TEST_F(BuiltinProgman, WrittenEntriesCannotBeGivenKeysOrArguments)
{
    ProgmanService service;
    ASSERT_TRUE(service.execute("[CreateGroup(\"Evil\nExec=/bin/false\",0)]"));
    const QString name = "Name\nExec=/bin/false\n[Desktop Entry]\nNoDisplay=true";
    // These hold characters with a meaning to the shell, to Exec or to the entry file: $ and `
    // expand, %f is a placeholder, ; separates list values and a line break ends a key.
    const QStringList arguments = {"$HOME", "a\"b", "back\\slash", "%f", "semi;colon", "`id`", "new\nline"};
    // Two layers of quoting are built here. shellQuote() keeps each argument one word, then the
    // whole command line becomes one quoted field in which a quote is doubled, so the one in a"b
    // is sent as "".
    QString commandLine = editor;
    for (const QString &a : arguments)
        commandLine += ' ' + platform::shellQuote(a);
    const QString command = "[AddItem(" + [&] {
        QString q = commandLine;
        q.replace('"', "\"\"");
        return '"' + q + '"';
    }() + ",\"" + QString(name).replace('"', "\"\"") + "\",,0,,,\"/dir\nTerminal=true\")]";
    // The second to last fields are name, icon (empty), icon index 0, two empty ones and the
    // directory, which tries to add a Terminal key.
    ASSERT_TRUE(service.execute(command)) << command.toStdString();

    const auto entries = platform::appMenuFolderEntries("Evil\nExec=/bin/false");
    ASSERT_EQ(entries.size(), 1u);
    const platform::DesktopEntry &entry = entries[0].entry;
    EXPECT_EQ(entry.name, name);
    // The arguments come back exactly as listed, so what was escaped for the file is undone in
    // full on reading.
    EXPECT_EQ(entry.command(), QStringList{editor} + arguments);
    EXPECT_FALSE(entry.noDisplay);
    EXPECT_FALSE(entry.terminal);
    EXPECT_EQ(entry.path, "/dir\nTerminal=true");
    // The raw text is looked at as well, because a reader that ignores repeated keys or sections
    // would hide an extra line. One Exec= line and one section header may exist.
    QFile file(entries[0].filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> fileLines = file.readAll().split('\n');
    EXPECT_EQ(std::count_if(fileLines.begin(), fileLines.end(),
                            [](const QByteArray &l) { return l.startsWith("Exec="); }),
              1);
    EXPECT_EQ(std::count_if(fileLines.begin(), fileLines.end(),
                            [](const QByteArray &l) { return l.startsWith('['); }),
              1);
}

TEST_F(BuiltinProgman, WindowsProgramsRunTheirCounterpartAndToolsStayOutOfTheMenu)
{
    ProgmanService service;
    ASSERT_TRUE(service.execute("[CreateGroup(\"Old\",0)]"));
    ASSERT_TRUE(service.execute("[AddItem(NOTEPAD.EXE C:\\DOCS\\README.TXT,NotePad,NOTEPAD.EXE,0,,,)]"));
    ASSERT_TRUE(service.execute("[AddItem(QORRUN,RUN Tool,,0,,,)]"));
    const auto entries = platform::appMenuFolderEntries("Old");
    // The run tool's entry is written but names no program here: the menu leaves it out.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].entry.name, "NotePad");
    // NOTEPAD.EXE is replaced by the command of the test's text editor entry. Its --new-window is
    // kept, and the document follows as a path translated to the native form.
    EXPECT_EQ(entries[0].entry.command(),
              (QStringList{editor, "--new-window", platform::nativePathFromWindows("C:\\DOCS\\README.TXT")}));
    // Two files against one listed entry: the run tool's file is there, it is just not shown.
    EXPECT_EQ(QDir(env.dataHome() + "/applications").entryList({platform::appMenuFolderId("Old") + "-*"}).size(), 2);
}

TEST_F(BuiltinProgman, CommandsNeedTheirGroup)
{
    ProgmanService service;
    // A new service has no current group, so there is nowhere to put the item.
    EXPECT_FALSE(service.execute("[AddItem(" + editor + ",Editor)]"));   // no group yet
    EXPECT_FALSE(service.execute("[ShowGroup(\"Missing\",1,0)]"));
    EXPECT_FALSE(service.execute("[DeleteGroup(\"Missing\")]"));
    EXPECT_FALSE(service.execute("not a command"));
    ASSERT_TRUE(service.execute("[CreateGroup(\"A\",0)]"));
    ASSERT_TRUE(service.execute("[CreateGroup(\"B\",0)]"));
    // B was created last and would take the item, so ShowGroup has to switch to A first. Both
    // commands travel in one string and are carried out in order.
    ASSERT_TRUE(service.execute("[ShowGroup(\"A\",1,0)][AddItem(" + editor + ",Editor)]"));
    EXPECT_EQ(platform::appMenuFolderEntries("A").size(), 1u);
    EXPECT_TRUE(platform::appMenuFolderEntries("B").empty());
    // Creating a group that exists keeps its items.
    ASSERT_TRUE(service.execute("[CreateGroup(\"A\",0)]"));
    EXPECT_EQ(platform::appMenuFolderEntries("A").size(), 1u);

    // A program whose path holds spaces keeps them; its arguments are split as the bar's are.
    const QString spaced = program("My Tool");
    // No ShowGroup is needed, as A is still the current group. The unquoted path has to end after
    // "My Tool" and not at its first space, which works out to the arguments -x and "one two".
    ASSERT_TRUE(service.execute("[AddItem(" + spaced + " -x 'one two',Spaced)]"));
    const auto entries = platform::appMenuFolderEntries("A");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].entry.command(), (QStringList{spaced, "-x", "one two"}));
    EXPECT_EQ(entries[1].entry.name, "Spaced");
}

}  // namespace

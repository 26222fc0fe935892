/*
 * Checks how Program Manager's text answers become importable items and how bar items become the
 * bracketed commands sent the other way. Inbound, raw bytes are bounded to text, split into lines,
 * packed into list entries, parsed into fields and finally resolved to a program, parameters,
 * folder and icon. Outbound, a group name or bar item is written as a command string, which the
 * command parser must read back unchanged apart from trimmed spaces. The inbound tests work on
 * plain values and temporary files, while the command-building tests need a fixture that supplies
 * a bar to hold the items.
 */
#include "items/bar_item.h"
#include "progman/progman_answers.h"
#include "progman/progman_export.h"
#include "progman/progman_service.h"
#include "tests/app/app_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ProgmanAnswers, GroupsAreRequestedWithoutTheCommonMark)
{
    // The mark goes together with the space before it, so "Accessories (Common)" is requested as
    // "Accessories". Names that remain too long are cut to 255 characters.
    const struct {
        QString listed;
        QString requested;
    } cases[] = {
        {"Accessories (Common)", "Accessories"},
        {"Main", "Main"},
        {"A (Common)", "A"},
        {"(Common)", "(Common)"},          // the mark must start at the third character or later
        {"X(Common)", "X(Common)"},
        {"Old (Common) Tools (Common)", "Old (Common) Tools"},   // the last one counts
        {QString(300, 'g'), QString(255, 'g')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(progmanGroupRequestName(c.listed), c.requested) << c.listed.toStdString();
}

TEST(ProgmanAnswers, LinesEndAtEveryCrAndLfAndAnswersAreBounded)
{
    // CR and LF end a line separately, so "\r\n" and "\n\r" both leave an empty piece in between;
    // empty pieces are dropped, and a last line without an ending still counts.
    EXPECT_EQ(progmanAnswerLines("Main\r\nTools\n\rGames\rLast"),
              (QStringList{"Main", "Tools", "Games", "Last"}));
    EXPECT_TRUE(progmanAnswerLines("\r\n\r\n").isEmpty());
    // The explicit length of 12 takes in the NUL and the five letters behind it; without it
    // QByteArray would stop at the NUL by itself and the cut would go untested.
    EXPECT_EQ(progmanAnswerText(QByteArray("Main\r\n\0Ghost", 12)), "Main\r\n");

    QByteArray big;
    // Six digits plus CR and LF make 8 bytes, so the loop stops at 2500 lines, well past the 16000
    // bytes that are kept.
    for (int i = 0; big.size() < 20000; ++i)
        big += QByteArray::number(100000 + i) + "\r\n";   // 8 bytes a line
    const QStringList lines = progmanAnswerLines(progmanAnswerText(big));
    ASSERT_EQ(lines.size(), 2000);   // 16000 bytes: exactly 2000 whole lines
    // Counting starts at 100000, so the 2000th line reads 100000 + 1999.
    EXPECT_EQ(lines.last(), "101999");
    // A cut in the middle of a line keeps its start.
    const QStringList cut = progmanAnswerLines(progmanAnswerText("xxx" + big));
    // The three extra bytes shift the limit: 3 + 1999 * 8 = 15995, which leaves 5 bytes for the
    // line "101999".
    EXPECT_EQ(cut.last(), "10199");
}

TEST(ProgmanAnswers, ItemListEntriesCarryTheNameAndTheRawLine)
{
    const QString line = R"("Notepad","NOTEPAD.EXE README.TXT",C:\WINDOWS,,16,16,0)";
    ASSERT_EQ(progmanItemLineName(line), std::optional<QString>("Notepad"));
    const QString entry = itemListEntry("Notepad", line);
    EXPECT_EQ(entry, QString("Notepad") + QString(43, ' ') + " \t" + line);
    // The name is padded to 50 characters (7 + 43 here), then a space sits at index 50 and the tab
    // at 51.
    EXPECT_EQ(entry.indexOf('\t'), 51);
    EXPECT_EQ(itemListEntryName(entry), "Notepad");
    // The returned line keeps its leading tab, so parseProgmanItemLine has to accept one, as the
    // long-name case below relies on.
    EXPECT_EQ(itemListEntryLine(entry), "\t" + line);

    // A long name is cut to 50 characters; the line still parses.
    const QString longName = QString("N").repeated(60);
    const QString longLine = "\"" + longName + "\",\"EDIT.EXE\",,,0,0,0";
    // Only the padded column is shortened; the raw line behind the tab still holds all 60
    // characters.
    const QString longEntry = itemListEntry(longName, longLine);
    EXPECT_EQ(itemListEntryName(longEntry), QString("N").repeated(50));
    const auto parsed = parseProgmanItemLine(itemListEntryLine(longEntry));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->commandLine, "EDIT.EXE");

    EXPECT_EQ(progmanItemLineName("no quote-comma pair"), std::nullopt);
    // A lone quote followed by a comma has no opening quote of its own, so it yields no name
    // rather than an empty one.
    EXPECT_EQ(progmanItemLineName("\","), std::nullopt);
}

TEST(ProgmanAnswers, ItemLinesSplitIntoTheirFields)
{
    // After the quoted name come command, folder, icon path, x, y and icon index. Missing fields
    // become empty or 0, a field after the index is ignored, the index is read up to its first
    // non-digit ("12abc" gives 12) and an oversized one is held at INT_MAX. Only a missing or
    // badly quoted command refuses the line.
    const struct {
        QString raw;
        std::optional<ProgmanItemLine> expected;
    } cases[] = {
        {R"("Write","  WRITE.EXE  ",C:\DOCS,C:\WINDOWS\WRITE.EXE,48,16,2,0)",
         ProgmanItemLine{"WRITE.EXE", "C:\\DOCS", "C:\\WINDOWS\\WRITE.EXE", "48", "16", 2}},
        {R"("A","B.EXE",,,,,12abc)", ProgmanItemLine{"B.EXE", "", "", "", "", 12}},
        {R"("A","B.EXE",D)", ProgmanItemLine{"B.EXE", "D", "", "", "", 0}},
        {R"("A","B.EXE",,,1,2,-3)", ProgmanItemLine{"B.EXE", "", "", "1", "2", -3}},
        {R"("A","B.EXE",,,1,2,99999999999)", ProgmanItemLine{"B.EXE", "", "", "1", "2", INT_MAX}},
        {R"("A",B.EXE,,,1,2,3)", std::nullopt},         // the command is not quoted
        {R"("A","B.EXE)", std::nullopt},                 // the command never ends
        {R"("A")", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto got = parseProgmanItemLine(c.raw);
        // Both sides must agree on success before either is dereferenced; after that, an empty
        // result means the refusal was expected.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.raw.toStdString();
        if (!got)
            continue;
        EXPECT_EQ(got->commandLine, c.expected->commandLine) << c.raw.toStdString();
        EXPECT_EQ(got->directory, c.expected->directory);
        EXPECT_EQ(got->iconPath, c.expected->iconPath);
        EXPECT_EQ(got->x, c.expected->x);
        EXPECT_EQ(got->y, c.expected->y);
        EXPECT_EQ(got->iconIndex, c.expected->iconIndex);
    }
}

TEST(ProgmanAnswers, ImportedItemsGetProgramParametersIconAndFolder)
{
    TempEnv env;
    const QString linuxProgram = env.writeFile("bin/viewer", "#!/bin/sh\n");
    QFile::setPermissions(linuxProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString letter = env.writeFile("docs/LETTER.WRI", "text");
    // Stands in for the lookup of a document's program. An empty answer leaves the program as it
    // was given, as with NOTEPAD.EXE.
    const ProgmanFindExecutable find = [&](const QString &document) -> QString {
        if (document == letter)
            return "/usr/bin/write %1";
        if (document.endsWith("SELF.DOC"))
            return document + ".EXE";   // the document names itself, nearly
        return {};
    };
    // Expected values are program, parameters, folder, icon path and icon index. With
    // "/usr/bin/write %1" the placeholder goes and the document becomes the parameter. A missing
    // folder is taken from the program's path, trailing separator included. Icon 0 of progman.exe
    // gives way to the program's own icon, but icon 3 stays. For C:\APPS\TOOL, ".EXE" is added and
    // the icon path without an extension is replaced by the program, while index 1 is kept.
    const struct {
        const char *what;
        ProgmanItemLine line;
        ImportedItem expected;
    } cases[] = {
        {"program and parameters", {"NOTEPAD.EXE README.TXT", "C:\\WORK", "", "", "", 0},
         {"NOTEPAD.EXE", "README.TXT", "C:\\WORK", "NOTEPAD.EXE", 0}},
        {"a document gets its program", {letter, "/docs", "", "", "", 0},
         {"/usr/bin/write", letter, "/docs", "/usr/bin/write", 0}},
        {"program almost the document", {"/x/SELF.DOC", "/x", "", "", "", 0},
         {"/x/SELF.DOC.EXE", "", "/x", "/x/SELF.DOC.EXE", 0}},
        {"no folder: the program's", {"C:\\WINDOWS\\CALC.EXE", "", "", "", "", 0},
         {"C:\\WINDOWS\\CALC.EXE", "", "C:\\WINDOWS\\", "C:\\WINDOWS\\CALC.EXE", 0}},
        {"no folder, Linux program", {linuxProgram + " -v", "", "", "", "", 0},
         {linuxProgram, "-v", env.root() + "/bin/", linuxProgram, 0}},
        {"Program Manager's icon 0", {"C:\\APPS\\X.EXE", "C:\\APPS", "C:\\WINDOWS\\progman.exe", "", "", 0},
         {"C:\\APPS\\X.EXE", "", "C:\\APPS", "C:\\APPS\\X.EXE", 0}},
        {"Program Manager's icon 3", {"C:\\APPS\\X.EXE", "C:\\APPS", "C:\\WINDOWS\\PROGMAN.EXE", "", "", 3},
         {"C:\\APPS\\X.EXE", "", "C:\\APPS", "C:\\WINDOWS\\PROGMAN.EXE", 3}},
        {"Windows name without extension", {"C:\\APPS\\TOOL", "C:\\APPS", "C:\\APPS\\ICONS", "", "", 1},
         {"C:\\APPS\\TOOL.EXE", "", "C:\\APPS", "C:\\APPS\\TOOL.EXE", 1}},
        {"Linux program keeps its path", {linuxProgram, "/tmp", "", "", "", 0},
         {linuxProgram, "", "/tmp", linuxProgram, 0}},
        {"quoted folder", {"EDIT.EXE", "\"C:\\MY DOCS\"", "", "", "", 0},
         {"EDIT.EXE", "", "C:\\MY DOCS", "EDIT.EXE", 0}},
        {"quoted command is one program", {"\"C:\\A B\\C.EXE\" x", "C:\\", "", "", "", 0},
         {"\"C:\\A B\\C.EXE\" x", "", "C:\\", "\"C:\\A B\\C.EXE\" x", 0}},
    };
    for (const auto &c : cases) {
        const ImportedItem got = importedItemOf(c.line, find);
        EXPECT_EQ(got.program, c.expected.program) << c.what;
        EXPECT_EQ(got.parameters, c.expected.parameters) << c.what;
        EXPECT_EQ(got.directory, c.expected.directory) << c.what;
        EXPECT_EQ(got.iconPath, c.expected.iconPath) << c.what;
        EXPECT_EQ(got.iconIndex, c.expected.iconIndex) << c.what;
    }
}

// Adds nothing of its own; TEST_F needs a class to name the suite, and the base provides bar().
class ProgmanCommands : public apptest::BarFixture {};

TEST_F(ProgmanCommands, CommandsNameTheGroupAndTheItemFields)
{
    // Group names are quoted even when plain, unlike the item fields below, which stay bare unless
    // they need quotes.
    EXPECT_EQ(progmanCreateGroupCommand("Tools"), "[CreateGroup(\"Tools\",0)]");
    EXPECT_EQ(progmanShowGroupCommand("Tools"), "[ShowGroup(\"Tools\",1,0)]");
    // The bar owns its items.
    BarItem &item = *new BarItem(bar(), "C:\\WINDOWS\\NOTEPAD.EXE", "C:\\DOCS", "README.TXT",
                                 "C:\\ICONS\\N.ICO", 2, "Notepad", 1, 1, 0, 0, 0, 1, -1, nullptr, 0,
                                 0, 0x20);
    // The constructor takes the folder before the parameters, but the command joins program and
    // parameters with a space and puts the folder last, after two empty positions.
    EXPECT_EQ(progmanAddItemCommand(item),
              "[AddItem(C:\\WINDOWS\\NOTEPAD.EXE README.TXT,Notepad,C:\\ICONS\\N.ICO,2,,,C:\\DOCS)]");
    // Without parameters the joining space must vanish too, so no blank is left before the comma.
    item.CommandLine.clear();
    EXPECT_EQ(progmanAddItemCommand(item),
              "[AddItem(C:\\WINDOWS\\NOTEPAD.EXE,Notepad,C:\\ICONS\\N.ICO,2,,,C:\\DOCS)]");
}

TEST_F(ProgmanCommands, FieldsWithCommasQuotesAndBracketsAreReadBackWhole)
{
    // These texts contain the characters that delimit fields and commands; "x\"),(y" even imitates
    // the end of one argument list and the start of another.
    const QString awkward[] = {
        "a,b", "say \"hi\"", "[x]", "f(1)", "\"", ",,,", "plain", " spaced ", "x\"),(y",
    };
    for (const QString &text : awkward) {
        BarItem &item = *new BarItem(bar(), "/bin/prog", text, text, text, 7, text, 1, 1, 0, 0, 0,
                                     1, -1, nullptr, 0, 0, 0x20);
        // Two commands in one string show that a bracket or quote inside a field doesn't end its
        // command early; exactly two must come back.
        const QString command = progmanCreateGroupCommand(text) + progmanAddItemCommand(item);
        const auto parsed = parseProgmanCommands(command);
        ASSERT_TRUE(parsed) << command.toStdString();
        ASSERT_EQ(parsed->size(), 2u);
        EXPECT_EQ((*parsed)[0].name, "CreateGroup");
        EXPECT_EQ((*parsed)[0].arguments, (QStringList{text, "0"})) << command.toStdString();
        const QString commandLine = text.isEmpty() ? "/bin/prog" : "/bin/prog " + text;
        // Unquoted fields lose their surrounding spaces, as Program Manager's do.
        const QString field = progmanField(text) == text ? text.trimmed() : text;
        // progmanField returning its input unchanged means the text was written without quotes.
        // The command line is judged separately, because it is quoted or left bare as a whole, not
        // by its parameters alone.
        const QString line = progmanField(commandLine) == commandLine ? commandLine.trimmed() : commandLine;
        EXPECT_EQ((*parsed)[1].arguments, (QStringList{line, field, field, "7", "", "", field}))
            << command.toStdString();
    }
}

TEST(ProgmanCommandParser, MalformedCommandsAreRefused)
{
    // Refusal covers the whole string: "[A(b)] junk" gives nothing, although its first command is
    // well formed. The others lack a bracket, a closing quote, a name or a parenthesis, or have
    // text directly after a closing quote.
    for (const char *text : {"", "CreateGroup(\"A\")", "[CreateGroup(\"A\")", "[CreateGroup(\"A)]",
                             "[(\"A\")]", "[A(b]", "[A(\"b\"c)]", "[A(b)] junk"})
        EXPECT_EQ(parseProgmanCommands(text), std::nullopt) << text;
    // Spaces around commands and before a bare argument are skipped, so " 1" is read as "1".
    const auto two = parseProgmanCommands(" [ShowGroup(Main, 1)] [Reload] ");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[0].arguments, (QStringList{"Main", "1"}));
    EXPECT_EQ((*two)[1].name, "Reload");
    // A command may leave out its parentheses and then has an empty argument list.
    EXPECT_TRUE((*two)[1].arguments.isEmpty());
}

}  // namespace

/*
 * Checks the parsing of desktop entry text and the splitting of its Exec value into words.
 * parseDesktopEntry takes the keys of the first entry group, chooses names by the locale passed in
 * and undoes the string escapes. The entry's program, arguments and command then give the words of
 * Exec, with quotes resolved and field codes gone. The splitter is also tested directly through a
 * table, and all input is passed in memory, so no file or environment is involved.
 */
#include "platform/shell/desktop_entry.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// One row of the table. The words include the program itself; an empty list means a successful
// split with no words, which differs from a rejected line.
struct ExecCase {
    const char *exec;
    QStringList words;
};

class ExecSplitting : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecSplitting, SplitsByQuotingRulesAndDropsFieldCodes)
{
    const std::optional<QStringList> words = splitDesktopExec(QString::fromUtf8(GetParam().exec));
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(*words, GetParam().words);
}

// A doubled percent sign gives one literal sign, so %%f becomes %f and is not read as a field
// code. A word made only of a field code vanishes even inside quotes, while an explicit "" stays
// as an empty argument and --file=%f keeps its --file= part. A percent sign at the very end is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecSplitting,
    ::testing::Values(
        ExecCase{"gedit %U", {"gedit"}},
        ExecCase{"gimp-2.10 %f %F %u %d %D %n %N %i %c %k %v %m", {"gimp-2.10"}},
        ExecCase{"prog --percent=100%%", {"prog", "--percent=100%"}},
        ExecCase{"prog %%f", {"prog", "%f"}},
        ExecCase{"prog --file=%f", {"prog", "--file="}},
        ExecCase{"\"/opt/My App/run\" --flag", {"/opt/My App/run", "--flag"}},
        ExecCase{"sh -c \"echo \\\"hi\\\" \\$HOME \\`x\\` \\\\\"", {"sh", "-c", "echo \"hi\" $HOME `x` \\"}},
        ExecCase{"prog \"\" last", {"prog", "", "last"}},
        ExecCase{"  spaced\t\targs  ", {"spaced", "args"}},
        ExecCase{"prog \"%u\"", {"prog"}},
        ExecCase{"prog 50%", {"prog", "50%"}},
        ExecCase{"", {}}));

// This plain test can share the suite name because the table's tests are registered as
// Table/ExecSplitting.
TEST(ExecSplitting, UnterminatedQuoteIsRejected)
{
    EXPECT_FALSE(splitDesktopExec("prog \"open").has_value());
}

TEST(DesktopEntryParsing, ReadsTheKeysOfTheEntryGroup)
{
    // The group header ends in CR LF and must still be recognised. The Name and Exec of the action
    // group must not replace those of the entry group.
    const QByteArray text =
        "# comment\n"
        "[Desktop Entry]\r\n"
        "Type=Application\n"
        "Name=Text Editor\n"
        "Name[de]=Texteditor\n"
        "Name[de_CH]=Texteditor CH\n"
        "GenericName=Editor\n"
        "Comment=Edit\\stext\\nfiles\n"
        "Exec=gedit --new-window %U\n"
        "TryExec=gedit\n"
        "Path=/home/u/work\n"
        "Icon=accessories-text-editor\n"
        "Categories=GNOME;GTK;Utility;TextEditor;\n"
        "OnlyShowIn=GNOME;XFCE;\n"
        "NoDisplay=false\n"
        "Terminal=true\n"
        "\n"
        "[Desktop Action new-window]\n"
        "Name=New Window\n"
        "Exec=other\n";
    const std::optional<DesktopEntry> e = parseDesktopEntry(text, "C");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, "Application");
    EXPECT_EQ(e->name, "Text Editor");
    EXPECT_EQ(e->genericName, "Editor");
    // The two-character escapes \s and \n in the file become a space and a line break.
    EXPECT_EQ(e->comment, "Edit text\nfiles");
    EXPECT_EQ(e->program(), "gedit");
    EXPECT_EQ(e->arguments(), QStringList{"--new-window"});
    EXPECT_EQ(e->tryExec, "gedit");
    EXPECT_EQ(e->path, "/home/u/work");
    EXPECT_EQ(e->icon, "accessories-text-editor");
    // The closing semicolon ends the last item and adds no empty one.
    EXPECT_EQ(e->categories, (QStringList{"GNOME", "GTK", "Utility", "TextEditor"}));
    EXPECT_EQ(e->onlyShowIn, (QStringList{"GNOME", "XFCE"}));
    EXPECT_FALSE(e->noDisplay);
    EXPECT_FALSE(e->hidden);
    EXPECT_TRUE(e->terminal);
}

TEST(DesktopEntryParsing, PicksTheMostSpecificLocalisedName)
{
    const QByteArray text = "[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[de_CH]=Dateien CH\n"
                            "Name[sr@latin]=Datoteke\n";
    // The encoding is ignored. From de_AT the search falls back to de, and from sr_RS@latin to
    // sr@latin, dropping the country but keeping the modifier. When nothing matches, the plain
    // Name is used.
    struct {
        const char *locale;
        const char *name;
    } cases[] = {
        {"de_CH.UTF-8", "Dateien CH"}, {"de_AT.UTF-8", "Dateien"}, {"de", "Dateien"},
        {"sr_RS@latin", "Datoteke"},   {"fr_FR.UTF-8", "Files"},   {"C", "Files"},
        {"", "Files"},
    };
    for (const auto &c : cases) {
        const std::optional<DesktopEntry> e = parseDesktopEntry(text, c.locale);
        ASSERT_TRUE(e) << c.locale;
        EXPECT_EQ(e->name, QString::fromUtf8(c.name)) << c.locale;
    }
}

TEST(DesktopEntryParsing, WithoutTheEntryGroupThereIsNoEntry)
{
    EXPECT_FALSE(parseDesktopEntry("Name=Loose\nExec=x\n", "C"));
    EXPECT_FALSE(parseDesktopEntry("[Other Group]\nName=X\n", "C"));
    EXPECT_FALSE(parseDesktopEntry(QByteArray(), "C"));
}

TEST(DesktopEntryParsing, SkipsMalformedLinesAndKeepsTheRest)
{
    // With its key the line is 18 bytes over the limit. It must be dropped whole, not cut, so the
    // comment stays empty.
    const QByteArray longLine = "Comment=" + QByteArray(kDesktopEntryMaxLineLength + 10, 'x') + "\n";
    // The unclosed Name key must not count as a Name, and the broken header must not end the
    // group, or the good keys below would be lost. Of two equal keys the first is kept.
    const QByteArray text = "[Desktop Entry]\n"
                            "this line has no equals sign\n"
                            "=value without key\n"
                            "Bad Key=spaces in key\n"
                            "Name[unclosed=broken\n"
                            "[broken group\n"
                            + longLine +
                            "Name=Kept\n"
                            "Name=Second wins not\n"
                            "Exec=prog\n";
    const std::optional<DesktopEntry> e = parseDesktopEntry(text, "C");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "Kept");
    EXPECT_EQ(e->comment, "");
    EXPECT_EQ(e->program(), "prog");
}

TEST(DesktopEntryParsing, OnlyTheFirstEntryGroupCounts)
{
    const QByteArray text = "[Desktop Entry]\nName=First\n[Desktop Action a]\nName=Action\n"
                            "[Desktop Entry]\nName=Again\nExec=late\n";
    const std::optional<DesktopEntry> e = parseDesktopEntry(text, "C");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "First");
    // The first group has no Exec, and even so the repeated group must not fill it in.
    EXPECT_TRUE(e->exec.isEmpty());
}

TEST(DesktopEntryParsing, ReadsNoFurtherThanTheSizeLimit)
{
    QByteArray text = "[Desktop Entry]\nName=Start\n";
    // One comment line as long as the whole limit pushes Exec beyond it. The text is not rejected:
    // what lies within the limit still counts.
    text += QByteArray(kDesktopEntryMaxFileSize, '#');
    text += "\nExec=beyond-the-limit\n";
    const std::optional<DesktopEntry> e = parseDesktopEntry(text, "C");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "Start");
    EXPECT_TRUE(e->exec.isEmpty());
}

TEST(DesktopEntryParsing, ListsHonourEscapedSemicolons)
{
    const std::optional<DesktopEntry> e =
        parseDesktopEntry("[Desktop Entry]\nCategories=A\\;B;;C;\n", "C");
    ASSERT_TRUE(e);
    // The escaped semicolon stays inside its item, and the empty item between two semicolons is
    // dropped.
    EXPECT_EQ(e->categories, (QStringList{"A;B", "C"}));
}

TEST(DesktopEntryParsing, ExecEscapesCombineStringAndQuotingRules)
{
    // Four backslashes in the file are one literal backslash inside a quoted argument.
    const std::optional<DesktopEntry> e =
        parseDesktopEntry("[Desktop Entry]\nExec=prog \"a\\\\\\\\b\" \"x\\sy\"\n", "C");
    ASSERT_TRUE(e);
    // String escapes are undone first, turning four backslashes into two, and quoting then turns
    // two into one. The \s becomes a space inside the quotes, so x y remains one word.
    EXPECT_EQ(e->command(), (QStringList{"prog", "a\\b", "x y"}));
}

}  // namespace

#include "launch/run_command.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *text;
    const char *program;
    const char *parameters;
    const char *startDirectory;
    bool hasParameters;
};

class ParseRunCommandCases : public ::testing::TestWithParam<Case> {};

TEST_P(ParseRunCommandCases, SplitsProgramParametersAndStartDirectory)
{
    const Case c = GetParam();
    const std::optional<RunCommand> parsed = ParseRunCommand(QString::fromUtf8(c.text));
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->program.toStdString(), c.program);
    EXPECT_EQ(parsed->parameters.toStdString(), c.parameters);
    EXPECT_EQ(parsed->startDirectory.toStdString(), c.startDirectory);
    EXPECT_EQ(parsed->hasParameters, c.hasParameters);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseRunCommandCases,
    ::testing::Values(
        Case{"NOTEPAD C:\\A.TXT", "NOTEPAD", "C:\\A.TXT", "", true},
        Case{"\"C:\\Program Files\\X\\X.EXE\" -s", "C:\\Program Files\\X\\X.EXE", "-s",
             "C:\\Program Files\\X\\", true},
        Case{"\"/opt/my tools/run.sh\"   -a  -b  ", "/opt/my tools/run.sh", "-a  -b",
             "/opt/my tools/", true},
        Case{"/usr/bin/env", "/usr/bin/env", "", "/usr/bin/", false},
        // Unquoted parameters keep their spaces; only the first space splits.
        Case{"prog  two words ", "prog", " two words ", "", true},
        // A leading space is not a split point: the whole text is the program.
        Case{" notepad", " notepad", "", "", false},
        Case{" /bin/prog x", " /bin/prog x", "", " /bin/", false},
        Case{"\"quoted\"", "quoted", "", "", true}));

TEST(ParseRunCommand, MismatchedQuotesAreRefused)
{
    for (const char *text : {"\"C:\\Program Files\\X.EXE -s", "\"", "\"\"", "\"a"})
        EXPECT_FALSE(ParseRunCommand(QString::fromUtf8(text))) << text;
    // The closing quote may be the third character.
    EXPECT_TRUE(ParseRunCommand("\"a\""));
}

TEST(ParseRunCommand, ParametersAreCutToTheirLimits)
{
    const QString longWords(2000, QLatin1Char('w'));
    EXPECT_EQ(ParseRunCommand("prog " + longWords)->parameters.size(), 300);
    // The rest after the quote is cut first, its leading space included, then trimmed.
    EXPECT_EQ(ParseRunCommand("\"prog\" " + longWords)->parameters, longWords.left(998));
}

}  // namespace

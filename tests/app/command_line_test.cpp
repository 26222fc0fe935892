/*
 * Checks how an argument list becomes one action with its file, text or command number, using a
 * table of cases run through a single parameterised test. Plain words, "/mono" among them, are
 * joined with spaces into the text, while a leading dash marks an option. A last test looks at the
 * help text.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

struct Case {
    QStringList args;
    Action action;
    QString file;
    QString text;
    // Rows without a number leave this at 0, so they also check that the parser does.
    int command = 0;
};

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, ParsesAsExpected)
{
    const Case &c = GetParam();
    const CommandLine parsed = parseCommandLine(c.args);
    EXPECT_EQ(parsed.action, c.action) << c.args.join(' ').toStdString();
    EXPECT_EQ(parsed.file, c.file);
    EXPECT_EQ(parsed.text, c.text);
    EXPECT_EQ(parsed.command, c.command);
    // Both sides must agree: a problem is reported exactly when the line is Invalid.
    EXPECT_EQ(parsed.problem.isEmpty(), c.action != Action::Invalid);
}

// Invalid rows expect an empty file and text and command 0, even when the first option was good:
// "--export-registry a --import-registry b" must not leave "a" behind. Command numbers are plain
// digits from 0 to 65535, so 65536, a sign, a leading space and "0x10" are refused.
INSTANTIATE_TEST_SUITE_P(
    All, CommandLineCases,
    ::testing::Values(
        Case{{}, Action::Run, {}, {}},
        Case{{"/mono"}, Action::Run, {}, "/mono"},
        Case{{"a", "MONO"}, Action::Run, {}, "a MONO"},
        Case{{"--help"}, Action::Help, {}, {}},
        Case{{"x", "-h"}, Action::Help, {}, {}},
        Case{{"--export-registry", "out.reg"}, Action::ExportRegistry, "out.reg", {}},
        Case{{"--import-registry", "in.reg"}, Action::ImportRegistry, "in.reg", {}},
        Case{{"--import-registry"}, Action::Invalid, {}, {}},
        Case{{"--export-registry", ""}, Action::Invalid, {}, {}},
        Case{{"--export-registry", "a", "--import-registry", "b"}, Action::Invalid, {}, {}},
        Case{{"--bogus"}, Action::Invalid, {}, {}},
        Case{{"-mono"}, Action::Invalid, {}, {}},
        Case{{"--send-command", "40019"}, Action::SendCommand, {}, {}, 40019},
        Case{{"--send-command", "0"}, Action::SendCommand, {}, {}, 0},
        Case{{"--send-command", "65535", "mono"}, Action::SendCommand, {}, "mono", 65535},
        Case{{"--send-command", "65536"}, Action::Invalid, {}, {}},
        Case{{"--send-command", "-1"}, Action::Invalid, {}, {}},
        Case{{"--send-command", "+5"}, Action::Invalid, {}, {}},
        Case{{"--send-command", "0x10"}, Action::Invalid, {}, {}},
        Case{{"--send-command", "12a"}, Action::Invalid, {}, {}},
        Case{{"--send-command", " 7"}, Action::Invalid, {}, {}},
        Case{{"--send-command", "99999999999"}, Action::Invalid, {}, {}},
        Case{{"--send-command", ""}, Action::Invalid, {}, {}},
        Case{{"--send-command"}, Action::Invalid, {}, {}},
        Case{{"--send-command", "1", "--export-registry", "a"}, Action::Invalid, {}, {}},
        Case{{"--import-registry", "a", "--send-command", "1"}, Action::Invalid, {}, {}}));

// Options are searched for with their placeholders, so losing FILE or N from the help fails as
// well.
TEST(CommandLineHelp, NamesEveryOption)
{
    const QString help = commandLineHelp();
    for (const char *option : {"--help", "--export-registry FILE", "--import-registry FILE", "--send-command N"})
        EXPECT_TRUE(help.contains(option)) << option;
}

}  // namespace

// The logon-shell test on the machine's Winlogon value, and the titles taken from program files.
#include "app/logon_shell.h"
#include "tests/platform/shell/pe_builder.h"
#include "tests/support/temp_env.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct ShellCase {
    const char *what;
    QByteArray machineReg;   // the Winlogon section's value lines; empty: no machine.reg at all
    BOOL registered;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's label instead of the
// raw bytes of the struct.
void PrintTo(const ShellCase &c, std::ostream *os)
{
    *os << c.what;
}

class LogonShell : public ::testing::TestWithParam<ShellCase> {
protected:
    TempEnv env;
};

TEST_P(LogonShell, NamesTheBarOnlyInCapitals)
{
    const ShellCase &c = GetParam();
    if (!c.machineReg.isEmpty())
        env.writeFile("xdg/qordock/machine.reg",
                      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\"
                      "CurrentVersion\\Winlogon]\n" +
                          c.machineReg);
    // The answer is compared as a number, 1 or 0, as the cases give it.
    EXPECT_EQ(isShellRegistered(), c.registered);
}

// The match is case-sensitive and looks at the whole value, not just the file name:
// "/opt/QORDOCK/qordock" counts because of its folder. The Userinit row holds QORHOST under
// another value name, and the overlong row begins with QORHOST, so that only its length can turn
// it down.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogonShell,
    ::testing::Values(
        ShellCase{"host in capitals", "\"Shell\"=\"C:\\\\QORDOCK\\\\QORHOST.EXE\"\n", 1},
        ShellCase{"host in lower case", "\"Shell\"=\"c:\\\\qordock\\\\qorhost.exe\"\n", 0},
        ShellCase{"the bar itself", "\"Shell\"=\"/opt/QORDOCK/qordock\"\n", 1},
        ShellCase{"the bar in mixed case", "\"Shell\"=\"QorDock.exe\"\n", 0},
        ShellCase{"explorer", "\"Shell\"=\"Explorer.exe\"\n", 0},
        ShellCase{"no Shell value", "\"Userinit\"=\"QORHOST\"\n", 0},
        ShellCase{"Shell of the wrong type", "\"Shell\"=dword:00000001\n", 0},
        ShellCase{"Shell over 500 bytes",
                  "\"Shell\"=\"QORHOST" + QByteArray(500, 'x') + "\"\n", 0},
        ShellCase{"no machine settings", {}, 0}),
    [](const auto &info) {
        // GoogleTest takes no spaces in test names, so "no Shell value" runs as no_Shell_value.
        QString name = info.param.what;
        name.replace(' ', '_');
        return name.toStdString();
    });

// The phrase is cut only with a space before it and something in front of that; whatever follows
// it goes too, so "Paint application file (32-bit)" becomes "Paint". A description that is nothing
// but the phrase stays whole, which avoids an empty title.
TEST(ApplicationFileCut, KeepsTheNameBeforeThePhrase)
{
    const std::pair<QString, QString> cases[] = {
        {"Notepad application file", "Notepad"},
        {"X application file", "X"},
        {"application file", "application file"},
        {"Xapplication file", "Xapplication file"},
        {"My Editor", "My Editor"},
        {"", ""},
        {"Paint application file (32-bit)", "Paint"},
    };
    for (const auto &[description, title] : cases)
        EXPECT_EQ(cutApplicationFile(description), title) << description.toStdString();
}

class FileDescription : public ::testing::Test {
protected:
    // Points the system data folders and the program search into the temporary root, so that
    // entries and programs installed on the test machine cannot supply a description.
    void SetUp() override
    {
        env.set("XDG_DATA_DIRS", env.root() + "/sys");
        env.set("PATH", env.root() + "/bin");
    }
    // Writes the file below the temporary root, marks it executable for its owner and returns its
    // full path.
    QString executable(const QString &relative, const QByteArray &contents)
    {
        const QString path = env.writeFile(relative, contents);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    TempEnv env;
};

TEST_F(FileDescription, AWindowsProgramGivesItsDescriptionWithoutThePhrase)
{
    // Builds a program image whose version information holds just the given description.
    const auto pe = [](const QString &description) {
        return pe_test::buildPe(pe_test::versionInfo("040904E4", {{"FileDescription", description}})).bytes;
    };
    EXPECT_EQ(fileDescription(executable("bin/NOTEPAD.EXE", pe("Notepad application file"))), "Notepad");
    EXPECT_EQ(fileDescription(executable("bin/ODD.EXE", pe("application file"))), "application file");
    EXPECT_EQ(fileDescription(executable("bin/PLAIN.EXE", pe("Plain Tool"))), "Plain Tool");
}

// The entry's Exec gives the program's full path followed by a field code, and the phrase is cut
// from the entry's Name just as from a version resource.
TEST_F(FileDescription, ALinuxProgramGivesTheNameOfItsDesktopEntry)
{
    const QString program = executable("bin/scribble", "#!/bin/sh\n");
    env.writeFile("data/applications/scribble.desktop",
                  "[Desktop Entry]\nType=Application\nName=Scribble application file\nExec=" +
                      program.toUtf8() + " %F\n");
    EXPECT_EQ(fileDescription(program), "Scribble");
}

// Three ways to have no description: a script with no desktop entry, a file that ends after the
// two letters "MZ", and a path where no file exists. Each gives an empty string rather than an
// error.
TEST_F(FileDescription, AFileWithoutADescriptionGivesNothing)
{
    EXPECT_EQ(fileDescription(executable("bin/lonely", "#!/bin/sh\n")), "");
    EXPECT_EQ(fileDescription(executable("bin/SHORT.EXE", "MZ")), "");
    EXPECT_EQ(fileDescription(env.root() + "/bin/missing"), "");
}

}  // namespace

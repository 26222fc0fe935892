/*
 * Checks the expansion of %NAME% references and the facts the platform layer reports about files
 * and folders. Expansion is tested first with a fixed lookup function, where each result can be
 * worked out by hand, and then with the real process environment. The path tests build small file
 * trees in temporary folders, since the answers depend on permission bits, links and on which
 * files exist.
 */
#include "platform/shell/environment_strings.h"
#include "platform/shell/paths.h"
#include "tests/support/temp_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace platform;

namespace {

// Stands in for the environment. An unknown name gives nullopt, which leaves the reference in the
// text, whereas EMPTY is known and has an empty value, so its reference disappears.
std::optional<QString> fixedLookup(const QString &name)
{
    static const std::map<QString, QString> vars = {
        {"WINDIR", "/etc/abc"}, {"HOME", "/home/u"}, {"EMPTY", ""}, {"PCT", "%HOME%"}};
    const auto it = vars.find(name);
    if (it == vars.end())
        return std::nullopt;
    return it->second;
}

TEST(ExpandEnvironmentStrings, ExpandsAsWindowsDoes)
{
    // In %%HOME% the first two signs enclose an empty name, which is no variable. The first sign
    // is therefore kept as text and the second is tried again as an opening one, giving %/home/u.
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"%WINDIR%\\NOTEPAD.EXE", "/etc/abc\\NOTEPAD.EXE"},
        {"%HOME%/a:%HOME%", "/home/u/a:/home/u"},
        {"no references", "no references"},
        {"%UNKNOWN%", "%UNKNOWN%"},
        {"%UNKNOWN%HOME%", "%UNKNOWN/home/u"},   // the closing % opens the next reference
        {"%%", "%%"},
        {"100%% sure", "100%% sure"},
        {"%%HOME%", "%/home/u"},
        {"50% off", "50% off"},                  // unterminated
        {"tail %HOME", "tail %HOME"},
        {"%", "%"},
        {"x%EMPTY%y", "xy"},
        {"%PCT%", "%HOME%"},                     // values are not expanded again
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandEnvironmentStrings(c.in, fixedLookup), QString(c.out)) << c.in;
}

TEST(ExpandEnvironmentStrings, UsesTheProcessEnvironmentIgnoringCase)
{
    TempEnv env;
    env.set("QD_TEST_VAR", "value");
    EXPECT_EQ(expandEnvironmentStrings("[%QD_TEST_VAR%]"), "[value]");
    // The lower-case name is not set yet, so the lookup falls back to a match that ignores case.
    EXPECT_EQ(expandEnvironmentStrings("[%qd_test_var%]"), "[value]");
    env.set("qd_test_var", "lower");
    EXPECT_EQ(expandEnvironmentStrings("[%qd_test_var%]"), "[lower]") << "an exact match first";
    // Both spellings have to go, or the remaining one would still match.
    env.unset("qd_test_var");
    env.unset("QD_TEST_VAR");
    EXPECT_EQ(expandEnvironmentStrings("[%QD_TEST_VAR%]"), "[%QD_TEST_VAR%]");
}

TEST(IsExecutableFile, NeedsARegularFileWithAnExecuteBit)
{
    TempEnv env;
    const QString plain = env.writeFile("f/plain", "x");
    const QString owner = env.writeFile("f/owner", "x");
    QFile::setPermissions(owner, QFile::ReadOwner | QFile::ExeOwner);
    const QString other = env.writeFile("f/other", "x");
    // Only others may execute this file, not its owner. It still counts, so the check is for an
    // execute bit in any place and not for what the current user may do.
    QFile::setPermissions(other, QFile::ReadOwner | QFile::ExeOther);
    const QString link = env.root() + "/f/link";
    QFile::link(owner, link);
    const QString dangling = env.root() + "/f/dangling";
    // The target does not exist; a link is judged by the file it leads to.
    QFile::link(env.root() + "/f/none", dangling);

    EXPECT_FALSE(isExecutableFile(plain));
    EXPECT_TRUE(isExecutableFile(owner));
    EXPECT_TRUE(isExecutableFile(other));
    EXPECT_TRUE(isExecutableFile(link));
    EXPECT_FALSE(isExecutableFile(dangling));
    EXPECT_FALSE(isExecutableFile(env.root() + "/f")) << "a folder is no program";
    EXPECT_FALSE(isExecutableFile(""));
}

TEST(PathFacts, ShortNamesAndProgramDirectory)
{
    // A long name with spaces comes back unchanged, with no 8.3 form made up for it.
    EXPECT_EQ(getShortPathName("/Some Long/Path Name.txt"), "/Some Long/Path Name.txt");
    const QString dir = programDirectory();
    ASSERT_TRUE(dir.endsWith('/'));
    // Both sides are made canonical, so symbolic links and the trailing slash don't affect the
    // comparison.
    EXPECT_EQ(QDir(dir).canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}

TEST(PathFacts, WindowsDirectoryIsTheMachineIdentity)
{
    EXPECT_EQ(windowsDirectoryFromMachineId("0123456789abcdef0123456789abcdef\n"),
              "/etc/0123456789abcdef0123456789abcdef");
    // Just the first line counts, with the blanks around it removed.
    EXPECT_EQ(windowsDirectoryFromMachineId("  abc  \nsecond line\n"), "/etc/abc");
    // Text that is not a plain id is dropped altogether, so the result cannot lead out of /etc.
    EXPECT_EQ(windowsDirectoryFromMachineId("../../evil\n"), "/etc/");
    EXPECT_EQ(windowsDirectoryFromMachineId(""), "/etc/");
    // The real id differs between machines, so no more than the prefix can be checked.
    EXPECT_TRUE(windowsDirectory().startsWith("/etc/"));
}

TEST(PathFacts, FoldersEndInASlash)
{
    TempEnv env;
    // The closing slash lets callers append a file name directly.
    EXPECT_EQ(homeDirectory(), env.home() + "/");
    EXPECT_EQ(systemDirectory(), "/usr/bin/");
    EXPECT_TRUE(fontsDirectory().endsWith("/fonts/"));
    EXPECT_TRUE(desktopDirectory().endsWith('/'));
}

}  // namespace

namespace {

// The files that ship with the bar are found beside it (the build folder) or where an
// installation puts them relative to its bin/ folder.
TEST(ShippedFiles, BesideTheProgramThenTheInstalledLayout)
{
    // One layout and the two paths expected from it. Both lookups run in each case, so where a
    // case lists no file for one of them, the expected path is the fallback beside the program.
    struct Case {
        const char *what;
        QStringList files;        // below the prefix; "*" marks an executable
        const char *tipsAt;       // expected, below the prefix
        const char *companionAt;
    };
    const Case cases[] = {
        {"build folder", {"bin/QorDock.tps", "bin/miniqor*"}, "bin/QorDock.tps", "bin/miniqor"},
        {"installed", {"share/qordock/QorDock.tps", "libexec/miniqor*"}, "share/qordock/QorDock.tps",
         "libexec/miniqor"},
        {"packaged helper folder", {"libexec/qordock/miniqor*"}, "bin/QorDock.tps", "libexec/qordock/miniqor"},
        {"beside wins", {"bin/QorDock.tps", "share/qordock/QorDock.tps", "bin/miniqor*", "libexec/miniqor*"},
         "bin/QorDock.tps", "bin/miniqor"},
        {"a companion that cannot run is passed over", {"bin/miniqor", "libexec/miniqor*"}, "bin/QorDock.tps",
         "libexec/miniqor"},
        {"nothing installed: the place beside the program", {}, "bin/QorDock.tps", "bin/miniqor"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new prefix for each case, so that files of an earlier layout cannot be found by a
        // later one.
        QTemporaryDir prefix;
        ASSERT_TRUE(QDir().mkpath(prefix.path() + "/bin"));
        for (QString file : c.files) {
            const bool executable = file.endsWith('*');
            // The mark must be read before it is removed, as it is not part of the file name.
            file.remove('*');
            const QString path = prefix.path() + "/" + file;
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.close();
            // Files without the mark keep their default permissions and cannot be executed, which
            // is what makes a companion be passed over.
            if (executable)
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Ends in a slash, as programDirectory() does.
        const QString programDir = prefix.path() + "/bin/";
        EXPECT_EQ(platform::shippedDataFile(programDir, "QorDock.tps"), prefix.path() + "/" + c.tipsAt);
        EXPECT_EQ(platform::shippedHelperProgram(programDir, "miniqor"), prefix.path() + "/" + c.companionAt);
    }
}

}  // namespace

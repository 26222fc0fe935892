// Kinds from identifiers, the launchable test and path expansion.
#include "items/item_paths.h"
#include "items/tool_kind.h"
#include "tests/support/temp_env.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct KindCase {
    const char *identifier;
    int kind;
};

class ToolKindFromIdentifierTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ToolKindFromIdentifierTest, FollowsTheLastMatchingSubstring)
{
    EXPECT_EQ(ToolKindFromIdentifier(QString::fromUtf8(GetParam().identifier)), GetParam().kind)
        << GetParam().identifier;
}

// Matching respects case: qorrun gives Program, and .url and .URL match while .Url does not.
// QORPRINTER also contains QORPRINT, yet gives Printers. QORRUN QOREXIT matches twice and ends as
// Exit.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, ToolKindFromIdentifierTest,
    ::testing::Values(KindCase{"QORPRINTER.EXE", ToolKind::Printers}, KindCase{"QORPRINT", ToolKind::Print},
                      KindCase{"MYQORRUNX", ToolKind::Run}, KindCase{"C:\\LINKS\\NEWS.url", ToolKind::Url},
                      KindCase{"/home/u/NEWS.URL", ToolKind::Url}, KindCase{"NEWS.Url", ToolKind::Program},
                      KindCase{"QORURL", ToolKind::Program}, KindCase{"QOREXIT", ToolKind::Exit},
                      KindCase{"QORGROUP", ToolKind::Group}, KindCase{"QORNOTE", ToolKind::Note},
                      KindCase{"QORCONFIG", ToolKind::Config}, KindCase{"QORDRIVE", ToolKind::Drive},
                      KindCase{"QORPERF", ToolKind::Perf}, KindCase{"QORCOMPUTER.EXE", ToolKind::Computer},
                      KindCase{"QORNETWORK.EXE", ToolKind::Network}, KindCase{"QORFONTS.EXE", ToolKind::Fonts},
                      KindCase{"qorrun", ToolKind::Program}, KindCase{"", ToolKind::Program},
                      // A later test wins: a group identifier that also names a URL file.
                      KindCase{"QORGROUP.url", ToolKind::Url}, KindCase{"QORRUN QOREXIT", ToolKind::Exit}));

struct LaunchCase {
    const char *path;
    int launchable;
};

class IsLaunchableTest : public ::testing::TestWithParam<LaunchCase> {};

// Lower-case endings such as .exe and .bat count because the comparison does not depend on the
// case of the path.
TEST_P(IsLaunchableTest, OnTheUpperCasedText)
{
    EXPECT_EQ(IsLaunchable(QString::fromUtf8(GetParam().path)), GetParam().launchable) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IsLaunchableTest,
    ::testing::Values(LaunchCase{"C:\\A\\SETUP.exe", 1}, LaunchCase{"C:\\GAMES", 1},
                      LaunchCase{"C:\\DOCS\\README.TXT", 0}, LaunchCase{"C:\\X.COMPANY\\FILE.DOC", 1},
                      LaunchCase{"/usr/bin/gimp", 1}, LaunchCase{"/opt/run.bat", 1},
                      LaunchCase{"/opt/x.cmd", 1}, LaunchCase{"/opt/old.pif", 1},
                      LaunchCase{"C:\\LINKS\\EDITOR.LNK", 1}, LaunchCase{"/home/u/editor.desktop", 1},
                      LaunchCase{"/home/u/notes.txt", 0}, LaunchCase{"/home/u/my.folder", 0}));

// A Linux program has no extension; the execute bit makes it launchable even where a dot in its
// folder's name hides the "no dot" rule.
TEST(IsLaunchable, ExecutableFileInAFolderWithADot)
{
    TempEnv env;
    // The file's own name has no dot; the one in tools.v2 keeps the path from passing as dotless,
    // which leaves the execute bit to decide.
    const QString program = env.writeFile("tools.v2/viewer", "#!/bin/sh\n");
    EXPECT_EQ(IsLaunchable(program), 0) << "not yet executable";
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(IsLaunchable(program), 1);
    // A neighbour in the same folder that stays without the execute bit, so the folder alone does
    // not decide the result.
    const QString document = env.writeFile("tools.v2/readme.txt", "text\n");
    EXPECT_EQ(IsLaunchable(document), 0);
}

TEST(ExpandPath, ExpandsReferencesIntoOneSharedBuffer)
{
    TempEnv env;
    env.set("QD_TOOLS", "/opt/tools");
    // Held by reference, since a copy would keep /opt/tools/view and the last check could not see
    // the buffer change.
    const QString &first = ExpandPath("%QD_TOOLS%/view");
    EXPECT_EQ(first, "/opt/tools/view");
    // An unset variable keeps its text, percent signs included. This call already replaces what
    // first refers to, so first is checked before it.
    EXPECT_EQ(ExpandPath("%QD_UNKNOWN_NAME%/x"), "%QD_UNKNOWN_NAME%/x");
    EXPECT_EQ(ExpandPath("/plain/path"), "/plain/path");
    // The next call overwrote the first result: callers copy it at once.
    EXPECT_EQ(first, "/plain/path");
}

}  // namespace

// GIO reads the desktop entries and mimeapps.list of the environment it first sees and keeps
// them for the life of the process, so this test runs in a fresh copy of the test program (a
// death-test child) with its own environment.
#include "tests/launch/engine/launch_fixture.h"
#include "tests/support/fresh_process.h"

using namespace launchtest;

namespace {

class AltLaunch : public LaunchFixture {
public:
    void TestBody() override {}
    void run()
    {
        SetUp();
        documentRunsItsAssociatedProgram();
        TearDown();
    }

    void documentRunsItsAssociatedProgram()
    {
        env.set("XDG_DATA_DIRS", "/usr/share");
        env.unset("XDG_CURRENT_DESKTOP");
        env.unset("DBUS_SESSION_BUS_ADDRESS");
        const QString editor = recorder("editor");
        env.writeFile("data/applications/qd-test-editor.desktop",
                      ("[Desktop Entry]\nType=Application\nName=Test Editor\nExec=" + editor
                       + " %f\nMimeType=text/plain;\n")
                          .toUtf8());
        env.writeFile("config/mimeapps.list",
                      "[Default Applications]\ntext/plain=qd-test-editor.desktop\n");
        const QString doc = env.writeFile("docs/A.TXT", "words\n");
        BarItem *it = item(doc, env.root(), "-p 'x y'");

        altDown = true;
        Launch(it, 0);

        const QStringList record = waitForRecord(outputOf("editor"));
        EXPECT_EQ(argsOf(record), (QStringList{doc, "-p", "x y"}));
        EXPECT_EQ(valueOf(record, "cwd"), env.root());
        EXPECT_TRUE(opener.calls().empty());
    }
};

TEST(AltLaunchDeathTest, DocumentRunsItsAssociatedProgramWithTheParameters)
{
    RUN_IN_FRESH_PROCESS([] {
        AltLaunch test;
        test.run();
    });
}

}  // namespace

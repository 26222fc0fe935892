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
        const QString editor = recorder("editor");
        launchtest::installTextHandler(env, editor);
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

// Dropped documents and desktop entries for documents, with the desktop's default applications,
// in a fresh process with its own environment.
#include "tests/bar/drop/bar_drop_fixture.h"

#include "launch/launch_engine.h"
#include "platform/shell/opener_recording.h"
#include "tests/platform/shell/launch/launch_test_support.h"
#include "tests/support/fresh_process.h"

using namespace droptest;

namespace {

// Puts three drop cases on one bar in a fixed order, within a process of their own. run() calls
// SetUp and TearDown itself because the object is built by hand and not by the test runner. The
// recorder program, its text association and the document are created before the first drop, and
// the cases share them through the two path members. The order matters: the second case looks for
// its item at index 1, and the third expects the two earlier items still to be there.
class DocumentDrops : public BarDropTest {
public:
    // Needed only to make the class concrete, since testing::Test declares it pure virtual; the
    // checks are reached through run().
    void TestBody() override {}
    void run()
    {
        SetUp();
        editor = launchtest::writeRecorder(env, "bin/editor", env.root() + "/editor.out");
        launchtest::installTextHandler(env, editor);
        // The extension is in upper case, so the association has to be found regardless of case.
        document = env.writeFile("docs/A.TXT", "words\n");

        aDocumentWithAnAssociationBecomesAnItem();
        aDesktopEntryForADocumentRunsTheAssociatedProgramWithIt();
        aDocumentWithoutAnAssociationIsReportedAndAddsNothing();
        TearDown();
    }

    void aDocumentWithAnAssociationBecomesAnItem()
    {
        platform::RecordingOpener opener;
        dropFiles({document});
        ASSERT_EQ(bar()->Items.size(), 1u);
        BarItem *item = bar()->Items[0];
        // The item keeps the document itself, not the editor; the program is looked up when the
        // item is launched.
        EXPECT_EQ(item->TheApp, document);
        EXPECT_EQ(item->Name, "A.TXT");
        EXPECT_EQ(item->StartupPath, "");
        EXPECT_EQ(item->CommandLine, "");
        EXPECT_EQ(item->IconPath, "");
        EXPECT_EQ(item->IconIndex, 0);
        EXPECT_EQ(savedItemCount(), 1);

        Launch(item, 0);
        const std::vector<platform::OpenerCall> calls = opener.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].target, "file://" + document);
    }

    void aDesktopEntryForADocumentRunsTheAssociatedProgramWithIt()
    {
        const QString link = env.writeFile(
            "links/Letter.desktop",
            ("[Desktop Entry]\nType=Link\nName=Letter\nURL=file://" + document + "\n").toUtf8());
        dropFiles({link});
        ASSERT_EQ(bar()->Items.size(), 2u);
        BarItem *item = bar()->Items[1];
        EXPECT_EQ(item->TheApp, editor);
        EXPECT_EQ(item->CommandLine, document);
        EXPECT_EQ(item->IconPath, editor);
        EXPECT_EQ(item->Name, "Letter");

        Launch(item, 0);
        // The editor runs as a separate process, so its record has to be waited for. The path must
        // arrive as a single argument.
        EXPECT_EQ(launchtest::argsOf(launchtest::waitForRecord(env.root() + "/editor.out")),
                  QStringList{document});
    }

    void aDocumentWithoutAnAssociationIsReportedAndAddsNothing()
    {
        // The explicit length is needed because the first byte is NUL; without it the array would
        // be empty.
        const QString odd = env.writeFile("docs/data.qdz", QByteArray("\x00\x01\x02\xff", 4));
        // Queued before the drop because the box is answered while dropFiles is still running.
        responder.answerMessageBox(IDOK);
        dropFiles({odd});
        EXPECT_EQ(bar()->Items.size(), 2u);
        ASSERT_EQ(responder.messageTexts().size(), 1u);
        EXPECT_TRUE(responder.messageTexts()[0].startsWith(odd + "\nReported Error Number : 31\n\n"
                                                           "There is no association for this file."));
    }

    QString editor;
    QString document;
};

// A plain TEST, so the fixture is built only inside the lambda. GoogleTest runs suites whose names
// end in DeathTest before the others.
TEST(DocumentDropsDeathTest, DocumentsAndDesktopEntriesForDocumentsUseTheDefaultApplications)
{
    RUN_IN_FRESH_PROCESS([] {
        DocumentDrops test;
        test.run();
    });
}

}  // namespace

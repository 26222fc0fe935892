/*
 * Checks what a run tool item does with a typed command: how it is split, started and remembered,
 * and what is reported when it fails. A test first queues answers for the run dialog and for the
 * boxes expected after it, then calls Launch, which uses them up. The programs meant to start are
 * recorders, so arguments and working directory are read from the record they leave, once it has
 * been waited for. Refusals and failures are read from the requests kept by responder and from
 * starts, the remembered commands from appState.
 */
#include "launch/run_tool_dialog.h"
#include "platform/shell/paths.h"
#include "tests/launch/engine/launch_fixture.h"

#include <QDir>

using namespace launchtest;

namespace {

class RunTool : public LaunchFixture {
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        runItem = item("QORRUN");
    }

    // The next run dialog gets text typed and "&Run" pressed; the history it was shown is kept.
    void type(const QString &text)
    {
        // The answer runs later, inside Launch, when type() has already returned; text is
        // therefore captured by value.
        responder.answerDialog([this, text](platform::Dialog &dialog) {
            // A test may open the dialog twice, and the second list must not be added to the
            // first.
            shownHistory.clear();
            platform::Control *combo = dialog.GetDlgItem(1342);
            for (int i = 0; i < combo->GetCount(); ++i)
                shownHistory << combo->GetText(i);
            combo->SetWindowText(text);
            dialog.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
    }

    BarItem *runItem = nullptr;
    QStringList shownHistory;
};

TEST_F(RunTool, ProgramWithParametersRunsInTheCurrentDirectory)
{
    const QString bin = env.root() + "/bin";
    recorder("NOTEPAD");
    // The folder of the recorder goes in front, so that the bare name NOTEPAD leads to it; the old
    // PATH stays behind it for whatever else is looked up.
    env.set("PATH", bin + ":" + qEnvironmentVariable("PATH"));
    type("NOTEPAD C:\\A.TXT");

    Launch(runItem, 0);

    const QStringList record = waitForRecord(outputOf("NOTEPAD"));
    // NOTEPAD has no folder part, so it gives no start directory and the program inherits ours.
    EXPECT_EQ(valueOf(record, "cwd"), platform::currentDirectory());
    // Parameters are split by the POSIX rules, where a backslash escapes.
    EXPECT_EQ(argsOf(record), QStringList{"C:A.TXT"});
    // The typed command must not stay in the item: with TheApp overwritten, the next Launch would
    // no longer open the run dialog.
    EXPECT_EQ(runItem->TheApp, "QORRUN");
    EXPECT_EQ(runItem->CommandLine, "");
    EXPECT_EQ(appState->runHistory, QStringList{"NOTEPAD C:\\A.TXT"});
}

TEST_F(RunTool, QuotedPathWithASpaceGivesProgramParametersAndStartDirectory)
{
    const QString program =
        writeRecorder(env, "Program Files/X/x.sh", outputOf("x"));
    type("\"" + program + "\" -s");

    Launch(runItem, 0);

    const QStringList record = waitForRecord(outputOf("x"));
    // The start directory is the quoted path up to its last slash; the space inside the quotes
    // does not split it.
    EXPECT_EQ(valueOf(record, "cwd"), QDir::cleanPath(env.root() + "/Program Files/X"));
    EXPECT_EQ(argsOf(record), QStringList{"-s"});
}

TEST_F(RunTool, MismatchedQuotesAreReportedAndNothingStarts)
{
    type("\"" + recorder("prog") + " -s");
    responder.answerMessageBox(IDOK);

    Launch(runItem, 0);

    // An assertion, not an expectation, because the first element is read next.
    ASSERT_EQ(responder.requestsOf(ScriptedResponder::Kind::MessageBox).size(), 1u);
    const auto box = responder.requestsOf(ScriptedResponder::Kind::MessageBox)[0];
    EXPECT_EQ(box.caption, "RUN Tool");
    EXPECT_EQ(box.text, "RUN Tool Error :\nBadly formatted command line.\n(Mismatched quotation marks.)");
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(runItem->TheApp, "QORRUN");
}

TEST_F(RunTool, HistoryKeepsOneEntryPerCommandMostRecentFirst)
{
    const QString program = recorder("prog");
    // The command to be typed is already second in the history, so running it must move it rather
    // than add it.
    appState->runHistory = {"older", program + " x"};

    type(program + " x");
    Launch(runItem, 0);
    // The dialog still shows the old order, since the history changes only after a command was
    // entered.
    EXPECT_EQ(shownHistory, (QStringList{"older", program + " x"}));
    EXPECT_EQ(appState->runHistory, (QStringList{program + " x", "older"}));
    EXPECT_EQ(argsOf(waitForRecord(outputOf("prog"))), QStringList{"x"});
    // Without this the second wait could be satisfied by the record of the first run.
    QFile::remove(outputOf("prog"));

    type(program + " X");
    Launch(runItem, 0);
    // Entries are matched without regard to case: "X" replaces "x" and the newest spelling is
    // kept, while the program still gets its argument as typed.
    EXPECT_EQ(appState->runHistory, (QStringList{program + " X", "older"}));
    EXPECT_EQ(argsOf(waitForRecord(outputOf("prog"))), QStringList{"X"});
}

TEST_F(RunTool, CancelOrNothingTypedChangesNothing)
{
    appState->runHistory = {"a"};
    responder.answerDialog([](platform::Dialog &) { return IDCANCEL; });
    Launch(runItem, 0);
    // OK with an empty text counts as a cancel: no start, no error box and no empty history entry.
    type("");
    Launch(runItem, 0);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(runItem->TheApp, "QORRUN");
    EXPECT_EQ(appState->runHistory, QStringList{"a"});
    EXPECT_TRUE(responder.requestsOf(ScriptedResponder::Kind::MessageBox).empty());
}

TEST_F(RunTool, LeadingSpaceMakesTheWholeTextTheProgram)
{
    const QString program = recorder("prog");
    type(" " + program + " x");
    responder.answerMessageBox(IDOK).answerMessageBox(IDOK);

    Launch(runItem, 0);

    // The failed change of directory does not stop the attempt to start, hence one start and two
    // boxes.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, " " + program + " x");
    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    // Its folder, with the leading space, cannot be entered, nor does the path lead anywhere.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Error switching directory");
    EXPECT_TRUE(boxes[1].text.startsWith(" " + program + " x\nReported Error Number : 3\n"))
        << boxes[1].text.toStdString();
    EXPECT_TRUE(waitForRecord(outputOf("prog"), 300).isEmpty());
}

TEST_F(RunTool, FailedCommandLeavesTheHistory)
{
    const QString missing = env.root() + "/missing";
    appState->runHistory = {"older"};
    type(missing + " -v");
    responder.answerMessageBox(IDOK);

    Launch(runItem, 0);

    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    // The folder exists and the file does not, so the number is 2, file not found, where a missing
    // folder gave 3. The text names the program without its parameter.
    EXPECT_TRUE(boxes[0].text.startsWith(missing + "\nReported Error Number : 2\n"));
    EXPECT_EQ(appState->runHistory, QStringList{"older"});
}

TEST_F(RunTool, BrowseFillsTheCommandWithTheChosenFile)
{
    // Queued before Launch, because the file dialog opens from within the run dialog's own answer.
    responder.answerFile("/usr/bin/env");
    QString shown;
    responder.answerDialog([&](platform::Dialog &dialog) {
        dialog.SendMessage(WM_COMMAND, 1378);
        shown = dialog.GetDlgItemText(1342);
        // Cancelling keeps the chosen file from being run; the test is about the filled field
        // alone.
        return IDCANCEL;
    });
    Launch(runItem, 0);
    EXPECT_EQ(shown, "/usr/bin/env");
    const auto files = responder.requestsOf(ScriptedResponder::Kind::FileDialog);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].file.title, "Select A File To Run");
    EXPECT_EQ(files[0].file.defaultExtension, "EXE");
    EXPECT_EQ(files[0].file.flags, DWORD(0x1804));
    EXPECT_EQ(files[0].file.filter, RunToolDialog::browseFilter());
    EXPECT_TRUE(files[0].file.filter.endsWith("|All Files (*.*)  |*.*|"));
}

}  // namespace

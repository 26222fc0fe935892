/*
 * Launches small scripts, documents and tools through the launch engine and checks the outcome
 * from outside. A test builds an item, queues the answers to the message boxes and dialogs it
 * expects, calls Launch or one of its relatives, and then looks at the list of starts, the calls
 * made to the opener, and the record a started script writes. Scripts run as separate processes,
 * so their records are waited for. With altDown set a program is started directly. Starts, opener
 * calls and message boxes pile up within a test, so some tests clear them or count from an earlier
 * total.
 */
#include "launch/launch_notice.h"
#include "launch/prompt_dialog.h"
#include "platform/shell/launch_association.h"
#include "platform/shell/paths.h"
#include "platform/shell/print_service.h"
#include "platform/shell/process_handle.h"
#include "tests/launch/engine/launch_fixture.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/resource.h>
#include <csignal>

using namespace launchtest;

namespace {

using LaunchEngine = LaunchFixture;

// Builds the message the engine is expected to show: the subject, the number on the next line, a
// blank line, then the explanation.
QString errorText(const QString &subject, int code, const char *explanation)
{
    return subject + QStringLiteral("\nReported Error Number : %1\n\n").arg(code)
        + QString::fromUtf8(explanation);
}

TEST_F(LaunchEngine, ProgramStartsWithItsParametersInItsStartDirectory)
{
    const QString program = recorder("prog");
    const QString folder = env.root() + "/work dir";
    QDir().mkpath(folder);
    // The single quotes group two words; $HOME and the semicolon must arrive as written, which
    // shows that no command shell reads the parameters.
    BarItem *it = item(program, folder, "one 'two words' $HOME;x");
    const QString before = platform::currentDirectory();

    Launch(it, 0);

    const QStringList record = waitForRecord(outputOf("prog"));
    EXPECT_EQ(valueOf(record, "cwd"), folder);
    EXPECT_EQ(argsOf(record), (QStringList{"one", "two words", "$HOME;x"}));
    EXPECT_EQ(it->CommandLine, "one 'two words' $HOME;x");
    // The program got its start directory without the bar's own current directory being left
    // changed.
    EXPECT_EQ(platform::currentDirectory(), before);
    EXPECT_TRUE(clockNotice());
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(LaunchEngine, ShiftStartsMinimizedWhateverTheShowState)
{
    const QString program = recorder("quick");
    for (int8_t show : {int8_t(1), int8_t(3), int8_t(7)}) {
        starts.clear();
        BarItem *it = item(program, {}, {}, show);
        Launch(it, MK_SHIFT);
        Launch(it, 0);
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[0].showState, 2) << int(show);
        EXPECT_EQ(starts[1].showState, show);
    }
}

TEST_F(LaunchEngine, DocumentGoesThroughTheShellWithoutParameters)
{
    const QString doc = env.writeFile("docs/A.TXT", "text\n");
    // The parameters are dropped on this route: the opener gets one file address and nothing else.
    // The direct route passes them to the associated program.
    BarItem *it = item(doc, {}, "--ignored");

    Launch(it, 0);

    const std::vector<platform::OpenerCall> calls = opener.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, platform::OpenerCall::Uri);
    EXPECT_EQ(calls[0].target, "file://" + doc);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FALSE(starts[0].direct);
}

TEST_F(LaunchEngine, DriveItemOpensTheFileManagerOnItsRoot)
{
    const QString entry = env.writeFile(
        "data/applications/qd-files.desktop",
        "[Desktop Entry]\nType=Application\nName=Files\nExec=qd-files %U\n"
        "Categories=System;FileManager;\n");
    BarItem *it = item("QORDRIVE", {}, "C");
    ASSERT_EQ(it->Kind, ToolKind::Drive);

    Launch(it, 0);

    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, "EXPLORER.EXE");
    const std::vector<platform::OpenerCall> calls = opener.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, platform::OpenerCall::DesktopEntry);
    EXPECT_EQ(calls[0].target, entry);
    EXPECT_EQ(calls[0].uris, QStringList{"file:///"});
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(LaunchEngine, MissingProgramIsReportedAndLeavesTheHistory)
{
    const QString missing = env.root() + "/missing-program";
    // Both exact copies of the path are to go. The upper-case one stays, because the comparison
    // respects case.
    appState->runHistory = {missing, "other", missing.toUpper(), missing};
    responder.answerMessageBox(IDOK);

    Launch(item(missing), 0);

    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].text, errorText(missing, 2, "File was not found."));
    EXPECT_EQ(appState->runHistory, (QStringList{"other", missing.toUpper()}));
}

TEST_F(LaunchEngine, RefusedStartIsReportedAndNothingRuns)
{
    // A program name that may not be executed: nothing starts, so it is no success.
    const QString program = env.writeFile(
        "bin/TOOL.EXE", QByteArray("#!/bin/sh\ntouch '") + (env.root() + "/ran").toUtf8() + "'\n");
    // Without the execute bit the start is refused with error 5. The .EXE in the name keeps the
    // file a program and not a document for the opener.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner);
    responder.answerMessageBox(IDOK);

    Launch(item(program), 0);

    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].text, errorText(program, 5, "Unknown Error."));
    EXPECT_FALSE(QFile::exists(env.root() + "/ran"));
}

TEST_F(LaunchEngine, RunSoundPlaysOnlyWhenSet)
{
    const QString program = recorder("quick");
    Launch(item(program), 0);
    EXPECT_TRUE(sounds.isEmpty());

    std::strcpy(bar->RunSound, "/sounds/run.wav");
    Launch(item(program), 0);
    EXPECT_EQ(sounds, QStringList{"/sounds/run.wav"});
}

TEST_F(LaunchEngine, DoubleClickLaunchesNothingWhenSingleClicksLaunch)
{
    BarItem *it = item(recorder("quick"));
    appState->singleLClick = 1;
    Launch(it, 0, 0, 0);
    // The last two arguments are not zero for a double click. With singleLClick at 1 the first
    // call alone starts something, so the count is 1; at 0 the same double click starts it and the
    // count is 2.
    Launch(it, 0, 12, 7);
    EXPECT_EQ(starts.size(), 1u);

    appState->singleLClick = 0;
    Launch(it, 0, 12, 7);
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(LaunchEngine, MissingStartDirectoryIsReportedAndTheLaunchGoesOn)
{
    const QString program = recorder("prog");
    const QString gone = env.root() + "/gone";
    responder.answerMessageBox(IDOK);

    Launch(item(program, gone, "x"), 0);

    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].text, gone);
    EXPECT_EQ(responder.requests()[0].caption, "Error switching directory");
    const QStringList record = waitForRecord(outputOf("prog"));
    // A start directory that does not exist costs a message, and the program then runs in the
    // bar's current directory with its parameters intact.
    EXPECT_EQ(valueOf(record, "cwd"), platform::currentDirectory());
    EXPECT_EQ(argsOf(record), QStringList{"x"});
}

TEST_F(LaunchEngine, UnbalancedQuotesStartNothing)
{
    const QString program = recorder("prog");
    // Both routes split the parameters before anything starts, so an open quote gives error 87 on
    // each. Requests add up over the two rounds, hence 1 and then 2.
    for (bool direct : {false, true}) {
        altDown = direct;
        responder.answerMessageBox(IDOK);
        Launch(item(program, {}, "a 'b"), 0);
        ASSERT_EQ(responder.requests().size(), direct ? 2u : 1u);
        const QString text = responder.requests().back().text;
        EXPECT_TRUE(text.startsWith(program + "\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("Reported Error Number : 87")) << text.toStdString();
    }
    EXPECT_TRUE(waitForRecord(outputOf("prog"), 300).isEmpty());
}

TEST_F(LaunchEngine, DirectStartOfAProgramPassesItsParameters)
{
    const QString program = recorder("prog");
    altDown = true;
    Launch(item(program, env.root(), "-p 'x y'"), 0);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].direct);
    const QStringList record = waitForRecord(outputOf("prog"));
    EXPECT_EQ(valueOf(record, "cwd"), env.root());
    EXPECT_EQ(argsOf(record), (QStringList{"-p", "x y"}));
}

TEST_F(LaunchEngine, DroppedFilesRunTheItemWithAllOfThemInOrder)
{
    const QString a = env.writeFile("drop/A.TXT", "a");
    const QString b = env.writeFile("drop/B b.TXT", "b");
    BarItem *it = item(recorder("edit"));
    setClockNotice(false);

    EXPECT_EQ(DropFilesOnItem(it, {a, b}), 1);

    EXPECT_TRUE(clockNotice());
    EXPECT_EQ(argsOf(waitForRecord(outputOf("edit"))), (QStringList{a, b}));
}

TEST_F(LaunchEngine, DropOnThePrintToolPrintsTheLastFile)
{
    platform::RecordingPrintBackend printer;
    const QString a = env.writeFile("drop/A.TXT", "a");
    const QString b = env.writeFile("drop/B.TXT", "b");

    // Of the two dropped files the print tool takes the last; the first is not printed.
    EXPECT_EQ(DropFilesOnItem(item("QORPRINT"), {a, b}), 1);

    ASSERT_EQ(printer.requests.size(), 1u);
    EXPECT_EQ(printer.requests[0].file, b);
}

TEST_F(LaunchEngine, FailedDropIsReportedWithTheGenericSubject)
{
    responder.answerMessageBox(IDOK);
    // The result 1 means the item accepted the drop, not that the program started. The failure
    // comes as a message whose subject names no file.
    EXPECT_EQ(DropFilesOnItem(item(env.root() + "/no-editor"), {env.root() + "/x"}), 1);
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_TRUE(responder.requests()[0].text.startsWith(
        "QorDock encountered an error while\ntrying to complete the operation.\n"
        "Reported Error Number : 2\n"));
}

TEST_F(LaunchEngine, ToolsThatTakeNoFilesRefuseDrops)
{
    for (const char *tool : {"QORRUN", "QOREXIT", "QORNOTE", "QORPERF"}) {
        setClockNotice(false);
        EXPECT_EQ(DropFilesOnItem(item(tool), {env.root() + "/x"}), 0) << tool;
        EXPECT_FALSE(clockNotice()) << tool;
    }
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(LaunchEngine, PrintToolLaunchedExplainsItself)
{
    responder.answerMessageBox(IDOK);
    Launch(item("QORPRINT"), 0);
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].caption, "QorDock Print Tool");
    EXPECT_TRUE(responder.requests()[0].text.startsWith("This is the PRINT Tool."));
    EXPECT_TRUE(starts.empty());
}

TEST_F(LaunchEngine, AddressItemOpensItsAddressAndIsNeverRun)
{
    BarItem *page = item("QORURL", {}, "https://example.org/a?b=1");
    Launch(page, 0);
    std::vector<platform::OpenerCall> calls = opener.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, "https://example.org/a?b=1");

    // An "address" that is a program path is not run.
    const QString program = recorder("prog");
    // A path in an address item brings up a message: the opener still has its one earlier call and
    // the program leaves no record.
    responder.answerMessageBox(IDOK);
    Launch(item("QORURL", {}, program), 0);
    EXPECT_EQ(opener.calls().size(), 1u);
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_TRUE(waitForRecord(outputOf("prog"), 300).isEmpty());
}

TEST_F(LaunchEngine, PromptedParametersApplyToOneLaunch)
{
    const QString program = recorder("prog");
    BarItem *it = item(program, {}, "stored");
    it->PAlways = 1;
    // The handler plays the user inside the modal dialog: it fills field 1304 and sends the OK
    // command, so that the dialog's own code takes over the text before it closes.
    responder.answerDialog([](platform::Dialog &dialog) {
        dialog.SetDlgItemText(1304, "typed 'in here'");
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    Launch(it, 0);
    EXPECT_EQ(argsOf(waitForRecord(outputOf("prog"))), (QStringList{"typed", "in here"}));
    EXPECT_EQ(it->CommandLine, "stored");

    // Cancel ends the launch before a start. The list is cleared because the first round left one
    // in it.
    responder.answerDialog([](platform::Dialog &) { return IDCANCEL; });
    starts.clear();
    Launch(it, 0);
    EXPECT_TRUE(starts.empty());
}

TEST_F(LaunchEngine, LaunchWithParametersPutsTheOldOnesBack)
{
    const QString program = recorder("prog");
    BarItem *it = item(program, {}, "old");
    LaunchWithParameters(it, 0, "new words");
    EXPECT_EQ(argsOf(waitForRecord(outputOf("prog"))), (QStringList{"new", "words"}));
    EXPECT_EQ(it->CommandLine, "old");
}

TEST_F(LaunchEngine, MinimizeOnUseAndReturnToTop)
{
    appState->minimizeWin = 1;
    appState->returnToTop = 1;
    bar->CurrentGroup = 3;
    Launch(item(recorder("quick")), 0);
    EXPECT_EQ(minimized, 1);
    EXPECT_EQ(bar->CurrentGroup, 0);
}

// Reading the folder opens a descriptor of its own, which is in the list too. It adds the same to
// the count before and after, so the comparison holds.
int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST_F(LaunchEngine, ThousandsOfLaunchesLeaveNoThreadsDescriptorsOrZombies)
{
    BarItem *it = item(recorder("quick"));
    // A first launch sets up whatever is made once and kept, so that this is not taken for a leak.
    // The baseline is counted after its tracking has ended and its child is reaped; earlier, it
    // could be too high.
    Launch(it, 0);
    ASSERT_TRUE(waitForTrackingIdle(15000));
    ASSERT_TRUE(eventually([] { return platform::unreapedChildCount() == 0; }, 10000));
    const int descriptors = openDescriptors();

    for (int i = 0; i < 2000; ++i)
        Launch(it, 0);

    EXPECT_TRUE(waitForTrackingIdle(60000));
    EXPECT_EQ(trackingWaitCount(), 0);
    EXPECT_EQ(it->RunningCount, 0);
    EXPECT_TRUE(eventually([] { return platform::unreapedChildCount() == 0; }, 10000));
    // The reaper may keep its one descriptor a second longer.
    EXPECT_TRUE(eventually([&] { return openDescriptors() <= descriptors; }, 5000))
        << openDescriptors() << " > " << descriptors;
    EXPECT_TRUE(responder.requests().empty());
}

}  // namespace

namespace {

TEST_F(LaunchEngine, LaunchNoticeEndsWhenTheLaunchTimerFires)
{
    int erasingRepaints = 0;
    // Repaints that do not erase are left out of the count, so the end of the notice adds exactly
    // one.
    setClockRepaint([&](bool erase) { erasingRepaints += erase ? 1 : 0; });
    Launch(item(recorder("quick")), 0);
    EXPECT_TRUE(clockNotice());
    const int afterLaunch = erasingRepaints;
    EXPECT_GE(afterLaunch, 1);

    pumpUntil([&] { return !bar->timers.empty(); }, 5000);
    // The callback refers to a local variable, so it is removed before the assertion below can
    // leave the function.
    setClockRepaint({});
    ASSERT_FALSE(bar->timers.empty());
    EXPECT_EQ(bar->timers[0], kLaunchNoticeTimerId);
    EXPECT_FALSE(clockNotice());
    EXPECT_EQ(erasingRepaints, afterLaunch + 1);
    // The timer was killed: it fires once per launch.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->timers.size(), 1u);
}

TEST_F(LaunchEngine, PromptWithLaunchSetLaunchesTheCurrentItem)
{
    const QString program = recorder("prog");
    appState->currentItem = item(program, {}, "stored");
    QString result;
    QString captionShown, initialShown;
    responder.answerDialog([&](platform::Dialog &dialog) {
        captionShown = dialog.GetWindowText();
        initialShown = dialog.GetDlgItemText(1304);
        dialog.SetDlgItemText(1304, "p1 p2");
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    // TRUE makes OK launch appState->currentItem with the typed text. The text is also handed out
    // through result, and the item keeps its stored parameters.
    PromptDialog prompt(bar, TRUE, "Choose", "initial", &result);
    EXPECT_EQ(prompt.DoModal(), IDOK);
    EXPECT_EQ(captionShown, "Choose");
    EXPECT_EQ(initialShown, "initial");
    EXPECT_EQ(result, "p1 p2");
    EXPECT_EQ(argsOf(waitForRecord(outputOf("prog"))), (QStringList{"p1", "p2"}));
    EXPECT_EQ(appState->currentItem->CommandLine, "stored");
}

TEST_F(LaunchEngine, ShellFolderItemsOpenTheirFolders)
{
    QDir().mkpath(platform::fontsDirectory());
    const std::vector<std::pair<const char *, QString>> cases = {
        {"QORNETWORK", "network:///"},
        {"QORCOMPUTER", "computer:///"},
        {"QORFONTS", platform::fileUri(platform::fontsDirectory())},
    };
    for (const auto &[identifier, uri] : cases) {
        const size_t before = opener.calls().size();
        Launch(item(identifier), 0);
        const std::vector<platform::OpenerCall> calls = opener.calls();
        ASSERT_EQ(calls.size(), before + 1) << identifier;
        EXPECT_EQ(calls.back().target, uri) << identifier;
    }
    // These folders go straight to the opener, unlike the drive item, which is listed as a start.
    EXPECT_TRUE(starts.empty());
}

}  // namespace

namespace {

TEST_F(LaunchEngine, GroupItemSwitchesTheMainBarOrOpensAPopup)
{
    std::vector<int> popups;
    launchServices().openGroupPopup = [&](BarItem *group) { popups.push_back(group->Group); };
    BarItem *group = new BarItem(bar, "QORGROUP", {}, {}, {}, 8, "Tools", 1, 0, 4, 0, 0, 1, -1,
                                 nullptr, 0, 0, 0x20);
    struct Case {
        UINT flags;
        BOOL newVDM;
        bool popup;
    };
    // Shift, Control or the item's NewVDM is enough for a popup, which leaves the bar in group 0.
    // With none of them the bar itself moves to group 4.
    for (const Case &c : {Case{MK_SHIFT, 0, true}, Case{MK_CONTROL, 0, true}, Case{0, 1, true},
                          Case{0, 0, false}}) {
        popups.clear();
        bar->CurrentGroup = 0;
        group->NewVDM = c.newVDM;
        Launch(group, c.flags);
        EXPECT_EQ(popups, c.popup ? std::vector<int>{4} : std::vector<int>{}) << c.flags;
        EXPECT_EQ(bar->CurrentGroup, c.popup ? 0 : 4) << c.flags;
    }
    EXPECT_TRUE(starts.empty());
}

// The item's priority class is the program's from its start, whichever way it is started; a
// normal one leaves the program at the bar's own nice value.
TEST_F(LaunchEngine, ProgramsRunAtTheirItemsPriority)
{
    // exec lets sleep take the shell's place under the same process id, so the id in the item is
    // the process that is measured and later killed. The 30 seconds keep it alive while its entry
    // in /proc is read.
    const QString sleeper = env.writeFile("bin/sleeper", "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(sleeper, QFile::ReadOwner | QFile::ExeOwner);
    errno = 0;
    const int barNice = ::getpriority(PRIO_PROCESS, 0);
    struct {
        DWORD priority;
        bool alt;
        int nice;
    } cases[] = {
        {IDLE_PRIORITY_CLASS, false, 10},
        {IDLE_PRIORITY_CLASS, true, 10},
        {NORMAL_PRIORITY_CLASS, false, barNice},
        {NORMAL_PRIORITY_CLASS, true, barNice},
    };
    for (const auto &c : cases) {
        BarItem *it = item(sleeper);
        it->Priority = c.priority;
        altDown = c.alt;
        Launch(it, 0);
        const pid_t pid = pid_t(it->ProcessHandle);
        ASSERT_GT(pid, 0);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
        // The nice value is the 19th field of the stat line, index 18. Splitting at spaces works
        // here because the program's name, which stands second in parentheses, contains none.
        const QList<QByteArray> fields = stat.readAll().split(' ');
        ::kill(pid, SIGTERM);
        // Checked after the kill, so that a failure here leaves no sleeper behind.
        ASSERT_GT(fields.size(), 19);
        EXPECT_EQ(fields[18].toInt(), c.nice) << c.priority << " alt " << c.alt;
    }
    EXPECT_TRUE(waitForTrackingIdle(15000));
}

}  // namespace

/*
 * Runs the import dialog against scripted Program Manager answers and checks what it lists, what
 * it asks for and which items it puts on the bar. SetUp() fills the table of answers, serve() puts
 * it on the DDE socket, and runImport() opens the dialog and hands it to a lambda that selects
 * lines and presses buttons. Checks inside the lambda see the open dialog; those after it see the
 * bar, the recorded requests and the messages. The last two tests leave serve() out to cover a
 * service that is absent, refuses the topic or does not answer in time.
 */
#include "tests/progman/progman_fixture.h"

#include "progman/progman_answers.h"

#include <QApplication>
#include <QWidget>
#include <chrono>

using namespace progmantest;

namespace {

constexpr int groups = ProgmanImportDialog::kGroupList;
constexpr int itemsList = ProgmanImportDialog::kItemList;

QString longName() { return QString("Very Long Item Name ").repeated(3); }   // 60 characters

class ProgmanImport : public ProgmanTest {
protected:
    void SetUp() override
    {
        ProgmanTest::SetUp();
        // Written before the answers are put together, because the document's full path becomes
        // part of the answer for Main.
        letter = env.writeFile("docs/LETTER.WRI", "words");
        fake.answers["GROUPS"] = "Main\r\nAccessories (Common)\r\nStartUp\r\n";
        // The first line describes the group itself, the others one item each: name, command line,
        // directory, icon file, two positions and the icon index. Notepad has two more fields
        // after that, and Letter leaves directory and icon file empty.
        fake.answers["Main"] =
            "\"Main\",C:\\WINDOWS\\MAIN.GRP,3,1\r\n"
            "\"Notepad\",\"NOTEPAD.EXE README.TXT\",C:\\DOCS,C:\\WINDOWS\\NOTEPAD.EXE,16,16,0,0,0\r\n"
            "this line cannot be read\r\n"
            "\"Letter\",\"" + letter.toUtf8() + "\",,,80,16,0\r\n";
        // The key lacks the " (Common)" of the group list, as the dialog asks for the bare name.
        // Lines here end in a plain \n and the last has no line end at all, unlike the \r\n of
        // Main, so both forms have to be read.
        fake.answers["Accessories"] =
            "\"Accessories\",C:\\WINDOWS\\ACCESSOR.GRP,2\n"
            "\"Calculator\",\"C:\\WINDOWS\\CALC.EXE\",,C:\\WINDOWS\\PROGMAN.EXE,16,16,0\n"
            "\"" + longName().toUtf8() + "\",\"C:\\APPS\\LONG.EXE\",C:\\APPS,C:\\APPS\\LONG.ICO,80,16,4";
        // The lambda holds this, so it must not outlive the fixture; TearDown() of the base class
        // replaces it with an empty one.
        setProgmanFindExecutable([this](const QString &document) {
            return document == letter ? QStringLiteral("/usr/bin/wordprocessor %1") : QString();
        });
    }
    QString letter;
};

TEST_F(ProgmanImport, ListsTheGroupsAndTheItemsOfTheSelectedOne)
{
    serve();
    runImport([&](ProgmanImportDialog &dialog) {
        EXPECT_EQ(dialog.GetWindowText(), "Program Manager Import");
        EXPECT_EQ(lines(dialog, groups), (QStringList{"Main", "Accessories (Common)", "StartUp"}));
        EXPECT_EQ(dialog.GetDlgItem(groups)->GetCurSel(), 0);
        const QStringList mainItems = lines(dialog, itemsList);
        ASSERT_EQ(mainItems.size(), 2);   // the group's own line and the unreadable one are left out
        EXPECT_EQ(itemListEntryName(mainItems[0]), "Notepad");
        // "Notepad" has 7 characters but the tab stands at index 51, so the entry carries padding
        // before the tab that itemListEntryName() has to take off.
        EXPECT_EQ(mainItems[0].indexOf('\t'), 51);

        select(dialog, groups, 1);
        const QStringList accessories = lines(dialog, itemsList);
        ASSERT_EQ(accessories.size(), 2);
        EXPECT_EQ(itemListEntryName(accessories[0]), "Calculator");
        // A group without an answer: the message, and the list stays empty.
        responder.answerMessageBox(IDOK);
        select(dialog, groups, 2);
        EXPECT_TRUE(lines(dialog, itemsList).isEmpty());
    });
    EXPECT_EQ(requests(), (QStringList{"GROUPS", "Main", "Accessories", "StartUp"}));
    EXPECT_EQ(responder.messageTexts(), QStringList{"Error retrieving group information"});
    EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::MessageBox)[0].flags & 0xF0,
              UINT(MB_ICONHAND));
}

TEST_F(ProgmanImport, CommonGroupBecomesABarGroupWithItsSuffixAndAllItsItems)
{
    serve();
    bool workingShown = false;
    runImport([&](ProgmanImportDialog &dialog) {
        select(dialog, groups, 1);
        press(dialog, ProgmanImportDialog::kImportGroup);
        // Has to come before processEvents(): the window is still up when the button's handler
        // returns and is gone once events have run.
        for (QWidget *w : QApplication::topLevelWidgets())
            workingShown = workingShown || (w->windowTitle() == "Working..." && w->isVisible());
        processEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->windowTitle() == "Working..." && w->isVisible());
    });
    EXPECT_TRUE(workingShown);

    BarItem *group = nullptr;
    for (BarItem *item : bar()->Items)
        if (item->Kind == ToolKind::Group)
            group = item;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name, "Accessories (Common)");
    EXPECT_EQ(bar()->CurrentGroup, group->Group);
    const std::vector<BarItem *> imported = itemsOf(group->Group);
    ASSERT_EQ(imported.size(), 2u);

    // No directory: the program's folder. Program Manager's own icon 0: the program's.
    EXPECT_EQ(imported[0]->Name, "Calculator");
    EXPECT_EQ(imported[0]->TheApp, "C:\\WINDOWS\\CALC.EXE");
    EXPECT_EQ(imported[0]->StartupPath, "C:\\WINDOWS\\");
    EXPECT_EQ(imported[0]->IconPath, "C:\\WINDOWS\\CALC.EXE");
    EXPECT_EQ(imported[0]->ShowState, 1);
    // Names are cut to 50.
    EXPECT_EQ(imported[1]->Name, longName().left(50).trimmed());
    EXPECT_EQ(imported[1]->TheApp, "C:\\APPS\\LONG.EXE");
    EXPECT_EQ(imported[1]->IconPath, "C:\\APPS\\LONG.ICO");
    // Taken from the last field of the item's line.
    EXPECT_EQ(imported[1]->IconIndex, 4);
    EXPECT_EQ(imported[1]->StartupPath, "C:\\APPS");
    // What was imported is saved.
    EXPECT_TRUE(apptest::userValue("NumApps").has_value());
}

TEST_F(ProgmanImport, SingleItemsGoIntoTheCurrentGroup)
{
    serve();
    BarItem *current = bartest::addGroup(bar(), 3, "Work");
    // Makes Work the current group, which is where single items go; the dialog itself is told no
    // target.
    bar()->ShowGroup(3);
    runImport([&](ProgmanImportDialog &dialog) {
        select(dialog, itemsList, 0);
        press(dialog, ProgmanImportDialog::kImportItem);
        // A double click imports too.
        platform::Control *list = dialog.GetDlgItem(itemsList);
        list->SetCurSel(1);
        // SetCurSel() picks the line, and the notification a real double click would cause is sent
        // by hand.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(itemsList, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    });
    const std::vector<BarItem *> imported = itemsOf(current->Group);
    ASSERT_EQ(imported.size(), 2u);
    // The one field "NOTEPAD.EXE README.TXT" is divided into program and command line.
    EXPECT_EQ(imported[0]->TheApp, "NOTEPAD.EXE");
    EXPECT_EQ(imported[0]->CommandLine, "README.TXT");
    EXPECT_EQ(imported[0]->StartupPath, "C:\\DOCS");
    // A document is run by its associated program.
    EXPECT_EQ(imported[1]->TheApp, "/usr/bin/wordprocessor");
    EXPECT_EQ(imported[1]->CommandLine, letter);
    EXPECT_EQ(imported[1]->StartupPath, "/usr/bin/");
    // Nothing was added anywhere else.
    EXPECT_TRUE(itemsOf(0).empty());
}

TEST_F(ProgmanImport, AnswersAreReadUpTo16000Bytes)
{
    QByteArray groupsAnswer;
    // Stops at the first size of 20000 or more, which is 1819 lines or 20009 bytes, well past the
    // limit.
    for (int i = 0; groupsAnswer.size() < 20000; ++i)
        groupsAnswer += "Group" + QByteArray::number(1000 + i) + "\r\n";   // 11 bytes a line
    fake.answers["GROUPS"] = groupsAnswer;
    // The dialog asks for the first group as soon as it opens. Without this answer it would show
    // an error box for which no reply is queued.
    fake.answers["Group1000"] = "\"Group1000\",,0\r\n";
    serve();
    runImport([&](ProgmanImportDialog &dialog) {
        const QStringList listed = lines(dialog, groups);
        // 1454 whole lines take 15994 bytes and the remaining 6 hold "Group2". The last whole line
        // has i = 1453 and so reads Group2453.
        ASSERT_EQ(listed.size(), 16000 / 11 + 1);   // whole lines, then the start of one
        EXPECT_EQ(listed[listed.size() - 2], "Group2453");
        EXPECT_EQ(listed.last(), "Group2");
    });
}

TEST_F(ProgmanImport, WithoutProgramManagerTheDialogSaysSoAndClosesItself)
{
    // No server and no built-in service.
    responder.answerMessageBox(IDOK);
    bool ended = false;
    runImport([&](ProgmanImportDialog &dialog) {
        // Events run before hasEnded() is read, so a close that was posted rather than done at
        // once is seen too.
        processEvents();
        ended = dialog.hasEnded();
    });
    EXPECT_TRUE(ended);
    ASSERT_EQ(responder.messageTexts().size(), 1);
    EXPECT_EQ(responder.messageTexts()[0], ::loadString(35));
    EXPECT_EQ(responder.requests()[0].caption, "QorDock");

    // A server that refuses the topic is no Program Manager either.
    platform::DdeServiceHandlers refusing;
    refusing.acceptTopic = [](const QString &) { return false; };
    // Has to stay alive until runImport() returns, so that the conversation is refused by a server
    // and does not fail for want of one.
    platform::DdeServer other("PROGMAN", refusing);
    responder.answerMessageBox(IDOK);
    runImport([&](ProgmanImportDialog &dialog) {});
    EXPECT_EQ(responder.messageTexts().size(), 2);
}

TEST_F(ProgmanImport, ServerThatNeverAnswersDoesNotKeepTheDialogBeyondItsTimeOut)
{
    // Accepts the conversation, then holds every request until released.
    std::mutex lock;
    std::condition_variable released;
    bool hold = true;
    platform::DdeServiceHandlers h;
    // Blocks until hold is cleared, which happens on the test's thread after runImport() has
    // returned. The test therefore relies on the server calling this handler from another thread.
    h.request = [&](const QString &, const QString &, UINT) -> std::optional<QByteArray> {
        std::unique_lock g(lock);
        released.wait(g, [&] { return !hold; });
        return std::nullopt;
    };
    // Declared after lock, released and hold, which its handler uses by reference, so those locals
    // outlive it.
    auto silent = std::make_unique<platform::DdeServer>("PROGMAN", h);
    const auto start = std::chrono::steady_clock::now();
    bool ended = false;
    runImport([&](ProgmanImportDialog &dialog) {
        EXPECT_TRUE(lines(dialog, groups).isEmpty());
        EXPECT_TRUE(lines(dialog, itemsList).isEmpty());
        press(dialog, IDCANCEL);
        ended = dialog.hasEnded();
    });
    EXPECT_TRUE(ended);
    // One request waited for its time-out; no group, so nothing more was asked.
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound allows 100 ms of timer slack. The upper one would be broken by a second
    // request running into its time-out.
    EXPECT_GE(waited, std::chrono::milliseconds(kProgmanTimeoutMs - 100));
    EXPECT_LT(waited, std::chrono::milliseconds(2 * kProgmanTimeoutMs));
    {
        // The handler must be let go before the server is destroyed. This test uses EXPECT and no
        // ASSERT in its own body, because an early return would skip the release and leave the
        // handler waiting.
        std::lock_guard g(lock);
        hold = false;
    }
    released.notify_all();
    silent.reset();
}

}  // namespace

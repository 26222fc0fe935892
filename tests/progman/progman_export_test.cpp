/*
 * Exports bar groups by sending the bar its own command and compares the DDE commands that the
 * fixture's fake Program Manager recorded, in the order they arrived. A test starts the fake with
 * serve(), builds a group and its items, queues the message box answers and then calls
 * exportVia(). The answers have to be queued first because the question is put while SendMessage
 * is still running. Recorded commands and messages add up over a whole test, so a second export is
 * checked against the running total.
 */
#include "tests/progman/progman_fixture.h"

#include "progman/progman_export.h"

using namespace progmantest;

namespace {

class ProgmanExport : public ProgmanTest {
protected:
    BarItem *program(const QString &theApp, const QString &name, BYTE belongsTo,
                     const QString &commandLine = {}, const QString &dir = {},
                     const QString &icon = {}, int index = 0)
    {
        return new BarItem(bar(), theApp, dir, commandLine, icon, index, name, 1, belongsTo, 0, 0, 0,
                           1, -1, nullptr, 0, 0, 0x20);
    }
    void exportVia(BarItem *groupItem)
    {
        // The command carries no item, so the group has to be made the current item before it is
        // sent.
        appState->currentItem = groupItem;
        bar()->SendMessage(WM_COMMAND, 40032);
    }
};

TEST_F(ProgmanExport, GroupWithTwoItemsIsCreatedShownAndFilled)
{
    serve();
    BarItem *tools = bartest::addGroup(bar(), 4, "Tools");
    program("C:\\WINDOWS\\NOTEPAD.EXE", "Notepad", 4, "README.TXT", "C:\\DOCS", "C:\\WINDOWS\\NOTEPAD.EXE", 0);
    // Belongs to group 0 and stands between the two items of group 4, so the expected list shows
    // that items are chosen by BelongsTo and not by their place on the bar.
    program("/usr/bin/other", "Elsewhere", 0);
    program("/usr/bin/calc", "Calculator", 4, {}, "/home", "/icons/calc.png", 2);
    responder.answerMessageBox(IDYES);
    exportVia(tools);
    ASSERT_EQ(responder.messageTexts(), QStringList{"Do you want to export\nTools\nto Program Manager?"});
    EXPECT_EQ(responder.requests()[0].flags, UINT(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(commands(), (QStringList{
                              "[CreateGroup(\"Tools\",0)]",
                              "[ShowGroup(\"Tools\",1,0)]",
                              "[AddItem(C:\\WINDOWS\\NOTEPAD.EXE README.TXT,Notepad,C:\\WINDOWS\\NOTEPAD.EXE,0,,,C:\\DOCS)]",
                              "[AddItem(/usr/bin/calc,Calculator,/icons/calc.png,2,,,/home)]",
                          }));
}

TEST_F(ProgmanExport, EmptyGroupSendsOnlyTheGroupAndNoMeansNothingIsSent)
{
    serve();
    BarItem *empty = bartest::addGroup(bar(), 5, "Empty");
    responder.answerMessageBox(IDNO);
    exportVia(empty);
    EXPECT_TRUE(commands().isEmpty());
    responder.answerMessageBox(IDYES);
    exportVia(empty);
    EXPECT_EQ(commands(), (QStringList{"[CreateGroup(\"Empty\",0)]", "[ShowGroup(\"Empty\",1,0)]"}));
}

TEST_F(ProgmanExport, FailingCommandStopsTheExportWithTheMessage)
{
    serve();
    BarItem *tools = bartest::addGroup(bar(), 4, "Tools");
    program("/bin/a", "A", 4);
    program("/bin/b", "B", 4);
    fake.failCommandsFrom = "[AddItem(/bin/a";
    responder.answerMessageBox(IDYES).answerMessageBox(IDOK);
    exportVia(tools);
    // CreateGroup, ShowGroup and the failing AddItem make 3, since the fake records a command
    // before it decides whether to fail it.
    EXPECT_EQ(commands().size(), 3);   // B is not sent
    ASSERT_EQ(responder.messageTexts().size(), 2);
    EXPECT_EQ(responder.messageTexts()[1], ::loadString(41));
    EXPECT_EQ(responder.requests()[1].flags & 0xF0, UINT(MB_ICONHAND));

    // Without Program Manager the first command fails.
    server.reset();
    responder.answerMessageBox(IDYES).answerMessageBox(IDOK);
    exportVia(tools);
    // Two messages from each run: the question at index 2 and the error at index 3 belong to the
    // second one.
    ASSERT_EQ(responder.messageTexts().size(), 4);
    EXPECT_EQ(responder.messageTexts()[3], ::loadString(41));
}

TEST_F(ProgmanExport, OnlyGroupItemsAreExported)
{
    serve();
    BarItem *plain = program("/bin/a", "A", 0);
    exportVia(plain);   // no question, nothing sent
    EXPECT_TRUE(commands().isEmpty());
}

}  // namespace

// Copy To and Move To, opened by the bar's commands on the current item.
#include "tests/bar/dialogs/group_dialogs_fixture.h"

using namespace platform;
using namespace bartest;

namespace {

// Opens the two dialogs on the current item, picks a group in the list and checks where the item
// or its copy ends up. Both commands share one dialog, so several tests run the same steps with
// each command number. The outcome is read from the order of the main bar's Items, from BelongsTo
// and, after a layout, from Shown and ItemRect. A script for the dialog has to be in place before
// the command is sent, because the command doesn't return until the dialog closes.
constexpr UINT copyCommand = 40021;
constexpr UINT moveCommand = 40037;
const QString noGroup = QStringLiteral("Operation cancelled.\nNo group selected.");

using CopyMoveDialogs = GroupDialogs;

TEST_F(CopyMoveDialogs, TheCaptionAndLabelsFollowTheModeAndTheEditShowsTheItem)
{
    struct Case {
        UINT command;
        const char *caption;
        const char *itemLabel;
        const char *groupLabel;
    };
    const Case cases[] = {
        {copyCommand, "Copy To...", "&Item To Copy", "&Group To Copy To"},
        {moveCommand, "Move To...", "&Item To Move", "&Group To Move To"},
    };
    BarItem *notepad = program("Notepad");
    program("Other");
    makeCurrent(notepad);
    // The pointers are compared as well as the order, so a copy put in place of the original would
    // be noticed.
    const std::vector<BarItem *> before = bar()->Items;
    for (const Case &c : cases) {
        run(c.command, [&](Dialog &dialog) {
            EXPECT_EQ(dialog.GetWindowText(), c.caption);
            EXPECT_EQ(dialog.GetDlgItemText(1625), c.itemLabel);
            EXPECT_EQ(dialog.GetDlgItemText(1626), c.groupLabel);
            EXPECT_EQ(dialog.GetDlgItemText(1384), "Notepad");
            // A group is selected before cancelling, to show that the selection alone changes
            // nothing.
            select(dialog, 0);
            press(dialog, IDCANCEL);
        });
        EXPECT_EQ(bar()->Items, before) << c.caption;
        EXPECT_EQ(notepad->BelongsTo, 0) << c.caption;
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CopyMoveDialogs, TheListIsAlphabeticalWithTheMainGroupAmongTheGroups)
{
    addGroup(bar(), 1, "Tools");
    BarItem *item = program("Item");
    addGroup(bar(), 2, "Games");
    addGroup(bar(), 3, "apps", 2);   // nested groups are listed too
    makeCurrent(item);
    // A line is the group's name, 70 spaces and its number, so the number lies far to the right of
    // the name and can be read back from the line.
    const QString gap(70, QLatin1Char(' '));
    run(copyCommand, [&](Dialog &dialog) {
        // Case is ignored in the order: "apps" comes before "Games" although a capital G has the
        // lower character code. Main is listed as group 0 without having a group item, and the
        // program "Item" is left out.
        EXPECT_EQ(lines(dialog), (QStringList{"apps" + gap + "3", "Games" + gap + "2",
                                              "Main" + gap + "0", "Tools" + gap + "1"}));
    });
}

TEST_F(CopyMoveDialogs, MovingPutsTheItemLastInItsNewGroupAndTheBarKeepsShowingItsGroup)
{
    BarItem *a = program("A");
    program("B");
    addGroup(bar(), 1, "Tools");
    BarItem *c = program("C", 1);
    bar()->ShowGroup(0);
    ASSERT_EQ(a->Shown, 1);
    makeCurrent(a);

    run(moveCommand, [&](Dialog &dialog) {
        selectNamed(dialog, "Tools");
        press(dialog, IDOK);
    });

    // Moving takes the item out of the list and appends it: A, B, Tools, C becomes B, Tools, C, A.
    EXPECT_EQ(names(bar()), (QStringList{"B", "Tools", "C", "A"}));
    EXPECT_EQ(a->BelongsTo, 1);
    EXPECT_EQ(bar()->CurrentGroup, 0);
    EXPECT_EQ(a->Shown, 0);   // laid out again: no longer in the group shown
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(apptest::userKeyExists());   // saved
    bar()->ShowGroup(1);
    EXPECT_EQ(a->Shown, 1);
    // Being last in the list puts A to the right of C once their group is laid out.
    EXPECT_LT(c->ItemRect.left, a->ItemRect.left);
}

TEST_F(CopyMoveDialogs, MovingAnItemToTheGroupItIsInPutsItLastThere)
{
    BarItem *a = program("A");
    BarItem *b = program("B");
    BarItem *c = program("C");
    // Belongs to another group, to show that last means the end of the whole list and not just
    // behind the group's other items.
    program("Elsewhere", 4);
    bar()->ShowGroup(0);
    ASSERT_LT(a->ItemRect.left, b->ItemRect.left);
    makeCurrent(a);

    run(moveCommand, [&](Dialog &dialog) {
        selectNamed(dialog, "Main");
        press(dialog, IDOK);
    });

    // A ends up behind Elsewhere, which is in group 4. Within group 0 the order is then B, C, A,
    // which is what the positions below check.
    EXPECT_EQ(names(bar()), (QStringList{"B", "C", "Elsewhere", "A"}));
    EXPECT_EQ(a->BelongsTo, 0);
    // The grid is four cells wide: B, C, A.
    EXPECT_EQ(a->Shown, 1);
    EXPECT_LT(b->ItemRect.left, c->ItemRect.left);
    EXPECT_LT(c->ItemRect.left, a->ItemRect.left);
}

TEST_F(CopyMoveDialogs, CopyingMakesAnUnlinkedCopyInTheChosenGroupAndLeavesTheItem)
{
    // The fields get distinct values that aren't defaults, so one that was dropped or swapped
    // while copying would show.
    BarItem *a = new BarItem(bar(), "/usr/bin/editor", "/home", "-n file.txt", "/icons/e.ico", 3,
                             "Editor", 2, 0, 0, 1, 1, 1, 7, nullptr, 1, 0, 0x40);
    addGroup(bar(), 5, "Office");
    makeCurrent(a);

    run(copyCommand, [&](Dialog &dialog) {
        selectNamed(dialog, "Office");
        press(dialog, IDOK);
    });

    ASSERT_EQ(bar()->Items.size(), 3u);
    BarItem *copy = bar()->Items.back();
    ASSERT_NE(copy, a);
    EXPECT_EQ(copy->Owner, bar());
    // A null Source marks an item of its own. A popup's item, in contrast, points to the main bar
    // item it shows.
    EXPECT_EQ(copy->Source, nullptr);
    EXPECT_EQ(copy->BelongsTo, 5);
    EXPECT_EQ(copy->Name, "Editor");
    EXPECT_EQ(copy->TheApp, "/usr/bin/editor");
    EXPECT_EQ(copy->StartupPath, "/home");
    EXPECT_EQ(copy->CommandLine, "-n file.txt");
    EXPECT_EQ(copy->IconPath, "/icons/e.ico");
    EXPECT_EQ(copy->IconIndex, 3);
    EXPECT_EQ(copy->PAlways, 1);
    EXPECT_EQ(copy->Priority, 0x40u);
    // Showing in every group is not carried over: the copy belongs to the chosen group alone,
    // while the original keeps its 1.
    EXPECT_EQ(copy->ShowAlways, 0);
    EXPECT_EQ(a->BelongsTo, 0);
    EXPECT_EQ(bar()->Items.front(), a);
    EXPECT_EQ(a->ShowAlways, 1);
    EXPECT_TRUE(apptest::userKeyExists());

    bar()->ShowGroup(5);
    EXPECT_EQ(copy->Shown, 1);
}

TEST_F(CopyMoveDialogs, OkWithoutASelectedGroupSaysSoAndChangesNothing)
{
    BarItem *a = program("A");
    program("B");
    addGroup(bar(), 1, "Tools");
    makeCurrent(a);
    const std::vector<BarItem *> before = bar()->Items;
    for (const UINT command : {copyCommand, moveCommand}) {
        // Queued before the dialog runs, because pressing OK without a selection opens this box.
        responder.answerMessageBox(IDOK);
        run(command, [&](Dialog &dialog) { press(dialog, IDOK); });
        EXPECT_EQ(bar()->Items, before) << command;
        EXPECT_EQ(a->BelongsTo, 0);
    }
    const auto boxes = responder.requestsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto &box : boxes) {
        EXPECT_EQ(box.text, noGroup);
        EXPECT_EQ(box.caption, "QorDock");
    }
    EXPECT_FALSE(apptest::userKeyExists());   // nothing saved either
}

TEST_F(CopyMoveDialogs, AnItemOfAPopupBarIsMovedOrCopiedAsTheMainBarItemItShows)
{
    addGroup(bar(), 3, "Popped");
    BarItem *source = program("Source", 3);
    program("Other", 3);
    addGroup(bar(), 4, "Target");
    auto *popup = new BarWindow(3, FALSE);
    // Built as a linked copy on the popup, with source as the item it stands for. The commands
    // have to follow that link back to the main bar.
    BarItem *shown = new BarItem(*source, popup, TRUE);
    shown->BelongsTo = 0;
    const auto toTarget = [&](Dialog &dialog) {
        selectNamed(dialog, "Target");
        press(dialog, IDOK);
        return IDOK;
    };

    makeCurrent(shown);
    // The script is queued directly because the command goes to the popup and not to the main bar.
    responder.answerDialog(toTarget);
    popup->SendMessage(WM_COMMAND, copyCommand);
    // The copy is added to the main bar and not to the popup, although the popup received the
    // command.
    ASSERT_EQ(names(bar()), (QStringList{"Popped", "Source", "Other", "Target", "Source"}));
    EXPECT_EQ(bar()->Items.back()->BelongsTo, 4);
    EXPECT_EQ(bar()->Items.back()->Owner, bar());
    EXPECT_EQ(bar()->Items.back()->Source, nullptr);

    makeCurrent(shown);
    responder.answerDialog(toTarget);
    popup->SendMessage(WM_COMMAND, moveCommand);
    EXPECT_EQ(names(bar()), (QStringList{"Popped", "Other", "Target", "Source", "Source"}));
    // Two items are now called Source, so the names can't tell them apart. The pointer shows that
    // the original moved to the end, behind its earlier copy.
    EXPECT_EQ(bar()->Items.back(), source);
    EXPECT_EQ(source->BelongsTo, 4);
    EXPECT_EQ(popup->Items, std::vector<BarItem *>{shown});   // the popup keeps its own item
    EXPECT_EQ(shown->BelongsTo, 0);
}

TEST_F(CopyMoveDialogs, TheGroupNumberIsReadBackFromTheEndOfTheLine)
{
    struct Case {
        BYTE group;
        const char *name;
    };
    // Names ending in digits and numbers of one to three digits.
    const Case cases[] = {{1, "One"}, {9, "Win95"}, {10, "Ten"}, {99, "Room101"},
                          {100, "Hundred"}, {254, "Near"}, {255, "Last"}};
    for (const Case &c : cases)
        addGroup(bar(), c.group, c.name);
    BarItem *a = program("A");
    // The same item goes through the seven groups in turn, so from the second round on it starts
    // in the group chosen before.
    for (const Case &c : cases) {
        makeCurrent(a);
        run(moveCommand, [&](Dialog &dialog) {
            selectNamed(dialog, c.name);
            press(dialog, IDOK);
        });
        EXPECT_EQ(a->BelongsTo, c.group) << c.name;
        EXPECT_EQ(bar()->Items.back(), a);
    }
    EXPECT_TRUE(messages().isEmpty());
}

}  // namespace

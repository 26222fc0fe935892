// The Groups dialog, opened by the bar's command: the list in tab order, moving tabs, hiding and
// showing groups, going to one.
#include "tests/bar/dialogs/group_dialogs_fixture.h"

#include "bar/bar_layout.h"

using namespace platform;
using namespace bartest;

namespace {

constexpr UINT groupsCommand = 40030;
constexpr int goToId = IDOK;
constexpr int closeId = IDCANCEL;
constexpr int upId = 3;
constexpr int downId = 4;
constexpr int showId = 5;
const QString noGroup = QStringLiteral("Operation cancelled.\nNo group selected.");

class GroupsDialogs : public GroupDialogs {
protected:
    // Paints what is invalid now, as the next paint would.
    void paintPending()
    {
        // Nothing is invalidated here, so the tab checks that follow also rely on the dialog's
        // command having left the bar invalid.
        bar()->UpdateWindow();
    }
    // Puts the bar into a known tabbed state with the main group shown. The settings come before
    // UpdateTabMetrics(), and the closing paint lets a test read TabGroups straight away.
    void showTabs()
    {
        appState->tabText = 1;
        appState->tabIcons = 0;
        bar()->FolderTabs = 1;
        UpdateTabMetrics();
        bar()->ShowGroup(0);
        bar()->Invalidate(TRUE);
        paintPending();
    }
    // Builds the exact text of a list line: line("Zeta", 3) is "Zeta", 68 spaces and "3". The
    // fixture finds lines by the text before the first space, so group names in these tests must
    // be single words.
    static QString line(const QString &name, int group)
    {
        return name + QString(68, QLatin1Char(' ')) + QString::number(group);
    }
    // Reads group order from the bar itself rather than from the dialog, skipping items that are
    // not groups.
    static QStringList groupNames(const BarWindow *b)
    {
        QStringList out;
        for (const BarItem *i : b->Items)
            if (i->TheApp.contains("QORGROUP"))
                out << i->Name;
        return out;
    }
    // Valid only inside a handler, while the dialog and its list exist; the pointer is not
    // checked.
    static int selection(Dialog &dialog) { return dialog.GetDlgItem(listId)->GetCurSel(); }
};

TEST_F(GroupsDialogs, TheListShowsTheMainGroupFirstAndThenTheGroupsInTabOrder)
{
    // The numbers run 3, 1, 2 along the bar, so a list sorted by number would fail, and Loose must
    // not appear because it is no group.
    addGroup(bar(), 3, "Zeta");
    program("Loose");
    addGroup(bar(), 1, "Alpha", 3);
    addGroup(bar(), 2, "Mid");
    run(groupsCommand, [&](Dialog &dialog) {
        EXPECT_EQ(dialog.GetWindowText(), "QorDock Groups");
        EXPECT_EQ(lines(dialog), (QStringList{line("Main", 0), line("Zeta", 3), line("Alpha", 1),
                                              line("Mid", 2)}));
        press(dialog, closeId);
    });
    // The expectations in the handler count only if it ran, so this confirms that the command
    // opened exactly one dialog.
    EXPECT_EQ(responder.requestsOf(Kind::Dialog).size(), 1u);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(GroupsDialogs, TheShowButtonFollowsTheSelectedGroupAndTogglesIt)
{
    BarItem *hidden = addGroup(bar(), 1, "Hidden");
    hidden->PAlways = 1;
    BarItem *shown = addGroup(bar(), 2, "Shown");
    run(groupsCommand, [&](Dialog &dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Show");
        select(dialog, 2);
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Hide");
        select(dialog, 0);   // the main group's line leaves the text as it was
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Hide");
        press(dialog, showId);   // and cannot be hidden
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Hide");
        select(dialog, 1);
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Show");

        // The button names the opposite of the group's state: PAlways goes from 0 to 1 and the
        // text becomes "Show", then back to 0 and "Hide".
        select(dialog, 2);
        press(dialog, showId);
        EXPECT_EQ(shown->PAlways, 1);
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Show");
        press(dialog, showId);
        EXPECT_EQ(shown->PAlways, 0);
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Hide");
        select(dialog, 1);
        press(dialog, showId);
        EXPECT_EQ(hidden->PAlways, 0);
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Hide");
        press(dialog, closeId);
    });
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(apptest::userKeyExists());   // saved
}

TEST_F(GroupsDialogs, HidingAGroupTakesItsTabAwayAtTheNextPaintAndKeepsItsItem)
{
    BarItem *games = addGroup(bar(), 1, "Games");
    addGroup(bar(), 2, "Office");
    // A member of the group to be hidden, to show that hiding removes neither the group item nor
    // what belongs to it.
    program("Member", 1);
    showTabs();
    ASSERT_EQ(bar()->TabGroups, (std::vector<WORD>{0, 1, 2}));

    run(groupsCommand, [&](Dialog &dialog) {
        select(dialog, 1);
        press(dialog, showId);
        press(dialog, closeId);
    });
    paintPending();
    EXPECT_EQ(bar()->TabGroups, (std::vector<WORD>{0, 2}));
    EXPECT_EQ(games->PAlways, 1);
    EXPECT_EQ(names(bar()), (QStringList{"Games", "Office", "Member"}));
    // Only the tab goes; the group's item stays shown on the bar.
    EXPECT_EQ(games->Shown, 1);

    run(groupsCommand, [&](Dialog &dialog) {
        select(dialog, 1);
        EXPECT_EQ(dialog.GetDlgItemText(showId), "Show");
        press(dialog, showId);
        press(dialog, closeId);
    });
    paintPending();
    EXPECT_EQ(bar()->TabGroups, (std::vector<WORD>{0, 1, 2}));
}

TEST_F(GroupsDialogs, UpAndDownMoveTabsButNeverTheMainGroupOrPastTheEnds)
{
    // One button press on a selected line; selected is where the selection must be afterwards, as
    // it travels with a moved group.
    struct Case {
        const char *what;
        int line;
        bool up;
        QStringList items;   // the bar's items afterwards
        QStringList groups;  // the list's group names afterwards, the main group first
        int selected;
    };
    // X and Y are programs between the groups. A moved group lands directly beside the
    // neighbouring group, past any program in between: B moved up gives X, B, A, Y, C, and A moved
    // down gives X, Y, B, A, C.
    const QStringList unchanged{"X", "A", "Y", "B", "C"};
    const QStringList unchangedLines{"Main", "A", "B", "C"};
    const Case cases[] = {
        {"second up", 1, true, unchanged, unchangedLines, 1},
        {"main up", 0, true, unchanged, unchangedLines, 0},
        {"main down", 0, false, unchanged, unchangedLines, 0},
        {"last down", 3, false, unchanged, unchangedLines, 3},
        {"third up", 2, true, {"X", "B", "A", "Y", "C"}, {"Main", "B", "A", "C"}, 1},
        {"second down", 1, false, {"X", "Y", "B", "A", "C"}, {"Main", "B", "A", "C"}, 2},
        {"third down", 2, false, {"X", "A", "Y", "C", "B"}, {"Main", "A", "C", "B"}, 3},
    };
    for (const Case &c : cases) {
        // A move reorders the bar's items, so each case starts from a freshly built bar.
        clearBar();
        program("X");
        addGroup(bar(), 1, "A");
        program("Y");
        addGroup(bar(), 2, "B");
        addGroup(bar(), 3, "C");
        run(groupsCommand, [&](Dialog &dialog) {
            select(dialog, c.line);
            press(dialog, c.up ? upId : downId);
            QStringList groups;
            for (const QString &l : lines(dialog))
                groups << l.section(QLatin1Char(' '), 0, 0);
            EXPECT_EQ(groups, c.groups) << c.what;
            EXPECT_EQ(selection(dialog), c.selected) << c.what;
            press(dialog, closeId);
        });
        EXPECT_EQ(names(bar()), c.items) << c.what;
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(GroupsDialogs, AMovedGroupsTabMovesAtTheNextPaint)
{
    addGroup(bar(), 1, "Games");
    addGroup(bar(), 2, "Office");
    addGroup(bar(), 3, "Tools");
    showTabs();
    ASSERT_EQ(bar()->TabGroups, (std::vector<WORD>{0, 1, 2, 3}));

    run(groupsCommand, [&](Dialog &dialog) {
        select(dialog, 3);
        press(dialog, upId);
        press(dialog, upId);
        press(dialog, upId);   // refused: Tools is now the second line
        press(dialog, closeId);
    });
    // The items are already in the new order before the paint; the tabs are compared after it.
    EXPECT_EQ(groupNames(bar()), (QStringList{"Tools", "Games", "Office"}));
    paintPending();
    EXPECT_EQ(bar()->TabGroups, (std::vector<WORD>{0, 3, 1, 2}));
    EXPECT_TRUE(apptest::userKeyExists());   // saved
}

TEST_F(GroupsDialogs, UpOrDownWithoutASelectionSaysSo)
{
    addGroup(bar(), 1, "Games");
    addGroup(bar(), 2, "Office");
    // Each press raises its own message box, so two answers are queued before the dialog opens.
    responder.answerMessageBox(IDOK).answerMessageBox(IDOK);
    run(groupsCommand, [&](Dialog &dialog) {
        press(dialog, upId);
        press(dialog, downId);
        press(dialog, closeId);
    });
    EXPECT_EQ(messages(), (QStringList{noGroup, noGroup}));
    EXPECT_EQ(groupNames(bar()), (QStringList{"Games", "Office"}));
}

TEST_F(GroupsDialogs, GoToShowsTheMainGroupOrLaunchesTheGroupsItem)
{
    addGroup(bar(), 1, "Games");
    addGroup(bar(), 2, "Office", 1);
    BarItem *doc = program("Doc", 2);
    struct Case {
        int from;
        int line;
        bool doubleClick;
        int shown;
    };
    // Every case starts in a group other than the one it expects, so a command that did nothing
    // would fail.
    const Case cases[] = {{2, 0, false, 0}, {0, 2, false, 2}, {0, 1, true, 1}, {1, 0, true, 0}};
    for (const Case &c : cases) {
        bar()->ShowGroup(c.from);
        responder.answerDialog([&](Dialog &dialog) {
            select(dialog, c.line);
            if (c.doubleClick)
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(listId, LBN_DBLCLK),
                                   reinterpret_cast<LPARAM>(dialog.GetDlgItem(listId)));
            else
                press(dialog, goToId);
            EXPECT_TRUE(dialog.hasEnded());
            // This handler returns neither IDOK nor IDCANCEL, unlike the one in run(), and the
            // dialog must already have ended by itself.
            return -5;
        });
        bar()->SendMessage(WM_COMMAND, groupsCommand);
        EXPECT_EQ(bar()->CurrentGroup, c.shown) << c.line << c.doubleClick;
        // Doc belongs to group 2, so it is shown only in the case that goes to Office.
        EXPECT_EQ(doc->Shown, c.shown == 2 ? 1 : 0) << c.line << c.doubleClick;
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(GroupsDialogs, GoToWithoutASelectionSaysSoAndStaysInTheGroup)
{
    addGroup(bar(), 1, "Games");
    bar()->ShowGroup(1);
    responder.answerMessageBox(IDOK);
    run(groupsCommand, [&](Dialog &dialog) { press(dialog, goToId); });
    EXPECT_EQ(messages(), QStringList{noGroup});
    EXPECT_EQ(bar()->CurrentGroup, 1);
}

}  // namespace

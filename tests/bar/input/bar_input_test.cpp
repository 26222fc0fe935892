// The bar's mouse and keyboard input driven with real Qt events: pressing, dragging and
// dropping items, menus, double-clicks on empty space and tabs, and the main bar's keys.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "bar/bar_input.h"
#include "items/item_menu.h"
#include "launch/bubble_window.h"
#include "launch/launch_engine.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <QWindow>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace platform;
using namespace bartest;

namespace {

// Sends Qt mouse and key events to a bar and checks selection, order, capture, menus and group
// changes. A test adds items, calls ShowGroup to give them cells, takes a point from a cell with
// this helper and sends events there; sendEvent returns after the bar has handled them, so state
// can be read at once. Answers to menus, dialogs and message boxes are queued on the responder
// before the event that raises them. Options and the current item live in the shared appState, so
// SetUp clears the options that change what a click does.
QPoint centreOf(const RECT &r)
{
    return QPoint(int(r.left + r.Width() / 2), int(r.top + r.Height() / 2));
}

class BarInput : public BarLayoutTest {
protected:
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        // Titles and single-click launching start switched off; a test that needs one turns it on
        // itself.
        appState->showTitles = 0;
        appState->singleLClick = 0;
        appState->singleRClick = 0;
        // Drops save everything: into this test's own data folder.
        showWithDataFolder();
        launched.clear();
        // Kept so that TearDown can put it back; the replacement captures this fixture and must
        // not outlive it.
        savedStarting = launchServices().starting;
        // Nothing is started for real: each start is noted and refused by a missing program.
        launchServices().starting = [this](const QString &program, int, bool) {
            launched << program;
        };
    }

    void TearDown() override
    {
        launchServices().starting = savedStarting;
        // A test that stops between press and release would otherwise leave the mouse captured for
        // the next one.
        Window::ReleaseCapture();
        BarLayoutTest::TearDown();
    }

    // The path lies under a folder that is not meant to exist, so a launch fails and is reported.
    // belongsTo is the number of the group the item is in; without a bar given, the item goes on
    // the main one.
    BarItem *item(const QString &name, BYTE belongsTo = 0, BarWindow *on = nullptr)
    {
        return addItem(on ? on : bar(), "/nonexistent/" + name, belongsTo, 0, name);
    }

    // button is the one that changed and buttons are those held after the event. A press therefore
    // has the left button in both, a release has it only in the first, and a move has NoButton in
    // the first.
    void send(BarWindow *onBar, QEvent::Type type, QPoint client, Qt::MouseButton button,
              Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *w = onBar->clientWidget();
        QMouseEvent e(type, QPointF(client), QPointF(w->mapToGlobal(client)), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, BarWindow *on = nullptr)
    {
        send(on ? on : bar(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    // By default the left button is held, which makes the move a drag; pass NoButton for plain
    // hovering.
    void move(QPoint p, Qt::MouseButtons buttons = Qt::LeftButton, BarWindow *on = nullptr)
    {
        send(on ? on : bar(), QEvent::MouseMove, p, Qt::NoButton, buttons);
    }
    void release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, BarWindow *on = nullptr)
    {
        send(on ? on : bar(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Qt delivers a double-click as press, release, double-click, release, with the double-click
    // event in place of the second press. The bar thus handles a complete single click first, and
    // the tests need that part too.
    void doubleClick(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(p, mods);
        release(p, mods);
        send(bar(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, mods);
        release(p, mods);
    }
    void rightClick(QPoint p, BarWindow *on = nullptr)
    {
        send(on ? on : bar(), QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        send(on ? on : bar(), QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    }
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Through the window, as the window system delivers keys.
        QWindow *window = bar()->widget()->windowHandle();
        // A widget has no window handle until its native window exists, so the bar must have been
        // shown.
        ASSERT_NE(window, nullptr);
        QKeyEvent down(QEvent::KeyPress, qtKey, mods);
        QApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, mods);
        QApplication::sendEvent(window, &up);
    }

    static QStringList names(const BarWindow *bar) { return bartest::itemNames(bar); }
    // Counts group items over the whole bar, whichever group they belong to or is shown.
    int groupCount() const
    {
        int n = 0;
        for (const BarItem *i : bar()->Items)
            n += i->TheApp.contains("QORGROUP") ? 1 : 0;
        return n;
    }

    QStringList launched;
    std::function<void(const QString &, int, bool)> savedStarting;
};

// The dragged item ends at the index the target had, here 2. Moving takes A out first, leaving B,
// C, D, and puts it back at 2: B, C, A, D. Copying leaves A in place and inserts at 2, in front of
// C: A, B, A, C, D.
TEST_F(BarInput, DropOnAnotherItemMovesItAndShiftCopiesIt)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        QStringList after;
    };
    const Case cases[] = {
        {Qt::NoModifier, {"B", "C", "A", "D"}},
        {Qt::ShiftModifier, {"A", "B", "A", "C", "D"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after.join(",").toStdString());
        // Each case starts with an empty bar, so the expected order depends on that case alone.
        while (!bar()->Items.empty())
            DeleteFromBar(bar()->Items.back(), FALSE, FALSE);
        BarItem *a = item("A");
        item("B");
        BarItem *cItem = item("C");
        item("D");
        // Lays the items out; the cells used for the two points below have no usable position
        // before this.
        bar()->ShowGroup(0);
        // Both points are taken before the drop, which changes the order and with it the cells.
        const QPoint from = centreOf(a->ItemRect), to = centreOf(cItem->ItemRect);
        press(from);
        EXPECT_EQ(bar()->CaptureItem, a);
        EXPECT_TRUE(a->Pressed);
        move(to);
        EXPECT_FALSE(a->Pressed);   // outside its own cell
        release(to, c.mods);
        EXPECT_EQ(names(bar()), c.after);
        EXPECT_EQ(bar()->CaptureItem, nullptr);
        EXPECT_EQ(Window::GetCapture(), nullptr);
        // After a copy too, the original stays current and selected, not the new item.
        EXPECT_EQ(appState->currentItem, a);
        EXPECT_TRUE(a->Selected);
        EXPECT_TRUE(launched.isEmpty());
        // The moved or copied item is laid out where it now stands.
        for (BarItem *i : bar()->Items)
            EXPECT_EQ(i->Shown, 1) << i->Name.toStdString();
    }
}

// At most one item is selected: the second click has to clear the first item's mark as well as set
// its own.
TEST_F(BarInput, ClickSelectsAndMovesTheSelection)
{
    BarItem *a = item("A");
    BarItem *b = item("B");
    bar()->ShowGroup(0);
    press(centreOf(a->ItemRect));
    release(centreOf(a->ItemRect));
    EXPECT_TRUE(a->Selected);
    EXPECT_EQ(appState->currentItem, a);
    press(centreOf(b->ItemRect));
    release(centreOf(b->ItemRect));
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(b->Selected);
    EXPECT_EQ(appState->currentItem, b);
    EXPECT_EQ(names(bar()), QStringList({"A", "B"}));
    EXPECT_TRUE(launched.isEmpty());   // single left click is off
}

TEST_F(BarInput, SingleLeftClickLaunches)
{
    appState->singleLClick = 1;
    BarItem *a = item("A");
    bar()->ShowGroup(0);
    // The program does not exist: the launch reaches the engine, which reports it.
    responder.answerMessageBox(IDOK);
    press(centreOf(a->ItemRect));
    release(centreOf(a->ItemRect));
    // One box means that a press and release pair launches once, not once for each event.
    EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::MessageBox).size(), 1u);
}

// A popup bar has its own items and group. Clicking there still sets the shared current item, but
// the release neither launches nor reorders.
TEST_F(BarInput, OnAPopupBarAReleaseOnlySelects)
{
    BarWindow *popup = new BarWindow(3, FALSE);
    popup->ShowWindow(SW_SHOWNORMAL);
    BarItem *a = item("A", 3, popup);
    BarItem *b = item("B", 3, popup);
    popup->ShowGroup(3);
    // Without a visible cell the presses below would miss the item, so the test stops here if the
    // layout failed.
    ASSERT_EQ(a->Shown, 1);
    press(centreOf(a->ItemRect), Qt::NoModifier, popup);
    release(centreOf(a->ItemRect), Qt::NoModifier, popup);
    EXPECT_TRUE(a->Selected);
    EXPECT_EQ(appState->currentItem, a);
    // A drag onto another item of a popup bar does not reorder either.
    press(centreOf(a->ItemRect), Qt::NoModifier, popup);
    move(centreOf(b->ItemRect), Qt::LeftButton, popup);
    release(centreOf(b->ItemRect), Qt::NoModifier, popup);
    EXPECT_EQ(names(popup), QStringList({"A", "B"}));
    EXPECT_TRUE(launched.isEmpty());
}

// The order of the two right-clicks is the point: the group menu comes first with both commands
// enabled and a group list added. The printer menu that follows must show none of that state.
TEST_F(BarInput, PrinterMenuHasPopupAndExportGrayedAfterAGroupMenu)
{
    BarItem *games = addGroup(bar(), 1, "Games");
    BarItem *printers = addItem(bar(), "QORPRINTER", 0, 0, "Printers");
    ASSERT_EQ(printers->Kind, ToolKind::Printers);
    bar()->ShowGroup(0);
    // One dismissal for each of the two right-clicks.
    responder.dismissMenu().dismissMenu();
    rightClick(centreOf(games->ItemRect));
    rightClick(centreOf(printers->ItemRect));
    const auto menus = responder.requestsOf(ScriptedResponder::Kind::Menu);
    ASSERT_EQ(menus.size(), 2u);
    // Both bits are compared: an enabled entry must have neither, a grayed one must have both.
    const UINT grayed = MF_GRAYED | MF_DISABLED;
    const auto &groupMenu = menus[0].menu;
    // find gives null for a missing entry, so presence is asserted before the flags are read.
    ASSERT_TRUE(groupMenu.find(40039) && groupMenu.find(40032));
    EXPECT_EQ(groupMenu.find(40039)->flags & grayed, 0u);
    EXPECT_EQ(groupMenu.find(40032)->flags & grayed, 0u);
    EXPECT_TRUE(groupMenu.find(20000) && groupMenu.find(20001));   // the group list
    EXPECT_EQ(groupMenu.items.at(0).text, "Games   (No Key)");

    const auto &printerMenu = menus[1].menu;
    ASSERT_TRUE(printerMenu.find(40039) && printerMenu.find(40032));
    EXPECT_EQ(printerMenu.find(40039)->flags & grayed, grayed);
    EXPECT_EQ(printerMenu.find(40032)->flags & grayed, grayed);
    EXPECT_EQ(printerMenu.find(40012)->flags & grayed, grayed);
    EXPECT_EQ(printerMenu.find(20000), nullptr);   // the group list is gone again
    EXPECT_EQ(printerMenu.items.at(0).text, "Printers   (No Key)");
    EXPECT_EQ(appState->currentItem, printers);
}

TEST_F(BarInput, MenuFirstEntryShowsTheHotKey)
{
    BarItem *a = item("Edit");
    // Only the text is set, and that is enough for the menu label. An item without one shows "(No
    // Key)" in the same place.
    std::strcpy(a->AppHotKey.Text, "Ctrl+Alt+E");
    bar()->ShowGroup(0);
    responder.dismissMenu();
    rightClick(centreOf(a->ItemRect));
    const auto menus = responder.requestsOf(ScriptedResponder::Kind::Menu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].menu.items.at(0).text, "Edit   Key: Ctrl+Alt+E");
    EXPECT_EQ(menus[0].menu.find(40012)->flags & MF_GRAYED, 0u);
}

// Shift or the dClickGroup option is enough to create a group; with neither, the double-click on
// empty space does nothing.
TEST_F(BarInput, DoubleClickOnEmptySpaceCreatesAGroupWithShiftOrTheOption)
{
    struct Case {
        BOOL dClickGroup;
        Qt::KeyboardModifiers mods;
        int groupsAfter;
    };
    const Case cases[] = {
        {0, Qt::NoModifier, 0},
        {0, Qt::ShiftModifier, 1},
        {1, Qt::NoModifier, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dClickGroup << int(c.mods));
        while (!bar()->Items.empty())
            DeleteFromBar(bar()->Items.back(), FALSE, FALSE);
        appState->dClickGroup = c.dClickGroup;
        item("A");
        bar()->ShowGroup(0);
        RECT client;
        bar()->GetClientRect(&client);
        QStringList captions;
        // An answer is queued only where a prompt is expected, so none is left over for the next
        // case.
        if (c.groupsAfter)
            responder.answerDialog([&captions](Dialog &dialog) {
                captions << dialog.GetWindowText();
                // Control 1304 holds the group name. Sending IDOK passes through the dialog's own
                // command handling, as pressing the button would.
                dialog.SetDlgItemText(1304, "Tools");
                dialog.SendMessage(WM_COMMAND, IDOK);
                return IDOK;
            });
        // Three pixels in from the bottom right corner, clear of the single item's cell.
        doubleClick(QPoint(client.right - 3, client.bottom - 3), c.mods);
        EXPECT_EQ(groupCount(), c.groupsAfter);
        if (c.groupsAfter) {
            // The list also shows that the prompt came up once; a second one would have added
            // another caption.
            EXPECT_EQ(captions, QStringList{"Choose the Group name"});
            EXPECT_EQ(bar()->Items.back()->Name, "Tools");
        }
    }
}

TEST_F(BarInput, NewGroupPromptCancelledMakesNoneAndAnEmptyNameIsNewGroup)
{
    // Cancelling must leave no half-made group item behind, hence the count of zero before the
    // second try.
    responder.answerDialog([](Dialog &) { return IDCANCEL; });
    bar()->AddNewGroup(nullptr);
    EXPECT_EQ(groupCount(), 0);
    responder.answerDialog([](Dialog &dialog) {
        dialog.SetDlgItemText(1304, "");
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    bar()->AddNewGroup(nullptr);
    ASSERT_EQ(groupCount(), 1);
    EXPECT_EQ(bar()->Items.back()->Name, "NewGroup");
}

// Both the option and Shift are on, either of which would create a group on empty space. The tab
// under the pointer has to win.
TEST_F(BarInput, DoubleClickOnATabSwitchesGroupsAndCreatesNone)
{
    appState->dClickGroup = 1;
    addGroup(bar(), 3, "Work");
    item("A");
    item("B", 3);
    bar()->ShowGroup(0);
    // The tab strip is set by hand after ShowGroup, so that the layout does not replace it. The
    // three lists run in parallel, one entry for each tab.
    bar()->FolderTabs = 1;
    bar()->TabRowHeight = 20;
    bar()->TabRows = 1;
    bar()->TabEnds = {50, 120};
    bar()->TabGroups = {0, 3};
    bar()->TabRowOf = {1, 1};
    // x 80 lies between the tab ends 50 and 120, so it hits the second tab, group 3; y 10 is
    // inside the 20-pixel row.
    doubleClick(QPoint(80, 10), Qt::ShiftModifier);
    EXPECT_EQ(bar()->CurrentGroup, 3);
    // The one group is "Work", added above.
    EXPECT_EQ(groupCount(), 1);
}

TEST_F(BarInput, WithBubblesOffAMoveDoesNothingUnlessDragging)
{
    BarItem *a = item("A");
    item("B");
    bar()->ShowGroup(0);
    // With the value 1 hovering shows no bubble; the value 2, used at the end, shows one for the
    // item under the pointer.
    appState->showTitles = 1;
    move(centreOf(a->ItemRect), Qt::NoButton);
    EXPECT_EQ(appState->bubble, nullptr);
    EXPECT_FALSE(a->Pressed);

    press(centreOf(a->ItemRect));
    // 40 pixels right of the cell: the item pops up while the drag is outside and goes down again
    // when the pointer returns.
    move(QPoint(int(a->ItemRect.right + 40), int(a->ItemRect.top + 2)));
    EXPECT_FALSE(a->Pressed);
    move(centreOf(a->ItemRect));
    EXPECT_TRUE(a->Pressed);
    release(centreOf(a->ItemRect));
    EXPECT_FALSE(a->Pressed);
    EXPECT_EQ(appState->bubble, nullptr);

    appState->showTitles = 2;
    move(centreOf(a->ItemRect), Qt::NoButton);
    ASSERT_NE(appState->bubble, nullptr);
    EXPECT_EQ(appState->bubble->targetItem(), a);
}

// Eligible here are A and C: the group item is hidden by the option and "Hidden" belongs to group
// 2. From no selection, Right gives A, Right gives C, Down wraps to A and Left wraps back to C.
TEST_F(BarInput, ArrowKeysWalkTheEligibleItemsAndCtrlOrAltKeysAreIgnored)
{
    BarItem *a = item("A");
    addGroup(bar(), 2, "G");
    item("Hidden", 2);
    BarItem *c = item("C");
    appState->hideGroups = 1;   // group items are skipped
    bar()->ShowGroup(0);

    key(Qt::Key_Right);
    EXPECT_EQ(appState->currentItem, a);
    key(Qt::Key_Right);
    EXPECT_EQ(appState->currentItem, c);
    EXPECT_FALSE(a->Selected);
    key(Qt::Key_Down);
    EXPECT_EQ(appState->currentItem, a);   // wrapped round
    key(Qt::Key_Left);
    EXPECT_EQ(appState->currentItem, c);

    // Plain Right would go from C to A, so staying on C shows that the key was ignored.
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(appState->currentItem, c);
    key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(appState->currentItem, c);
    EXPECT_TRUE(c->Selected);
}

// Both items are in groups that are not shown. The walk has to give up after one round in either
// direction; a search that went on until it found something would never return.
TEST_F(BarInput, SelectionWalkStopsAfterOnePassWithNothingEligible)
{
    item("Elsewhere", 5);
    item("Also", 6);
    bar()->ShowGroup(0);
    for (bool forward : {true, false}) {
        EXPECT_FALSE(SelectNextItem(bar(), forward));
        EXPECT_EQ(appState->currentItem, nullptr);
    }
    EXPECT_FALSE(SelectNextItem(bar(), true));   // an empty bar too
}

TEST_F(BarInput, HotKeyLetterLaunchesTheFirstItemWithThatKey)
{
    item("A");
    BarItem *b = item("B");
    // Only the second item has the key, so the search has to go past A.
    b->AppHotKey.VirtualKey = 'B';
    bar()->ShowGroup(0);
    responder.answerMessageBox(IDOK);
    key(Qt::Key_B);
    ASSERT_FALSE(responder.requestsOf(ScriptedResponder::Kind::MessageBox).empty());
    key(Qt::Key_B, Qt::ControlModifier);
    // The count is still one: with Ctrl held the letter launches nothing more.
    EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::MessageBox).size(), 1u);
}

// Inner is inside Outer, which is in the main group: Escape goes from 2 to 1 and a right-click on
// the caption from 1 to 0. At the main group there is nothing above, so the number stays 0.
TEST_F(BarInput, EscapeGoesUpOneGroup)
{
    addGroup(bar(), 1, "Outer");
    addGroup(bar(), 2, "Inner", 1);
    bar()->ShowGroup(2);
    key(Qt::Key_Escape);
    EXPECT_EQ(bar()->CurrentGroup, 1);
    bar()->SendMessage(WM_NCRBUTTONUP, HTCAPTION, 0);
    EXPECT_EQ(bar()->CurrentGroup, 0);
    bar()->SendMessage(WM_NCRBUTTONUP, HTCAPTION, 0);
    EXPECT_EQ(bar()->CurrentGroup, 0);
}

// Builds one row of two tabs, 20 pixels high: the main group up to x 50, then group 3 up to x 120.
// Call it after ShowGroup, and keep the three lists the same length.
void setTopTabs(BarWindow *bar)
{
    bar->FolderTabs = 1;
    bar->TabRowHeight = 20;
    bar->TabRows = 1;
    bar->TabEnds = {50, 120};
    bar->TabGroups = {0, 3};
    bar->TabRowOf = {1, 1};
}

// With Shift the original stays in group 0 and a copy with BelongsTo 3 is added at the end.
// Without it no item is added and A itself changes group.
TEST_F(BarInput, DropOnAGroupTabMovesOrCopiesTheItemIntoThatGroup)
{
    BarItem *work = addGroup(bar(), 3, "Work");
    BarItem *a = item("A");
    bar()->ShowGroup(0);
    setTopTabs(bar());
    // Cells clear of the tab strip set by hand.
    a->ItemRect = RECT{0, 40, 34, 74};
    work->ItemRect = RECT{40, 40, 74, 74};
    press(centreOf(a->ItemRect));
    move(QPoint(80, 10));
    release(QPoint(80, 10), Qt::ShiftModifier);
    // Three items: Work, A and the copy.
    ASSERT_EQ(bar()->Items.size(), 3u);
    EXPECT_EQ(a->BelongsTo, 0);
    EXPECT_EQ(bar()->Items.back()->Name, "A");
    EXPECT_EQ(bar()->Items.back()->BelongsTo, 3);

    // Tabs and cells are set again because the first drop may have laid the bar out afresh.
    setTopTabs(bar());
    a->ItemRect = RECT{0, 40, 34, 74};
    work->ItemRect = RECT{40, 40, 74, 74};
    press(centreOf(a->ItemRect));
    move(QPoint(80, 10));
    release(QPoint(80, 10));
    EXPECT_EQ(bar()->Items.size(), 3u);
    EXPECT_EQ(a->BelongsTo, 3);
}

TEST_F(BarInput, RightClickOnTheMainGroupTabExplainsWhereItsNameIsEdited)
{
    addGroup(bar(), 3, "Work");
    bar()->ShowGroup(0);
    setTopTabs(bar());
    responder.answerMessageBox(IDOK);
    // x 20 is in the first tab, the one for the main group, which has no group item whose menu
    // could be shown.
    rightClick(QPoint(20, 10));
    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "To edit the name of the Main Group,\ngo to the Titles & Tabs section of\n"
                             "Preferences.");
    EXPECT_TRUE(responder.requestsOf(ScriptedResponder::Kind::Menu).empty());
}

TEST_F(BarInput, DoubleClickOnAGroupItemShowsItsGroup)
{
    BarItem *work = addGroup(bar(), 3, "Work");
    item("Inside", 3);
    bar()->ShowGroup(0);
    // The double-click begins with a full press and release, so the item is selected before its
    // group opens.
    doubleClick(centreOf(work->ItemRect));
    EXPECT_EQ(bar()->CurrentGroup, 3);
}

// The same message minimises a normal bar and restores a minimised one. A tucked bar ignores it.
TEST_F(BarInput, CaptionDoubleClickMinimisesAndRestores)
{
    bar()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_TRUE(bar()->IsIconic());
    bar()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(bar()->IsIconic());
    bar()->Tucked = 1;
    bar()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(bar()->IsIconic());
    bar()->Tucked = 0;
}

// A prompter whose menu deletes the item the menu belongs to.
class DeletingPrompter : public Prompter {
public:
    // Takes over as the prompter for as long as the object lives; the destructor puts the previous
    // one back. Keep it in a narrow scope, since the scripted responder gets no requests
    // meanwhile.
    explicit DeletingPrompter(BarItem *victim) : victim(victim) { previous = setPrompter(this); }
    ~DeletingPrompter() override { setPrompter(previous); }
    int messageBox(const MessageBoxRequest &) override { return IDOK; }
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest &) override { return {}; }
    std::optional<FontResult> chooseFont(const FontRequest &) override { return {}; }
    std::optional<COLORREF> chooseColor(const ColorRequest &) override { return {}; }
    UINT trackMenu(const MenuRequest &) override
    {
        // The deletion happens while the bar is still inside its right-click handling, so the bar
        // returns from this call holding a pointer to an item that is gone. Returning 0 is what a
        // dismissed menu gives.
        DeleteFromBar(victim, TRUE, FALSE);
        return 0;
    }
    // Not owned, and dangling once the menu has been shown.
    BarItem *victim;
    Prompter *previous = nullptr;
};

// Three ways for a press to lose its item or target: deletion from inside the menu, deletion
// between press and release, and release outside every window. In each one the capture and the
// current item must not go on pointing at something stale.
TEST_F(BarInput, ItemsDeletedUnderneathAreNeverTouched)
{
    BarItem *a = item("A");
    BarItem *b = item("B");
    bar()->ShowGroup(0);
    {
        DeletingPrompter deleting(a);
        rightClick(centreOf(a->ItemRect));
    }
    EXPECT_EQ(names(bar()), QStringList({"B"}));
    EXPECT_EQ(appState->currentItem, nullptr);

    // Deleted while pressed: the capture goes with it.
    const QPoint at = centreOf(b->ItemRect);
    press(at);
    DeleteFromBar(b, TRUE, FALSE);
    EXPECT_EQ(bar()->CaptureItem, nullptr);
    // The rest of the drag still arrives after the deletion and must find no captured item.
    move(at + QPoint(100, 0));
    release(at + QPoint(100, 0));
    EXPECT_TRUE(bar()->Items.empty());

    // Released outside every window: nothing moves, the press ends.
    BarItem *c = item("C");
    item("D");
    bar()->ShowGroup(0);
    press(centreOf(c->ItemRect));
    // Turns the screen point 3000, 2000 into client coordinates, as send() maps back to the
    // screen. With the client origin at 100, 50 this gives 2900, 1950.
    const QPoint far = QPoint(3000, 2000) - bar()->clientWidget()->mapToGlobal(QPoint(0, 0));
    move(far);
    release(far);
    EXPECT_EQ(names(bar()), QStringList({"C", "D"}));
    EXPECT_EQ(bar()->CaptureItem, nullptr);
    EXPECT_EQ(Window::GetCapture(), nullptr);
    EXPECT_FALSE(c->Pressed);
}

}  // namespace

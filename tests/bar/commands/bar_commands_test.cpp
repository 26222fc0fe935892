// The bar's commands, menus, tray icon and closing, driven through WM_COMMAND, WM_SYSCOMMAND
// and WM_CLOSE as the menus, keys and other processes send them.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "app/settings_store.h"
#include "bar/app_keyboard_hook.h"
#include "launch/launch_engine.h"
#include "platform/shell/opener_recording.h"
#include "platform/system/session.h"
#include "platform/ui/desktop_windows.h"
#include "platform/ui/menu.h"
#include "platform/ui/tray_icon.h"

#include <QApplication>
#include <QDir>
#include <QWindow>
#include <QTest>

using namespace platform;
using namespace bartest;

namespace {

using Kind = ScriptedResponder::Kind;

// Sends command numbers to real bar windows and checks the outcome in the item list, the menus,
// appState and the saved settings. Message boxes, dialogs and popup menus are answered by a
// scripted responder, so an answer has to be queued before the message that opens one is sent.
// Program starts are caught by a hook that records the file name, and the session end, help opener
// and tray icon have test doubles or probes of their own. The tray icon tests use a plainer
// fixture and set up for themselves what they need.
class BarCommands : public BarLayoutTest {
protected:
    // confirmExit is cleared so that deleting and closing ask nothing unless a test turns the
    // question on. The starting hook is shared by the whole process, so the old one is saved
    // before it is replaced. The recorder keeps the file name alone: "/nonexistent/first" becomes
    // "first".
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        appState->confirmExit = 0;
        showWithDataFolder();
        savedStarting = launchServices().starting;
        launchServices().starting = [this](const QString &program, int, bool) {
            launched << QFileInfo(program).fileName();
        };
    }
    // The hook captures this fixture and would call into a dead object if it stayed, so it is put
    // back before the base class tears down. MoveLatch is global and would otherwise carry over
    // from the test that starts a move.
    void TearDown() override
    {
        launchServices().starting = savedStarting;
        MoveLatch = 0;
        BarLayoutTest::TearDown();
    }

    // The path points to no real file, so running such an item can't start a program. The item
    // goes on the main bar unless another bar is given.
    BarItem *item(const QString &name, BYTE belongsTo = 0, BarWindow *on = nullptr)
    {
        return addItem(on ? on : bar(), "/nonexistent/" + name, belongsTo, 0, name);
    }
    static QStringList names(const BarWindow *bar) { return bartest::itemNames(bar); }
    QStringList messages() const { return responder.messageTexts(); }
    // Reads the ids by position. A separator gives 0, which is why zeros stand in the expected
    // lists.
    static std::vector<UINT> ids(const Menu *menu)
    {
        std::vector<UINT> out;
        for (int i = 0; i < menu->GetMenuItemCount(); ++i)
            out.push_back(menu->GetMenuItemID(i));
        return out;
    }

    QStringList launched;
    std::function<void(const QString &, int, bool)> savedStarting;
};

// ---------------------------------------------------------------- menus

TEST_F(BarCommands, TheMainBarMenuLeavesOutImportAndTheSystemMenuGainsTheBarCommands)
{
    ASSERT_NE(bar()->SysPopup, nullptr);
    const std::vector<UINT> popup = ids(bar()->SysPopup);
    EXPECT_EQ(std::count(popup.begin(), popup.end(), 40031u), 0);
    EXPECT_EQ(popup.front(), 40013u);
    EXPECT_EQ(popup.back(), 40018u);
    ASSERT_NE(appState->itemMenu, nullptr);
    EXPECT_EQ(appState->itemMenu->GetMenuItemID(0), 40016u);

    // FALSE asks for the window's own copy of the system menu; TRUE would throw the added commands
    // away and restore the default menu.
    const std::vector<UINT> system = ids(GetSystemMenu(bar(), FALSE));
    const std::vector<UINT> added{0,     40020, 40017, 40037, 40021, 40030, 0,    40019,
                                  40041, 0,     40023, 40036, 0,     40034, 40043, 40018};
    // Guards the subtraction from end() below, which would run before the first entry if the menu
    // were shorter. Just the tail is compared, because the system's own entries come first and
    // their number is not fixed.
    ASSERT_GE(system.size(), added.size());
    EXPECT_EQ(std::vector<UINT>(system.end() - long(added.size()), system.end()), added);
    EXPECT_EQ(GetSystemMenu(bar(), FALSE)->GetMenuString(40019, MF_BYCOMMAND), "&Preferences...");
}

TEST_F(BarCommands, APopupBarsMenusShowItsListModeAndTheCommandTogglesIt)
{
    for (const BOOL listMode : {FALSE, TRUE}) {
        auto *popup = new BarWindow(3, listMode);
        Menu *system = GetSystemMenu(popup, FALSE);
        ASSERT_NE(popup->SysPopup, nullptr);
        // Position 3 is checked because the popup's menu has fewer entries before the list mode
        // command than the full one.
        EXPECT_EQ(popup->SysPopup->GetMenuItemID(3), 40042u);   // the short menu
        const std::vector<UINT> sys = ids(system);
        const std::vector<UINT> tail{0, 40042, 0, 40034, 40043, 40018};
        EXPECT_EQ(std::vector<UINT>(sys.end() - long(tail.size()), sys.end()), tail);
        const auto checked = [&](Menu *m) { return (m->GetMenuState(40042, MF_BYCOMMAND) & MF_CHECKED) != 0; };
        EXPECT_EQ(checked(popup->SysPopup), bool(listMode));
        EXPECT_EQ(checked(system), bool(listMode));

        // From the system menu as from the bar menu.
        popup->SendMessage(WM_SYSCOMMAND, 40042);
        // The state and both check marks have to change together, since the same command sits in
        // the bar menu and in the system menu. One round goes from off to on and the other from on
        // to off.
        EXPECT_EQ(popup->ListMode, !listMode);
        EXPECT_EQ(checked(popup->SysPopup), !listMode);
        EXPECT_EQ(checked(system), !listMode);
        // The next round makes another popup for group 3, so this one has to go first.
        popup->DestroyWindow();
    }
}

// ---------------------------------------------------------------- commands

TEST_F(BarCommands, DeletingTheGroupItemOfTheShownGroupShowsItsParent)
{
    addGroup(bar(), 2, "Outer");
    // Inner is group 5 and lies inside group 2, so the bar shows a group whose own item is about
    // to be deleted.
    BarItem *inner = addGroup(bar(), 5, "Inner", 2);
    item("Member", 5);
    item("Stays", 2);
    bar()->ShowGroup(5);
    appState->currentItem = inner;
    appState->confirmExit = 1;
    responder.answerMessageBox(IDYES);

    bar()->SendMessage(WM_COMMAND, 40010);

    EXPECT_EQ(messages(), QStringList{"Inner\nDo You Really Want To Remove This From The Bar?"});
    // Group 5 no longer exists, so the bar falls back to group 2, which held its item.
    EXPECT_EQ(bar()->CurrentGroup, 2);
    // The list covers the whole bar and not just the group shown: Outer is in group 0 and Stays in
    // group 2. Member has gone along with its group.
    EXPECT_EQ(names(bar()), (QStringList{"Outer", "Stays"}));
    // The pointer referred to the deleted item, so it must not be kept.
    EXPECT_EQ(appState->currentItem, nullptr);
    EXPECT_TRUE(apptest::userKeyExists());   // saved
}

TEST_F(BarCommands, DeletingAsksFirstAndNoKeepsTheItem)
{
    struct Case {
        BOOL confirm;
        int answer;
        bool deleted;
    };
    // The last case has the question switched off, so no answer is queued for it and its 0 is
    // never used.
    for (const Case c : {Case{1, IDNO, false}, Case{1, IDYES, true}, Case{0, 0, true}}) {
        BarItem *doomed = item("Doomed");
        bar()->ShowGroup(0);
        appState->currentItem = doomed;
        appState->confirmExit = c.confirm;
        if (c.confirm)
            responder.answerMessageBox(c.answer);
        bar()->SendMessage(WM_COMMAND, 40010);
        EXPECT_EQ(names(bar()).contains("Doomed"), !c.deleted) << c.confirm << " " << c.answer;
        // The refused item has to be removed by hand. If it stayed, the next round would still
        // find a "Doomed" in the list after deleting its own and would fail.
        if (!c.deleted)
            DeleteFromBar(doomed, TRUE, TRUE);
    }
    // Without a current item nothing is asked.
    appState->currentItem = nullptr;
    appState->confirmExit = 1;
    bar()->SendMessage(WM_COMMAND, 40010);
    // Two boxes come from the two rounds with the question on. The round without it and the
    // command without a current item add none.
    EXPECT_EQ(responder.requestsOf(Kind::MessageBox).size(), 2u);
}

TEST_F(BarCommands, CopyAndMoveNeedACurrentItem)
{
    for (const UINT command : {40021u, 40037u}) {
        // The refusal is itself a message box, so it needs an answer although no dialog opens.
        responder.answerMessageBox(IDOK);
        appState->currentItem = nullptr;
        bar()->SendMessage(WM_COMMAND, command);
        // The texts pile up over both rounds, so the last one is the box this command showed.
        EXPECT_EQ(messages().last(), "You must select an item first.");
    }
    appState->currentItem = item("Chosen");
    responder.answerDialog([](Dialog &) { return IDCANCEL; });
    bar()->SendMessage(WM_SYSCOMMAND, 40037);
    const auto dialogs = responder.requestsOf(Kind::Dialog);
    // A single dialog in the whole test shows that the two refused commands opened none.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Move To...");
}

TEST_F(BarCommands, ANewItemThatIsNotConfirmedIsTakenOffAgain)
{
    item("Kept");
    responder.answerDialog([](Dialog &) { return IDCANCEL; });
    bar()->SendMessage(WM_COMMAND, 40020);
    ASSERT_EQ(responder.requestsOf(Kind::Dialog).size(), 1u);
    EXPECT_EQ(responder.requestsOf(Kind::Dialog)[0].text, "ToolBar Item Info");
    // Cancelling must leave the list as it was before the command, with no half-made item at its
    // end.
    EXPECT_EQ(names(bar()), QStringList{"Kept"});
    EXPECT_FALSE(apptest::userKeyExists());   // nothing saved
}

TEST_F(BarCommands, ANewGroupIsNamedInThePromptOrGivenItsName)
{
    // With a name given there is no prompt, so no dialog answer is queued. The first group made
    // gets number 1, and the next one below gets 2.
    BarItem *named = bar()->AddNewGroup("Tools");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Name, "Tools");
    EXPECT_EQ(named->Group, 1);

    // Runs while the prompt is open. The edit already holds a default name, which is replaced
    // before IDOK is sent to the dialog, so that the dialog takes its result from the changed
    // text.
    responder.answerDialog([](Dialog &dialog) {
        EXPECT_EQ(dialog.GetWindowText(), "Choose the Group name");
        EXPECT_EQ(dialog.GetDlgItemText(1304), "Group");
        dialog.SetDlgItemText(1304, "Games");
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    bar()->SendMessage(WM_COMMAND, 40017);
    EXPECT_EQ(bar()->Items.back()->Name, "Games");
    EXPECT_EQ(bar()->Items.back()->Group, 2);
    EXPECT_EQ(bar()->Items.back()->TheApp, "QORGROUP");

    responder.answerDialog([](Dialog &) { return IDCANCEL; });
    // A null name asks for one, and a cancelled prompt gives back null. The count of two below
    // shows that no group was added on the way.
    EXPECT_EQ(bar()->AddNewGroup(nullptr), nullptr);
    EXPECT_EQ(bar()->Items.size(), 2u);
}

TEST_F(BarCommands, HelpOpensTheBookAtItsContentsOrATopic)
{
    // Being constructed is enough to make this object catch the opened targets; nothing is sent to
    // a browser.
    RecordingOpener opener;
    for (const UINT command : {40034u, 40028u, 57669u})
        bar()->SendMessage(WM_COMMAND, command);
    bar()->SendMessage(WM_SYSCOMMAND, 40034);
    bar()->ShowHelpTopic(150);
    const auto calls = opener.calls();
    // Three commands and the system menu's one open the contents, which makes calls 0 to 3. The
    // topic is call 4 and differs by the fragment with its number.
    ASSERT_EQ(calls.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(calls[i].target.endsWith("help/index.html")) << calls[i].target.toStdString();
        EXPECT_TRUE(calls[i].target.startsWith("file://"));
    }
    EXPECT_TRUE(calls[4].target.endsWith("help/index.html#context-150"));
}

TEST_F(BarCommands, SwitchToWindowEntriesOutsideTheListAreIgnored)
{
    auto *popup = new BarWindow(4, FALSE);
    popup->ShowWindow(SW_SHOWNORMAL);
    bar()->SetForegroundWindow();
    // Changes of the foreground window arrive through the event loop, so the events are processed
    // before each check and before the next command.
    QCoreApplication::processEvents();
    // The command number is 30000 plus the index in this list. With one entry, 30000 reaches the
    // popup and 30001 lies just past the end.
    appState->taskWindows = {DesktopWindowOf(popup)};
    bar()->SendMessage(WM_COMMAND, 30001);   // no such entry: nothing happens
    QCoreApplication::processEvents();
    EXPECT_EQ(Window::GetForegroundWindow(), bar());
    bar()->SendMessage(WM_COMMAND, 30000);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window::GetForegroundWindow(), popup);
    // The entry describes a popup of this test, so it must not stay in the shared list.
    appState->taskWindows.clear();
}

TEST_F(BarCommands, GroupEntriesOfTheItemMenuShowTheirGroup)
{
    addGroup(bar(), 7, "Seven");
    // The command is 20000 plus the group number, here 20000 + 7.
    bar()->SendMessage(WM_COMMAND, 20007);
    EXPECT_EQ(bar()->CurrentGroup, 7);
}

TEST_F(BarCommands, MoveFromTheMenuDropsTheSelectionAndLatchesTheKeys)
{
    BarItem *chosen = item("Chosen");
    chosen->Selected = 1;
    appState->currentItem = chosen;
    appState->keysActive = 1;
    bar()->SetForegroundWindow();
    // Taken before the command, since the keys below move the window from this position.
    const RECT before = windowRect();

    bar()->SendMessage(WM_COMMAND, 40013);
    EXPECT_EQ(appState->currentItem, nullptr);
    EXPECT_EQ(chosen->Selected, 0);
    EXPECT_EQ(appState->keysActive, 0);
    EXPECT_EQ(MoveLatch, 1);

    // The keyboard moves the bar until Enter.
    QWindow *window = bar()->widget()->windowHandle();
    // The keys go through Qt to the native window, as real ones would, so the path from key event
    // to move is covered as well. Right and Down change one coordinate each.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(window, key);
    const RECT after = windowRect();
    EXPECT_GT(after.left, before.left);
    EXPECT_GT(after.top, before.top);

    // After a menu the keys stay off while the latch is set.
    bar()->SendMessage(WM_ENTERMENULOOP, TRUE);
    bar()->SendMessage(WM_EXITMENULOOP, TRUE);
    EXPECT_EQ(appState->keysActive, 0);
}

// ---------------------------------------------------------------- the start-up group

TEST_F(BarCommands, TheStartUpGroupRunsItsItemsInOrderAndNeverWithShiftHeld)
{
    // Group 3 is the one to run. It holds two programs with a nested group between them;
    // "elsewhere" sits in group 0 and "other" in a second group whose name differs only in case.
    addGroup(bar(), 3, "StartUp");
    item("first", 3);
    addGroup(bar(), 4, "Nested", 3);
    item("elsewhere", 0);
    item("second", 3);
    addGroup(bar(), 6, "startup");   // only the first such group counts
    item("other", 6);

    QWindow *window = bar()->widget()->windowHandle();
    // Press and release are separate so that Shift counts as held during the first run. The
    // release must come before the second run, which would otherwise start nothing either.
    QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
    bar()->RunStartupGroup();
    EXPECT_TRUE(launched.isEmpty()) << launched.join(",").toStdString();
    QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier);

    responder.allowUnused();   // launch failures of the missing programs are reported
    // The exact number of failure boxes is left open: four answers are ready and any surplus is
    // allowed by the call above.
    for (int i = 0; i < 4; ++i)
        responder.answerMessageBox(IDOK);
    bar()->RunStartupGroup();
    // The order is that of the bar's items, and the nested group between the two is passed over.
    EXPECT_EQ(launched, (QStringList{"first", "second"}));
}

// ---------------------------------------------------------------- the tray icon

class TrayIcon : public apptest::BarFixture {};

TEST_F(TrayIcon, ExistsOnlyWhenTheBarIsNotInTheTaskBar)
{
    for (const DWORD inTaskBar : {0u, 1u}) {
        // The setting takes effect when the bar is created, so the old bar is closed and a new one
        // made after the value is stored.
        closeBars();
        apptest::setUserDword("DisplayInTaskBar", inTaskBar);
        appState->barWindow = new BarWindow(0, FALSE);
        EXPECT_EQ(trayIconAdded(bar(), 0), inTaskBar == 0) << inTaskBar;
        if (inTaskBar == 0) {
            const auto state = trayIconState(bar(), 0);
            ASSERT_TRUE(state);
            EXPECT_EQ(state->callbackMessage, 1073u);
            EXPECT_EQ(state->tip, "QorDock (Click to activate the bar)");
            EXPECT_EQ(state->icon.size(), QSize(16, 16));
        }
    }
    // Popup bars never have one.
    apptest::setUserDword("DisplayInTaskBar", 0);
    // The value 0 gives a main bar its icon, as the loop showed, so it is being a popup that keeps
    // the icon away here.
    auto *popup = new BarWindow(2, FALSE);
    EXPECT_FALSE(trayIconAdded(popup, 0));
}

TEST_F(TrayIcon, ALeftClickBringsTheBarBackAndARightClickOpensItsMenu)
{
    closeBars();
    apptest::setUserDword("DisplayInTaskBar", 0);
    appState->barWindow = new BarWindow(0, FALSE);
    bar()->ShowWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(trayIconAdded(bar(), 0));

    // Queued before the click, because the menu has to be dismissed as soon as it opens. The last
    // argument of the activation below chooses the right button when true and the left one when
    // false.
    responder.dismissMenu();
    ASSERT_TRUE(activateTrayIconForTest(bar(), 0, true));
    QCoreApplication::processEvents();
    ASSERT_EQ(responder.requestsOf(Kind::Menu).size(), 1u);

    auto *other = new BarWindow(5, FALSE);
    other->ShowWindow(SW_SHOWNORMAL);
    // Another bar takes the foreground first; without that, the left click could pass without
    // having done anything.
    other->SetForegroundWindow();
    ASSERT_TRUE(activateTrayIconForTest(bar(), 0, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(Window::GetForegroundWindow(), bar());

    // Closing the bar takes the icon away.
    appState->confirmExit = 0;
    // This fixture doesn't go through the BarCommands set-up, so the data folder is pointed into
    // the test's own root here, before the closing.
    appState->dataPath = env.root() + "/";
    // Kept because the window is gone after WM_CLOSE. Afterwards the pointer serves only as a key
    // for lookups.
    BarWindow *mainBar = bar();
    mainBar->SendMessage(WM_CLOSE);
    EXPECT_FALSE(Window::IsLiveWindow(mainBar));
    EXPECT_FALSE(trayIconAdded(mainBar, 0));
}

// ---------------------------------------------------------------- closing

TEST_F(BarCommands, ClosingTheMainBarStoresEveryPopupBarsRectangleSavesAndDestroysThem)
{
    BarItem *listGroup = addGroup(bar(), 3, "Listed");
    BarItem *iconGroup = addGroup(bar(), 5, "Icons");
    auto *listPopup = new BarWindow(3, TRUE);
    auto *iconPopup = new BarWindow(5, FALSE);
    listPopup->MoveWindow(20, 30, 150, 120, TRUE);
    iconPopup->MoveWindow(300, 40, 180, 90, TRUE);
    RECT listRect, iconRect;
    // The rectangles are read back from the windows, so the later comparison uses the size they
    // really took and not the one asked for.
    listPopup->GetWindowRect(&listRect);
    iconPopup->GetWindowRect(&iconRect);
    // Both states start at 0, so the values found after loading must come from the closing.
    listGroup->ShowState = 0;
    iconGroup->ShowState = 0;

    BarWindow *mainBar = bar();
    mainBar->SendMessage(WM_CLOSE);

    EXPECT_FALSE(Window::IsLiveWindow(listPopup));
    EXPECT_FALSE(Window::IsLiveWindow(iconPopup));
    EXPECT_FALSE(Window::IsLiveWindow(mainBar));
    EXPECT_TRUE(appState->bars.empty());

    // What was saved comes back with the rectangles and list modes.
    appState->barWindow = new BarWindow(0, FALSE);
    // Loads into a new bar. The items made at the start went with the old one, so they are looked
    // up again by group number.
    loadSettings();
    BarItem *listed = FindGroupItem(bar(), 3, nullptr);
    BarItem *icons = FindGroupItem(bar(), 5, nullptr);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(icons, nullptr);
    // The state tells the two kinds of popup apart: 3 for an open list and 1 for open icons. That
    // the first group's number is also 3 is a coincidence.
    EXPECT_EQ(listed->ShowState, 3);
    EXPECT_EQ(icons->ShowState, 1);
    EXPECT_EQ(listed->PopupRect, listRect);
    EXPECT_EQ(icons->PopupRect, iconRect);
}

TEST_F(BarCommands, ClosingIsConfirmedAndTheLogonShellLogsOffInstead)
{
    std::vector<UINT> logOffs;
    // The replacement records the flags and reports success, so no real log-off takes place. It
    // refers to a local vector, so the previous one has to be put back at the end.
    auto previous = setSessionEnder([&](UINT flags) {
        logOffs.push_back(flags);
        return true;
    });
    BarWindow *mainBar = bar();
    appState->confirmExit = 1;

    responder.answerMessageBox(IDNO);
    mainBar->SendMessage(WM_CLOSE);
    EXPECT_TRUE(Window::IsLiveWindow(mainBar));
    EXPECT_EQ(messages().last(), "Do you really want to exit QorDock?");

    // From here the same WM_CLOSE asks about the whole session, and a Yes ends that instead of the
    // bar.
    appState->runningAsShell = 1;
    responder.answerMessageBox(IDNO);
    mainBar->SendMessage(WM_CLOSE);
    EXPECT_EQ(messages().last(), "Do you really want to exit Windows?");
    EXPECT_TRUE(logOffs.empty());
    responder.answerMessageBox(IDYES);
    mainBar->SendMessage(WM_CLOSE);
    EXPECT_EQ(logOffs, std::vector<UINT>{EWX_LOGOFF});
    EXPECT_TRUE(Window::IsLiveWindow(mainBar));   // it stays until the session ends
    // This path saves nothing itself; the settings are written when the session's end is announced
    // to the main bar.
    EXPECT_FALSE(apptest::userKeyExists());

    setSessionEnder(previous);
}

TEST_F(BarCommands, TheSessionsEndSavesAndEveryBarAgrees)
{
    auto *popup = new BarWindow(2, FALSE);
    EXPECT_EQ(popup->SendMessage(WM_QUERYENDSESSION), TRUE);
    // The popup agrees without saving, so the key found further down must come from the main bar.
    EXPECT_FALSE(apptest::userKeyExists());
    addGroup(bar(), 2, "Two");
    bar()->ShowGroup(2);
    EXPECT_EQ(bar()->SendMessage(WM_QUERYENDSESSION), TRUE);
    // The main bar goes back to group 0 although group 2 was shown when the question came.
    EXPECT_EQ(bar()->CurrentGroup, 0);
    EXPECT_TRUE(apptest::userKeyExists());
    EXPECT_TRUE(Window::IsLiveWindow(bar()));
}

TEST_F(BarCommands, APopupBarsItemMenuIsNotLeftBehindWhenItCloses)
{
    // appState holds one item menu at a time, and making a popup replaces it. The main bar's
    // pointer is kept to check that closing the popup puts exactly that menu back and doesn't
    // leave a destroyed one.
    Menu *mainMenu = appState->itemMenu;
    auto *popup = new BarWindow(2, FALSE);
    EXPECT_NE(appState->itemMenu, mainMenu);
    popup->SendMessage(WM_CLOSE);
    EXPECT_EQ(appState->itemMenu, mainMenu);
}

}  // namespace

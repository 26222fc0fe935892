// Group popup bars: opening one from the item menu, a command or a launch, the linked copies it
// shows, where it opens and what it remembers, deleting through it, and reopening after a load.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "app/settings_store.h"
#include "bar/popup_bars.h"
#include "launch/launch_engine.h"
#include "platform/ui/hot_key_service.h"
#include "platform/ui/menu.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTest>

using namespace platform;
using namespace bartest;

namespace {

// Drives popup bars through the main bar and checks both sides of each link. A test fills the main
// bar with items and a group item, opens the group's popup through the item menu, a command or a
// launch, then compares the popup's copies with their sources. Source ties a copy to its main bar
// item, while the group item holds the rectangle and list mode that the next opening uses. The
// tests reach windows and items through the shared appState, and commands that act on an item read
// appState->currentItem, so a test sets it before sending one.
class PopupBars : public BarLayoutTest {
protected:
    // The base fixture is set up first, then the setting is changed, and only then is the bar
    // shown, so the bar starts with that setting in place.
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        appState->confirmExit = 0;
        showWithDataFolder();
    }

    // Without a bar given, the item goes on the main bar. belongsTo is the group number it is
    // filed under, and the name also ends its path.
    BarItem *item(const QString &name, BYTE belongsTo, BarWindow *on = nullptr)
    {
        return addItem(on ? on : bar(), "/nonexistent/" + name, belongsTo, 0, name);
    }
    static QStringList names(const BarWindow *bar) { return bartest::itemNames(bar); }
    static RECT rectOf(const BarWindow *b)
    {
        RECT r;
        b->GetWindowRect(&r);
        return r;
    }
    // Activation reaches the window system's queue first.
    static bool becomesForeground(const Window *window)
    {
        // Keeps processing events for up to two seconds and returns as soon as the window is in
        // front, so a passing check costs little time.
        return QTest::qWaitFor([&] { return Window::GetForegroundWindow() == window; }, 2000);
    }
    // The main bar is in the same list and is taken off: two bars give 1. The size is cast before
    // the subtraction so that the arithmetic is signed.
    static int popupCount() { return int(appState->bars.size()) - 1; }
    // The popup bar of group, opened through the item menu of its group item.
    BarWindow *popupFromMenu(BarItem *groupItem)
    {
        // The choice is handed to the responder before the menu is shown, because the menu takes
        // its answer from there.
        responder.chooseMenuCommand(40039);
        groupItem->ShowItemMenuAt(POINT{0, 0});
        QCoreApplication::processEvents();   // the chosen command is posted
        // The window is looked up by group number, so a popup that was already open is returned
        // just like a new one. Callers check for null before using it.
        return BarWindow::FindPopupBar(groupItem->Group);
    }
};

// ---------------------------------------------------------------- opening

TEST_F(PopupBars, TheCopiesAreTheGroupsItemsInOrderEachLinkedToItsMainBarItem)
{
    // Items of groups 3, 0 and 5 are mixed and the group item stands between A and B, so the
    // expected A, B, C shows both that other groups are left out and that bar order is kept.
    BarItem *a = item("A", 3);
    item("Elsewhere", 0);
    BarItem *group = addGroup(bar(), 3, "Tools");
    BarItem *b = item("B", 3);
    item("Other", 5);
    BarItem *c = item("C", 3);
    const int before = appState->itemsCreated;

    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->PopupGroup, 3);
    EXPECT_EQ(popup->GetWindowText(), "Tools");
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_TRUE(popup->Ready);
    EXPECT_EQ(popup->GetExStyle() & WS_EX_TOOLWINDOW, DWORD(WS_EX_TOOLWINDOW));
    EXPECT_EQ(names(popup), (QStringList{"A", "B", "C"}));
    const BarItem *sources[] = {a, b, c};
    for (size_t i = 0; i < popup->Items.size(); ++i) {
        const BarItem *copy = popup->Items[i];
        SCOPED_TRACE(copy->Name.toStdString());
        EXPECT_EQ(copy->Source, sources[i]);
        EXPECT_EQ(copy->Owner, popup);
        // The sources are in group 3 but their copies are in group 0, the group a popup bar shows.
        // A copy that kept 3 would not match CurrentGroup 0 below.
        EXPECT_EQ(copy->BelongsTo, 0);
        EXPECT_EQ(copy->Shown, 1);
        EXPECT_NE(copy->ItemRect, RECT{});
    }
    EXPECT_EQ(popup->CurrentGroup, 0);
    // Three members give three new items. The group item gets no copy on its own popup.
    EXPECT_EQ(appState->itemsCreated, before + 3);
    // The main bar keeps its items as they were.
    EXPECT_EQ(names(bar()), (QStringList{"A", "Elsewhere", "Tools", "B", "Other", "C"}));
    EXPECT_EQ(a->Owner, bar());
    EXPECT_EQ(a->BelongsTo, 3);
}

TEST_F(PopupBars, AGroupNeverOpenedOpensAt10By10Sized190By190)
{
    item("A", 2);
    BarItem *group = addGroup(bar(), 2, "Never");
    // An all-zero rectangle is the state of a group item whose popup has not been opened yet, and
    // it selects the default place.
    ASSERT_EQ(group->PopupRect, RECT{});
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    // RECT holds edges, not sizes: left and top 10 plus 190 each way gives right and bottom 200.
    EXPECT_EQ(rectOf(popup), (RECT{10, 10, 200, 200}));
    // Opening at the default place leaves the group item's rectangle at zero here. The next test,
    // with autoSize at 0, expects it to be written.
    EXPECT_EQ(group->PopupRect, (RECT{0, 0, 0, 0}));
}

TEST_F(PopupBars, APopupBarThatSizesItselfStillPlacesEveryItem)
{
    appState->autoSize = 0;
    for (int i = 0; i < 5; ++i)
        item(QString("P%1").arg(i), 4);
    BarItem *group = addGroup(bar(), 4, "Five");
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    const RECT r = rectOf(popup);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    RECT client;
    popup->GetClientRect(&client);
    std::vector<RECT> cells;
    // Each cell is compared with the ones before it. All have the same size, so two different
    // rectangles must start at different corners, and the check against client.bottom keeps every
    // row inside the window.
    for (const BarItem *copy : popup->Items) {
        SCOPED_TRACE(copy->Name.toStdString());
        ASSERT_EQ(copy->Shown, 1);
        EXPECT_EQ(copy->ItemRect.Width(), cellW());
        EXPECT_EQ(copy->ItemRect.Height(), cellH());
        EXPECT_LE(copy->ItemRect.bottom, client.bottom);
        for (const RECT &other : cells)
            EXPECT_NE(copy->ItemRect, other);
        cells.push_back(copy->ItemRect);
    }
    // The rectangle it sized itself to is the one remembered.
    EXPECT_EQ(group->PopupRect, r);
}

TEST_F(PopupBars, PopupForAGroupWhosePopupIsOpenOnlyBringsItForward)
{
    item("A", 3);
    BarItem *group = addGroup(bar(), 3, "Tools");
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popupCount(), 1);

    struct Way {
        const char *name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"item menu", [&] { popupFromMenu(group); }},
        {"command 40039",
         [&] {
             // The command carries no item of its own. It acts on currentItem, which the item menu
             // route does not need the test to set.
             appState->currentItem = group;
             bar()->SendMessage(WM_COMMAND, 40039);
         }},
        {"launch with Ctrl", [&] { Launch(group, MK_CONTROL); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // The main bar is put in front first. Otherwise the popup could still be in front from the
        // previous round, and the last check would pass even if this way did nothing.
        bar()->SetForegroundWindow();
        ASSERT_TRUE(becomesForeground(bar()));
        way.open();
        EXPECT_EQ(popupCount(), 1);
        EXPECT_EQ(BarWindow::FindPopupBar(3), popup);
        // A popup filled a second time would hold two copies of A.
        EXPECT_EQ(popup->Items.size(), 1u);
        EXPECT_TRUE(becomesForeground(popup));
    }
}

TEST_F(PopupBars, CommandPopupWithoutACurrentItemDoesNothing)
{
    addGroup(bar(), 3, "Tools");
    appState->currentItem = nullptr;
    bar()->SendMessage(WM_COMMAND, 40039);
    EXPECT_EQ(popupCount(), 0);
    // Nothing was asked of the user either: the responder has recorded no request.
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(PopupBars, LaunchingAGroupItemOpensItsPopupWhenItAsksOrShiftOrCtrlIsHeld)
{
    struct Case {
        const char *name;
        BOOL newVDM;
        UINT flags;
        bool popup;
    };
    // Any one of the three conditions is enough to open a popup. With none of them, the launch
    // switches the main bar itself to group 6.
    const Case cases[] = {
        {"NewVDM", 1, 0, true},
        {"Shift", 0, MK_SHIFT, true},
        {"Ctrl", 0, MK_CONTROL, true},
        {"plain click", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from group 0, so CurrentGroup tells the two results apart: still 0
        // after a popup, 6 after a plain click.
        bar()->ShowGroup(0);
        BarItem *group = addGroup(bar(), 6, "Launched");
        item("Member", 6);
        group->NewVDM = c.newVDM;
        Launch(group, c.flags);
        BarWindow *popup = BarWindow::FindPopupBar(6);
        if (c.popup) {
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(names(popup), QStringList{"Member"});
            EXPECT_EQ(bar()->CurrentGroup, 0);
            popup->SendMessage(WM_CLOSE);
        } else {
            EXPECT_EQ(popup, nullptr);
            EXPECT_EQ(bar()->CurrentGroup, 6);
        }
        EXPECT_EQ(popupCount(), 0);
        // The next round adds another Member and expects a single one in the popup, so deleting
        // the group item has to take its member along.
        DeleteFromBar(group, FALSE, FALSE);
    }
}

TEST_F(PopupBars, ANestedGroupOpenedFromAPopupBarShowsItsOwnMembers)
{
    BarItem *outer = addGroup(bar(), 3, "Outer");
    item("A", 3);
    // The group item opens group 4 but is itself filed in group 3, so it appears as an item on the
    // popup of Outer.
    BarItem *inner = addGroup(bar(), 4, "Inner", 3);
    BarItem *x = item("X", 4);
    BarItem *y = item("Y", 4);
    BarWindow *outerPopup = popupFromMenu(outer);
    ASSERT_NE(outerPopup, nullptr);
    ASSERT_EQ(names(outerPopup), (QStringList{"A", "Inner"}));

    // Index 1 is the copy of Inner. The menu is shown on this copy, not on the main bar's item, so
    // the popup has to be found through a copy.
    BarItem *innerCopy = outerPopup->Items[1];
    responder.chooseMenuCommand(40039);
    innerCopy->ShowItemMenuAt(POINT{0, 0});
    QCoreApplication::processEvents();

    BarWindow *innerPopup = BarWindow::FindPopupBar(4);
    ASSERT_NE(innerPopup, nullptr);
    EXPECT_EQ(innerPopup->GetWindowText(), "Inner");
    ASSERT_EQ(names(innerPopup), (QStringList{"X", "Y"}));
    EXPECT_EQ(innerPopup->Items[0]->Source, x);
    EXPECT_EQ(innerPopup->Items[1]->Source, y);

    // What it remembers goes to the group item of the main bar, and is used from there.
    innerPopup->SendMessage(WM_COMMAND, 40042);
    innerPopup->MoveWindow(400, 300, 190, 190, TRUE);
    // The rectangle is read back after the move rather than assumed, because the bar may settle on
    // another size than the one asked for.
    const RECT innerRect = rectOf(innerPopup);
    innerPopup->SendMessage(WM_CLOSE);
    // inner is the main bar's item, not innerCopy. Memory kept only in the copy would be lost when
    // the outer popup closes.
    EXPECT_EQ(inner->PopupRect, innerRect);
    EXPECT_EQ(inner->ShowState, 3);
    responder.chooseMenuCommand(40039);
    innerCopy->ShowItemMenuAt(POINT{0, 0});
    QCoreApplication::processEvents();
    // Closing ended the earlier window, so the pointer is fetched again before it is used.
    innerPopup = BarWindow::FindPopupBar(4);
    ASSERT_NE(innerPopup, nullptr);
    EXPECT_EQ(rectOf(innerPopup), innerRect);
    EXPECT_TRUE(innerPopup->ListMode);
}

// ---------------------------------------------------------------- what the group item keeps

TEST_F(PopupBars, ClosingAndReopeningKeepsListModeAndTheRectangle)
{
    item("A", 3);
    item("B", 3);
    BarItem *group = addGroup(bar(), 3, "Tools");
    // The order matters: the second round opens with the list mode remembered from the first and
    // has to turn it off again, so both directions are covered.
    for (const BOOL listMode : {TRUE, FALSE}) {
        SCOPED_TRACE(listMode ? "list mode" : "icons");
        BarWindow *popup = popupFromMenu(group);
        ASSERT_NE(popup, nullptr);
        // Command 40042 switches the mode over instead of setting it, so it is sent only when the
        // popup is not yet in the wanted mode.
        if (bool(popup->ListMode) != bool(listMode))
            popup->SendMessage(WM_COMMAND, 40042);
        ASSERT_EQ(bool(popup->ListMode), bool(listMode));
        popup->MoveWindow(150, 60, 190, 190, TRUE);
        const RECT closedAt = rectOf(popup);
        popup->SendMessage(WM_CLOSE);
        ASSERT_EQ(BarWindow::FindPopupBar(3), nullptr);
        // The group item keeps the mode as a show state: 3 for list mode, 1 for icons.
        EXPECT_EQ(group->ShowState, listMode ? 3 : 1);
        EXPECT_EQ(group->PopupRect, closedAt);

        popup = popupFromMenu(group);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(bool(popup->ListMode), bool(listMode));
        EXPECT_EQ(rectOf(popup), closedAt);
        if (listMode) {
            for (const BarItem *copy : popup->Items)
                EXPECT_EQ(copy->ItemRect.Width(), gridCellWidth(TRUE));
        }
        // The popup is closed so that the next round opens a new one from the group item's values
        // instead of bringing this one forward.
        popup->SendMessage(WM_CLOSE);
    }
}

TEST_F(PopupBars, MovingOrResizingAPopupBarIsCopiedIntoItsGroupItem)
{
    item("A", 3);
    BarItem *group = addGroup(bar(), 3, "Tools");
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    const RECT opened = rectOf(popup);

    popup->MoveWindow(320, 140, opened.Width(), opened.Height(), TRUE);   // moved only
    // For a pure move the size stays, so the right edge is 320 plus the opened width and the
    // bottom edge 140 plus the opened height.
    EXPECT_EQ(group->PopupRect, (RECT{320, 140, 320 + opened.Width(), 140 + opened.Height()}));

    popup->MoveWindow(320, 140, opened.Width() + 2 * cellW(), opened.Height(), TRUE);
    // Only growth is required, not exactly two cells. What counts is that the group item holds the
    // rectangle the window really ended up with.
    EXPECT_GT(rectOf(popup).Width(), opened.Width());
    EXPECT_EQ(group->PopupRect, rectOf(popup));
}

TEST_F(PopupBars, SavingWithAPopupOpenAndLoadingReopensItAtItsRectangle)
{
    item("A", 3);
    BarItem *group = addGroup(bar(), 3, "Tools");
    item("B", 3);
    item("Main", 0);
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    popup->MoveWindow(250, 80, 190, 190, TRUE);
    const RECT savedAt = rectOf(popup);
    saveAll(TRUE, TRUE);
    const std::optional<apptest::Stored> barsValue = apptest::userValue("Bars");
    ASSERT_TRUE(barsValue.has_value());
    EXPECT_EQ(barsValue->type, DWORD(REG_SZ));
    // One byte for the one open popup, holding its group number 3. The length is given explicitly,
    // so the comparison covers exactly that byte.
    EXPECT_EQ(barsValue->data, QByteArray("\x03", 1));

    restart();

    // The bars are new after the restart, so the popup is looked up again and the earlier group
    // and popup pointers are not used from here on.
    BarWindow *reopened = BarWindow::FindPopupBar(3);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(appState->bars.size(), 2u);
    EXPECT_EQ(rectOf(reopened), savedAt);
    EXPECT_EQ(reopened->GetWindowText(), "Tools");
    EXPECT_EQ(names(reopened), (QStringList{"A", "B"}));
    // Links are pointers and have to be made anew after loading: each copy must name an item of
    // the new main bar with the same name.
    for (const BarItem *copy : reopened->Items) {
        ASSERT_NE(copy->Source, nullptr);
        EXPECT_EQ(copy->Source->Owner, bar());
        EXPECT_EQ(copy->Source->Name, copy->Name);
    }
    // Only the main bar's items are stored.
    EXPECT_EQ(names(bar()), (QStringList{"A", "Tools", "B", "Main"}));
}

// ---------------------------------------------------------------- deleting and mirroring

TEST_F(PopupBars, DeletingAnItemOnAPopupBarAlsoDeletesItsMainBarItem)
{
    item("A", 3);
    item("B", 3);
    BarItem *group = addGroup(bar(), 3, "Tools");
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    const int before = appState->itemsCreated;

    appState->currentItem = popup->Items[0];
    popup->SendMessage(WM_COMMAND, 40010);

    EXPECT_EQ(names(popup), QStringList{"B"});
    EXPECT_EQ(names(bar()), (QStringList{"B", "Tools"}));
    // Two items go, the copy and its source, although only the copy was the current item.
    EXPECT_EQ(appState->itemsCreated, before - 2);
    // And it is saved so.
    EXPECT_EQ(apptest::userValue("NumApps")->data, apptest::dwordBytes(2));
}

TEST_F(PopupBars, AnItemAddedOnAPopupBarAndItsMainBarCopyNameEachOther)
{
    item("A", 3);
    BarItem *group = addGroup(bar(), 3, "Tools");
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);

    BarItem *added = item("New", 0, popup);
    // CopyToBar returns the main bar's item and the caller stores it as Source. The link back,
    // checked below, is not set by the test, so it comes from the call.
    added->Source = CopyToBar(bar(), added, popup->PopupGroup, TRUE);
    BarItem *mirror = added->Source;
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->Owner, bar());
    EXPECT_EQ(bar()->Items.back(), mirror);
    EXPECT_EQ(mirror->BelongsTo, 3);
    EXPECT_EQ(mirror->Source, added);
    EXPECT_EQ(mirror->TheApp, added->TheApp);
    // The three are A, Tools and New on the main bar. The popup's copies are not counted.
    EXPECT_EQ(apptest::userValue("NumApps")->data, apptest::dwordBytes(3));   // saved

    // Deleting it on the main bar takes the popup bar's item along, and the reverse.
    appState->currentItem = mirror;
    bar()->SendMessage(WM_COMMAND, 40010);
    EXPECT_EQ(names(popup), QStringList{"A"});
    EXPECT_EQ(names(bar()), (QStringList{"A", "Tools"}));

    // The other direction: this time the popup's item is deleted and the main bar's copy has to
    // follow.
    added = item("Second", 0, popup);
    added->Source = CopyToBar(bar(), added, popup->PopupGroup, FALSE);
    appState->currentItem = added;
    popup->SendMessage(WM_COMMAND, 40010);
    EXPECT_EQ(names(popup), QStringList{"A"});
    EXPECT_EQ(names(bar()), (QStringList{"A", "Tools"}));
}

TEST_F(PopupBars, ANewItemConfirmedOnAPopupBarIsMirroredIntoItsGroupOnTheMainBar)
{
    item("A", 3);
    BarItem *group = addGroup(bar(), 3, "Tools");
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    // A real script is written so that the path entered in the dialog names an existing program.
    const QString program = env.writeFile("bin/tool", "#!/bin/sh\nexit 0\n");
    // The answer is set up before the command is sent, because the dialog runs while SendMessage
    // is still waiting.
    responder.answerDialog([&](Dialog &d) {
        d.SetDlgItemText(1300, program);
        d.SetDlgItemText(1307, "Added");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return IDOK;
    });
    popup->SendMessage(WM_COMMAND, 40020);

    ASSERT_EQ(names(popup), (QStringList{"A", "Added"}));
    expectMirroredOnMainBar(popup->Items[1], 3, program);
    EXPECT_EQ(names(bar()), (QStringList{"A", "Tools", "Added"}));
    EXPECT_EQ(apptest::userValue("NumApps")->data, apptest::dwordBytes(3));   // saved with it
}

TEST_F(PopupBars, AHotKeyGivenToAMirroredItemIsRegisteredOnceOnTheMainBar)
{
    RecordingHotKeyService keys;
    HotKeyService *previous = setHotKeyService(&keys);
    BarItem *group = addGroup(bar(), 3, "Tools");
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    BarItem *added = item("New", 0, popup);
    added->Source = CopyToBar(bar(), added, 3, FALSE);
    BarItem *mirror = added->Source;

    added->AppHotKey.KeyFlags = HOTKEY_CTRL;
    added->AppHotKey.VirtualKey = 'K';
    // The key is set on the popup's item only. Registering copies it to the main bar's item and
    // registers it there once, under that item's id and the main bar's window.
    RegisterItemHotKey(added);
    EXPECT_EQ(mirror->AppHotKey.KeyFlags, HOTKEY_CTRL);
    EXPECT_EQ(mirror->AppHotKey.VirtualKey, UINT('K'));
    ASSERT_EQ(keys.registrations().size(), 1u);
    EXPECT_EQ(keys.registrations()[0].window, bar());
    EXPECT_EQ(keys.registrations()[0].id, mirror->HotKeyId);
    EXPECT_EQ(keys.registrations()[0].modifiers, UINT(MOD_CONTROL));
    setHotKeyService(previous);
}

TEST_F(PopupBars, NoCopyKeepsNamingAnItemThatIsGone)
{
    BarItem *a = item("A", 3);
    BarItem *group = addGroup(bar(), 3, "Tools");
    BarWindow *popup = popupFromMenu(group);
    ASSERT_NE(popup, nullptr);
    BarItem *copyOfA = popup->Items[0];
    BarItem *added = item("New", 0, popup);
    added->Source = CopyToBar(bar(), added, 3, FALSE);
    BarItem *mirror = added->Source;

    // The main bar's item goes while its copy is shown.
    appState->currentItem = a;
    bar()->SendMessage(WM_COMMAND, 40010);
    // The lookup compares pointers, so it confirms that the copy is still on the popup before its
    // Source is read.
    ASSERT_EQ(IndexOfItem(popup, copyOfA), 0);
    EXPECT_EQ(copyOfA->Source, nullptr);
    // Deleting the copy now takes nothing else with it.
    const size_t mainItems = bar()->Items.size();
    appState->currentItem = copyOfA;
    popup->SendMessage(WM_COMMAND, 40010);
    EXPECT_EQ(bar()->Items.size(), mainItems);

    // The popup bar closes; the main bar's copy of the item added there stays, linked to nothing.
    popup->SendMessage(WM_CLOSE);
    // As above, the item is found on its bar before it is read. It was added last, so it is still
    // at the end.
    ASSERT_EQ(IndexOfItem(bar(), mirror), int(bar()->Items.size()) - 1);
    EXPECT_EQ(mirror->Source, nullptr);
    EXPECT_EQ(names(bar()), (QStringList{"Tools", "New"}));
}

TEST_F(PopupBars, RefreshShowsGroupZeroAgainOnEveryPopupBar)
{
    item("A", 3);
    item("B", 5);
    BarWindow *three = popupFromMenu(addGroup(bar(), 3, "Three"));
    BarWindow *five = popupFromMenu(addGroup(bar(), 5, "Five"));
    ASSERT_NE(three, nullptr);
    ASSERT_NE(five, nullptr);
    // Every copy is hidden first, so a Shown of 1 afterwards can only come from the refresh.
    for (BarWindow *popup : {three, five})
        for (BarItem *copy : popup->Items)
            copy->Shown = 0;
    // The main bar is switched to group 3 so that a refresh that also reset the main bar to group
    // 0 would be noticed.
    bar()->ShowGroup(3);
    RefreshPopupBars();
    for (BarWindow *popup : {three, five}) {
        EXPECT_EQ(popup->CurrentGroup, 0);
        for (const BarItem *copy : popup->Items)
            EXPECT_EQ(copy->Shown, 1);
    }
    EXPECT_EQ(bar()->CurrentGroup, 3);   // the main bar is left as it is
}

}  // namespace

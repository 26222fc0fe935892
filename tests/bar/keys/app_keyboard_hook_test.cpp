// The bar's key combinations driven with real key events through the application's keyboard
// hook: what each combination does, what it swallows and what reaches the bar's own keys.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "bar/app_keyboard_hook.h"
#include "bar/bar_layout.h"
#include "items/item_menu.h"
#include "launch/launch_engine.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/move_size_loop.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

using namespace platform;
using namespace bartest;

namespace {

// Sends key events to the bar's window with the application's keyboard hook installed and checks
// what each combination does and whether it is swallowed. A second hook, installed earlier and so
// run later, records the keys that the bar's hook lets through; what it records goes on to the
// bar's own key handling. Two shared states decide the outcome: keysActive switches the
// combinations on, and MoveLatch stops the end of a menu from switching them on again after a
// keyboard move. SetUp puts both in a known state, and tests change them by hand.
constexpr uint32_t kWasDown = 1u << 30;
// Flag bits in the hook's lParam: bit 30 is set when the key was already down, as in auto-repeat,
// and bit 31 when it is being released.
constexpr uint32_t kReleased = 1u << 31;

// One key message that got past the bar's hook, with the raw flag bits kept so that first presses,
// repeats and releases can be told apart.
struct KeySeen {
    int vk;
    uint32_t bits;
};

// Notes whether the bar's keys were active while a menu was shown.
class MenuWatcher : public ScriptedResponder {
public:
    UINT trackMenu(const MenuRequest &request) override
    {
        // Read before the scripted answer is given, so it is the state while the menu is up.
        keysDuringMenu.push_back(appState->keysActive);
        return ScriptedResponder::trackMenu(request);
    }
    std::vector<BOOL> keysDuringMenu;
};

// A stand-in for a tool window that notes its right clicks.
class ToolStandIn : public Window {
public:
    // Keeps the click to itself; the tests only count how many arrived.
    void OnRButtonDown(UINT, int x, int y) override { clicks.push_back(POINT{x, y}); }
    std::vector<POINT> clicks;
};

class AppKeys : public BarLayoutTest {
protected:
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        MoveLatch = 0;
        appState->showTitles = 0;
        showWithDataFolder();
        // Handles the events that showing the bar left in the queue before the hooks go in, so
        // that they do not disturb keysActive later.
        QCoreApplication::processEvents();
        // The whole set is copied because two of its members are replaced below.
        savedServices = launchServices();
        launchServices().starting = [this](const QString &program, int, bool) {
            launched << program;
        };
        launchServices().openNote = [this](BarItem *item) { notesOpened.push_back(item); };
        // Installed first, so it runs after the bar's hook and sees what that hook passes on.
        passedOnHook = SetWindowsHookEx(WH_KEYBOARD, [this](int, WPARAM vk, LPARAM l) -> LRESULT {
            passedOn.push_back(KeySeen{int(vk), uint32_t(l)});
            // Zero lets the key continue, so recording it does not change what the bar receives.
            return 0;
        });
        ASSERT_NE(passedOnHook, 0u);
        InstallAppHook();
        ASSERT_NE(appState->appHook, 0u);
        // Set by hand, so the tests do not depend on the window system having activated the bar.
        appState->keysActive = 1;
    }

    void TearDown() override
    {
        // A test that stops during a keyboard move would leave the loop running and taking keys in
        // the next test.
        if (MoveSizeLoop::active())
            MoveSizeLoop::abandon(MoveSizeLoop::active()->window());
        RemoveAppHook();
        UnhookWindowsHookEx(passedOnHook);
        launchServices() = savedServices;
        // These may still point at windows local to a test that stopped early.
        appState->memoryTool = nullptr;
        appState->resourceTool = nullptr;
        MoveLatch = 0;
        BarLayoutTest::TearDown();
    }

    void send(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, bool autoRepeat)
    {
        // Through the window, as the window system delivers keys.
        QWindow *window = bar()->widget()->windowHandle();
        ASSERT_NE(window, nullptr);
        // The auto-repeat flag is what arrives at the hooks as the was-down bit.
        QKeyEvent e(type, qtKey, mods, QString(), autoRepeat);
        QApplication::sendEvent(window, &e);
    }
    void down(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false)
    {
        send(QEvent::KeyPress, qtKey, mods, autoRepeat);
    }
    void up(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        send(QEvent::KeyRelease, qtKey, mods, false);
    }
    void key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        down(qtKey, mods);
        up(qtKey, mods);
    }

    // Key-downs (not repeats) of vk that went past the bar's hook.
    int downsPassedOn(int vk) const
    {
        // A message counts only if neither bit is set. A press, three repeats and a release that
        // all got through would count as one.
        int n = 0;
        for (const KeySeen &k : passedOn)
            n += k.vk == vk && !(k.bits & (kWasDown | kReleased)) ? 1 : 0;
        return n;
    }

    BarItem *item(const QString &name) { return addItem(bar(), "/nonexistent/" + name, 0, 0, name); }

    QStringList messages() const { return responder.messageTexts(); }
    size_t menuCount() const { return responder.requestsOf(ScriptedResponder::Kind::Menu).size(); }

    void loadMenus()
    {
        // Loads only when there are no menus yet, so a bar that already has them keeps them.
        if (!bar()->SysPopup)
            bar()->LoadMenus();
        ASSERT_NE(bar()->SysPopup, nullptr);
    }

    HHOOK passedOnHook = 0;
    std::vector<KeySeen> passedOn;
    QStringList launched;
    std::vector<BarItem *> notesOpened;
    LaunchServices savedServices;
};

// The down starts the loop and the up that follows must not end it. From then on the loop gets the
// arrows and Enter ahead of the bar, which would otherwise select the item.
TEST_F(AppKeys, AltMStartsTheKeyboardMoveWithoutAMenu)
{
    // The bar's own keys would select it on an arrow.
    item("A");
    bar()->ShowGroup(0);
    RECT before;
    bar()->GetWindowRect(&before);
    key(Qt::Key_M, Qt::AltModifier);
    ASSERT_NE(MoveSizeLoop::active(), nullptr);
    EXPECT_EQ(MoveSizeLoop::active()->window(), bar());
    EXPECT_EQ(menuCount(), 0u);
    EXPECT_EQ(downsPassedOn('M'), 0);
    // A move started this way latches the keys.
    EXPECT_EQ(MoveLatch, 1);
    EXPECT_EQ(appState->keysActive, 0);

    key(Qt::Key_Right);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(MoveSizeLoop::active(), nullptr);
    RECT after;
    bar()->GetWindowRect(&after);
    EXPECT_GT(after.left, before.left);
    EXPECT_GT(after.top, before.top);
    // Equal size shows that the loop moved the bar and did not resize it.
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
    // The loop took the arrows and Enter: none went on to the bar's keys.
    EXPECT_EQ(appState->currentItem, nullptr);
}

// Each combination is pressed twice: without a current item it gives the message, with one it
// opens its dialog. Both presses are swallowed.
TEST_F(AppKeys, CtrlMAndCtrlCNeedACurrentItemAndOpenMoveToAndCopyTo)
{
    struct Case {
        int qtKey;
        int vk;
        QString dialog;
    };
    const Case cases[] = {
        {Qt::Key_M, 'M', "Move To..."},
        {Qt::Key_C, 'C', "Copy To..."},
    };
    BarItem *a = item("A");
    bar()->ShowGroup(0);
    int expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog.toStdString());
        appState->currentItem = nullptr;
        responder.answerMessageBox(IDOK).answerDialog([](Dialog &) { return IDCANCEL; });
        key(c.qtKey, Qt::ControlModifier);
        SelectItem(a);
        key(c.qtKey, Qt::ControlModifier);
        // Messages and dialogs accumulate over the cases, so after the second there are two of
        // each.
        expected += 1;
        const QStringList got = messages();
        ASSERT_EQ(got.size(), expected);
        EXPECT_EQ(got[expected - 1], "You must select an item first.");
        const auto dialogs = responder.requestsOf(ScriptedResponder::Kind::Dialog);
        ASSERT_EQ(dialogs.size(), size_t(expected));
        EXPECT_EQ(dialogs.back().text, c.dialog);
        EXPECT_EQ(downsPassedOn(c.vk), 0);
    }
}

TEST_F(AppKeys, CtrlKeysOpenTheGroupsAndPreferencesDialogs)
{
    struct Case {
        int qtKey;
        int vk;
        QString caption;   // of the dialog shown
    };
    const Case cases[] = {
        {Qt::Key_G, 'G', "QorDock Groups"},
        {Qt::Key_Home, VK_HOME, "QorDock Preferences"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // Earlier cases have left requests behind, so only the increase is compared.
        const qsizetype before = messages().size();
        const size_t dialogsBefore = responder.requestsOf(ScriptedResponder::Kind::Dialog).size();
        // Cancelled at once: only the caption matters here.
        responder.answerDialog([](Dialog &) { return IDCANCEL; });
        key(c.qtKey, Qt::ControlModifier);
        const auto dialogs = responder.requestsOf(ScriptedResponder::Kind::Dialog);
        ASSERT_EQ(dialogs.size(), dialogsBefore + 1);
        EXPECT_EQ(dialogs.back().text, c.caption);
        EXPECT_EQ(messages().size(), before);
        EXPECT_EQ(downsPassedOn(c.vk), 0);
    }
}

// INSERT means two things: the hook takes it as "new item", while the bar would launch the item
// that has it as hot key. Which one happens depends on keysActive alone, and the test goes through
// both.
TEST_F(AppKeys, InsertOpensTheNewItemAndNeverReachesTheBarsKeys)
{
    // The bar's own keys would launch this item on INSERT.
    BarItem *byInsert = item("ByInsert");
    byInsert->AppHotKey.VirtualKey = VK_INSERT;
    bar()->ShowGroup(0);
    const size_t itemsBefore = bar()->Items.size();

    responder.answerDialog([](Dialog &) { return IDCANCEL; });
    key(Qt::Key_Insert);
    const auto dialogs = responder.requestsOf(ScriptedResponder::Kind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "ToolBar Item Info");
    // Cancelled: the new item is gone again.
    EXPECT_EQ(bar()->Items.size(), itemsBefore);
    // The item added for the dialog was at risk of staying last; after cancelling, the old one is
    // last again.
    EXPECT_EQ(bar()->Items.back(), byInsert);
    EXPECT_EQ(downsPassedOn(VK_INSERT), 0);
    EXPECT_TRUE(launched.isEmpty());

    // With the keys inactive the same key goes on to the bar, which launches the item.
    appState->keysActive = 0;
    responder.answerMessageBox(IDOK);   // the missing program is reported
    key(Qt::Key_Insert);
    // The same press now gets past the hook, so the single launch below comes from the bar's own
    // keys.
    EXPECT_EQ(downsPassedOn(VK_INSERT), 1);
    EXPECT_EQ(launched, QStringList{"/nonexistent/ByInsert"});
    EXPECT_EQ(bar()->Items.size(), itemsBefore);
}

TEST_F(AppKeys, CtrlInsertAddsAGroup)
{
    QStringList captions;
    responder.answerDialog([&captions](Dialog &dialog) {
        captions << dialog.GetWindowText();
        dialog.SetDlgItemText(1304, "Tools");
        // The dialog has to handle IDOK itself to take in the name; the return value alone only
        // ends the prompt.
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(captions, QStringList{"Choose the Group name"});
    ASSERT_FALSE(bar()->Items.empty());
    EXPECT_EQ(bar()->Items.back()->Name, "Tools");
    EXPECT_TRUE(bar()->Items.back()->TheApp.contains("QORGROUP"));
    EXPECT_EQ(downsPassedOn(VK_INSERT), 0);
    EXPECT_TRUE(messages().isEmpty());   // no item properties either
}

// Holding a key gives one press, then repeats. The press acts and is swallowed; the repeats do
// nothing in the hook but are let through, so three are counted here and no first press.
TEST_F(AppKeys, AutoRepeatedKeyDownsActOnceAndArePassedOn)
{
    // Minimising toggles: a second action would restore the bar.
    down(Qt::Key_Down, Qt::AltModifier);
    down(Qt::Key_Down, Qt::AltModifier, true);
    down(Qt::Key_Down, Qt::AltModifier, true);
    down(Qt::Key_Down, Qt::AltModifier, true);
    up(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(bar()->IsIconic());
    int repeats = 0;
    for (const KeySeen &k : passedOn)
        repeats += k.vk == VK_DOWN && (k.bits & kWasDown) && !(k.bits & kReleased) ? 1 : 0;
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(downsPassedOn(VK_DOWN), 0);

    key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(bar()->IsIconic());

    // Only one answer is queued for three key-downs, matching the single dialog expected.
    responder.answerDialog([](Dialog &) { return IDCANCEL; });
    down(Qt::Key_G, Qt::ControlModifier);
    down(Qt::Key_G, Qt::ControlModifier, true);
    down(Qt::Key_G, Qt::ControlModifier, true);
    up(Qt::Key_G, Qt::ControlModifier);
    const auto dialogs = responder.requestsOf(ScriptedResponder::Kind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "QorDock Groups");
    EXPECT_TRUE(messages().isEmpty());
}

// The combination is still swallowed, although it has no effect on a tucked bar.
TEST_F(AppKeys, ATuckedBarIsNotMinimisedByAltArrows)
{
    bar()->Tucked = 1;
    key(Qt::Key_Down, Qt::AltModifier);
    // Put back before the checks, so the rest of the test and its clean-up see a normal bar.
    bar()->Tucked = 0;
    EXPECT_FALSE(bar()->IsIconic());
    EXPECT_EQ(downsPassedOn(VK_DOWN), 0);
}

TEST_F(AppKeys, AltSpaceTracksTheBarMenuUnderTheCaptionAndPassesOnWhileInactive)
{
    loadMenus();
    // Takes the requests in place of the fixture's responder for this test, so menus are counted
    // on it.
    MenuWatcher watcher;
    watcher.dismissMenu();
    key(Qt::Key_Space, Qt::AltModifier);
    const auto menus = watcher.requestsOf(ScriptedResponder::Kind::Menu);
    ASSERT_EQ(menus.size(), 1u);
    RECT w;
    bar()->GetWindowRect(&w);
    // The menu's place follows from the frame and caption sizes. With the window at 100, 100, a
    // frame of 4 and a caption of 20, the client area starts at 104, 124 and the menu is expected
    // at 103, 133.
    const int clientLeft = w.left + GetSystemMetrics(SM_CXFRAME);
    const int clientTop = w.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(menus[0].menu.x, clientLeft - 1);
    EXPECT_EQ(menus[0].menu.y, clientTop + GetSystemMetrics(SM_CYCAPTION) / 2 - 1);
    EXPECT_EQ(menus[0].menu.owner, bar());
    EXPECT_NE(menus[0].menu.find(40013), nullptr);   // the bar menu, not the system menu
    EXPECT_EQ(downsPassedOn(VK_SPACE), 0);
    // Inactive while the menu is shown, active again after it.
    EXPECT_EQ(watcher.keysDuringMenu, std::vector<BOOL>{0});
    EXPECT_EQ(appState->keysActive, 1);

    // An inactive bar leaves ALT+SPACE to whoever is next.
    appState->keysActive = 0;
    key(Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(watcher.requestsOf(ScriptedResponder::Kind::Menu).size(), 1u);
    EXPECT_EQ(downsPassedOn(VK_SPACE), 1);
}

TEST_F(AppKeys, AltSpaceBeforeTheMenusExistIsSwallowed)
{
    // The pointer is only set aside and put back after the key, so the bar still has its menus
    // afterwards.
    Menu *loaded = bar()->SysPopup;
    bar()->SysPopup = nullptr;
    key(Qt::Key_Space, Qt::AltModifier);
    bar()->SysPopup = loaded;
    EXPECT_EQ(menuCount(), 0u);
    EXPECT_EQ(downsPassedOn(VK_SPACE), 0);
}

// Several combinations are swallowed although they do nothing, which the two checks at the end
// confirm. The numpad digits mark the edge of a range: with ALT held, 3 is taken and 4 is let
// through. Without a modifier the same letters, digits, SPACE and ESC pass.
TEST_F(AppKeys, WhatIsSwallowedAndWhatIsPassedOn)
{
    struct Case {
        const char *what;
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vk;
        bool passed;
    };
    const Case cases[] = {
        {"ALT+Q", Qt::Key_Q, Qt::AltModifier, 'Q', false},
        {"CTRL+Q", Qt::Key_Q, Qt::ControlModifier, 'Q', false},
        {"ALT+0", Qt::Key_0, Qt::AltModifier, '0', false},
        {"CTRL+ESC", Qt::Key_Escape, Qt::ControlModifier, VK_ESCAPE, false},
        {"ALT+numpad 3, top of the range", Qt::Key_3, Qt::AltModifier | Qt::KeypadModifier,
         VK_NUMPAD0 + 3, false},
        {"ALT+numpad 4, beyond the range", Qt::Key_4, Qt::AltModifier | Qt::KeypadModifier,
         VK_NUMPAD0 + 4, true},
        {"ALT+F4", Qt::Key_F4, Qt::AltModifier, VK_F4, true},
        {"CTRL+TAB", Qt::Key_Tab, Qt::ControlModifier, VK_TAB, true},
        {"plain Q", Qt::Key_Q, Qt::NoModifier, 'Q', true},
        {"plain 7", Qt::Key_7, Qt::NoModifier, '7', true},
        {"plain SPACE", Qt::Key_Space, Qt::NoModifier, VK_SPACE, true},
        {"plain ESC", Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, because CTRL+Q, ALT+Q and plain Q share one key code.
        passedOn.clear();
        key(c.qtKey, c.mods);
        EXPECT_EQ(downsPassedOn(c.vk), c.passed ? 1 : 0);
        // Releases are never the hook's.
        bool released = false;
        // Looks for a release of the case's key even where its press was swallowed.
        for (const KeySeen &k : passedOn)
            released = released || (k.vk == c.vk && (k.bits & kReleased));
        EXPECT_TRUE(released);
    }
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(menuCount(), 0u);
}

TEST_F(AppKeys, PlainEnterAndArrowsReachTheBarsKeys)
{
    BarItem *a = item("A");
    BarItem *b = item("B");
    bar()->ShowGroup(0);
    key(Qt::Key_Right);
    EXPECT_EQ(appState->currentItem, a);
    key(Qt::Key_Down);
    EXPECT_EQ(appState->currentItem, b);
    key(Qt::Key_Left);
    EXPECT_EQ(appState->currentItem, a);
    // Queued ahead of Enter, which launches the current item A; the arrows before it need no
    // answer.
    responder.answerMessageBox(IDOK);   // the missing program is reported
    key(Qt::Key_Return);
    EXPECT_EQ(launched, QStringList{"/nonexistent/A"});
    EXPECT_EQ(downsPassedOn(VK_RETURN), 1);
}

// An item is selected first, so that CTRL+M and CTRL+C would have something to act on if the hook
// were active. Each key then passes exactly once, and no dialog, message or menu appears.
TEST_F(AppKeys, KeysDoNothingWhileInactive)
{
    BarItem *a = item("A");
    bar()->ShowGroup(0);
    SelectItem(a);
    appState->keysActive = 0;
    for (int qtKey : {Qt::Key_G, Qt::Key_M, Qt::Key_C})
        key(qtKey, Qt::ControlModifier);
    key(Qt::Key_Return, Qt::AltModifier);
    key(Qt::Key_Home);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(menuCount(), 0u);
    for (int vk : {int('G'), int('M'), int('C'), VK_RETURN, VK_HOME})
        EXPECT_EQ(downsPassedOn(vk), 1) << vk;
}

TEST_F(AppKeys, HomeShowsTheCurrentItemsMenuAtItsCell)
{
    BarItem *a = item("A");
    item("B");
    bar()->ShowGroup(0);
    key(Qt::Key_Home);   // no current item: nothing
    EXPECT_EQ(menuCount(), 0u);
    // The key is swallowed even when there is no item to show a menu for.
    EXPECT_EQ(downsPassedOn(VK_HOME), 0);

    SelectItem(a);
    responder.dismissMenu();
    key(Qt::Key_Home);
    const auto menus = responder.requestsOf(ScriptedResponder::Kind::Menu);
    ASSERT_EQ(menus.size(), 1u);
    // The menu opens at the top left corner of the item's cell in screen coordinates, not at the
    // mouse pointer.
    const RECT r = a->ScreenRect();
    EXPECT_EQ(menus[0].menu.x, r.left);
    EXPECT_EQ(menus[0].menu.y, r.top);
    EXPECT_EQ(menus[0].menu.items.at(0).text, "A   (No Key)");
    // ALT does not change HOME.
    responder.dismissMenu();
    key(Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(menuCount(), 2u);
}

TEST_F(AppKeys, AltEnterShowsTheCurrentItemsProperties)
{
    BarItem *a = item("A");
    bar()->ShowGroup(0);
    // No answer is queued here, since without a current item no dialog is expected.
    key(Qt::Key_Return, Qt::AltModifier);   // no current item: nothing
    EXPECT_TRUE(messages().isEmpty());
    SelectItem(a);
    responder.answerDialog([](Dialog &d) {
        // Control 1307 shows the item's name, which proves that the dialog is about the selected
        // item.
        EXPECT_EQ(d.GetDlgItemText(1307), "A");
        return IDCANCEL;
    });
    key(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(responder.requestsOf(ScriptedResponder::Kind::Dialog).size(), 1u);
    // If the plain Enter handling saw this key, it would launch the item.
    EXPECT_EQ(downsPassedOn(VK_RETURN), 0);
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(AppKeys, CtrlNOpensANoteThroughTheNotesItem)
{
    // noteItem is not set yet, so there is nothing to open a note through. Adding the item below
    // is not relied on: the pointer is set by hand.
    key(Qt::Key_N, Qt::ControlModifier);   // no notes item: nothing
    EXPECT_TRUE(notesOpened.empty());
    BarItem *notes = addItem(bar(), "QORNOTE", 0, 0, "Notes");
    ASSERT_EQ(notes->Kind, ToolKind::Note);
    appState->noteItem = notes;
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(notesOpened.size(), 1u);
    EXPECT_EQ(notesOpened[0], notes);
    EXPECT_EQ(downsPassedOn('N'), 0);
    // The pointer is shared state and would outlive the item.
    appState->noteItem = nullptr;
}

// The click counts add up over the cases. With both tools only the memory tool gets the click,
// without it the resource tool does, and with neither the counts stay at 1 and 1 while the key is
// still swallowed.
TEST_F(AppKeys, AltTIsTheRightClickOfTheMemoryToolElseOfTheResourceTool)
{
    ToolStandIn memory, resource;
    memory.CreateEx(0, "memory", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, bar());
    resource.CreateEx(0, "resource", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, bar());
    struct Case {
        const char *what;
        bool withMemory, withResource;
        size_t memoryClicks, resourceClicks;
    };
    const Case cases[] = {
        {"both", true, true, 1, 0},
        {"resource only", false, true, 1, 1},
        {"none", false, false, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        appState->memoryTool = c.withMemory ? reinterpret_cast<MemoryWindow *>(&memory) : nullptr;
        appState->resourceTool =
            c.withResource ? reinterpret_cast<ResourceWindow *>(&resource) : nullptr;
        key(Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(memory.clicks.size(), c.memoryClicks);
        EXPECT_EQ(resource.clicks.size(), c.resourceClicks);
    }
    EXPECT_EQ(downsPassedOn('T'), 0);
    // Cleared before the two local windows are destroyed, so nothing shared points at them
    // afterwards.
    appState->memoryTool = nullptr;
    appState->resourceTool = nullptr;
    memory.DestroyWindow();
    resource.DestroyWindow();
}

// The steps build on one another and must stay in this order. The end of a menu switches the keys
// back on only while the latch is 0. Activating the bar switches them on but leaves the latch at
// 1, so the next menu to end leaves them off again.
TEST_F(AppKeys, MenuLoopsAndTheMoveLatch)
{
    struct Step {
        const char *what;
        std::function<void()> run;
        BOOL keysActive;
        BOOL latch;
    };
    const Step steps[] = {
        {"menu opens", [] { OnBarMenuLoop(true); }, 0, 0},
        {"menu ends", [] { OnBarMenuLoop(false); }, 1, 0},
        {"move from a menu", [] { LatchKeysForMoveSize(); }, 0, 1},
        {"menu opens", [] { OnBarMenuLoop(true); }, 0, 1},
        {"menu ends, latched", [] { OnBarMenuLoop(false); }, 0, 1},
        {"activation", [this] { bar()->OnActivate(WA_ACTIVE, nullptr, FALSE); }, 1, 1},
        {"menu opens", [] { OnBarMenuLoop(true); }, 0, 1},
        {"menu ends, still latched", [] { OnBarMenuLoop(false); }, 0, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // Each step starts from the state the one before it left; nothing is reset in between.
        s.run();
        EXPECT_EQ(appState->keysActive, s.keysActive);
        EXPECT_EQ(MoveLatch, s.latch);
    }
}

// Reaches the keyboard move through the menu instead of ALT+M. The menu closes before the posted
// command runs, so the latch set by the move is what keeps the keys off.
TEST_F(AppKeys, MoveChosenFromTheBarMenuLatchesTheKeys)
{
    loadMenus();
    responder.chooseMenuCommand(40013);
    key(Qt::Key_Space, Qt::AltModifier);
    QCoreApplication::processEvents();   // the chosen command is posted
    ASSERT_NE(MoveSizeLoop::active(), nullptr);
    // Enter ends the move without any arrow; the latch and the inactive keys stay as they were.
    key(Qt::Key_Return);
    EXPECT_EQ(MoveSizeLoop::active(), nullptr);
    EXPECT_EQ(MoveLatch, 1);
    EXPECT_EQ(appState->keysActive, 0);
    // Until the bar is activated again its keys are left alone.
    key(Qt::Key_G, Qt::ControlModifier);
    // The press goes past the hook, which is what inactive keys look like from outside.
    EXPECT_EQ(downsPassedOn('G'), 1);
    EXPECT_TRUE(messages().isEmpty());
}

// The recording hook stays installed, so it can show that both combinations now get through.
// Removing twice must be harmless because TearDown removes the hook once more.
TEST_F(AppKeys, RemovedHookLeavesEveryKeyAlone)
{
    RemoveAppHook();
    EXPECT_EQ(appState->appHook, 0u);
    RemoveAppHook();   // nothing to remove
    key(Qt::Key_G, Qt::ControlModifier);
    key(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(downsPassedOn('G'), 1);
    EXPECT_EQ(downsPassedOn('Q'), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(AppKeys, ARefusedHookIsReportedAndTheBarWorksWithoutIt)
{
    // The hook from SetUp has to go first, so that the refused installation is what decides the
    // state.
    RemoveAppHook();
    const AppHookInstaller saved = appHookInstaller;
    // A handle of 0 is how an installation reports failure.
    appHookInstaller = [](int, HOOKPROC) -> HHOOK { return 0; };
    responder.answerMessageBox(IDOK);
    InstallAppHook();
    // Restored before the checks, so a failing assertion cannot leave the refusing installer for
    // later tests.
    appHookInstaller = saved;
    EXPECT_EQ(appState->appHook, 0u);
    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "App Hook Failed! - No AppKey Functions Will Be Available");
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, UINT(MB_ICONSTOP));

    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(downsPassedOn('G'), 1);
    // Still only the message about the hook: the key passed through and opened nothing.
    EXPECT_EQ(messages().size(), 1);
}

}  // namespace

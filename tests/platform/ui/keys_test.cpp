// The virtual-key table, key messages from real key events, key state and keyboard hooks.
#include "platform/ui/keyboard_hook.h"
#include "platform/ui/keys.h"
#include "tests/platform/ui/window_fixture.h"

#include <gtest/gtest.h>
#include <set>

using namespace platform;
using namespace uitest;

namespace {

TEST(KeyTable, EveryKeyRoundTripsThroughQtKeysKeysymsNamesAndScanCodes)
{
    // Both sets catch duplicates, which would make a lookup depend on the order of the table.
    // Names are compared in lower case because vkFromName ignores case.
    std::set<int> vks;
    std::set<QString> names;
    for (const KeyInfo &k : keys::all()) {
        EXPECT_TRUE(vks.insert(k.vk).second) << "vk listed twice: " << k.vk;
        EXPECT_TRUE(names.insert(QString::fromLatin1(k.name).toLower()).second) << k.name;
        // The keypad flag is needed in this direction: Qt::Key_5 is both the 5 of the top row and
        // Num 5. The way back gives the Qt key alone.
        EXPECT_EQ(keys::vkFromQtKey(k.qtKey, k.keypad), k.vk) << k.name;
        EXPECT_EQ(keys::qtKeyFromVk(k.vk), k.qtKey) << k.name;
        // A keysym of 0 means the key has none, so there is nothing to look up.
        if (k.keysym) {
            EXPECT_EQ(keys::vkFromKeysym(k.keysym), k.vk) << k.name;
            EXPECT_EQ(keys::keysymFromVk(k.vk), k.keysym) << k.name;
        }
        EXPECT_EQ(keys::vkFromName(QString::fromLatin1(k.name)), k.vk) << k.name;
        // What the keyboard reports for the key's own message is its name (keypad 5 without
        // Num Lock shares its key with Num 5).
        if (k.scanCode && k.vk != VK_CLEAR)
            EXPECT_EQ(GetKeyNameText(keys::lParamFor(k.vk, false, false, false)),
                      QString::fromLatin1(k.name));
    }
}

TEST(KeyTable, NamesOfCommonKeys)
{
    struct { int vk; const char *name; } table[] = {
        {VK_F1, "F1"}, {VK_F12, "F12"}, {'A', "A"}, {'R', "R"}, {'7', "7"}, {VK_RETURN, "Enter"},
        {VK_DELETE, "Del"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"},
        {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_SPACE, "Space"}, {VK_NUMPAD0, "Num 0"},
        {VK_NUMPAD9, "Num 9"}, {VK_ESCAPE, "Esc"}, {VK_PRIOR, "Page Up"}, {VK_ADD, "Num +"},
    };
    for (const auto &row : table)
        EXPECT_EQ(keys::keyName(row.vk), QString::fromLatin1(row.name)) << row.vk;
    // Unknown keys give an empty name and unknown names give 0, rather than an error.
    EXPECT_EQ(keys::keyName(0xFF), QString());
    EXPECT_EQ(keys::vkFromName(QStringLiteral("del")), VK_DELETE);
    EXPECT_EQ(keys::vkFromName(QStringLiteral("no such key")), 0);
    // Letters map to the lower case keysym, 0x61 for A, while 0x41 is also understood on the way
    // in.
    EXPECT_EQ(keys::keysymFromVk('A'), 0x61u);
    EXPECT_EQ(keys::vkFromKeysym(0x41), 'A');   // upper case keysyms are the same key
}

TEST(KeyTable, EventsGiveTheWindowsKey)
{
    // A keycode of 0 means the event carries no physical key, so the Qt key and the keypad flag
    // decide.
    struct Case { int qtKey; Qt::KeyboardModifiers mods; quint32 keycode; int vk; } cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0, 'A'},
        {Qt::Key_5, Qt::KeypadModifier, 0, VK_NUMPAD0 + 5},
        {Qt::Key_5, Qt::NoModifier, 0, '5'},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, VK_RETURN},
        {Qt::Key_Home, Qt::KeypadModifier, 0, VK_HOME},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0, VK_TAB},
        // Shift+1 reports "!"; the physical key (X keycode 10) is the 1 key.
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, '1'},
        {Qt::Key_Up, Qt::NoModifier, 0, VK_UP},
    };
    for (const Case &c : cases) {
        // The keycode goes in as the native scan code, which is where Qt puts the X keycode.
        QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods, c.keycode, 0, 0);
        EXPECT_EQ(keys::vkFromEvent(e), c.vk) << c.qtKey;
    }
}

TEST(KeyTable, LParamBits)
{
    // The second argument is the Alt state, bit 29. The low 16 bits are the repeat count, 1 here,
    // and the next 8 the scan code.
    const LPARAM down = keys::lParamFor('M', true, false, false);
    EXPECT_EQ(uint32_t(down) & 0xFFFF, 1u);
    EXPECT_EQ((uint32_t(down) >> 16) & 0xFF, 0x32u);
    EXPECT_TRUE(uint32_t(down) & (1u << 29));
    EXPECT_FALSE(uint32_t(down) & (1u << 30));
    EXPECT_FALSE(uint32_t(down) & (1u << 31));
    // Bit 30 says the key was down before and bit 31 that it is being released, so a release
    // carries both.
    const LPARAM up = keys::lParamFor(VK_LEFT, false, true, true);
    EXPECT_TRUE(uint32_t(up) & (1u << 24));   // an extended key
    EXPECT_TRUE(uint32_t(up) & (1u << 30));
    EXPECT_TRUE(uint32_t(up) & (1u << 31));
    EXPECT_FALSE(uint32_t(up) & (1u << 29));
}

// Gives each test a focused window that records its messages. Tests put their hooks into the
// vector, since a hook left installed would see the keys of later tests.
class KeyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeShown(w, RECT{0, 0, 100, 100}));
        w.SetFocus();
    }
    void TearDown() override
    {
        // The hooks refer to locals of the test body, which are gone by now, so they are removed
        // before anything else is done with the window.
        for (HHOOK h : hooks)
            UnhookWindowsHookEx(h);
        w.DestroyWindow();
    }
    RecordingWindow w;
    std::vector<HHOOK> hooks;
};

TEST_F(KeyWindow, KeysBecomeKeyMessagesWithTheirBits)
{
    // The final true marks the second press as auto-repeat. Of the four presses, the one with Alt
    // goes to the WM_SYS messages, which leaves three ordinary ones: A, its repeat and Tab.
    key(w.widget(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    key(w.widget(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    key(w.widget(), QEvent::KeyRelease, Qt::Key_A);
    key(w.widget(), QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
    key(w.widget(), QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));

    const auto downs = w.all(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].wParam, WPARAM('A'));
    EXPECT_FALSE(uint32_t(downs[0].lParam) & (1u << 30));
    EXPECT_TRUE(uint32_t(downs[1].lParam) & (1u << 30));   // auto-repeat: it was down
    EXPECT_EQ(downs[2].wParam, WPARAM(VK_TAB));            // Tab is the window's too
    const auto chars = w.all(WM_CHAR);
    // The letter, its repeat and the tab character. The release carries no text and adds none.
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, WPARAM('a'));
    const auto ups = w.all(WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_TRUE(uint32_t(ups[0].lParam) & (1u << 31));
    const auto sys = w.all(WM_SYSKEYDOWN);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, WPARAM('X'));
    EXPECT_TRUE(uint32_t(sys[0].lParam) & (1u << 29));
    EXPECT_EQ(w.count(WM_SYSCHAR), 1);
}

TEST_F(KeyWindow, AHookSeesKeysFirstAndMaySwallowThem)
{
    std::vector<Msg> seen;
    bool ctrlHeld = false;
    hooks.push_back(SetWindowsHookEx(WH_KEYBOARD, [&](int code, WPARAM vk, LPARAM l) -> LRESULT {
        seen.push_back(Msg{UINT(code), vk, l});
        // Read inside the hook, so the key state must already include the modifiers of this event
        // when the hooks run.
        if (vk == 'N')
            ctrlHeld = GetKeyState(VK_CONTROL) < 0;
        // A nonzero result keeps the key from the window. Other keys are handed on, and the result
        // of the next hook decides.
        return vk == VK_INSERT ? 1 : CallNextHookEx(0, code, vk, l);
    }));
    ASSERT_NE(hooks.back(), 0u);

    key(w.widget(), QEvent::KeyPress, Qt::Key_Insert);
    key(w.widget(), QEvent::KeyRelease, Qt::Key_Insert);
    EXPECT_EQ(w.count(WM_KEYDOWN), 0);   // swallowed
    key(w.widget(), QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    EXPECT_EQ(w.count(WM_KEYDOWN), 1);   // passed on
    key(w.widget(), QEvent::KeyPress, Qt::Key_M, Qt::AltModifier, QStringLiteral("m"));
    key(w.widget(), QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);

    // Insert down and up, then Y, Alt+M and Ctrl+N. Swallowing Insert hides it from the window but
    // not from the hook.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].message, UINT(HC_ACTION));
    EXPECT_EQ(seen[0].wParam, WPARAM(VK_INSERT));
    // The mask takes bits 30 and 31 together. A fresh press has neither and a release has both.
    EXPECT_FALSE(uint32_t(seen[0].lParam) & (3u << 30));
    EXPECT_EQ(uint32_t(seen[1].lParam) & (3u << 30), 3u << 30);   // a release
    EXPECT_TRUE(uint32_t(seen[3].lParam) & (1u << 29));           // Alt+M
    EXPECT_EQ(seen[3].wParam, WPARAM('M'));
    EXPECT_TRUE(ctrlHeld);

    ASSERT_TRUE(UnhookWindowsHookEx(hooks.back()));
    // Taken out of the list so that TearDown does not remove the same hook twice.
    hooks.pop_back();
    key(w.widget(), QEvent::KeyPress, Qt::Key_Insert);
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(w.all(WM_KEYDOWN).back().wParam, WPARAM(VK_INSERT));
}

TEST_F(KeyWindow, TheLatestHookRunsFirstAndCanStopTheOthers)
{
    std::vector<int> order;
    hooks.push_back(SetWindowsHookEx(WH_KEYBOARD, [&](int, WPARAM, LPARAM) -> LRESULT {
        order.push_back(1);
        return 0;
    }));
    // This hook never calls CallNextHookEx, yet returning 0 still lets the earlier one run. For Q
    // it returns 1, which stops the key there.
    hooks.push_back(SetWindowsHookEx(WH_KEYBOARD, [&](int, WPARAM vk, LPARAM) -> LRESULT {
        order.push_back(2);
        return vk == 'Q';
    }));
    key(w.widget(), QEvent::KeyPress, Qt::Key_W);
    key(w.widget(), QEvent::KeyPress, Qt::Key_Q);
    // W runs 2 and then 1, while Q runs 2 alone.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 2}));
    // Hook types other than WH_KEYBOARD are refused with handle 0, and handle 0 cannot be removed.
    EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD + 1, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }), 0u);
    EXPECT_FALSE(UnhookWindowsHookEx(0));
}

}  // namespace

namespace {

TEST_F(KeyWindow, KeyStateFollowsModifiersAndButtonsOfTheInputSeen)
{
    // No Shift key is ever pressed here: its state comes from the modifiers of the mouse event. A
    // negative result means down, as the high bit is set.
    mouse(w, POINT{50, 50}, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_RBUTTON), 0);
    // This event has no modifiers, so Shift is up again together with the button.
    mouse(w, POINT{50, 50}, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    key(w.widget(), QEvent::KeyPress, Qt::Key_G);
    EXPECT_LT(GetKeyState('G'), 0);
    key(w.widget(), QEvent::KeyRelease, Qt::Key_G);
    EXPECT_EQ(GetKeyState('G'), 0);
}

}  // namespace

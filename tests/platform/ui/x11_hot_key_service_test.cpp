// Global hot keys as key grabs on a real X server: keys typed with xdotool reach the window
// that registered them, whatever the lock state, and keys other clients hold are refused.
#include "platform/ui/x11_hot_key_service.h"
#include "tests/platform/ui/window_fixture.h"
#include "tests/support/x_session.h"

#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace platform;
using namespace uitest;

namespace {

// Another X client on the same display, to hold keys and to look at the server's state.
class OtherClient {
public:
    // On a failed connection symbols_ stays null, and that is what ok() reports; the other methods
    // may be used only when ok() is true.
    explicit OtherClient(const QString &display)
    {
        connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        symbols_ = xcb_key_symbols_alloc(connection_);
    }
    // The symbol table was allocated on the connection, so it is freed first. The disconnect needs
    // no check, because xcb_connect returns an object even when connecting fails.
    ~OtherClient()
    {
        if (symbols_)
            xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }
    bool ok() const { return symbols_ != nullptr; }

    // Gives the first key that carries the symbol, or 0 if the keyboard has none; callers test for
    // 0. The list is allocated by the library and freed here.
    xcb_keycode_t keycode(xcb_keysym_t keysym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }
    // Whether this client may grab the key with exactly these modifiers (nobody else holds it).
    bool grab(xcb_keycode_t code, uint16_t modifiers)
    {
        // The checked request waits for the server's answer, so the grab is in force or refused by
        // the time this returns. A successful grab stays with this client until it is released or
        // the connection closes, so a test that only probes a key also takes it.
        xcb_generic_error_t *error = xcb_request_check(
            connection_, xcb_grab_key_checked(connection_, 1, root_, modifiers, code,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    // Returns once the server has done it: requests of two clients are not ordered, so a grab
    // by the service right after could otherwise still meet this client's grab.
    void ungrab(xcb_keycode_t code, uint16_t modifiers)
    {
        std::free(xcb_request_check(connection_,
                                    xcb_ungrab_key_checked(connection_, code, root_, modifiers)));
    }
    // The modifier bits of the keyboard state now, locks included.
    uint16_t modifierState()
    {
        xcb_query_pointer_reply_t *reply =
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
        // The low eight bits are the modifiers; the bits above them are mouse buttons. A failed
        // query reads as no modifiers.
        const uint16_t state = reply ? reply->mask & 0xFF : 0;
        std::free(reply);
        return state;
    }
    // The modifier that Num Lock sets on this server.
    uint16_t numLockMask()
    {
        const xcb_keycode_t numLock = keycode(0xFF7F);
        xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(
            connection_, xcb_get_modifier_mapping(connection_), nullptr);
        uint16_t mask = 0;
        if (reply) {
            const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
            // The map holds eight rows of keycodes_per_modifier entries, one row per modifier bit.
            // With four entries per row, a key found at index 17 is in row 4, which gives the mask
            // 1 << 4 = 0x10. Unused entries are 0, so a keyboard without the key (numLock 0) must
            // not be compared, or it would match them.
            for (int m = 0; m < 8; ++m)
                for (int i = 0; i < reply->keycodes_per_modifier; ++i)
                    if (numLock && map[m * reply->keycodes_per_modifier + i] == numLock)
                        mask |= uint16_t(1u << m);
            std::free(reply);
        }
        return mask;
    }

private:
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_key_symbols_t *symbols_ = nullptr;
};

// The X form of MOD_CONTROL | MOD_ALT, for probing the combination the tests register. An X grab
// matches exact modifiers, so the variants with Caps Lock or Num Lock have to be probed
// separately.
constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// Gives each test its own X session with the service, a second client and a window. A typed key
// travels from xdotool through the X server to the service, which posts WM_HOTKEY to window_,
// where the log keeps it. The window itself need not be on that display.
class X11HotKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing tool skips the test, whereas a session that is available but does not start
        // fails it.
        if (auto why = XSession::unavailable())
            GTEST_SKIP() << why->toStdString();
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
        session_ = std::make_unique<XSession>();
        ASSERT_TRUE(session_->ok()) << session_->error().toStdString();
        service_ = std::make_unique<X11HotKeyService>(session_->display().toLocal8Bit());
        ASSERT_TRUE(service_->connected());
        other_ = std::make_unique<OtherClient>(session_->display());
        ASSERT_TRUE(other_->ok());
        ASSERT_TRUE(window_.CreateEx(0, "Hot keys", WS_POPUP, RECT{0, 0, 50, 50}));
    }
    // Runs even when SetUp skipped or failed, so the window may not exist and the pointers may be
    // null. The window goes while the service still lives, and both clients disconnect before
    // their server is taken down.
    void TearDown() override
    {
        if (window_.IsWindow())
            window_.DestroyWindow();
        service_.reset();
        other_.reset();
        session_.reset();
    }

    // Types keys on the test display, as xdotool names them ("ctrl+alt+k Num_Lock").
    void type(const QString &keys)
    {
        // Each word becomes one argument, so a single run can type several combinations in order.
        // The "--" ends the options.
        const ToolResult result =
            session_->run("xdotool", QStringList{"key", "--"} + keys.split(' ', Qt::SkipEmptyParts));
        ASSERT_TRUE(result.ok()) << result.describe().toStdString();
    }
    std::vector<Msg> hotKeys() const { return window_.all(WM_HOTKEY); }
    bool waitForHotKeys(size_t count)
    {
        // At least count, so a surplus message does not make the wait time out; tests that need
        // the exact number call settle() and compare afterwards.
        return waitFor([&] { return hotKeys().size() >= count; }, 5000);
    }
    // Lets events that would arrive come in; for checking that nothing did.
    void settle()
    {
        // First the loop gets time to notice input, then the service reads whatever is left, and
        // the last spin delivers the messages posted by that read.
        spin(300);
        service_->processEvents();
        spin(50);
    }

    std::unique_ptr<XSession> session_;
    std::unique_ptr<X11HotKeyService> service_;
    std::unique_ptr<OtherClient> other_;
    RecordingWindow window_;
};

TEST_F(X11HotKeys, TypedKeysPostTheirIdModifiersAndKeyToTheWindow)
{
    struct Case {
        int id;
        UINT modifiers;
        UINT vk;
        const char *typed;
    } cases[] = {
        {1, MOD_ALT | MOD_CONTROL, 'K', "ctrl+alt+k"},
        {2, MOD_ALT | MOD_CONTROL | MOD_SHIFT, 'K', "ctrl+alt+shift+k"},   // same key, more modifiers
        {3, MOD_CONTROL | MOD_SHIFT, VK_F5, "ctrl+shift+F5"},
        {4, MOD_ALT, VK_HOME, "alt+Home"},
        {5, MOD_WIN, 'E', "super+e"},
        {0xBFFF, MOD_ALT | MOD_CONTROL, '7', "ctrl+alt+7"},
    };
    // All are registered before anything is typed, so a press matched to the wrong registration,
    // such as K with and without Shift, shows up as a wrong id.
    for (const Case &c : cases)
        ASSERT_TRUE(service_->registerHotKey(&window_, c.id, c.modifiers, c.vk)) << c.typed;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        type(c.typed);
        ASSERT_TRUE(waitForHotKeys(i + 1)) << c.typed;
        // The log keeps growing over the cases, so the newest entry belongs to the key just typed.
        const Msg m = hotKeys().back();
        EXPECT_EQ(int(m.wParam), c.id) << c.typed;
        // lParam packs the modifiers into the low word and the key into the high word: for
        // ctrl+shift+F5 these are MOD_CONTROL | MOD_SHIFT and VK_F5.
        EXPECT_EQ(LOWORD(uintptr_t(m.lParam)), c.modifiers) << c.typed;
        EXPECT_EQ(HIWORD(uintptr_t(m.lParam)), c.vk) << c.typed;
    }
    settle();
    EXPECT_EQ(hotKeys().size(), std::size(cases));   // one message per press
}

// A service connected on another thread, without listening, serves this thread once handed
// over.
TEST_F(X11HotKeys, AServiceMadeOnAnotherThreadListensWhereItIsHandedOver)
{
    service_.reset();
    std::unique_ptr<X11HotKeyService> made;
    // The temporary thread is joined in the same statement, so made is set before it is read. The
    // false leaves out listening, which listen() then starts on this thread.
    std::thread([&] { made = std::make_unique<X11HotKeyService>(session_->display().toLocal8Bit(), false); }).join();
    ASSERT_TRUE(made->connected());
    made->listen();
    service_ = std::move(made);
    ASSERT_TRUE(service_->registerHotKey(&window_, 1, MOD_ALT | MOD_CONTROL, 'K'));
    type("ctrl+alt+k");
    ASSERT_TRUE(waitForHotKeys(1));
    type("ctrl+alt+k");   // read by the notifier, not by the registration's own look
    ASSERT_TRUE(waitForHotKeys(2));
    EXPECT_EQ(hotKeys().back().wParam, 1u);
}

TEST_F(X11HotKeys, EachPressPostsAgain)
{
    ASSERT_TRUE(service_->registerHotKey(&window_, 1, MOD_ALT | MOD_CONTROL, 'K'));
    // Both presses come from one xdotool run, close together, and must not be merged into one
    // message.
    type("ctrl+alt+k ctrl+alt+k");
    ASSERT_TRUE(waitForHotKeys(2));
    settle();
    EXPECT_EQ(hotKeys().size(), 2u);
}

TEST_F(X11HotKeys, KeysWorkWithNumLockAndCapsLockOn)
{
    ASSERT_TRUE(service_->registerHotKey(&window_, 8, MOD_ALT | MOD_CONTROL, 'K'));
    // Which modifier bit Num Lock uses depends on the server's mapping, so it is asked for rather
    // than assumed.
    const uint16_t numLock = other_->numLockMask();
    ASSERT_NE(numLock, 0) << "the test server has no Num Lock modifier";

    type("Num_Lock");
    // Waits until the server reports the lock, as otherwise the combination could be typed without
    // it and prove nothing. The three rounds cover Num Lock alone, both locks, and Caps Lock
    // alone.
    ASSERT_TRUE(waitFor([&] { return (other_->modifierState() & numLock) != 0; }, 3000));
    type("ctrl+alt+k");
    ASSERT_TRUE(waitForHotKeys(1));

    type("Caps_Lock");
    ASSERT_TRUE(waitFor([&] { return (other_->modifierState() & XCB_MOD_MASK_LOCK) != 0; }, 3000));
    type("ctrl+alt+k");
    ASSERT_TRUE(waitForHotKeys(2));

    type("Num_Lock");
    ASSERT_TRUE(waitFor([&] { return (other_->modifierState() & numLock) == 0; }, 3000));
    type("ctrl+alt+k");
    ASSERT_TRUE(waitForHotKeys(3));
    for (const Msg &m : hotKeys())
        EXPECT_EQ(m.wParam, 8u);
}

TEST_F(X11HotKeys, AKeyAnotherClientHoldsIsRefusedAndNothingOfItStaysGrabbed)
{
    const xcb_keycode_t j = other_->keycode('j');
    ASSERT_NE(j, 0);
    // The other client holds only the Num Lock variant: the plain grabs succeed first and must
    // be given back when the registration fails.
    const uint16_t numLock = other_->numLockMask();
    ASSERT_TRUE(other_->grab(j, kCtrlAlt | numLock));
    EXPECT_FALSE(service_->registerHotKey(&window_, 3, MOD_ALT | MOD_CONTROL, 'J'));

    OtherClient third(session_->display());
    ASSERT_TRUE(third.ok());
    EXPECT_TRUE(third.grab(j, kCtrlAlt));
    EXPECT_TRUE(third.grab(j, kCtrlAlt | XCB_MOD_MASK_LOCK));
    // These have to be released again, or the service's later registration of J would meet them
    // and fail.
    third.ungrab(j, kCtrlAlt);
    third.ungrab(j, kCtrlAlt | XCB_MOD_MASK_LOCK);

    // Other keys still register, and the refused one once the other client lets it go.
    EXPECT_TRUE(service_->registerHotKey(&window_, 4, MOD_ALT | MOD_CONTROL, 'K'));
    other_->ungrab(j, kCtrlAlt | numLock);
    EXPECT_TRUE(service_->registerHotKey(&window_, 3, MOD_ALT | MOD_CONTROL, 'J'));
    type("ctrl+alt+j");
    ASSERT_TRUE(waitForHotKeys(1));
    EXPECT_EQ(hotKeys()[0].wParam, 3u);
}

TEST_F(X11HotKeys, AKeyOfAnotherRegistrationIsRefused)
{
    ASSERT_TRUE(service_->registerHotKey(&window_, 1, MOD_ALT | MOD_CONTROL, 'K'));
    // A combination belongs to one registration: it is refused to another id of the same window
    // here, and to the same id of another window below.
    EXPECT_FALSE(service_->registerHotKey(&window_, 2, MOD_ALT | MOD_CONTROL, 'K'));
    RecordingWindow second;
    ASSERT_TRUE(second.CreateEx(0, "Second", WS_POPUP, RECT{0, 0, 50, 50}));
    EXPECT_FALSE(service_->registerHotKey(&second, 1, MOD_ALT | MOD_CONTROL, 'K'));

    type("ctrl+alt+k");
    ASSERT_TRUE(waitForHotKeys(1));
    EXPECT_EQ(hotKeys()[0].wParam, 1u);
    settle();
    EXPECT_TRUE(second.all(WM_HOTKEY).empty());
    second.DestroyWindow();
}

TEST_F(X11HotKeys, UnregisterStopsDeliveryAndGivesTheKeyBack)
{
    const xcb_keycode_t k = other_->keycode('k');
    ASSERT_TRUE(service_->registerHotKey(&window_, 6, MOD_ALT | MOD_CONTROL, 'K'));
    // The refusal shows that the service really holds the key on the server, which gives the
    // successful grabs at the end their meaning.
    EXPECT_FALSE(other_->grab(k, kCtrlAlt));
    type("ctrl+alt+k");
    ASSERT_TRUE(waitForHotKeys(1));

    EXPECT_TRUE(service_->unregisterHotKey(&window_, 6));
    // The first call removed the registration, so there is nothing left to find.
    EXPECT_FALSE(service_->unregisterHotKey(&window_, 6));
    type("ctrl+alt+k");
    settle();
    EXPECT_EQ(hotKeys().size(), 1u);
    EXPECT_TRUE(other_->grab(k, kCtrlAlt));
    // The variant with both locks must be free too: releasing only the plain combination would
    // leave the key partly held.
    EXPECT_TRUE(other_->grab(k, kCtrlAlt | XCB_MOD_MASK_LOCK | other_->numLockMask()));
}

TEST_F(X11HotKeys, RegisteringAnIdAgainMovesItToTheNewKey)
{
    const xcb_keycode_t k = other_->keycode('k');
    ASSERT_TRUE(service_->registerHotKey(&window_, 9, MOD_ALT | MOD_CONTROL, 'K'));
    ASSERT_TRUE(service_->registerHotKey(&window_, 9, MOD_ALT | MOD_CONTROL, 'L'));
    // The old key is typed first, so if it were still registered its message would come in ahead
    // of the one for L and the count would be 2.
    type("ctrl+alt+k");
    type("ctrl+alt+l");
    ASSERT_TRUE(waitForHotKeys(1));
    settle();
    ASSERT_EQ(hotKeys().size(), 1u);
    EXPECT_EQ(hotKeys()[0].wParam, 9u);
    EXPECT_EQ(HIWORD(uintptr_t(hotKeys()[0].lParam)), UINT('L'));
    // This also keeps K in the other client's hands, which is why moving the id back to K is
    // refused further down.
    EXPECT_TRUE(other_->grab(k, kCtrlAlt));

    // The same key again keeps it; a key that cannot be had leaves the old one working.
    ASSERT_TRUE(service_->registerHotKey(&window_, 9, MOD_ALT | MOD_CONTROL, 'L'));
    EXPECT_FALSE(service_->registerHotKey(&window_, 9, MOD_ALT | MOD_CONTROL, 'K'));
    type("ctrl+alt+l");
    ASSERT_TRUE(waitForHotKeys(2));
    // The refused move to K must not have released L, so the second message carries L again.
    EXPECT_EQ(HIWORD(uintptr_t(hotKeys()[1].lParam)), UINT('L'));
}

TEST_F(X11HotKeys, ADestroyedWindowGetsNothingAndItsKeysAreGivenBack)
{
    const xcb_keycode_t k = other_->keycode('k');
    auto doomed = std::make_unique<RecordingWindow>();
    ASSERT_TRUE(doomed->CreateEx(0, "Doomed", WS_POPUP, RECT{0, 0, 50, 50}));
    ASSERT_TRUE(service_->registerHotKey(doomed.get(), 2, MOD_ALT | MOD_CONTROL, 'K'));
    // The window goes without unregistering, so the service has to drop the registration by
    // itself.
    doomed->DestroyWindow();
    // A new window at the same address is another window.
    ASSERT_TRUE(doomed->CreateEx(0, "Reborn", WS_POPUP, RECT{0, 0, 50, 50}));
    type("ctrl+alt+k");
    settle();
    EXPECT_TRUE(doomed->all(WM_HOTKEY).empty());
    EXPECT_TRUE(other_->grab(k, kCtrlAlt));
    // The new window did not inherit the id, although the object and its address are the same.
    EXPECT_FALSE(service_->unregisterHotKey(doomed.get(), 2));
    doomed->DestroyWindow();
}

TEST_F(X11HotKeys, KeysWithoutASymbolOrKeyAndWindowsThatAreNotLiveAreRefused)
{
    EXPECT_FALSE(service_->registerHotKey(&window_, 1, MOD_CONTROL, 0));
    EXPECT_FALSE(service_->registerHotKey(&window_, 1, MOD_CONTROL, 0x07));       // unassigned
    EXPECT_FALSE(service_->registerHotKey(&window_, 1, MOD_CONTROL, VK_PRINT));   // no keysym
    // Keyboards differ, so the refusal is only expected where the symbol has no key.
    if (other_->keycode(0xFFD5) == 0) {   // F24 has no key on this keyboard
        EXPECT_FALSE(service_->registerHotKey(&window_, 1, MOD_CONTROL, VK_F24));
    }
    EXPECT_FALSE(service_->registerHotKey(nullptr, 1, MOD_CONTROL, 'K'));
    // Constructed but never created, so it is a valid object without being a live window.
    RecordingWindow never;
    EXPECT_FALSE(service_->registerHotKey(&never, 1, MOD_CONTROL, 'K'));
    // If one of the refused calls had left Ctrl+K grabbed, this grab would fail.
    EXPECT_TRUE(other_->grab(other_->keycode('k'), XCB_MOD_MASK_CONTROL));
}

TEST_F(X11HotKeys, ABrokenConnectionStopsTheServiceWithoutHarm)
{
    auto second = std::make_unique<XSession>();
    ASSERT_TRUE(second->ok()) << second->error().toStdString();
    // Uses a server of its own, so ending it leaves the fixture's session running; the messages
    // would still go to the fixture's window.
    X11HotKeyService service(second->display().toLocal8Bit());
    ASSERT_TRUE(service.connected());
    ASSERT_TRUE(service.registerHotKey(&window_, 1, MOD_ALT | MOD_CONTROL, 'K'));

    second.reset();   // the server goes away
    // The loop has to run for the loss to be noticed, hence a wait rather than a direct check.
    EXPECT_TRUE(waitFor([&] { return !service.connected(); }, 5000));
    EXPECT_FALSE(service.registerHotKey(&window_, 2, MOD_ALT | MOD_CONTROL, 'L'));
    // Fails although id 1 was registered before: with the connection gone, the registration no
    // longer counts.
    EXPECT_FALSE(service.unregisterHotKey(&window_, 1));
    service.processEvents();
    EXPECT_TRUE(hotKeys().empty());
}

// Not part of the fixture, so it runs without an X server or xdotool.
TEST(X11HotKeysWithoutDisplay, EveryRegistrationFails)
{
    // A failed connection still leaves a usable object: each call below returns false or does
    // nothing.
    X11HotKeyService service(":not-a-display");
    EXPECT_FALSE(service.connected());
    RecordingWindow w;
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    EXPECT_FALSE(service.registerHotKey(&w, 1, MOD_ALT | MOD_CONTROL, 'K'));
    EXPECT_FALSE(service.unregisterHotKey(&w, 1));
    service.processEvents();
    w.DestroyWindow();
}

TEST(DefaultHotKeyService, OffTheXcbPlatformRegistrationsFail)
{
    // The test only has meaning off the xcb platform, so a run on xcb stops here.
    ASSERT_NE(QGuiApplication::platformName(), QLatin1String("xcb"));
    RecordingWindow w;
    ASSERT_TRUE(w.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 50, 50}));
    EXPECT_FALSE(RegisterHotKey(&w, 1, MOD_ALT | MOD_CONTROL, 'K'));

    RecordingHotKeyService recording;
    HotKeyService *previous = setHotKeyService(&recording);
    EXPECT_TRUE(RegisterHotKey(&w, 1, MOD_ALT | MOD_CONTROL, 'K'));
    EXPECT_NE(recording.find(&w, 1), nullptr);
    // Has to be put back before recording goes out of scope, or the global functions would be left
    // with a dangling service. The failing call that follows confirms the default is in place
    // again.
    setHotKeyService(previous);
    EXPECT_FALSE(RegisterHotKey(&w, 1, MOD_ALT | MOD_CONTROL, 'K'));
    w.DestroyWindow();
}

}  // namespace

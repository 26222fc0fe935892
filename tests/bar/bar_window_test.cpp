// The bar window's creation, its activation key, and what goes when it is destroyed.
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/launch_notice.h"
#include "platform/ui/hot_key_service.h"
#include "tests/app/app_test_support.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace apptest;

namespace {

// Follows bar windows from creation to destruction by what they leave in the shared appState: the
// bars list, the barWindow pointer, and the runItem and configItem pointers that items set. The
// fixture supplies a main bar through bar(), and the tests add popup bars or items to it and send
// it window messages directly. The activation key tests install a local recording service in place
// of the current one, so they have to put the previous one back before that object goes out of
// scope.
class BarWindowTest : public BarFixture {};

// Callers drop the returned pointer because constructing the item is enough to put it into the
// bar's Items: two calls on the main bar give a count of two. Destroying the bar takes the item
// with it.
BarItem *addItem(BarWindow *bar, const QString &theApp, BYTE belongsTo = 0, BYTE group = 0)
{
    return new BarItem(bar, theApp, "", "", "", 0, "", 1, belongsTo, group, 0, 0, 0, -1, nullptr,
                       0, 0, 32);
}

TEST_F(BarWindowTest, TheMainBarIsACentredCaptionedWindowOfTheFirstBar)
{
    ASSERT_EQ(appState->bars.size(), 1u);
    EXPECT_EQ(appState->bars[0], bar());
    EXPECT_EQ(bar()->PopupGroup, 0);
    EXPECT_EQ(bar()->GetWindowText(), "QorDock");
    // Comparing with the whole mask requires the three bits together; a plain non-zero test would
    // pass with one of them.
    EXPECT_EQ(bar()->GetStyle() & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME),
              WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    EXPECT_EQ(bar()->GetExStyle() & (WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE), 0u);
    EXPECT_EQ(bar()->CaptionHeight, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(bar()->MainGroupName, "Main");
    EXPECT_EQ(appState->screenBitsPixel, 32);
    EXPECT_EQ(appState->screenPlanes, 1);
    RECT rect;
    bar()->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 100);
    // The division is an integer one: on a screen 1025 wide, (1025 - 100) / 2 gives 462.
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 100) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 100) / 2);
    EXPECT_FALSE(bar()->Ready);
}

TEST_F(BarWindowTest, DisplayInTaskBarIsReadBeforeTheFrameIsMade)
{
    const std::pair<std::optional<uint32_t>, bool> cases[] = {
        {std::nullopt, false}, {1, false}, {0, true}};
    // The style is fixed while the window is being made, so every case needs a new bar after the
    // value is stored.
    for (const auto &[stored, toolWindow] : cases) {
        closeBars();
        // Each case gets its own configuration folder (config-9 when nothing is stored, then
        // config-1 and config-0), so a value stored by one round can't be read by the next.
        env.set("XDG_CONFIG_HOME", env.root() + QString("/config-%1").arg(stored.value_or(9)));
        if (stored)
            setUserDword("DisplayInTaskBar", *stored);
        // Preset to 1 so that the missing value shows: with nothing stored the 1 has to survive,
        // while a stored 0 has to replace it and make a tool window.
        appState->displayInTaskBar = 1;
        appState->barWindow = new BarWindow(0, FALSE);
        EXPECT_EQ((bar()->GetExStyle() & WS_EX_TOOLWINDOW) != 0, toolWindow) << stored.value_or(9);
        EXPECT_EQ(appState->displayInTaskBar, stored.value_or(1)) << stored.value_or(9);
    }
}

TEST_F(BarWindowTest, PopupBarsAreToolWindowsOwnedByTheMainBar)
{
    auto *popup = new BarWindow(4, TRUE);
    ASSERT_EQ(appState->bars.size(), 2u);
    EXPECT_EQ(appState->bars[1], popup);
    EXPECT_EQ(popup->PopupGroup, 4);
    EXPECT_TRUE(popup->ListMode);
    EXPECT_NE(popup->GetExStyle() & WS_EX_TOOLWINDOW, 0u);
    EXPECT_EQ(popup->GetParent(), bar());
    // Making a popup bar must not take over barWindow, which the rest of the program uses to find
    // the main bar.
    EXPECT_EQ(appState->barWindow, bar());
}

TEST_F(BarWindowTest, DestroyingABarTakesItsItemsAndLeavesTheOthers)
{
    auto *popup = new BarWindow(4, FALSE);
    addItem(bar(), "QORRUN");
    addItem(bar(), "/usr/bin/xterm");
    addItem(popup, "/usr/bin/xclock", 4);
    ASSERT_EQ(bar()->Items.size(), 2u);
    ASSERT_EQ(popup->Items.size(), 1u);
    ASSERT_TRUE(appState->runItem);

    // The popup goes first, to show that its destruction leaves the main bar's two items and the
    // shared runItem pointer alone.
    popup->DestroyWindow();
    ASSERT_EQ(appState->bars.size(), 1u);
    EXPECT_EQ(bar()->Items.size(), 2u);
    EXPECT_TRUE(appState->runItem);

    new BarItem(bar(), "QORCONFIG", "", "", "", 0, "CONFIG", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    ASSERT_TRUE(appState->configItem);
    // The shared pointers refer to items and a window that are gone after this call, so they must
    // be null rather than dangling.
    bar()->DestroyWindow();
    EXPECT_TRUE(appState->bars.empty());
    EXPECT_EQ(appState->barWindow, nullptr);
    EXPECT_EQ(appState->runItem, nullptr);
    EXPECT_EQ(appState->configItem, nullptr);
}

TEST_F(BarWindowTest, ClosingAPopupBarWritesNothing)
{
    auto *popup = new BarWindow(4, FALSE);
    popup->SendMessage(WM_CLOSE);
    EXPECT_EQ(appState->bars.size(), 1u);
    EXPECT_FALSE(userKeyExists());
}

TEST_F(BarWindowTest, TheActivationKeyIsRegisteredForTheBar)
{
    RecordingHotKeyService keys;
    HotKeyService *previous = setHotKeyService(&keys);
    struct Case {
        WPARAM wParam;
        UINT modifiers;
    };
    // The low byte of wParam is the virtual key and the next byte holds HOTKEYF flags, whose bits
    // differ from the MOD ones: Shift is 1 and Alt is 4 there, but 4 and 1 here. Control is 2 in
    // both. The first case is 0x0652 and must come out as modifiers 3 with key 0x52.
    const Case cases[] = {
        {(WPARAM(HOTKEYF_ALT | HOTKEYF_CONTROL) << 8) | 'R', MOD_ALT | MOD_CONTROL},
        {(WPARAM(HOTKEYF_SHIFT) << 8) | 0x70, MOD_SHIFT},
        {(WPARAM(HOTKEYF_ALT | HOTKEYF_SHIFT | HOTKEYF_CONTROL) << 8) | 'Q',
         MOD_ALT | MOD_SHIFT | MOD_CONTROL},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bar()->SendMessage(WM_SETHOTKEY, c.wParam, 0), 1);
        // Still one entry in the second and third rounds: a new key replaces the old registration
        // instead of adding to it.
        ASSERT_EQ(keys.registrations().size(), 1u);
        EXPECT_EQ(keys.registrations()[0].window, bar());
        EXPECT_EQ(keys.registrations()[0].modifiers, c.modifiers);
        EXPECT_EQ(keys.registrations()[0].vk, UINT(c.wParam & 0xFF));
    }
    // No key: the registration goes.
    EXPECT_EQ(bar()->SendMessage(WM_SETHOTKEY, 0, 0), 1);
    EXPECT_TRUE(keys.registrations().empty());
    setHotKeyService(previous);
}

TEST_F(BarWindowTest, TheActivationKeyBringsTheBarBack)
{
    RecordingHotKeyService keys;
    HotKeyService *previous = setHotKeyService(&keys);
    bar()->SendMessage(WM_SETHOTKEY, (WPARAM(HOTKEYF_ALT) << 8) | 'B', 0);
    // The bar picks the id itself, so the test reads it from the recorder and hands it back to
    // OnHotKey as the system would.
    const int id = keys.registrations().at(0).id;
    bar()->ShowWindow(SW_SHOWNORMAL);
    bar()->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(bar()->IsIconic());
    bar()->OnHotKey(id, MOD_ALT, 'B');
    EXPECT_FALSE(bar()->IsIconic());
    setHotKeyService(previous);
}

}  // namespace

namespace {

TEST_F(BarWindowTest, TheLaunchTimerOfTheBarEndsTheClocksNotice)
{
    startLaunchNotice(bar(), kLaunchNoticeMs);
    ASSERT_TRUE(clockNotice());
    // Sending the timer message by hand ends the notice at once, without waiting kLaunchNoticeMs.
    bar()->SendMessage(WM_TIMER, kLaunchNoticeTimerId, 0);
    EXPECT_FALSE(clockNotice());
    // Other timers of the bar leave a running notice alone.
    startLaunchNotice(bar(), kLaunchNoticeMs);
    bar()->SendMessage(WM_TIMER, 1200, 0);
    EXPECT_TRUE(clockNotice());
    // Ends the second notice too, so that it doesn't outlive the test.
    bar()->SendMessage(WM_TIMER, kLaunchNoticeTimerId, 0);
}

TEST_F(BarWindowTest, ACaptionReleaseRestoresAMinimisedBarAndKeepsItsTime)
{
    bar()->ShowWindow(SW_SHOWNORMAL);
    bar()->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(bar()->IsIconic());
    bar()->SendMessage(WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(10, 10));
    EXPECT_FALSE(bar()->IsIconic());
    EXPECT_EQ(bar()->PrevNcClickTime, bar()->LastNcClickTime);
    const DWORD first = bar()->LastNcClickTime;
    bar()->SendMessage(WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(10, 10));
    // Two releases in quick succession can fall on the same clock tick, so an equal time is
    // allowed.
    EXPECT_GE(bar()->LastNcClickTime, first);
}

}  // namespace

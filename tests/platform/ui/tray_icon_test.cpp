// Icons in the notification area: the add, modify and delete rules, the tip, the clicks that
// reach the window as its callback message, and an icon that goes with its window.
#include "platform/ui/tray_icon.h"
#include "tests/platform/ui/window_fixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

using namespace platform;
using namespace uitest;

namespace {

// Lies in the range from WM_USER up, clear of the system's own messages, so a match in the log can
// only be a tray callback.
constexpr UINT kTrayMessage = WM_USER + 49;

// One flat colour, so any single pixel tells which picture an icon holds.
QImage picture(QRgb colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A complete record with all three fields flagged as valid; tests that need less overwrite uFlags
// afterwards. strncpy copies at most 63 bytes and leaves the last byte of szTip untouched.
NOTIFYICONDATA record(Window *window, UINT id, const char *tip = "QorDock (Click to activate the bar)")
{
    NOTIFYICONDATA data;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = picture(qRgb(0, 0, 128));
    std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
    return data;
}

// Two windows, because an icon is known by its window and id together and the tests have to show
// that neither alone is enough.
class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bar.CreateEx(0, "Bar", WS_POPUP, RECT{0, 0, 60, 60}));
        ASSERT_TRUE(other.CreateEx(0, "Other", WS_POPUP, RECT{0, 0, 60, 60}));
    }
    void TearDown() override
    {
        // Tries the ids the tests use on both windows, so a test that stopped halfway leaves no
        // icon behind. Most of the six deletes find nothing and return FALSE, which is why the
        // result is dropped. A test that uses a new id should add it to this list.
        NOTIFYICONDATA data;
        for (Window *w : {static_cast<Window *>(&bar), static_cast<Window *>(&other)})
            for (UINT id : {0u, 1u, 7u}) {
                data.hWnd = w;
                data.uID = id;
                Shell_NotifyIcon(NIM_DELETE, &data);
            }
    }

    std::vector<Msg> trayMessages(const RecordingWindow &w) const { return w.all(kTrayMessage); }

    RecordingWindow bar;
    RecordingWindow other;
};

TEST_F(TrayIcon, AddModifyAndDeleteFollowTheRulesOfEachIcon)
{
    NOTIFYICONDATA barIcon = record(&bar, 0);
    EXPECT_FALSE(trayIconAdded(&bar, 0));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &barIcon)) << "modify before add";
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &barIcon)) << "delete before add";

    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &barIcon));
    EXPECT_TRUE(trayIconAdded(&bar, 0));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &barIcon)) << "the same window and id twice";

    // Another id on the same window, and the same id on another window, are other icons.
    NOTIFYICONDATA secondOnBar = record(&bar, 7);
    NOTIFYICONDATA onOther = record(&other, 0);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &secondOnBar));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &onOther));

    // The record is the same as the one added: TRUE means that the icon exists, not that something
    // changed.
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &barIcon));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &barIcon));
    // Deleting id 0 of bar must leave both neighbours, the one sharing its window and the one
    // sharing its id.
    EXPECT_FALSE(trayIconAdded(&bar, 0));
    EXPECT_TRUE(trayIconAdded(&bar, 7));
    EXPECT_TRUE(trayIconAdded(&other, 0));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &barIcon)) << "deleted twice";
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &barIcon)) << "modify after delete";

    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &barIcon)) << "added again after its delete";
    EXPECT_TRUE(trayIconAdded(&bar, 0));
}

TEST_F(TrayIcon, RefusesWhatNamesNoLiveWindowAndUnknownRequests)
{
    // A valid pointer to an object that has no window yet, which a mere null check would let
    // through.
    RecordingWindow neverCreated;
    NOTIFYICONDATA data = record(&neverCreated, 0);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(trayIconAdded(&neverCreated, 0));

    data = record(nullptr, 0);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));

    data = record(&bar, 1);
    // The record itself is good, so the refusal is due to the request number alone. The next line
    // checks that the unknown request did not act as an add.
    EXPECT_FALSE(Shell_NotifyIcon(3, &data));
    EXPECT_FALSE(trayIconAdded(&bar, 1));
}

TEST_F(TrayIcon, TheTipIsAtMostSixtyThreeBytesAndNeverReadPastItsArray)
{
    struct Case {
        const char *what;
        std::string bytes;   // put into szTip as they are, up to 64 of them
        std::string expected;
    };
    // szTip has 64 bytes, and one is kept for the closing NUL.
    const std::string sixtyThree(63, 'a');
    const std::string euro = "\xE2\x82\xAC";
    // The limit counts bytes but must not split a character. With 61 letters the euro sign would
    // need bytes 62 to 64, so it is dropped whole and 61 bytes remain. With 60 it ends exactly at
    // byte 63, and only the g after it is lost. The explicit length 12 keeps the NUL inside the
    // "short" case, which a plain literal would end there.
    const Case cases[] = {
        {"the bar's own tip", "QorDock (Click to activate the bar)", "QorDock (Click to activate the bar)"},
        {"empty", "", ""},
        {"exactly 63 bytes", sixtyThree, sixtyThree},
        {"64 bytes without a NUL", std::string(62, 'b') + "cd", std::string(62, 'b') + "c"},
        {"ended early by a NUL", std::string("short\0hidden", 12), "short"},
        {"a three-byte character across the cut", std::string(61, 'e') + euro, std::string(61, 'e')},
        {"a three-byte character that just fits", std::string(60, 'f') + euro + "g",
         std::string(60, 'f') + euro},
    };
    UINT id = 0;
    for (const Case &c : cases) {
        NOTIFYICONDATA data = record(&bar, id);
        std::memset(data.szTip, 0, sizeof data.szTip);
        // memcpy rather than a string copy, since the case of 64 bytes must fill the array with no
        // NUL at all, and the bytes behind an early NUL must get in too.
        std::memcpy(data.szTip, c.bytes.data(), std::min(c.bytes.size(), sizeof data.szTip));
        ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data)) << c.what;
        const auto state = trayIconState(&bar, id);
        ASSERT_TRUE(state) << c.what;
        EXPECT_EQ(state->tip.toStdString(), c.expected) << c.what;
        EXPECT_LE(state->tip.toUtf8().size(), 63) << c.what;
        // Each case adds under the same id, and the next add would be refused if this icon were
        // still there.
        ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data)) << c.what;
    }
}

TEST_F(TrayIcon, ModifyChangesOnlyTheFlaggedFields)
{
    NOTIFYICONDATA data = record(&bar, 0, "first tip");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));

    NOTIFYICONDATA change = record(&bar, 0, "second tip");
    // The record carries a new message and a new picture too, but only the tip is flagged, so the
    // other two must keep their first values.
    change.uFlags = NIF_TIP;
    change.uCallbackMessage = WM_USER + 77;
    change.hIcon = picture(qRgb(200, 0, 0));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &change));
    auto state = trayIconState(&bar, 0);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->tip, QStringLiteral("second tip"));
    EXPECT_EQ(state->callbackMessage, kTrayMessage);
    EXPECT_EQ(state->icon.pixel(3, 3), qRgb(0, 0, 128));

    // The flags are now the other way round, and the values ignored before take effect.
    change.uFlags = NIF_ICON | NIF_MESSAGE;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &change));
    state = trayIconState(&bar, 0);
    EXPECT_EQ(state->tip, QStringLiteral("second tip"));
    EXPECT_EQ(state->callbackMessage, UINT(WM_USER + 77));
    EXPECT_EQ(state->icon.pixel(3, 3), qRgb(200, 0, 0));

    // Clicks now arrive as the new message.
    ASSERT_TRUE(activateTrayIconForTest(&bar, 0, false));
    ASSERT_TRUE(waitFor([&] { return bar.count(WM_USER + 77) == 1; }));
    EXPECT_TRUE(trayMessages(bar).empty());
}

TEST_F(TrayIcon, ClicksArePostedToTheWindowAsItsCallbackMessage)
{
    struct Case {
        bool right;
        LPARAM mouseMessage;
    };
    // The flag that picks the right button, and the mouse message expected in lParam for it.
    const Case cases[] = {{false, WM_LBUTTONDOWN}, {true, WM_RBUTTONDOWN}};

    // An id other than 0, so that a wParam left at zero could not pass for the right one.
    NOTIFYICONDATA data = record(&bar, 7);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    NOTIFYICONDATA onOther = record(&other, 0);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &onOther));
    for (const Case &c : cases) {
        // Drops what the previous click left, so that the count below covers this click alone.
        bar.clear();
        ASSERT_TRUE(activateTrayIconForTest(&bar, 7, c.right));
        // No events have run since the click, so a message already in the log would have been sent
        // directly.
        EXPECT_TRUE(trayMessages(bar).empty()) << "posted, not sent";
        ASSERT_TRUE(waitFor([&] { return !trayMessages(bar).empty(); }));
        // waitFor stops at the first message; the extra 20 ms let a duplicate show up before the
        // count.
        spin(20);
        const auto got = trayMessages(bar);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].wParam, WPARAM(7));
        EXPECT_EQ(got[0].lParam, c.mouseMessage);
    }
    EXPECT_TRUE(trayMessages(other).empty()) << "only the clicked icon's window hears it";
}

TEST_F(TrayIcon, WithoutACallbackMessageClicksAreNotReported)
{
    NOTIFYICONDATA data = record(&bar, 0);
    // uCallbackMessage is still filled in, but without NIF_MESSAGE it does not count.
    data.uFlags = NIF_ICON | NIF_TIP;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    // The click itself succeeds because the icon exists; only the report to the window is missing.
    ASSERT_TRUE(activateTrayIconForTest(&bar, 0, false));
    spin(50);
    EXPECT_TRUE(trayMessages(bar).empty());
    // The bare mouse message must not reach the window in place of the callback.
    EXPECT_EQ(bar.count(WM_LBUTTONDOWN), 0);
}

TEST_F(TrayIcon, ADeletedIconCannotBeClicked)
{
    NOTIFYICONDATA data = record(&bar, 0);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(activateTrayIconForTest(&bar, 0, false));
    spin(50);
    EXPECT_TRUE(trayMessages(bar).empty());
}

TEST_F(TrayIcon, TheIconGoesWithItsWindow)
{
    NOTIFYICONDATA data = record(&bar, 0);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    NOTIFYICONDATA onOther = record(&other, 0);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &onOther));

    bar.DestroyWindow();
    EXPECT_FALSE(trayIconAdded(&bar, 0)) << "at once, before the loop runs";
    EXPECT_FALSE(activateTrayIconForTest(&bar, 0, false));
    // The old record still points at bar, whose object is alive, but the icon went with the window
    // and a modify cannot bring it back.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_TRUE(trayIconAdded(&other, 0)) << "other windows keep theirs";

    // The same object made into a new window has no icon until it adds one.
    ASSERT_TRUE(bar.CreateEx(0, "Bar", WS_POPUP, RECT{0, 0, 60, 60}));
    // Lets pending events run first, so the check also covers an icon that would come back late.
    // The object's address is the same as before, and that alone must not revive the old icon.
    spin(20);
    EXPECT_FALSE(trayIconAdded(&bar, 0));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_TRUE(trayIconAdded(&bar, 0));
}

}  // namespace

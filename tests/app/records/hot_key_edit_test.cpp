// The hot-key edit driven by real key events: the text it shows, the record it fills and the
// "Install" button it enables.
#include "app/app_state.h"
#include "app/hot_key_edit.h"
#include "platform/res/resource_script.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

class HotKeyEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const platform::DialogTemplate *page = platform::resources().dialog(platform::ResId::of("PREF-HOTKEY"));
        ASSERT_NE(page, nullptr);
        // The resource is shared and constant, so the changes go into a copy. They give the page a
        // frame and visibility of its own, letting it stand as a top-level window that can be
        // active and pass keys to its focus control.
        platform::DialogTemplate tmpl = *page;
        tmpl.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        tmpl.caption = "HotKey";
        dialog = std::make_unique<platform::Dialog>(tmpl);
        ASSERT_TRUE(dialog->Create());
        dialog->widget()->show();
        dialog->widget()->activateWindow();
        // The record and the edit's text start out describing the same stored key, with flags for
        // Alt (0x100) and Ctrl (0x010). Shift is 0x001.
        std::strcpy(record.Text, "Alt+Ctrl+R");
        record.KeyFlags = 0x110;
        record.VirtualKey = 'R';
        edit = std::make_unique<HotKeyEdit>(dialog.get(), 1013, &record);
        dialog->SetDlgItemText(1013, "Alt+Ctrl+R");
        dialog->GetDlgItem(1013)->SetFocus();
        // Lets the activation and the focus change take effect before the first key is sent.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The edit was built on a control of the dialog, so it goes before the dialog's window
        // does.
        edit.reset();
        if (dialog)
            dialog->DestroyWindow();
        dialog.reset();
    }

    // A key as the window system delivers it: to the window, which hands it to the focus widget.
    void send(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString &text = {})
    {
        // The modifiers are those in force after the event: pressing Alt already carries
        // AltModifier, and releasing the last one carries none.
        QKeyEvent e(type, qtKey, mods, text);
        QWindow *handle = dialog->widget()->window()->windowHandle();
        ASSERT_NE(handle, nullptr);
        QCoreApplication::sendEvent(handle, &e);
    }
    void press(int qtKey, Qt::KeyboardModifiers mods, const QString &text = {})
    {
        send(QEvent::KeyPress, qtKey, mods, text);
    }
    void release(int qtKey, Qt::KeyboardModifiers mods)
    {
        send(QEvent::KeyRelease, qtKey, mods);
    }

    QString shown() const { return dialog->GetDlgItemText(1013); }
    bool installEnabled() const { return dialog->GetDlgItem(1015)->IsWindowEnabled(); }
    // Compares every byte of the record, so clearing only the flags or the first character of the
    // text is not enough.
    bool recordIsZero() const
    {
        static const AppHotKey zero{};
        return std::memcmp(&record, &zero, sizeof zero) == 0;
    }

    std::unique_ptr<platform::Dialog> dialog;
    std::unique_ptr<HotKeyEdit> edit;
    AppHotKey record;
};

// Modifiers alone show their names but cannot be installed; the letter completes the key. Letting
// go of everything afterwards must leave the text, the record and the button as they were.
TEST_F(HotKeyEditTest, AltThenCtrlThenRMakesAnInstallableKey)
{
    press(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(shown(), "Alt");
    press(Qt::Key_Control, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(shown(), "Alt+Ctrl");
    EXPECT_FALSE(installEnabled());
    press(Qt::Key_R, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(shown(), "Alt+Ctrl+R");
    EXPECT_TRUE(installEnabled());
    release(Qt::Key_R, Qt::AltModifier | Qt::ControlModifier);
    release(Qt::Key_Control, Qt::AltModifier);
    release(Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(shown(), "Alt+Ctrl+R");
    EXPECT_TRUE(installEnabled());
    EXPECT_EQ(record.KeyFlags, 0x110);
    EXPECT_EQ(record.VirtualKey, DWORD('R'));
    EXPECT_STREQ(record.Text, "Alt+Ctrl+R");
    int start = -1, end = -1;
    // "Alt+Ctrl+R" is ten characters long, so a full selection runs from 0 to 10.
    dialog->GetDlgItem(1013)->GetSel(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 10) << "the whole text is selected";
}

// The record takes the combination while it is held, although it cannot be installed. Once it is
// cleared the button is enabled again, since "None" may be installed.
TEST_F(HotKeyEditTest, ShiftWithF5IsShownButNotInstallable)
{
    press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(shown(), "Shift");
    press(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(shown(), "Shift+F5");
    EXPECT_FALSE(installEnabled());
    EXPECT_EQ(record.KeyFlags, 0x001);
    EXPECT_EQ(record.VirtualKey, DWORD(VK_F5));
    // Shift alone is no hot key: releasing the key clears the entry.
    release(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(shown(), "None");
    EXPECT_TRUE(recordIsZero());
    EXPECT_TRUE(installEnabled());
}

// A modifier let go with no key added leaves nothing to keep: the record is zeroed, not returned
// to the earlier Alt+Ctrl+R.
TEST_F(HotKeyEditTest, ReleasingCtrlBeforeAnyOtherKeyResetsToNone)
{
    press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(shown(), "Ctrl");
    EXPECT_EQ(record.VirtualKey, 0u);
    release(Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(shown(), "None");
    EXPECT_TRUE(recordIsZero());
    EXPECT_TRUE(installEnabled());
}

// Backspace empties the entry just as Tab does but leaves Install disabled. The check before it
// makes sure that Ctrl+K had enabled the button, so the change comes from Backspace.
TEST_F(HotKeyEditTest, BackspaceShowsNoneAndDisablesInstall)
{
    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_K, Qt::ControlModifier);
    release(Qt::Key_K, Qt::ControlModifier);
    release(Qt::Key_Control, Qt::NoModifier);
    ASSERT_TRUE(installEnabled());
    press(Qt::Key_Backspace, Qt::NoModifier, "\b");
    release(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(shown(), "None");
    EXPECT_TRUE(recordIsZero());
    EXPECT_FALSE(installEnabled());
}

// Tab is both an entry and a way out: it clears the stored key and still moves the focus on, here
// to the Install button (1015).
TEST_F(HotKeyEditTest, TabShowsNoneEnablesInstallAndMovesTheFocus)
{
    press(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(shown(), "None");
    EXPECT_TRUE(recordIsZero());
    EXPECT_TRUE(installEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(1013)->HasFocus());
    EXPECT_TRUE(dialog->GetDlgItem(1015)->HasFocus());
}

TEST_F(HotKeyEditTest, KeysWithoutModifiersAreSwallowed)
{
    press(Qt::Key_A, Qt::NoModifier, "a");
    release(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(shown(), "Alt+Ctrl+R") << "a stored key stays while plain keys are typed";
    EXPECT_EQ(record.VirtualKey, DWORD('R'));
    // Once no key is stored, a typed character clears the entry.
    press(Qt::Key_Control, Qt::ControlModifier);
    // This empties the record and already shows "None"; the plain "b" that follows must not be
    // added to that text.
    release(Qt::Key_Control, Qt::NoModifier);
    press(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(shown(), "None");
}

}  // namespace

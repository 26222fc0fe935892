// Modal dialogs: the test hook, and Enter, Esc and the close box in a real modal loop.
#include "dialog_fixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

// The prompt dialog's shape: one edit, OK (default) and Cancel.
DialogTemplate promptTemplate(DWORD editStyle = ES_AUTOHSCROLL)
{
    // The order matters to the callers: the key tests restyle OK as controls[1], and the edit
    // comes first so that it is the first tab stop.
    return dialogTemplate({
        controlTemplate("Edit", 1304, "", 7, 17, 149, 13, WS_BORDER | WS_TABSTOP | editStyle),
        controlTemplate("Button", IDOK, "OK", 173, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        controlTemplate("Button", IDCANCEL, "Cancel", 173, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
    }, 232, 54);
}

// Fills the edit from initialText on initialisation and copies it to result in OnOK. An empty
// result therefore also tells a test that OK was not processed, provided the edit had text.
class PromptDialog : public RecordingDialog {
public:
    using RecordingDialog::RecordingDialog;
    QString initialText;
    QString result;
    BOOL OnInitDialog() override
    {
        // The base call keeps initCount right.
        RecordingDialog::OnInitDialog();
        SetDlgItemText(1304, initialText);
        return TRUE;
    }
    void OnOK() override
    {
        // The text is read before the base class ends the dialog, while the edit can still be
        // asked for it.
        result = GetDlgItemText(1304);
        Dialog::OnOK();
    }
};

// Delivers press and release directly, so the effects have happened on return. The target must
// outlive both events, even if the press ends the dialog. A line edit inserts the event's text and
// not its key code, so letters need the text argument.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
}

TEST(ModalHook, HookActsOnTheInitialisedDialogAndEndsIt)
{
    RecordingWindow owner;
    ASSERT_TRUE(owner.create());
    PromptDialog dialog(promptTemplate(), &owner);
    dialog.initialText = "Group";
    bool ownerWasDisabled = false;
    QString seenText;
    HookScope hook([&](Dialog &d) {
        // The hook runs inside DoModal, so this catches the owner in the disabled state that has
        // to be undone by the time DoModal returns.
        ownerWasDisabled = !owner.IsWindowEnabled();
        seenText = d.GetDlgItemText(1304);
        d.GetDlgItem(1304)->SetWindowText("Tools");
        // The click is handled before it returns: OnOK stores "Tools" and ends the dialog while
        // the hook is still running.
        d.GetDlgItem(IDOK)->Click();
        return -7;   // ignored: the dialog has ended with IDOK
    });
    // The result of EndDialog takes precedence over the hook's -7.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_EQ(seenText, "Group");
    EXPECT_EQ(dialog.result, "Tools");
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // DoModal destroys the window on its way out, so everything checked afterwards comes from
    // members of the dialog object or from captured locals.
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_TRUE(dialog.received(1304, EN_CHANGE));
    EXPECT_TRUE(dialog.received(IDOK, BN_CLICKED));
}

TEST(ModalHook, TheEditGivenTheFirstFocusHasItsTextSelected)
{
    PromptDialog dialog(promptTemplate());
    dialog.initialText = "/home/u/offered/";
    // -1 is not a valid selection edge, so these values would show that the hook did not run.
    int start = -1, end = -1;
    bool focused = false;
    HookScope hook([&](Dialog &d) {
        Control *edit = d.GetDlgItem(1304);
        focused = edit->HasFocus();
        edit->GetSel(&start, &end);
        return IDCANCEL;
    });
    dialog.DoModal();
    EXPECT_TRUE(focused);
    EXPECT_EQ(start, 0);
    // The whole text is selected: for these 16 characters the range is 0 to 16, with the end
    // exclusive.
    EXPECT_EQ(end, int(dialog.initialText.size()));
}

TEST(ModalHook, HookResultWhenTheDialogWasNotEnded)
{
    PromptDialog dialog(promptTemplate());
    // The hook neither clicks nor ends anything, so its own return value becomes the result of
    // DoModal.
    HookScope hook([](Dialog &) { return IDCANCEL; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.result.isEmpty());   // OnOK never ran
}

TEST(ModalHook, MissingTemplateFails)
{
    Dialog dialog(ResId::of(QStringLiteral("NO-SUCH-DIALOG")));
    HookScope hook([](Dialog &) {
        ADD_FAILURE() << "a dialog without template was shown";
        return IDOK;
    });
    // The lookup fails before a dialog exists, so DoModal returns -1 and the hook is not reached.
    EXPECT_EQ(dialog.DoModal(), -1);
}

// One key press and the result expected from DoModal. An expected -99 means that the key must not
// end the dialog, since that value comes from the timer that stops the loop.
struct KeyCase {
    const char *name;
    int key;
    DWORD editStyle;
    int defaultId;   // the template's default push button
    int expected;
};

class ModalKeys : public ::testing::TestWithParam<KeyCase> {};

// No hook is set, so DoModal runs an event loop and the input has to come from timers started
// beforehand.
TEST_P(ModalKeys, KeysInARealModalLoop)
{
    const KeyCase &c = GetParam();
    DialogTemplate t = promptTemplate(c.editStyle);
    if (c.defaultId != IDOK) {
        // Clears just the button type bits, so OK keeps WS_TABSTOP but is no longer the default.
        // The button added next is then the template's one default push button.
        t.controls[1].style = (t.controls[1].style & ~BS_TYPEMASK) | BS_PUSHBUTTON;
        t.controls.push_back(controlTemplate("Button", c.defaultId, "Other", 173, 40, 50, 14, BS_DEFPUSHBUTTON));
    }
    class Ending : public PromptDialog {
    public:
        using PromptDialog::PromptDialog;
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
        {
            // The extra button has no handler in the base classes, so its click ends the dialog
            // here with its own id, which is the result the test looks for.
            if (LOWORD(wParam) == 77 && HIWORD(wParam) == BN_CLICKED) {
                EndDialog(77);
                return TRUE;
            }
            return PromptDialog::OnCommand(wParam, lParam);
        }
    } dialog(t);
    dialog.initialText = "abc";
    // Declared after the dialog and so destroyed before it, which cancels pending timers while the
    // dialog they refer to still exists.
    QObject guard;   // timers of this test die with it
    // The edit is looked up when the timer fires, because the controls do not exist until DoModal
    // has created the window.
    QTimer::singleShot(20, &guard, [&] { press(dialog.GetDlgItem(1304)->widget(), c.key); });
    // Ends the loop if the key did not.
    QTimer::singleShot(600, &guard, [&] {
        if (dialog.IsWindow())
            dialog.EndDialog(-99);
    });
    EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Dialog, ModalKeys,
                         ::testing::Values(KeyCase{"Enter", Qt::Key_Return, ES_AUTOHSCROLL, IDOK, IDOK},
                                           KeyCase{"keypad Enter", Qt::Key_Enter, ES_AUTOHSCROLL, IDOK, IDOK},
                                           KeyCase{"Esc", Qt::Key_Escape, ES_AUTOHSCROLL, IDOK, IDCANCEL},
                                           KeyCase{"Enter presses the default button", Qt::Key_Return,
                                                   ES_AUTOHSCROLL, 77, 77},
                                           KeyCase{"Enter in a multi-line edit without want-return",
                                                   Qt::Key_Return, ES_MULTILINE, IDOK, IDOK},
                                           KeyCase{"Enter in a want-return edit stays", Qt::Key_Return,
                                                   ES_MULTILINE | ES_WANTRETURN, IDOK, -99}),
                         [](const auto &info) {
                             // Test name suffixes may hold just letters, digits and underscores,
                             // so other characters are replaced: "keypad Enter" becomes
                             // "keypad_Enter". The names must stay distinct after that.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(ModalLoop, CloseBoxIsCancelAndOkKeepsTheText)
{
    QObject guard;
    PromptDialog closed(promptTemplate());
    QTimer::singleShot(20, &guard, [&] { closed.SendMessage(WM_CLOSE); });
    QTimer::singleShot(600, &guard, [&] {
        // This timer can still be pending when the second dialog runs its loop. By then the first
        // is no longer a window, and the check keeps the late call from touching it.
        if (closed.IsWindow())
            closed.EndDialog(-99);
    });
    EXPECT_EQ(closed.DoModal(), IDCANCEL);

    PromptDialog typed(promptTemplate());
    QTimer::singleShot(20, &guard, [&] {
        // One timer types and confirms, so the three keys arrive in order within a single
        // callback.
        QWidget *edit = typed.GetDlgItem(1304)->widget();
        press(edit, Qt::Key_H, Qt::NoModifier, "h");
        press(edit, Qt::Key_I, Qt::NoModifier, "i");
        press(edit, Qt::Key_Return);
    });
    QTimer::singleShot(600, &guard, [&] {
        if (typed.IsWindow())
            typed.EndDialog(-99);
    });
    EXPECT_EQ(typed.DoModal(), IDOK);
    EXPECT_EQ(typed.result, "hi");
}

TEST(ModelessDialog, EndDialogHidesIt)
{
    DialogTemplate t = promptTemplate();
    // Create shows a modeless dialog just when the template has WS_VISIBLE, which the builder
    // leaves out.
    t.style |= WS_VISIBLE;
    Dialog dialog(t);
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_FALSE(dialog.isModal());
    // This is the message a click on Cancel would produce, sent without needing the button itself.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(dialog.hasEnded());
    EXPECT_FALSE(dialog.IsWindowVisible());
    // Ending a modeless dialog hides it but leaves the window in place, so destroying it remains
    // the caller's job.
    EXPECT_TRUE(dialog.IsWindow());
    dialog.DestroyWindow();
}

}  // namespace

namespace {

// The tip dialog's shape: a check box that the template disables and the initialisation
// enables, a plain push button, and the default button.
class EnablingDialog : public RecordingDialog {
public:
    using RecordingDialog::RecordingDialog;
    BOOL OnInitDialog() override
    {
        RecordingDialog::OnInitDialog();
        // The check box is the first tab stop but starts disabled. Focus must be chosen after this
        // call, or it would go to the next button.
        GetDlgItem(1001)->EnableWindow(true);
        return TRUE;
    }
};

TEST(DialogFocus, GoesToTheFirstTabStopAsTheInitialisationLeftIt)
{
    EnablingDialog dialog(dialogTemplate({
        controlTemplate("Button", 1001, "&Show", 7, 100, 100, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED),
        controlTemplate("Button", 1002, "&Next", 110, 100, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP),
        controlTemplate("Button", IDOK, "&Close", 165, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
    }));
    QWidget *focused = nullptr;
    QWidget *checkBox = nullptr;
    HookScope hook([&](Dialog &d) {
        // focusWidget gives the focus child within this window, so the check does not depend on
        // the window being active on the desktop.
        focused = d.widget()->focusWidget();
        checkBox = d.GetDlgItem(1001)->widget();
        // Enter on the check box is the default button, not the next push button.
        press(focused, Qt::Key_Return);
        // Ignored, because Enter has already ended the dialog with IDOK.
        return -1;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.received(1002, BN_CLICKED));
    // The window is gone by now, so the two pointers are compared but not followed.
    EXPECT_TRUE(focused && focused == checkBox);
}

}  // namespace

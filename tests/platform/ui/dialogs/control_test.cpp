// Controls: notifications reaching the owner, button states, list and combo operations,
// directory listings, multi-line text and number fields.
#include "dialog_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

// Tests call make() with their controls first, then reach them by id through the dialog, which
// records each command it receives.
class ControlTest : public ::testing::Test {
protected:
    void make(std::vector<ControlTemplate> controls)
    {
        dialog = std::make_unique<RecordingDialog>(dialogTemplate(std::move(controls), 240, 200));
        ASSERT_TRUE(dialog->Create());
        dialog->ShowWindow(SW_SHOW);
    }
    // Also runs when make() was not called or failed, and after a test that ended the window
    // itself, so both are checked.
    void TearDown() override
    {
        if (dialog && dialog->IsWindow())
            dialog->DestroyWindow();
    }
    std::unique_ptr<RecordingDialog> dialog;
};

// The position is in the widget's own coordinates. The last button argument is the state after the
// event: left held for the press, none for the release.
void clickAt(QWidget *widget, QPoint at)
{
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

TEST_F(ControlTest, NotificationsReachOnCommandWithIdAndCode)
{
    make({
        controlTemplate("Button", 3, "Up", 4, 4, 50, 14, BS_PUSHBUTTON),
        controlTemplate("Edit", 1384, "", 4, 24, 100, 12, WS_BORDER),
        controlTemplate("Listbox", 1382, "", 4, 40, 100, 60, LBS_NOTIFY | WS_BORDER),
        controlTemplate("Combobox", 1342, "", 110, 4, 100, 80, CBS_DROPDOWN),
    });
    Control *button = dialog->GetDlgItem(3);
    button->Click();
    ASSERT_EQ(dialog->commands.size(), 1u);
    EXPECT_EQ(dialog->commands[0].id, 3);
    EXPECT_EQ(dialog->commands[0].code, BN_CLICKED);
    // The lParam carries the address of the Control, so the owner can tell the sender without
    // looking up the id.
    EXPECT_EQ(dialog->commands[0].lParam, reinterpret_cast<LPARAM>(button));

    dialog->commands.clear();
    // A single-line edit announces even text set by the program; a multi-line one does not, as
    // MultiLineTextUsesCrLfAndLimits shows.
    dialog->GetDlgItem(1384)->SetWindowText("abc");
    EXPECT_TRUE(dialog->received(1384, EN_CHANGE));

    Control *list = dialog->GetDlgItem(1382);
    list->AddString("Main");
    list->AddString("Tools");
    dialog->commands.clear();
    list->SetCurSel(0);   // the program's own selection is not announced
    EXPECT_FALSE(dialog->received(1382, LBN_SELCHANGE));
    auto *view = qobject_cast<QListWidget *>(list->widget());
    // The click goes to the viewport because visualItemRect is in its coordinates. Entry 1 is
    // chosen because entry 0 is already selected, and a click there would change nothing.
    clickAt(view->viewport(), view->visualItemRect(view->item(1)).center());
    EXPECT_TRUE(dialog->received(1382, LBN_SELCHANGE));
    EXPECT_EQ(list->GetCurSel(), 1);

    Control *combo = dialog->GetDlgItem(1342);
    combo->AddString("notepad");
    dialog->commands.clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(combo->widget(), &key);
    EXPECT_TRUE(dialog->received(1342, CBN_EDITCHANGE));
    EXPECT_EQ(combo->GetWindowText(), "x");
}

// WS_GROUP starts a group that runs to the next control with that style, so 20 to 22 form one
// group of radio buttons and 30 and 31 another.
TEST_F(ControlTest, ButtonStatesFollowTheirKind)
{
    make({
        controlTemplate("Button", 10, "Auto", 4, 4, 80, 10, BS_AUTOCHECKBOX),
        controlTemplate("Button", 11, "Manual", 4, 16, 80, 10, BS_CHECKBOX),
        controlTemplate("Button", 20, "Minimized", 4, 30, 80, 10, BS_AUTORADIOBUTTON | WS_GROUP),
        controlTemplate("Button", 21, "Normal", 4, 42, 80, 10, BS_AUTORADIOBUTTON),
        controlTemplate("Button", 22, "Maximized", 4, 54, 80, 10, BS_AUTORADIOBUTTON),
        controlTemplate("Button", 30, "Low", 100, 30, 80, 10, BS_AUTORADIOBUTTON | WS_GROUP),
        controlTemplate("Button", 31, "High", 100, 42, 80, 10, BS_AUTORADIOBUTTON),
        controlTemplate("Button", 40, "Off", 100, 60, 80, 14, BS_PUSHBUTTON | WS_DISABLED),
    });
    dialog->GetDlgItem(10)->Click();
    EXPECT_EQ(dialog->IsDlgButtonChecked(10), BST_CHECKED);
    dialog->GetDlgItem(10)->Click();
    EXPECT_EQ(dialog->IsDlgButtonChecked(10), BST_UNCHECKED);

    dialog->GetDlgItem(11)->Click();   // the owner decides for a plain check box
    EXPECT_EQ(dialog->IsDlgButtonChecked(11), BST_UNCHECKED);
    EXPECT_TRUE(dialog->received(11, BN_CLICKED));
    dialog->CheckDlgButton(11, BST_CHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(11), BST_CHECKED);

    dialog->CheckRadioButton(30, 31, 30);
    dialog->GetDlgItem(21)->Click();
    dialog->GetDlgItem(22)->Click();
    EXPECT_EQ(dialog->IsDlgButtonChecked(21), BST_UNCHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(22), BST_CHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(30), BST_CHECKED);   // another group stays
    // The whole range is set, so 22 is cleared although it was a click that checked it.
    dialog->CheckRadioButton(20, 22, 20);
    EXPECT_EQ(dialog->IsDlgButtonChecked(20), BST_CHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(22), BST_UNCHECKED);

    dialog->commands.clear();
    dialog->GetDlgItem(40)->Click();
    EXPECT_TRUE(dialog->commands.empty());   // a disabled button does nothing
}

struct ListCase {
    const char *cls;
    DWORD style;
};

class ListOps : public ControlTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListOps, SortedInsertFindAndText)
{
    make({controlTemplate(GetParam().cls, 50, "", 4, 4, 120, 80, GetParam().style)});
    Control *list = dialog->GetDlgItem(50);
    // The index is the place at the time of adding, sorted without regard to case. "Main" goes
    // between "games" and "Tools" at 1. By the time "MAIN" comes, "accessories" has moved "Main"
    // to 2, and an equal entry goes after the one already there, at 3.
    struct Add {
        const char *text;
        int index;
    } adds[] = {{"Tools", 0}, {"games", 0}, {"Main", 1}, {"accessories", 0}, {"zeta", 4}, {"MAIN", 3}};
    for (const Add &a : adds)
        EXPECT_EQ(list->AddString(a.text), a.index) << a.text;
    const char *order[] = {"accessories", "games", "Main", "MAIN", "Tools", "zeta"};
    ASSERT_EQ(list->GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list->GetText(i), order[i]);
        EXPECT_EQ(list->GetTextLen(i), int(strlen(order[i])));
    }
    // One past the end gives an empty text, and a length of LB_ERR that tells it from a real entry
    // without text.
    EXPECT_EQ(list->GetText(6), "");
    EXPECT_EQ(list->GetTextLen(6), LB_ERR);

    // The search begins after start, so -1 means from the top. From 2, "main" finds "MAIN" at 3;
    // from 3 it passes the end and comes back to 2. Case is ignored. The empty text is a prefix of
    // every entry, so it finds 0, but it equals none.
    struct Find {
        int start;
        const char *text;
        int exact;
        int prefix;
    } finds[] = {
        {-1, "main", 2, 2}, {2, "main", 3, 3}, {3, "MAIN", 2, 2},   // searches wrap around
        {-1, "TOOLS", 4, 4}, {-1, "too", LB_ERR, 4}, {-1, "x", LB_ERR, LB_ERR}, {-1, "", LB_ERR, 0},
    };
    for (const Find &f : finds) {
        EXPECT_EQ(list->FindStringExact(f.start, f.text), f.exact) << f.text << " from " << f.start;
        EXPECT_EQ(list->FindString(f.start, f.text), f.prefix) << f.text << " from " << f.start;
    }

    // InsertString never sorts.
    EXPECT_EQ(list->InsertString(0, "zz top"), 0);
    // With "zz top" there are seven entries, so -1 appends at 7. An index past the end is refused,
    // not moved to the end.
    EXPECT_EQ(list->InsertString(-1, "aaa"), 7);
    EXPECT_EQ(list->InsertString(99, "x"), LB_ERR);
    EXPECT_EQ(list->SetItemData(1, 4711), LB_OKAY);
    EXPECT_EQ(list->GetItemData(1), 4711u);
    // The result is the number of entries left, 7 of 8. Valid indexes now end at 6, which is why
    // deleting 7 fails below.
    EXPECT_EQ(list->DeleteString(0), 7);
    EXPECT_EQ(list->GetItemData(0), 4711u);   // the data moved with its entry
    EXPECT_EQ(list->DeleteString(7), LB_ERR);

    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    // Selects by prefix, so "ga" finds "games", which is at 1 again after the deletion.
    EXPECT_EQ(list->SelectString(-1, "ga"), 1);
    EXPECT_EQ(list->GetCurSel(), 1);
    // A bad index is not just refused: it also clears the selection made before.
    EXPECT_EQ(list->SetCurSel(40), LB_ERR);
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    list->ResetContent();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->FindString(-1, ""), LB_ERR);
}

// List boxes and combo boxes must give the same results for the same operations. LB_ERR and CB_ERR
// are both -1, so one set of expectations serves for both.
INSTANTIATE_TEST_SUITE_P(Controls, ListOps,
                         ::testing::Values(ListCase{"Listbox", LBS_SORT | LBS_NOTIFY},
                                           ListCase{"Combobox", CBS_SORT | CBS_DROPDOWNLIST},
                                           ListCase{"Combobox", CBS_SORT | CBS_DROPDOWN}));

TEST_F(ControlTest, ComboHistoryKeepsTheTypedText)
{
    make({controlTemplate("Combobox", 1342, "", 4, 4, 150, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL)});
    Control *combo = dialog->GetDlgItem(1342);
    combo->SetWindowText("typed");
    dialog->commands.clear();
    for (const char *entry : {"notepad", "calc", "NOTEPAD a.txt"})
        combo->InsertString(-1, entry);
    // Filling the list must not disturb what the user typed, select an entry or announce a
    // selection.
    EXPECT_EQ(combo->GetWindowText(), "typed");
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    EXPECT_FALSE(dialog->received(1342, CBN_SELCHANGE));
    // Running a command again moves it to the top.
    const int old = combo->FindStringExact(-1, "Calc");
    // The search ignores case, so "Calc" finds "calc". The old entry is deleted and the new
    // spelling put in at 0, which moves "notepad" to 1.
    ASSERT_EQ(old, 1);
    combo->DeleteString(old);
    combo->InsertString(0, "Calc");
    EXPECT_EQ(combo->GetText(0), "Calc");
    EXPECT_EQ(combo->GetText(1), "notepad");
    // Selecting an entry, unlike inserting one, does replace the typed text.
    EXPECT_EQ(combo->SetCurSel(2), 2);
    EXPECT_EQ(combo->GetWindowText(), "NOTEPAD a.txt");
}

TEST_F(ControlTest, DirListsFilesFoldersAndDrives)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char *name : {"b.txt", "A.TXT", "c.doc", ".hidden.txt"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(folder.path()).mkdir("sub");
    make({controlTemplate("Listbox", 60, "", 4, 4, 120, 80, LBS_SORT), controlTemplate("Listbox", 61, "", 130, 4, 100, 80, 0)});
    Control *list = dialog->GetDlgItem(60);
    // The pattern matches "A.TXT" because case is ignored, while ".hidden.txt" is left out
    // although it fits: it is hidden, and no flag asks for hidden files.
    EXPECT_NE(list->Dir(0, folder.path() + "/*.txt"), LB_ERR);
    // DDL_EXCLUSIVE leaves out the ordinary files, so this adds only folders to what is there and
    // does not list the text files twice. Folders are put in brackets, which sort before the
    // letters.
    EXPECT_NE(list->Dir(DDL_DIRECTORY | DDL_EXCLUSIVE, folder.path() + "/*.*"), LB_ERR);
    QStringList seen;
    for (int i = 0; i < list->GetCount(); ++i)
        seen << list->GetText(i);
    EXPECT_EQ(seen, (QStringList{"[..]", "[sub]", "A.TXT", "b.txt"}));

    Control::setDriveLetters([] { return QStringList{"c", "d"}; });
    Control *drives = dialog->GetDlgItem(61);
    // The result is the index of the last entry added: 1 for two drives.
    EXPECT_EQ(drives->Dir(DDL_DRIVES | DDL_EXCLUSIVE, "*"), 1);
    // The drive source is shared by all controls, so it is reset before the next ASSERT, which
    // could leave the test early.
    Control::setDriveLetters(nullptr);
    ASSERT_EQ(drives->GetCount(), 2);
    EXPECT_EQ(drives->GetText(0), "[-c-]");
    EXPECT_EQ(drives->GetText(1), "[-d-]");
    // A folder that does not exist is an error and not an empty listing.
    EXPECT_EQ(list->Dir(0, folder.path() + "/missing/*.*"), LB_ERR);
}

TEST_F(ControlTest, MultiLineTextUsesCrLfAndLimits)
{
    make({
        controlTemplate("Edit", 999, "", 4, 4, 200, 60, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL),
        controlTemplate("Edit", 1372, "", 4, 70, 100, 12, ES_AUTOHSCROLL | ES_UPPERCASE),
    });
    Control *note = dialog->GetDlgItem(999);
    dialog->commands.clear();
    note->SetWindowText("first\r\nsecond\r\n");
    EXPECT_EQ(note->GetWindowText(), "first\r\nsecond\r\n");
    EXPECT_FALSE(dialog->received(999, EN_CHANGE));   // not for a multi-line edit's WM_SETTEXT
    // The line break at the end starts a third, empty line. GetLine gives a line without its
    // break.
    EXPECT_EQ(note->GetLineCount(), 3);
    EXPECT_EQ(note->GetLine(0), "first");
    // Characters 0 to 5 are "first"; only they are replaced and the line break after them stays.
    note->SetSel(0, 5);
    note->ReplaceSel("1st");
    EXPECT_EQ(note->GetWindowText(), "1st\r\nsecond\r\n");

    Control *path = dialog->GetDlgItem(1372);
    path->LimitText(4);
    // One key event brings six characters at once. The limit of 4 cuts the text instead of
    // refusing it, and ES_UPPERCASE turns "abcd" into "ABCD".
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "abcdef");
    QApplication::sendEvent(path->widget(), &key);
    EXPECT_EQ(path->GetWindowText(), "ABCD");
}

TEST_F(ControlTest, NumbersReadAsGetDlgItemIntReadsThem)
{
    make({controlTemplate("Edit", 70, "", 4, 4, 100, 12, 0)});
    // Reading skips leading spaces and stops at the first character that is not a digit, so
    // "12abc" is 12. A number that does not fit gives 0 and FALSE: 4294967296 is one too many for
    // unsigned, 2147483648 one too many for signed. The flag is what tells a failure from a real
    // 0.
    struct Case {
        const char *text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"42", TRUE, 42, TRUE},
        {"  -17", TRUE, UINT(-17), TRUE},
        {"-17", FALSE, 0, FALSE},
        {"12abc", TRUE, 12, TRUE},
        {"abc", TRUE, 0, FALSE},
        {"", TRUE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"99999999999999999999", FALSE, 0, FALSE},
    };
    for (const Case &c : cases) {
        dialog->SetDlgItemText(70, c.text);
        // Starts as neither TRUE nor FALSE, so a call that failed to write the flag would be
        // noticed.
        BOOL translated = 2;
        EXPECT_EQ(dialog->GetDlgItemInt(70, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    // The same 32 bits are written twice: read as signed they are -5, as unsigned 4294967296 - 5 =
    // 4294967291.
    dialog->SetDlgItemInt(70, UINT(-5), TRUE);
    EXPECT_EQ(dialog->GetDlgItemText(70), "-5");
    dialog->SetDlgItemInt(70, UINT(-5), FALSE);
    EXPECT_EQ(dialog->GetDlgItemText(70), "4294967291");
}

}  // namespace

namespace {

// Group boxes frame the controls inside them and may lie above them; a click inside the frame
// must still reach the control under it, whichever was made first.
TEST_F(ControlTest, ClicksPassThroughAGroupBoxToTheControlsItFrames)
{
    // In template units the edit covers 14 to 164 across and 15 to 27 down, fully inside the first
    // frame at 7 to 227 and 4 to 32. The second frame holds no control.
    make({controlTemplate("EDIT", 1300, "", 14, 15, 150, 12, ES_AUTOHSCROLL | WS_TABSTOP),
          controlTemplate("BUTTON", 1385, "&Application Path", 7, 4, 220, 28, BS_GROUPBOX),
          controlTemplate("BUTTON", 1386, "Below", 7, 60, 220, 40, BS_GROUPBOX)});
    QWidget *edit = dialog->GetDlgItem(1300)->widget();
    QWidget *frame = dialog->GetDlgItem(1385)->widget();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(frame, nullptr);
    frame->raise();   // above the edit, as a page's frames are
    QWidget *parent = edit->parentWidget();
    const QPoint inEdit = edit->geometry().center();
    // childAt takes a point in the parent's coordinates, as geometry() gives it, and finds the
    // child a click there would go to. A frame that took clicks would be returned here, since it
    // has just been raised.
    EXPECT_EQ(parent->childAt(inEdit), edit);
    // Inside a frame where no control lies, nothing of the frame takes the click either.
    QWidget *empty = dialog->GetDlgItem(1386)->widget();
    EXPECT_NE(parent->childAt(empty->geometry().center()), empty);
}

}  // namespace

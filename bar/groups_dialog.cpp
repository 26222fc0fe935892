/*
 * Lets the user reorder, hide and open the main bar's groups through a list whose lines carry the
 * group numbers. A selected line is parsed back to its number and FindGroupItem looks up the item,
 * so the list holds no pointers. Moving and hiding act on the bar at once, not when the dialog
 * closes: the item changes first, then the tabs are invalidated and everything is saved.
 */
#include "bar/groups_dialog.h"

#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "bar/group_list.h"
#include "items/bar_item.h"
#include "launch/launch_engine.h"
#include "platform/ui/message_box.h"

namespace {
constexpr int listId = 1382;
constexpr int upId = 3;
constexpr int downId = 4;
constexpr int showId = 5;
constexpr int noGroupSelected = 10;

// At least three spaces are needed, because groupOfListLine reads four characters: with none,
// group 7 named "2025" would read as 257.
constexpr int kSpaces = 68;

BarWindow *mainBar()
{
    return appState ? appState->barWindow : nullptr;
}
}  // namespace

GroupsDialog::GroupsDialog(platform::Window *owner)
    : platform::Dialog(platform::ResId::of(1227), owner)
{
}

BOOL GroupsDialog::OnInitDialog()
{
    fillGroupList(GetDlgItem(listId), mainBar(), kSpaces);
    return platform::Dialog::OnInitDialog();
}

BOOL GroupsDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == listId) {
        if (code == LBN_SELCHANGE)
            OnSelChange();
        else if (code == LBN_DBLCLK)
            OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case upId:
            MoveGroup(true);
            return TRUE;
        case downId:
            MoveGroup(false);
            return TRUE;
        case showId:
            ToggleShown();
            return TRUE;
        default:
            break;
        }
    }
    return platform::Dialog::OnCommand(wParam, lParam);
}

QString GroupsDialog::selectedText() const
{
    platform::Control *list = GetDlgItem(listId);
    const int selected = list ? list->GetCurSel() : -1;
    // A line ends in its group number even when the name is empty, so empty text means that no
    // line is selected.
    return selected >= 0 ? list->GetText(selected) : QString();
}

BarItem *GroupsDialog::selectedGroupItem() const
{
    const QString text = selectedText();
    BarWindow *main = mainBar();
    if (text.isEmpty() || !main)
        return nullptr;
    const int group = groupOfListLine(text);
    if (group == 0)
        return nullptr;
    int index = 0;
    return FindGroupItem(main, group, &index);
}

void GroupsDialog::updateShowButton(const BarItem *groupItem)
{
    // PAlways keeps the group out of the tabs, and the button names what a click would do. The
    // main group has no item, so selecting its line leaves the button as it was.
    if (groupItem)
        SetDlgItemText(showId, groupItem->PAlways ? QStringLiteral("Show") : QStringLiteral("Hide"));
}

void GroupsDialog::OnSelChange()
{
    if (selectedText().isEmpty()) {
        platform::AfxMessageBox(noGroupSelected, MB_OK);
        return;
    }
    updateShowButton(selectedGroupItem());
}

void GroupsDialog::MoveGroup(bool up)
{
    platform::Control *list = GetDlgItem(listId);
    BarWindow *main = mainBar();
    if (!list || !main)
        return;
    const int line = list->GetCurSel();
    if (line < 0) {
        platform::AfxMessageBox(noGroupSelected, MB_OK);
        return;
    }
    // The main group has no item to move and always stays the first line.
    if (line == 0 || (up && line == 1) || (!up && line == list->GetCount() - 1))
        return;
    const int neighbour = up ? line - 1 : line + 1;
    const QString text = list->GetText(line);
    int from = 0, to = 0;
    BarItem *moved = FindGroupItem(main, groupOfListLine(text), &from);
    BarItem *other = FindGroupItem(main, groupOfListLine(list->GetText(neighbour)), &to);
    if (!moved || !other)
        return;
    // Both indices were taken before the erase, and the same insert position serves both
    // directions. With A, x, B, moving A down (0 to 2) leaves x, B and then gives x, B, A; moving
    // B up (2 to 0) gives B, A, x.
    main->Items.erase(main->Items.begin() + from);
    main->Items.insert(main->Items.begin() + to, moved);
    list->DeleteString(line);
    list->InsertString(neighbour, text);
    list->SetCurSel(neighbour);
    InvalidateTabs(main);
    saveAll(TRUE, TRUE);
}

void GroupsDialog::ToggleShown()
{
    BarItem *item = selectedGroupItem();
    if (!item)
        return;
    item->PAlways = item->PAlways ? 0 : 1;
    InvalidateTabs(mainBar());
    updateShowButton(item);
    saveAll(TRUE, TRUE);
}

void GroupsDialog::OnOK()
{
    const QString text = selectedText();
    EndDialog(IDOK);
    // Without this test the empty text would parse as 0 and switch to the main group.
    if (text.isEmpty()) {
        platform::AfxMessageBox(noGroupSelected, MB_OK);
        return;
    }
    BarWindow *main = mainBar();
    if (!main)
        return;
    const int group = groupOfListLine(text);
    if (group == 0) {
        main->ShowGroup(0);
        return;
    }
    int index = 0;
    if (BarItem *item = FindGroupItem(main, group, &index))
        Launch(item, 0, 0, 0);
}

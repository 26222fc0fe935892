/*
 * Lets the user pick a group and then moves or copies the application's current item into it.
 * OnInitDialog shows the item's name and fills the group list; OnOK turns the chosen line back
 * into a group number, changes the main bar's items, lays the bar out again and saves. Mode 1
 * moves, and any other mode copies.
 */
#include "bar/copy_move_dialog.h"

#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "bar/group_list.h"
#include "items/bar_item.h"
#include "platform/ui/message_box.h"

#include <algorithm>

namespace {
constexpr int itemGroupBoxId = 1625;
constexpr int groupGroupBoxId = 1626;
constexpr int nameEditId = 1384;
constexpr int listId = 1382;
constexpr int noGroupSelected = 10;
constexpr int kSpaces = 70;
}  // namespace

CopyMoveDialog::CopyMoveDialog(platform::Window *owner, int mode)
    : platform::Dialog(platform::ResId::of(1224), owner), mode_(mode)
{
}

BOOL CopyMoveDialog::OnInitDialog()
{
    // Other modes keep the texts of the dialog template.
    if (mode_ == 0) {
        SetWindowText(QStringLiteral("Copy To..."));
        SetDlgItemText(itemGroupBoxId, QStringLiteral("&Item To Copy"));
        SetDlgItemText(groupGroupBoxId, QStringLiteral("&Group To Copy To"));
    }
    if (appState && appState->currentItem)
        SetDlgItemText(nameEditId, appState->currentItem->Name);
    fillGroupList(GetDlgItem(listId), appState ? appState->barWindow : nullptr, kSpaces);
    return platform::Dialog::OnInitDialog();
}

void CopyMoveDialog::OnOK()
{
    platform::Control *list = GetDlgItem(listId);
    const int selected = list ? list->GetCurSel() : -1;
    // The choice is read while the list still exists, before the dialog is ended.
    const QString text = selected >= 0 ? list->GetText(selected) : QString();
    EndDialog(IDOK);
    // With nothing selected the dialog closes all the same, and the message follows.
    if (text.isEmpty()) {
        platform::AfxMessageBox(noGroupSelected, MB_OK);
        return;
    }
    BarItem *item = appState ? appState->currentItem : nullptr;
    BarWindow *main = appState ? appState->barWindow : nullptr;
    if (!item || !main)
        return;
    const BYTE group = BYTE(groupOfListLine(text));
    // A popup bar's item stands for the main-bar item it copies; the main bar's array must
    // never take in an item that another bar owns.
    auto &items = main->Items;
    auto at = std::find(items.begin(), items.end(), item);
    if (at == items.end() && item->Source)
        at = std::find(items.begin(), items.end(), item->Source);
    // An item found neither directly nor through its Source leaves everything unchanged and
    // unsaved.
    if (at == items.end())
        return;
    // The pointer is taken out first because erasing makes the iterator invalid.
    BarItem *target = *at;
    if (mode_ == 1) {
        // Last in the array is last in its new group.
        items.erase(at);
        items.push_back(target);
        target->BelongsTo = group;
    } else {
        BarItem *copy = target->copyTo(main, FALSE);
        copy->BelongsTo = group;
    }
    // Showing the same group again decides anew which items are visible, as the moved or copied
    // one may now enter or leave it.
    main->ShowGroup(main->CurrentGroup);
    saveAll(TRUE, TRUE);
}

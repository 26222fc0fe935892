/*
 * Lets the user pick a drive from a list box and turns the chosen line into a bare letter;
 * ChooseADrive() runs the dialog and hands its line to driveLetterOfEntry().
 */
#include "tools/choose_drive_dialog.h"

#include "platform/res/resource_script.h"
#include "platform/ui/control.h"

using namespace platform;

namespace {

constexpr int kDriveList = 1376;

}  // namespace

ChooseDriveDialog::ChooseDriveDialog(Window *parent) : Dialog(ResId::of(1504), parent) {}

BOOL ChooseDriveDialog::OnInitDialog()
{
    // DDL_EXCLUSIVE keeps ordinary files, which "*" would otherwise match, out of the list.
    if (Control *list = GetDlgItem(kDriveList))
        list->Dir(DDL_DRIVES | DDL_EXCLUSIVE, QStringLiteral("*"));
    return TRUE;
}

void ChooseDriveDialog::OnOK()
{
    // Clearing first makes OK without a selection yield an empty choice.
    chosen_.clear();
    if (Control *list = GetDlgItem(kDriveList)) {
        const int selected = list->GetCurSel();
        if (selected != LB_ERR)
            chosen_ = list->GetText(selected);
    }
    Dialog::OnOK();
}

BOOL ChooseDriveDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kDriveList && HIWORD(wParam) == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}

QString ChooseADrive(Window *parent)
{
    ChooseDriveDialog dialog(parent);
    if (dialog.DoModal() != IDOK)
        return {};
    return driveLetterOfEntry(dialog.chosen());
}

QString driveLetterOfEntry(const QString &entry)
{
    // "[-d-]": the letter is the third character.
    if (entry.size() <= 3)
        return {};
    // "[-d-]" has five characters; mid(2, 1) takes "d" and the result is "D".
    return entry.mid(2, 1).toUpper();
}

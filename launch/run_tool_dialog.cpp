/*
 * Offers the run history in a combo box, lets the browse button put a picked file into it, and on
 * OK cuts the text to 500 characters and stores it in the run item's TheApp. The combo box is the
 * working list: it is loaded from appState->runHistory at the start and written back whole when a
 * non-empty command is confirmed.
 */
#include "launch/run_tool_dialog.h"

#include "app/app_state.h"
#include "items/bar_item.h"
#include "platform/ui/common_dialogs.h"

namespace {
constexpr int comboId = 1342;
constexpr int browseId = 1378;
constexpr int maxCommandChars = 500;
}  // namespace

RunToolDialog::RunToolDialog(platform::Window *owner, BarItem *runItem)
    : platform::Dialog(platform::ResId::of(1222), owner), runItem_(runItem)
{
}

QString RunToolDialog::browseFilter()
{
    return QStringLiteral("Applications|*.EXE;*.COM|Batch Files|*.BAT|CMD Files|*.CMD|"
                          "PIF Files|*.PIF|Text Documents|*.TXT;*.DOC;*.AP;*.ME;*.WP;*.WRI|"
                          "Graphics|*.BMP;*.CDR;*.WMF;*.TIF;*.GIF|All Files (*.*)  |*.*|");
}

BOOL RunToolDialog::OnInitDialog()
{
    // A null run item is allowed; the dialog then only keeps the history.
    if (runItem_)
        runItem_->NewVDM = 0;
    // Index -1 appends, so the list keeps the history's stored order, latest command first.
    if (platform::Control *combo = GetDlgItem(comboId); combo && appState)
        for (const QString &entry : appState->runHistory)
            combo->InsertString(-1, entry);
    SetForegroundWindow();
    return platform::Dialog::OnInitDialog();
}

BOOL RunToolDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == browseId) {
        OnBrowse();
        return TRUE;
    }
    return platform::Dialog::OnCommand(wParam, lParam);
}

void RunToolDialog::OnBrowse()
{
    platform::OPENFILENAME ofn;
    ofn.hwndOwner = this;
    ofn.lpstrFilter = browseFilter();
    ofn.nFilterIndex = 1;
    ofn.nMaxFile = 250;
    ofn.lpstrTitle = QStringLiteral("Select A File To Run");
    ofn.lpstrDefExt = QStringLiteral("EXE");
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (platform::GetOpenFileName(&ofn))
        SetDlgItemText(comboId, ofn.lpstrFile);
}

void RunToolDialog::OnOK()
{
    const QString text = GetDlgItemText(comboId).left(maxCommandChars);
    if (runItem_)
        runItem_->TheApp = text;
    // "&Run" with nothing typed changes nothing, the history included.
    platform::Control *combo = text.isEmpty() ? nullptr : GetDlgItem(comboId);
    if (combo) {
        // Removing an equal entry first keeps it from standing twice: with A, B, C listed, running
        // C leaves C, A, B.
        const int found = combo->FindStringExact(-1, text);
        if (found >= 0)
            combo->DeleteString(found);
        combo->InsertString(0, text);
        if (appState) {
            appState->runHistory.clear();
            for (int i = 0; i < combo->GetCount(); ++i)
                appState->runHistory << combo->GetText(i);
        }
    }
    EndDialog(IDOK);
}

/*
 * Runs a modal dialog that shows the number of open notes and passes its buttons on to the
 * functions acting on all notes. Arranging, restoring and choosing a font leave the dialog open
 * with a fresh count, while minimizing ends it. Closing all ends it too when a note is the owner,
 * and OpenNoteInfo then does the closing after DoModal has returned.
 */
#include "tools/note_info_dialog.h"

#include "app/app_state.h"
#include "platform/gdi/font.h"
#include "platform/res/resource_script.h"
#include "platform/ui/common_dialogs.h"
#include "tools/note_window.h"

using namespace platform;

namespace {

constexpr int kCountId = 1355;
constexpr int kArrangeId = 1357;
constexpr int kRestoreId = 1009;
constexpr int kCloseAllId = 1006;
constexpr int kMinimizeId = 1011;
constexpr int kFontId = 1353;

}  // namespace

NoteInfoDialog::NoteInfoDialog(Window *owner) : Dialog(ResId::of(1212), owner) {}

BOOL NoteInfoDialog::OnInitDialog()
{
    showCount();
    return TRUE;
}

void NoteInfoDialog::showCount()
{
    SetDlgItemText(kCountId, QString::number(qsizetype(appState->noteWindows.size())));
}

BOOL NoteInfoDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return Dialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case kArrangeId:
        arrangeNotes();
        break;
    case kRestoreId:
        restoreAllNotes();
        break;
    case kCloseAllId:
        if (liveNote(GetParent())) {
            closeAllWhenDone_ = true;
            EndDialog(IDOK);
            return TRUE;
        }
        // The owner is no note here, so the notes can go while the dialog stays open.
        closeAllNotes();
        break;
    case kMinimizeId:
        minimizeAllNotes();
        EndDialog(IDOK);
        return TRUE;
    case kFontId: {
        CHOOSEFONT cf;
        cf.hwndOwner = this;
        cf.lpLogFont = &appState->notesFont;
        cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
        ChooseFont(&cf);
        // Builds the shared font object anew from notesFont whatever ChooseFont returned; open
        // notes keep their own logFont and are not changed.
        appState->notesFontObj = std::make_unique<Font>();
        appState->notesFontObj->CreateFontIndirect(appState->notesFont);
        break;
    }
    default:
        return Dialog::OnCommand(wParam, lParam);
    }
    showCount();
    return TRUE;
}

void OpenNoteInfo(Window *owner)
{
    NoteInfoDialog dialog(owner);
    dialog.DoModal();
    if (dialog.closeAllWhenDone())
        closeAllNotes();
}

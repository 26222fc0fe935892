/*
 * A notice that owns itself: show() puts it on the heap, and once its window exists, DestroyWindow
 * leads to PostNcDestroy, whose delete ends it.
 */
#include "progman/working_dialog.h"

using namespace platform;

WorkingDialog::WorkingDialog() : Dialog(ResId::of(1503), nullptr) {}

WorkingDialog *WorkingDialog::show()
{
    auto *dialog = new WorkingDialog;
    if (!dialog->Create()) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOWNORMAL);
    dialog->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Paints now, without waiting for the event loop.
    dialog->UpdateWindow();
    return dialog;
}

void WorkingDialog::OnClose()
{
    DestroyWindow();
}

void WorkingDialog::OnCancel()
{
    // Esc does not end the work it stands for.
}

void WorkingDialog::PostNcDestroy()
{
    delete this;
}

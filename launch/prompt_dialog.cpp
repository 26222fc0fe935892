/*
 * Shows one edit line and hands back what was typed, through text(), through the optional result
 * pointer, or by launching the current item with it.
 */
#include "launch/prompt_dialog.h"

#include "app/app_state.h"
#include "launch/launch_engine.h"

namespace {
constexpr int editId = 1304;
}

PromptDialog::PromptDialog(platform::Window *owner, BOOL launch, const QString &caption,
                           const QString &initialText, QString *result)
    : platform::Dialog(platform::ResId::of(1225), owner), launch_(launch), caption_(caption),
      initialText_(initialText), result_(result)
{
}

BOOL PromptDialog::OnInitDialog()
{
    if (!caption_.isEmpty())
        SetWindowText(caption_);
    if (!initialText_.isEmpty())
        SetDlgItemText(editId, initialText_);
    return TRUE;
}

void PromptDialog::OnOK()
{
    // Read while the edit still exists and kept in text_, because a caller asks for it after
    // DoModal has returned.
    text_ = GetDlgItemText(editId);
    EndDialog(IDOK);
    if (launch_ && appState && appState->currentItem)
        LaunchWithParameters(appState->currentItem, 0, text_);
    if (result_)
        *result_ = text_;
}

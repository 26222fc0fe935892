#pragma once
// Message boxes: the buttons, icon and default button of the MB_ flags, answered with IDOK,
// IDYES ... They go through the prompter, so tests answer them.
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QString>

namespace platform {

class Window;
struct DialogTemplate;
struct MessageBoxRequest;

// A null caption is "Error", as on Windows.
int MessageBox(Window *owner, const QString &text, const QString &caption, UINT flags);
// The program's own message boxes: caption "QorDock", owned by the main window while it is
// shown (see SetMainWindow).
int AfxMessageBox(const QString &text, UINT flags = MB_OK);
// The text of a numbered string of the resource script (empty when there is none).
int AfxMessageBox(UINT stringId, UINT flags = MB_OK);

// The message box behind the default prompter: a dialog of our own with the classic layout
// (icon, text, a centred row of buttons) and our own caption.
int showMessageBoxDialog(const MessageBoxRequest &request);
// Its template, built for the text and the MB_ flags.
DialogTemplate messageBoxTemplate(const MessageBoxRequest &request, bool withIcon);

}  // namespace platform

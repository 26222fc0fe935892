#pragma once
// The clipboard in the classic shape: a window opens it, empties or fills it, and closes it.
// One window holds it at a time; text goes to the desktop's clipboard (QClipboard).
#include "platform/win_types.h"

#include <QString>

namespace platform {

class Window;

// Fails while another window holds the clipboard open. A null owner opens it for the task.
BOOL OpenClipboard(Window *owner);
BOOL CloseClipboard();
// Both fail unless the clipboard is open.
BOOL EmptyClipboard();
// Replaces the clipboard's contents with text (CF_TEXT / CF_UNICODETEXT).
BOOL SetClipboardText(const QString &text);
// The clipboard's text now (open or not); empty when it holds none.
QString GetClipboardText();

}  // namespace platform

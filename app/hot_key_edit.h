#pragma once
// The hot-key edit of the preferences: an edit control whose key presses become a hot-key record
// and its text ("Alt+Ctrl+R"), enabling the dialog's "Install" button when the record can be
// installed. Tab, Esc, Enter and Space clear it and keep their dialog meaning.
#include "items/app_hot_key.h"
#include "platform/win_types.h"

#include <QPointer>

class QObject;

namespace platform {
class Control;
class Dialog;
}  // namespace platform

class HotKeyEdit {
public:
    // Takes over the key messages of the dialog's edit editId; record is the 44-byte record it
    // edits (it must outlive the edit).
    HotKeyEdit(platform::Dialog *dialog, int editId, AppHotKey *record, int installId = 1015);
    ~HotKeyEdit();
    HotKeyEdit(const HotKeyEdit &) = delete;
    HotKeyEdit &operator=(const HotKeyEdit &) = delete;

    // One key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR);
    // true when it is swallowed, false when the edit control goes on with it.
    bool keyMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Shows "None", zeroes the record and enables "Install".
    void clearHotKey();

    AppHotKey *record() const { return record_; }

private:
    void buildText(WORD flags, UINT vk, LPARAM lParam);
    void enableInstall(bool enable);
    bool isClear() const;

    platform::Dialog *dialog_;
    platform::Control *edit_;
    AppHotKey *record_;
    int installId_;
    QPointer<QObject> filter_;
};

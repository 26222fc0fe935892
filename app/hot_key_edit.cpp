/*
 * Makes an edit control record a key combination instead of text. KeyMessageFilter turns Qt key
 * events on the edit's widget into Windows-style messages, and keyMessage decides what each one
 * does. A press with a modifier goes to buildText, which shows the combination and writes it to
 * the caller's AppHotKey; releases and characters clear combinations that are not usable. The
 * Install button follows that state, and a true return keeps the event from the widget.
 */
#include "app/hot_key_edit.h"

#include "platform/ui/control.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <cstring>

namespace {

// These keys stay with the dialog, so they cannot be part of a hot key.
bool keepsDialogMeaning(WPARAM key)
{
    return key == WPARAM(VK_TAB) || key == WPARAM(VK_ESCAPE) || key == WPARAM(VK_RETURN)
           || key == WPARAM(VK_SPACE);
}

bool isModifierKey(UINT vk)
{
    switch (vk) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU:
    case VK_LSHIFT: case VK_RSHIFT: case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// Turns the Qt key events of the edit's widget into the key messages of a subclassed edit.
class KeyMessageFilter : public QObject {
public:
    KeyMessageFilter(HotKeyEdit *edit, QObject *parent) : QObject(parent), edit_(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        const auto *k = static_cast<QKeyEvent *>(event);
        const bool press = type == QEvent::KeyPress;
        const int vk = platform::keys::vkFromEvent(*k);
        // The Alt key's own press already counts as Alt held.
        const bool alt = (k->modifiers() & Qt::AltModifier) || (press && vk == VK_MENU);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        // Follows the Windows rule: Alt+R is a system key, Ctrl+Alt+R an ordinary one. Alt
        // therefore has to be read from lParam later, not from the message type.
        const bool sys = (alt && !ctrl) || vk == VK_F10;
        const LPARAM lParam = platform::keys::lParamFor(vk, alt, press ? k->isAutoRepeat() : true, !press);
        bool swallowed = false;
        // A key without a virtual-key code sends no key message, but its text is still delivered
        // below.
        if (vk != 0) {
            const UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
            swallowed = edit_->keyMessage(msg, WPARAM(vk), lParam);
        }
        if (press) {
            // keyMessage stands left of the ||, so it runs for every character even after one was
            // swallowed.
            for (QChar ch : k->text())
                swallowed = edit_->keyMessage(sys ? WM_SYSCHAR : WM_CHAR, WPARAM(ch.unicode()), lParam) || swallowed;
        }
        return swallowed;
    }

private:
    HotKeyEdit *edit_;
};

}  // namespace

HotKeyEdit::HotKeyEdit(platform::Dialog *dialog, int editId, AppHotKey *record, int installId)
    : dialog_(dialog), edit_(dialog ? dialog->GetDlgItem(editId) : nullptr), record_(record),
      installId_(installId)
{
    if (edit_ && edit_->widget()) {
        // The widget owns the filter as its parent, while the filter holds a plain pointer back to
        // this object.
        auto *filter = new KeyMessageFilter(this, edit_->widget());
        edit_->widget()->installEventFilter(filter);
        filter_ = filter;
    }
}

HotKeyEdit::~HotKeyEdit()
{
    // Without this, a widget that outlives this object would go on sending key events to a
    // destroyed HotKeyEdit.
    delete filter_.data();
}

// Needs both an all-zero record and the text "None"; without an edit control the answer is false.
bool HotKeyEdit::isClear() const
{
    static const AppHotKey clear{};
    return std::memcmp(record_, &clear, sizeof clear) == 0 && edit_
           && edit_->GetWindowText() == QLatin1String("None");
}

void HotKeyEdit::enableInstall(bool enable)
{
    if (platform::Control *install = dialog_ ? dialog_->GetDlgItem(installId_) : nullptr)
        install->EnableWindow(enable);
}

// Leaves Install enabled, so having no hot key can itself be installed. Callers that do not want
// this disable the button afterwards.
void HotKeyEdit::clearHotKey()
{
    if (edit_)
        edit_->SetWindowText(QStringLiteral("None"));
    if (record_)
        std::memset(static_cast<void *>(record_), 0, sizeof *record_);
    enableInstall(true);
}

// Works in two stages, modifiers first and then the key. Pressing Ctrl, Alt and R in turn shows
// "Ctrl", "Alt+Ctrl" and "Alt+Ctrl+R"; in the first two VirtualKey stays 0 and Install stays
// disabled.
void HotKeyEdit::buildText(WORD flags, UINT vk, LPARAM lParam)
{
    enableInstall(false);
    QString text;
    if (flags & HOTKEY_ALT)
        text = QStringLiteral("Alt");
    if (flags & HOTKEY_CTRL)
        text += text.isEmpty() ? QStringLiteral("Ctrl") : QStringLiteral("+Ctrl");
    if (flags & HOTKEY_SHIFT)
        text += text.isEmpty() ? QStringLiteral("Shift") : QStringLiteral("+Shift");
    if (edit_) {
        edit_->SetWindowText(text);
        edit_->SetSel(0, -1);
    }
    record_->KeyFlags = flags;
    record_->VirtualKey = 0;

    const QString name = platform::GetKeyNameText(lParam).left(30);
    if (name.isEmpty() || isModifierKey(vk))
        return;
    text += QLatin1Char('+') + name;
    record_->VirtualKey = vk;
    if (edit_)
        edit_->SetWindowText(text);
    // Shift alone is too weak a modifier: Shift+R is displayed but cannot be installed, and
    // releasing the key clears it.
    enableInstall(flags != HOTKEY_SHIFT);
    if (edit_)
        edit_->SetSel(0, -1);
    // Thirty bytes fit the 32-byte field, and zeroing it first guarantees the terminator.
    const QByteArray bytes = text.toUtf8().left(30);
    std::memset(record_->Text, 0, sizeof record_->Text);
    std::memcpy(record_->Text, bytes.constData(), size_t(bytes.size()));
}

bool HotKeyEdit::keyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // buildText and isClear use record_ unchecked, so this test protects them.
    if (!record_)
        return false;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD flags = 0;
        if (platform::GetKeyState(VK_CONTROL) < 0)
            flags |= HOTKEY_CTRL;
        if (platform::GetKeyState(VK_SHIFT) < 0)
            flags |= HOTKEY_SHIFT;
        // Bit 29 of lParam is the Windows context code, set while Alt is held.
        if (lParam & (LPARAM(1) << 29))
            flags |= HOTKEY_ALT;
        // Clears the hot key but returns false, so Tab, Escape, Enter and Space still do their
        // usual work in the dialog.
        if (keepsDialogMeaning(wParam)) {
            clearHotKey();
            return false;
        }
        // Plain Backspace erases the key and leaves Install disabled; with a modifier held it is
        // recorded like other keys.
        if (wParam == WPARAM(VK_BACK) && flags == 0) {
            clearHotKey();
            enableInstall(false);
            return true;
        }
        // A key without modifiers is swallowed and changes nothing, so no letters can be typed
        // into the edit.
        if (flags != 0)
            buildText(flags, UINT(wParam), lParam);
        return true;
    }
    // Releasing R after Alt+Ctrl+R keeps the record, since VirtualKey is 0x52. Releasing Alt with
    // no key chosen finds VirtualKey 0 and returns the edit to "None". A Shift-only combination is
    // cleared on WM_KEYUP alone, so the character message that follows its press does not erase
    // it.
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        if (keepsDialogMeaning(wParam))
            return false;
        // A record that is already clear stays as it is, so the character and the release of
        // Backspace do not offer the empty key for installing again.
        if ((record_->VirtualKey == 0 || (record_->KeyFlags == HOTKEY_SHIFT && message == WM_KEYUP))
            && !isClear())
            clearHotKey();
        return true;
    default:
        return false;
    }
}

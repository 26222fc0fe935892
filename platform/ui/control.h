#pragma once
// A dialog control: a small object over one Qt widget, made from a control template (class name,
// styles, text, id). It is not a Window: it belongs to the window whose client area holds it
// (usually a Dialog) and tells that window what happens through WM_COMMAND with
// MAKEWPARAM(id, notification) and the control in lParam, and asks it to measure and draw
// owner-drawn items through WM_MEASUREITEM and WM_DRAWITEM.
//
// Texts keep "&" as written; buttons, labels and group boxes show it as the mnemonic underline
// and "&&" as a literal "&". Multi-line edits give and take their lines separated by CR LF.
// Sorted lists and the find operations compare without regard to case.
#include "platform/res/resource_script.h"
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

class Control;
class DeviceContext;
class Font;
class Window;

// The owner draws one item (a list-box line, an owner-drawn button or static) into `image`, which
// is the item's size; its pixel (0, 0) is rcItem's top-left corner. For ODA_SELECT and
// ODA_FOCUS the image already holds what was drawn before. hDC, when set, is a device context
// over the image whose origin is moved so that rcItem's coordinates reach it directly.
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;      // ODT_*
    UINT CtlID = 0;
    UINT itemID = 0;       // list index; UINT(-1) for an empty list
    UINT itemAction = 0;   // ODA_*
    UINT itemState = 0;    // ODS_*
    Control *hwndItem = nullptr;
    DeviceContext *hDC = nullptr;
    QImage *image = nullptr;
    RECT rcItem;           // in the control's client coordinates
    uintptr_t itemData = 0;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;    // for multi-column lists: the column width
    UINT itemHeight = 0;   // preset to the height of the control's font
    uintptr_t itemData = 0;
};

class Control {
public:
    enum class Kind { Button, Edit, Static, ListBox, ComboBox, ScrollBar, Custom };

    // Makes the control as a child of parent's client area at rect (parent client pixels). The
    // template's rectangle is not used here: the caller converts it. WS_VISIBLE and WS_DISABLED
    // of the style apply.
    static std::unique_ptr<Control> Create(const ControlTemplate &tmpl, Window *parent,
                                           const QRect &rect, const QFont &font);
    ~Control();
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    Kind kind() const;
    QString className() const;   // as the template named it
    int GetDlgCtrlID() const;
    DWORD GetStyle() const;      // the template style with WS_VISIBLE and WS_DISABLED as they are now
    Window *GetParent() const;
    QWidget *widget() const;     // null once the widget is gone
    // The kind of button (BS_TYPEMASK of the style), for Button controls.
    DWORD buttonType() const;
    bool isPushButton() const;   // BS_PUSHBUTTON or BS_DEFPUSHBUTTON

    // ---------------------------------------------------------------- window-like
    void SetWindowText(const QString &text);
    QString GetWindowText() const;
    int GetWindowTextLength() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void ShowWindow(int showCommand);   // SW_HIDE hides, anything else shows
    bool IsWindowVisible() const;       // visible together with its parents
    void SetFocus();
    bool HasFocus() const;
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);   // parent client pixels
    void GetWindowRect(RECT *rect) const;   // screen coordinates
    void GetClientRect(RECT *rect) const;
    QRect geometry() const;                 // parent client coordinates
    void SetFont(const QFont &font, BOOL redraw = TRUE);
    void SetFont(const Font &font, BOOL redraw = TRUE);
    QFont GetFont() const;
    void Invalidate();   // owner-drawn items are asked to draw again

    // ---------------------------------------------------------------- buttons
    void SetCheck(UINT state);   // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
    UINT GetCheck() const;
    // Clicks as a real click would: an automatic button changes its state, the owner receives
    // BN_CLICKED. Nothing happens to a disabled button.
    void Click();
    void SetDefaultLook(bool isDefault);   // the default push button's frame

    // ---------------------------------------------------------------- edits (and combo edits)
    void SetSel(int start, int end, BOOL noScroll = FALSE);   // end -1: to the end
    void GetSel(int *start, int *end) const;
    void LimitText(int maxChars);   // 0: no limit of its own
    void ReplaceSel(const QString &text);
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    void Undo();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    int GetLineCount() const;
    QString GetLine(int line) const;

    // ---------------------------------------------------------------- list and combo boxes
    // Results are indices, counts or LB_ERR (-1, the same as CB_ERR).
    int AddString(const QString &text);                // sorted lists insert in order
    int InsertString(int index, const QString &text);  // -1: at the end; never sorted
    int DeleteString(int index);                       // the count left
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);   // -1 clears the selection; out of range: LB_ERR, cleared
    QString GetText(int index) const;   // LB_GETTEXT / CB_GETLBTEXT; empty when out of range
    int GetTextLen(int index) const;    // LB_ERR when out of range
    // Searches start after `start` (-1: from the first) and wrap around.
    int FindString(int start, const QString &prefix) const;
    int FindStringExact(int start, const QString &text) const;
    int SelectString(int start, const QString &prefix);
    int SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;   // LB_ERR as a value when out of range
    // Tab stops in dialog units of the control's font (LBS_USETABSTOPS); none: every 32 units,
    // one: every n units.
    bool SetTabStops(const std::vector<int> &stops);
    // LB_DIR: adds the entries matching pattern (a file pattern, optionally with a folder):
    // files, "[folder]" with DDL_DIRECTORY, "[-c-]" drives with DDL_DRIVES; DDL_EXCLUSIVE lists
    // only the kinds asked for. Returns the index of the last entry added, or LB_ERR.
    int Dir(UINT attributes, const QString &pattern);
    // Multiple-selection lists.
    int SetItemSel(int index, bool select);   // index -1: every item
    int GetItemSel(int index) const;          // > 0 when selected, LB_ERR when out of range
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    void SetColumnWidth(int width);   // multi-column lists
    int SetItemHeight(int index, int height);
    int GetItemHeight(int index) const;
    // Combo boxes.
    void ShowDropDown(bool show);
    bool GetDroppedState() const;

    // ---------------------------------------------------------------- statics and scroll bars
    void SetIcon(const QImage &icon);     // SS_ICON: shown at its own size
    void SetBitmap(const QImage &bitmap);
    QImage GetImage() const;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;

    // The drive letters that Dir lists with DDL_DRIVES, lower case ("c" is the root); the
    // default lists the drive table's letters.
    static void setDriveLetters(std::function<QStringList()> lister);

    // The text a label shows for a Windows text: "&&" becomes "&", a single "&" is dropped.
    static QString stripMnemonic(const QString &text);
    // Base units of a font as dialogs measure them: the rounded average width of "A".."Z",
    // "a".."z" and the font's height.
    static SIZE baseUnitsOf(const QFont &font);

    // Used by dialogs: the control a label's mnemonic moves the focus to.
    void setLabelBuddy(QWidget *buddy);

    // Internal: used by the widgets behind controls.
    struct Private;
    Private *d_func() const { return d.get(); }

private:
    Control();
    std::unique_ptr<Private> d;
};

}  // namespace platform

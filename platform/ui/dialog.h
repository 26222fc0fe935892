#pragma once
// A dialog box built from a dialog template: a window of the template's style and caption whose
// controls are made from the template's control lines, placed in dialog units converted with
// the dialog font's base units (MapDialogRect). Modal dialogs run their own event loop with the
// owner disabled; Enter presses the default push button, Esc and the close box are IDCANCEL.
//
// Tests set a modal hook: DoModal then creates and initialises the dialog, hands it to the
// hook, which acts through the control API, and returns without an event loop.
#include "platform/res/resource_script.h"
#include "platform/ui/control.h"
#include "platform/ui/window.h"

#include <QFont>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// A visible child control of a template built in code; style adds to WS_CHILD | WS_VISIBLE.
ControlTemplate controlTemplate(const QString &cls, int id, const QString &text, int x, int y, int cx, int cy,
                                DWORD style);

class Dialog : public Window {
public:
    // The template is looked up in resources() when the dialog is made; a template that does
    // not exist makes DoModal return -1 and Create fail.
    explicit Dialog(const ResId &templateId, Window *owner = nullptr);
    explicit Dialog(const DialogTemplate &tmpl, Window *owner = nullptr);
    ~Dialog() override;

    // Runs the dialog modally and returns what EndDialog was given (-1 when it could not be
    // made). The window is destroyed before DoModal returns.
    int DoModal();
    // Makes a modeless dialog; it is shown when the template has WS_VISIBLE.
    bool Create();
    // The same, with the window made at `rect` (outer, in screen coordinates) instead of the
    // template's size and place. The font is then measured only once something needs it (a
    // control, dialog units): a dialog without controls made so does no text work.
    bool Create(const RECT &rect);
    // Ends a modal dialog with this result; a modeless one is hidden.
    void EndDialog(int result);
    bool isModal() const;
    bool hasEnded() const;

    // ---------------------------------------------------------------- handlers
    // Called once the controls exist. TRUE: the first WS_TABSTOP control gets the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // IDOK and IDCANCEL clicks (and accelerators) go to OnOK and OnCancel.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void OnDrawItem(int controlId, DRAWITEMSTRUCT *dis) {}
    virtual void OnMeasureItem(int controlId, MEASUREITEMSTRUCT *mis) {}
    void OnClose() override;   // the close box is Cancel
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---------------------------------------------------------------- controls
    Control *GetDlgItem(int id) const;
    // The controls in z-order (the template's order, run-time controls where they were put).
    std::vector<Control *> controls() const;
    // Adds a control at run time at the template's rectangle moved by offset (pixels), after
    // `insertAfter` in the z-order and the tab order (null: at the end).
    Control *CreateControl(const ControlTemplate &tmpl, QPoint offset, Control *insertAfter = nullptr);
    Control *CreateControl(const ControlTemplate &tmpl, QPoint offset, QWidget *insertAfter);
    void DestroyControl(Control *control);
    // Gives every label and group box whose text carries a mnemonic the control after it as the
    // target of that mnemonic; again after such texts changed.
    void linkLabels();

    void SetDlgItemText(int id, const QString &text);
    QString GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // Leading spaces are skipped and the digits read up to the first other character; out of
    // the 32-bit range, or no digits: 0 with translated FALSE.
    UINT GetDlgItemInt(int id, BOOL *translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    void SetDefID(int id);
    int GetDefID() const;   // the default push button's id, IDOK when there is none
    void GotoDlgCtrl(Control *control);

    // ---------------------------------------------------------------- dialog units
    // Dialog units to pixels: x * baseX / 4 and y * baseY / 8, rounded as MulDiv rounds.
    void MapDialogRect(RECT *rect) const;
    static void mapDialogUnits(RECT *rect, SIZE baseUnits);
    SIZE baseUnits() const;
    QFont dialogFont() const;
    const DialogTemplate *dialogTemplate() const;

    // The font of a template (its FONT line, or 8-point "MS Sans Serif") as a Qt font.
    static QFont fontOf(const DialogTemplate &tmpl);
    static int mulDiv(int number, int numerator, int denominator);

    // ---------------------------------------------------------------- test hook
    using ModalHook = std::function<int(Dialog &)>;
    // While set, DoModal hands the initialised, shown dialog to the hook instead of running an
    // event loop. The result is EndDialog's when the hook called it, else the hook's return
    // value. Returns the previous hook.
    static ModalHook setModalHook(ModalHook hook);

    // Key handling of dialogs, used by the application's key filter: Enter, Esc. Returns true
    // when the key was taken.
    bool handleDialogKey(int qtKey, Qt::KeyboardModifiers modifiers, QWidget *focus);
    static Dialog *dialogOfWidget(QWidget *topLevel);

private:
    bool create(const RECT *rect);
    bool createDialogWindow(const RECT *rect = nullptr);
    void measureFont() const;
    RECT templateRect(DWORD style, DWORD exStyle, Window *owner) const;
    Control *addControl(const ControlTemplate &tmpl, const QRect &rect, int position, QWidget *tabAfter);
    void clearControls();

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace platform

/*
 * Turns a dialog template into a live window with its controls, runs it modally or modelessly, and
 * gives typed access to the controls by id. Both ways of running share one creation path: measure
 * the font, make the hidden window, add the controls, link the labels, then send WM_INITDIALOG. A
 * modal run then waits in a hook or a local event loop until EndDialog or WM_DESTROY marks the
 * dialog ended. Keys arrive through one application-wide event filter, which finds the dialog in a
 * map keyed by top-level widget, so that map must follow each window's creation and destruction.
 */
#include "platform/ui/dialog.h"

#include "platform/gdi/font.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace platform {

namespace {

// An entry is added when the window is created and removed on WM_DESTROY or in the destructor. A
// stale entry would send keys to a dead Dialog.
std::map<QWidget *, Dialog *> &dialogWidgets()
{
    static std::map<QWidget *, Dialog *> map;
    return map;
}

Dialog::ModalHook &modalHook()
{
    static Dialog::ModalHook hook;
    return hook;
}

// Enter and Esc in a dialog act on the dialog before the focused control sees them.
class DialogKeyFilter : public QObject {
public:
    // The filter sits on the application, so it sees key presses for objects outside dialogs too;
    // those return false and go on as usual. Returning true consumes the key, and the focused
    // widget then never receives it. The isWidgetType test is what makes the cast below valid.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        Dialog *dialog = Dialog::dialogOfWidget(widget->window());
        if (!dialog)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        return dialog->handleDialogKey(key->key(), key->modifiers(), widget);
    }
};

// A single "&" before a character; "&&" is a literal ampersand.
bool hasMnemonic(const QString &text)
{
    // The scan stops one short of the end, so a trailing "&" does not count. In "Save && &Exit"
    // the pair at 5 and 6 is skipped as a whole, and the "&" at 8 before "E" gives true.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return true;
        ++i;
    }
    return false;
}

// The character after a single "&", or a null character.
QChar mnemonicOf(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1];
        ++i;
    }
    return QChar();
}

// Without an application object nothing is installed and the pointer stays null, so the next
// dialog created tries again.
void installKeyFilter()
{
    static DialogKeyFilter *filter = nullptr;
    if (!filter && qApp) {
        filter = new DialogKeyFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

}  // namespace

// Position and size are in dialog units, as in a resource template. WS_CHILD and WS_VISIBLE are
// added here, so callers pass just the styles particular to the control.
ControlTemplate controlTemplate(const QString &cls, int id, const QString &text, int x, int y, int cx, int cy,
                                DWORD style)
{
    ControlTemplate c;
    c.className = cls;
    c.id = id;
    c.text = text;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.style = WS_CHILD | WS_VISIBLE | style;
    return c;
}

struct Dialog::Private {
    std::optional<DialogTemplate> tmpl;
    // Not owned, and it may die before the dialog does; it is checked with IsLiveWindow before
    // use.
    Window *owner = nullptr;
    QFont font;
    // With a base of 4 by 8 one dialog unit is one pixel, which is what mapping yields when there
    // is no template to measure.
    SIZE base{4, 8};
    bool measured = false;   // font and base are those of the template
    std::vector<std::unique_ptr<Control>> controls;
    // Tells EndDialog whether DoModal will clean up or the window just has to be hidden.
    bool modal = false;
    bool ended = false;
    int result = 0;
    // Points at the loop on DoModal's stack, and is set only while that loop is in use.
    QEventLoop *loop = nullptr;
    // 0 means no default button was named; GetDefID then answers IDOK.
    int defId = 0;
    // Turns null by itself when Qt deletes the widget, so it cannot be relied on alone to find the
    // map entry.
    QPointer<QWidget> registered;
};

Dialog::Dialog(const ResId &templateId, Window *owner) : d(std::make_unique<Private>())
{
    // The template is copied. An unknown id leaves tmpl empty, which shows up later as a failed
    // creation, not here.
    d->owner = owner;
    if (const DialogTemplate *found = resources().dialog(templateId))
        d->tmpl = *found;
}

Dialog::Dialog(const DialogTemplate &tmpl, Window *owner) : d(std::make_unique<Private>())
{
    d->owner = owner;
    d->tmpl = tmpl;
}

Dialog::~Dialog()
{
    if (d->registered)
        dialogWidgets().erase(d->registered.data());
    // If the widget has already gone, the pointer above is null while its map entry may remain, so
    // entries are also looked for by dialog. erase returns the next iterator, which keeps the walk
    // valid.
    for (auto it = dialogWidgets().begin(); it != dialogWidgets().end();) {
        if (it->second == this)
            it = dialogWidgets().erase(it);
        else
            ++it;
    }
    clearControls();
}

// ---------------------------------------------------------------------------- dialog units

int Dialog::mulDiv(int number, int numerator, int denominator)
{
    // Rounds to nearest with halves away from zero: 7 * 6 / 4 is 10.5 and gives 11, and -7 gives
    // -11. A zero denominator gives -1.
    if (denominator == 0)
        return -1;
    // The 64-bit product of two ints cannot overflow. Signs are taken off first because integer
    // division truncates toward zero, and adding half the denominator rounds correctly only for
    // positive values.
    const int64_t product = int64_t(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t absProduct = product < 0 ? -product : product;
    const int64_t absDenominator = denominator < 0 ? -int64_t(denominator) : denominator;
    int64_t result = (absProduct + absDenominator / 2) / absDenominator;
    if (negative)
        result = -result;
    return int(std::clamp<int64_t>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QFont Dialog::fontOf(const DialogTemplate &tmpl)
{
    const QString face = tmpl.faceName.isEmpty() ? QStringLiteral("MS Sans Serif") : tmpl.faceName;
    const int points = tmpl.pointSize > 0 ? tmpl.pointSize : 8;
    LOGFONT logFont;
    // 8 points give 768 / 72 = 10.67, rounded to 11, so lfHeight is -11.
    logFont.lfHeight = -mulDiv(points, 96, 72);   // the character height at 96 dpi
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    // Cut to LF_FACESIZE - 1 bytes, so a long face name cannot overrun the array or take the place
    // of its terminator.
    const QByteArray name = face.toLatin1().left(LF_FACESIZE - 1);
    std::memcpy(logFont.lfFaceName, name.constData(), size_t(name.size()));
    Font font;
    font.CreateFontIndirect(logFont);
    return font.qfont();
}

void Dialog::measureFont() const
{
    // Measured on first need and kept until createDialogWindow clears the flag. Without a template
    // the font and base keep their defaults.
    if (d->measured || !d->tmpl)
        return;
    d->font = fontOf(*d->tmpl);
    d->base = Control::baseUnitsOf(d->font);
    d->measured = true;
}

void Dialog::MapDialogRect(RECT *rect) const
{
    measureFont();
    mapDialogUnits(rect, d->base);
}

void Dialog::mapDialogUnits(RECT *rect, SIZE base)
{
    if (!rect)
        return;
    // Horizontal units are quarters of the base width, vertical ones eighths of the base height.
    // Edges are converted, not sizes: with a base width of 6, left 1 and right 2 become 2 and 3, a
    // width of 1, whereas controls convert x and cx separately and would get a width of 2.
    rect->left = mulDiv(rect->left, base.cx, 4);
    rect->right = mulDiv(rect->right, base.cx, 4);
    rect->top = mulDiv(rect->top, base.cy, 8);
    rect->bottom = mulDiv(rect->bottom, base.cy, 8);
}

SIZE Dialog::baseUnits() const
{
    measureFont();
    return d->base;
}

QFont Dialog::dialogFont() const
{
    measureFont();
    return d->font;
}
const DialogTemplate *Dialog::dialogTemplate() const { return d->tmpl ? &*d->tmpl : nullptr; }

// ---------------------------------------------------------------------------- creation

// The window's outer rectangle as the template places it, in the measured dialog units.
RECT Dialog::templateRect(DWORD style, DWORD exStyle, Window *owner) const
{
    // Needs a template and a measured base; createDialogWindow sees to both before calling.
    const DialogTemplate &t = *d->tmpl;
    const int clientWidth = mulDiv(t.cx, d->base.cx, 4);
    const int clientHeight = mulDiv(t.cy, d->base.cy, 8);
    // The template's size is that of the client area, so the frame is added around it.
    const RECT insets = FrameInsets(style, exStyle);
    const int width = clientWidth + insets.left + insets.right;
    const int height = clientHeight + insets.top + insets.bottom;

    int x = mulDiv(t.x, d->base.cx, 4);
    int y = mulDiv(t.y, d->base.cy, 8);
    // A child keeps its converted position as it is: no centring and no fitting to the screen.
    if (!(style & WS_CHILD)) {
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        if (style & DS_CENTER) {
            x = (screenWidth - width) / 2;
            y = (screenHeight - height) / 2;
        } else if (owner && !(style & DS_ABSALIGN) && t.x == 0 && t.y == 0) {
            // A template at 0, 0 is centred over its owner: with an owner from 100 to 500 and a
            // dialog 200 wide, x is 100 + (400 - 200) / 2 = 200.
            RECT ownerRect;
            owner->GetWindowRect(&ownerRect);
            x = ownerRect.left + (ownerRect.Width() - width) / 2;
            y = ownerRect.top + (ownerRect.Height() - height) / 2;
        } else if (owner && !(style & DS_ABSALIGN)) {
            // Any other position counts from the owner's client area, unless DS_ABSALIGN makes it
            // a screen position.
            POINT origin{0, 0};
            owner->ClientToScreen(&origin);
            x += origin.x;
            y += origin.y;
        }
        // A dialog is always placed wholly on the screen.
        x = std::max(0, std::min(x, screenWidth - width));
        // The max with 0 comes last, so a dialog larger than the screen starts at its top left
        // corner and overflows to the right and bottom.
        y = std::max(0, std::min(y, screenHeight - height));
    }
    return RECT{x, y, x + width, y + height};
}

bool Dialog::createDialogWindow(const RECT *given)
{
    if (!d->tmpl || IsWindow())
        return false;
    installKeyFilter();
    const DialogTemplate &t = *d->tmpl;
    // Forces a fresh measurement for each window. With a given rectangle and no controls it is put
    // off until something asks for units.
    d->measured = false;
    // The template's size and its controls are in dialog units.
    if (!given || !t.controls.empty())
        measureFont();
    d->ended = false;
    d->result = 0;

    // The window stays hidden until its controls exist and WM_INITDIALOG has run; the callers show
    // it afterwards.
    const DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    Window *owner = Window::IsLiveWindow(d->owner) ? d->owner : nullptr;
    const RECT rect = given ? *given : templateRect(style, exStyle, owner);
    if (!CreateEx(exStyle, t.caption, style, rect, owner, 0))
        return false;
    // A class background names a system colour as its index plus one.
    SetClassBackground(COLOR_BTNFACE + 1);
    d->registered = widget();
    if (widget())
        dialogWidgets()[widget()] = this;

    d->defId = 0;
    // The first BS_DEFPUSHBUTTON in template order sets the default id. A control that cannot be
    // made is passed over and the rest still follow.
    for (const ControlTemplate &ct : t.controls) {
        const QRect r(mulDiv(ct.x, d->base.cx, 4), mulDiv(ct.y, d->base.cy, 8),
                      mulDiv(ct.cx, d->base.cx, 4), mulDiv(ct.cy, d->base.cy, 8));
        Control *control = addControl(ct, r, int(d->controls.size()), nullptr);
        if (control && d->defId == 0 && control->kind() == Control::Kind::Button &&
            control->buttonType() == BS_DEFPUSHBUTTON)
            d->defId = ct.id;
    }
    // Must wait until the controls all exist, since a label is linked to one that comes after it.
    linkLabels();

    auto firstTabStop = [this]() -> Control * {
        for (Control *c : controls())
            if ((c->GetStyle() & WS_TABSTOP) && (c->GetStyle() & WS_VISIBLE) && !(c->GetStyle() & WS_DISABLED))
                return c;
        return nullptr;
    };
    // wParam carries the control that would get the focus. A zero answer means the initialisation
    // has placed the focus itself, so it is left there.
    const LRESULT setFocus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop()), 0);
    // Looked for again: the initialisation may have enabled or hidden controls.
    if (setFocus && IsWindow())
        if (Control *first = firstTabStop()) {
            first->SetFocus();
            // As the dialog manager does, an edit given the first focus has its text selected,
            // so that typing replaces what it offers.
            if (first->kind() == Control::Kind::Edit)
                first->SetSel(0, -1);
        }
    // The initialisation may have destroyed the window, which counts as a failed creation.
    return IsWindow();
}

Control *Dialog::addControl(const ControlTemplate &tmpl, const QRect &rect, int position, QWidget *tabAfter)
{
    measureFont();
    std::unique_ptr<Control> control = Control::Create(tmpl, this, rect, d->font);
    if (!control)
        return nullptr;
    // The list takes ownership on insertion; the plain pointer stays valid until the control is
    // destroyed or the list cleared.
    Control *raw = control.get();
    position = std::clamp(position, 0, int(d->controls.size()));
    d->controls.insert(d->controls.begin() + position, std::move(control));
    // Qt cannot link the tab order of widgets in different windows, so those are left alone.
    if (tabAfter && raw->widget() && tabAfter->window() == raw->widget()->window()) {
        // Qt leaves the order alone when either widget takes no focus; the chain still holds
        // them, so they are put in place for the moment they are linked.
        const Qt::FocusPolicy afterPolicy = tabAfter->focusPolicy();
        const Qt::FocusPolicy newPolicy = raw->widget()->focusPolicy();
        if (afterPolicy == Qt::NoFocus)
            tabAfter->setFocusPolicy(Qt::TabFocus);
        if (newPolicy == Qt::NoFocus)
            raw->widget()->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(tabAfter, raw->widget());
        tabAfter->setFocusPolicy(afterPolicy);
        raw->widget()->setFocusPolicy(newPolicy);
        if (tabAfter->parentWidget() == raw->widget()->parentWidget())
            raw->widget()->stackUnder(tabAfter);
    }
    return raw;
}

void Dialog::linkLabels()
{
    // The mnemonic of a label or a group box moves the focus to the control after it.
    for (size_t i = 0; i < d->controls.size(); ++i) {
        Control *label = d->controls[i].get();
        const bool framing = label->kind() == Control::Kind::Button && label->buttonType() == BS_GROUPBOX;
        if ((label->kind() != Control::Kind::Static && !framing) || !hasMnemonic(label->GetWindowText()))
            continue;
        // Statics and group boxes are passed over, as are controls whose widget is gone. For
        // "&Name", a plain hint label and an edit, the buddy of "&Name" is the edit; with nothing
        // suitable after it the buddy is null.
        QWidget *buddy = nullptr;
        for (size_t j = i + 1; j < d->controls.size() && !buddy; ++j) {
            Control *next = d->controls[j].get();
            if (next->kind() == Control::Kind::Static ||
                (next->kind() == Control::Kind::Button && next->buttonType() == BS_GROUPBOX))
                continue;
            buddy = next->widget();
        }
        label->setLabelBuddy(buddy);
    }
}

void Dialog::clearControls()
{
    // Widgets first lose their owner pointers, then go.
    std::vector<std::unique_ptr<Control>> gone;
    // The list is already empty when the controls are destroyed, so a lookup made during their
    // destruction finds none of them.
    gone.swap(d->controls);
    gone.clear();
}

Control *Dialog::CreateControl(const ControlTemplate &tmpl, QPoint offset, Control *insertAfter)
{
    return CreateControl(tmpl, offset, insertAfter ? insertAfter->widget() : static_cast<QWidget *>(nullptr));
}

Control *Dialog::CreateControl(const ControlTemplate &tmpl, QPoint offset, QWidget *insertAfter)
{
    if (!IsWindow())
        return nullptr;
    measureFont();
    QRect r(mulDiv(tmpl.x, d->base.cx, 4), mulDiv(tmpl.y, d->base.cy, 8), mulDiv(tmpl.cx, d->base.cx, 4),
            mulDiv(tmpl.cy, d->base.cy, 8));
    // The offset is in pixels and is added after the conversion from dialog units.
    r.translate(offset);
    // Without insertAfter, or when no control here owns that widget, the new control goes to the
    // end of the list.
    int position = int(d->controls.size());
    if (insertAfter) {
        for (size_t i = 0; i < d->controls.size(); ++i)
            if (d->controls[i]->widget() == insertAfter)
                position = int(i) + 1;
    }
    Control *control = addControl(tmpl, r, position, insertAfter);
    // Done for the whole list again, because the new control may now be the one that follows an
    // existing label.
    linkLabels();
    return control;
}

void Dialog::DestroyControl(Control *control)
{
    // Compared by address alone, so a null pointer or another dialog's control is simply ignored.
    auto it = std::find_if(d->controls.begin(), d->controls.end(),
                           [control](const std::unique_ptr<Control> &c) { return c.get() == control; });
    if (it == d->controls.end())
        return;
    // Taken out of the list first and destroyed on return, when the list no longer mentions it.
    std::unique_ptr<Control> gone = std::move(*it);
    d->controls.erase(it);
}

// ---------------------------------------------------------------------------- running

int Dialog::DoModal()
{
    if (IsWindow())
        return -1;
    // Set before creation because OnInitDialog may already call EndDialog, which acts on this
    // flag.
    d->modal = true;
    if (!createDialogWindow()) {
        d->modal = false;
        if (IsWindow())
            DestroyWindow();
        return -1;
    }
    Window *owner = Window::IsLiveWindow(d->owner) ? d->owner : nullptr;
    // An owner that was already disabled is left so, and is not enabled afterwards either.
    const bool disableOwner = owner && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(false);
    // A dialog ended during WM_INITDIALOG is never shown; its result is returned straight away.
    if (!d->ended && IsWindow()) {
        ShowWindow(SW_SHOWNORMAL);
        // A copy is called, so the hook may be replaced while it runs. Its return value is the
        // result only if the dialog was not ended meanwhile.
        if (ModalHook hook = modalHook()) {
            const int hookResult = hook(*this);
            if (!d->ended)
                d->result = hookResult;
            d->ended = true;
        } else {
            QEventLoop loop;
            d->loop = &loop;
            // Showing the window can run code that ends the dialog, and a quit() made before
            // exec() is lost, so the state is tested again.
            if (!d->ended && IsWindow())
                loop.exec(QEventLoop::DialogExec);
            d->loop = nullptr;
        }
    }
    // The owner comes back before the dialog goes, so that it is activated again.
    if (disableOwner && Window::IsLiveWindow(owner))
        owner->EnableWindow(true);
    if (IsWindow()) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    // The controls are gone once DoModal returns, so their values must be read before then, for
    // instance in OnOK.
    clearControls();
    d->modal = false;
    return d->result;
}

bool Dialog::Create() { return create(nullptr); }

bool Dialog::Create(const RECT &rect) { return create(&rect); }

bool Dialog::create(const RECT *rect)
{
    if (IsWindow())
        return false;
    d->modal = false;
    if (!createDialogWindow(rect)) {
        if (IsWindow())
            DestroyWindow();
        return false;
    }
    // Reads the template's own style, from which WS_VISIBLE was not removed.
    if (d->tmpl->style & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    return true;
}

void Dialog::EndDialog(int result)
{
    // A modal dialog only records the result and stops its loop, and DoModal hides and destroys
    // the window. A modeless one is hidden but still exists, so its owner has to destroy it.
    d->result = result;
    d->ended = true;
    if (d->modal) {
        if (d->loop)
            d->loop->quit();
    } else if (IsWindow()) {
        ShowWindow(SW_HIDE);
    }
}

bool Dialog::isModal() const { return d->modal; }
bool Dialog::hasEnded() const { return d->ended; }

Dialog::ModalHook Dialog::setModalHook(ModalHook hook)
{
    // The previous hook is handed back so that it can be restored; setting an empty one returns
    // DoModal to its event loop.
    ModalHook previous = std::move(modalHook());
    modalHook() = std::move(hook);
    return previous;
}

// ---------------------------------------------------------------------------- messages

BOOL Dialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Other ids and notification codes return FALSE. An override that does not pass OK and Cancel
    // on to this method loses OnOK and OnCancel.
    if (code == BN_CLICKED || code == 1) {
        if (id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}

void Dialog::OnClose()
{
    // Closing takes the same route as Esc, so one OnCancel serves both. lParam is null when the
    // dialog has no Cancel control.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_DRAWITEM:
        OnDrawItem(int(wParam), reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem(int(wParam), reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
        return TRUE;
    case WM_DESTROY: {
        const LRESULT result = Window::WindowProc(message, wParam, lParam);
        if (d->registered)
            dialogWidgets().erase(d->registered.data());
        d->registered = nullptr;
        // A window destroyed without EndDialog counts as cancelled. A result set earlier is kept,
        // since ended is then already true.
        if (!d->ended) {
            d->ended = true;
            d->result = IDCANCEL;
        }
        // Without this DoModal would go on waiting for a window that no longer exists.
        if (d->loop)
            d->loop->quit();
        return result;
    }
    default:
        return Window::WindowProc(message, wParam, lParam);
    }
}

bool Dialog::handleDialogKey(int qtKey, Qt::KeyboardModifiers modifiers, QWidget *focus)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // The focus may be on a widget inside the control, such as the edit field of a combo box, so
    // ancestors count too.
    Control *focused = nullptr;
    for (Control *c : controls())
        if (c->widget() && (c->widget() == focus || c->widget()->isAncestorOf(focus)))
            focused = c;
    if (qtKey == Qt::Key_Escape) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
        return true;
    }
    // While a button has the focus nothing is typed, so a plain letter or digit is the mnemonic
    // of a button, as Alt with it would be.
    const bool letterOrDigit = (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9);
    if (letterOrDigit && !(modifiers & Qt::ShiftModifier) && (!focused || focused->kind() == Control::Kind::Button)) {
        for (Control *c : controls()) {
            if (c->kind() != Control::Kind::Button || !c->IsWindowVisible() || !c->IsWindowEnabled())
                continue;
            // Qt's codes for letters and digits equal their upper-case characters: "&Yes" gives
            // "Y", which matches Key_Y. The first visible, enabled button that matches is clicked.
            if (mnemonicOf(c->GetWindowText()).toUpper().unicode() != qtKey)
                continue;
            c->SetFocus();
            c->Click();
            return true;
        }
    }
    if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter)
        return false;
    // Such an edit takes Enter as a new line; a multi-line edit without ES_WANTRETURN lets it
    // through to the default button.
    if (focused && focused->kind() == Control::Kind::Edit && (focused->GetStyle() & ES_MULTILINE) &&
        (focused->GetStyle() & ES_WANTRETURN))
        return false;
    if (focused && focused->kind() == Control::Kind::Button &&
        (focused->isPushButton() || focused->buttonType() == BS_OWNERDRAW)) {
        focused->Click();   // a focused push button is the default one for the moment
        return true;
    }
    const int id = GetDefID();
    Control *button = GetDlgItem(id);
    // Enter on a disabled default button is swallowed without a command. If no control has the id
    // the command is still sent, so a dialog without an OK button still reaches OnOK.
    if (button && !button->IsWindowEnabled())
        return true;
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
}

Dialog *Dialog::dialogOfWidget(QWidget *topLevel)
{
    auto it = dialogWidgets().find(topLevel);
    return it == dialogWidgets().end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------- controls

Control *Dialog::GetDlgItem(int id) const
{
    // When several controls share an id, the first in list order is returned.
    for (const auto &c : d->controls)
        if (c->GetDlgCtrlID() == id)
            return c.get();
    return nullptr;
}

std::vector<Control *> Dialog::controls() const
{
    // The list is a copy, so callers may add or destroy controls while walking it, but a pointer
    // to a destroyed control must not be used.
    std::vector<Control *> list;
    list.reserve(d->controls.size());
    for (const auto &c : d->controls)
        list.push_back(c.get());
    return list;
}

void Dialog::SetDlgItemText(int id, const QString &text)
{
    if (Control *c = GetDlgItem(id))
        c->SetWindowText(text);
}

QString Dialog::GetDlgItemText(int id) const
{
    Control *c = GetDlgItem(id);
    return c ? c->GetWindowText() : QString();
}

void Dialog::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // 0xFFFFFFFF is written as "-1" when signed and as "4294967295" when not.
    SetDlgItemText(id, isSigned ? QString::number(int32_t(value)) : QString::number(value));
}

UINT Dialog::GetDlgItemInt(int id, BOOL *translated, BOOL isSigned) const
{
    // Cleared first, so each early return reports failure. It is the only way to tell a failed 0
    // from a typed one.
    if (translated)
        *translated = FALSE;
    Control *c = GetDlgItem(id);
    if (!c)
        return 0;
    const QString text = c->GetWindowText();
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        // An unsigned read refuses any minus sign, even in "-0".
        if (text[i] == '-' && !isSigned)
            return 0;
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    qsizetype digits = 0;
    // Reading stops at the first character that is not a digit, so " 12ab" gives 12 and counts as
    // translated.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i].unicode() - '0');
        // Stopping just past the 32-bit range keeps the multiplication above from overflowing on
        // long input; the exact limits are tested below.
        if (value > int64_t(0xFFFFFFFFu) + 1)
            return 0;   // out of range however many digits follow
        ++i;
        ++digits;
    }
    if (digits == 0)
        return 0;
    if (negative)
        value = -value;
    const bool fits = isSigned ? (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
                               : (value >= 0 && value <= int64_t(0xFFFFFFFFu));
    if (!fits)
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative value comes back as its 32-bit pattern, -1 as 0xFFFFFFFF; the caller casts it to
    // a signed type.
    return UINT(uint32_t(int64_t(value)));
}

void Dialog::CheckDlgButton(int id, UINT check)
{
    if (Control *c = GetDlgItem(id))
        c->SetCheck(check);
}

UINT Dialog::IsDlgButtonChecked(int id) const
{
    Control *c = GetDlgItem(id);
    // A missing control reads as unchecked.
    return c ? c->GetCheck() : BST_UNCHECKED;
}

void Dialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // The group is chosen by id, both ends included, not by list position or kind of button. A
    // checkId outside the range clears the whole group.
    for (const auto &c : d->controls) {
        const int id = c->GetDlgCtrlID();
        if (id >= firstId && id <= lastId)
            c->SetCheck(id == checkId ? BST_CHECKED : BST_UNCHECKED);
    }
}

void Dialog::SetDefID(int id)
{
    // The old button loses its frame before defId changes, because GetDefID reads that field. With
    // no default set, this is the IDOK button.
    if (Control *old = GetDlgItem(GetDefID()))
        old->SetDefaultLook(false);
    d->defId = id;
    if (Control *now = GetDlgItem(id))
        now->SetDefaultLook(true);
}

int Dialog::GetDefID() const { return d->defId != 0 ? d->defId : IDOK; }

void Dialog::GotoDlgCtrl(Control *control)
{
    if (control)
        control->SetFocus();
}

}  // namespace platform

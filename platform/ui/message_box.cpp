/*
 * Turns a text, a caption and MB_ flags into a modal dialog and returns the id of the chosen
 * button. The public calls fill a request and hand it to the current prompter; the default one
 * comes back to showMessageBoxDialog, which builds a template, runs MessageBoxDialog on it and
 * maps the result to one of the offered ids. The button table in choicesOf is read both for the
 * layout and for the answers, so the two agree on the buttons and on what Esc means.
 */
#include "platform/ui/message_box.h"

#include "platform/res/resource_script.h"
#include "platform/ui/application.h"
#include "platform/ui/prompter.h"
#include "platform/ui/window.h"

#include "platform/ui/control.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform {

int MessageBox(Window *owner, const QString &text, const QString &caption, UINT flags)
{
    MessageBoxRequest request;
    // An owner that is no longer live becomes null, so the prompter gets no dangling window
    // pointer.
    request.owner = Window::IsLiveWindow(owner) ? owner : nullptr;
    request.text = text;
    request.caption = caption.isNull() ? QStringLiteral("Error") : caption;
    request.flags = flags;
    return prompter().messageBox(request);
}

int AfxMessageBox(const QString &text, UINT flags)
{
    // Owned by the main window once it is shown, so the box stays above it.
    Window *owner = GetMainWindow();
    if (owner && !owner->IsWindowVisible())
        owner = nullptr;
    return MessageBox(owner, text, QStringLiteral("QorDock"), flags);
}

int AfxMessageBox(UINT stringId, UINT flags)
{
    // A number with no string gives an empty text, and the box is still shown.
    return AfxMessageBox(resources().string(int(stringId)).value_or(QString()), flags);
}

namespace {

// The icon's id has to differ from the button ids, since OnInitDialog and OnCommand look controls
// up by id.
constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;

struct Choice {
    int id;
    const char *text;
};

// The buttons of each MB_ type in their order, and what Esc and the close box answer (0: they
// do nothing, the user has to choose).
std::vector<Choice> choicesOf(UINT flags, int *escapeId)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: *escapeId = IDCANCEL; return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        *escapeId = 0;
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        *escapeId = IDCANCEL;
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    // Yes/No has no neutral answer, so escapeId is 0: the template then leaves out the close box
    // and OnCommand swallows Esc.
    case MB_YESNO: *escapeId = 0; return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: *escapeId = IDCANCEL; return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    // With a single OK button, Esc gives the same answer as the button.
    default: *escapeId = IDOK; return {{IDOK, "OK"}};
    }
}

// Flags without a known icon give a null image, which showMessageBoxDialog reads as a box without
// an icon column.
QImage iconOf(UINT flags)
{
    QStyle::StandardPixmap which;
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: which = QStyle::SP_MessageBoxCritical; break;
    case MB_ICONQUESTION: which = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONEXCLAMATION: which = QStyle::SP_MessageBoxWarning; break;
    case MB_ICONASTERISK: which = QStyle::SP_MessageBoxInformation; break;
    default: return QImage();
    }
    return QApplication::style()->standardIcon(which).pixmap(32, 32).toImage();
}

bool anyWindowStaysOnTop()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

class MessageBoxDialog : public Dialog {
public:
    MessageBoxDialog(const DialogTemplate &tmpl, Window *owner, QImage icon, std::vector<Choice> choices,
                     int escapeId, bool topmost)
        : Dialog(tmpl, owner), icon_(std::move(icon)), choices_(std::move(choices)), escapeId_(escapeId),
          topmost_(topmost)
    {
    }

    BOOL OnInitDialog() override
    {
        if (Control *icon = GetDlgItem(kIconId))
            icon->SetIcon(icon_);
        // A box of no window of ours is still the program's: it is not left under one of its
        // windows that stay on top.
        if (topmost_ || (!GetParent() && anyWindowStaysOnTop()))
            SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // The default button has the focus, so Enter and Space both choose it.
        if (Control *button = GetDlgItem(GetDefID()))
            GotoDlgCtrl(button);
        // FALSE tells the dialog code that the focus was set here and must not be moved to the
        // first control.
        return FALSE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) == BN_CLICKED) {
            // A click counts when its id is one of the offered choices and the button exists. This
            // runs before the IDCANCEL case below, so a real Cancel button answers IDCANCEL
            // directly.
            for (const Choice &choice : choices_)
                if (choice.id == id && GetDlgItem(id)) {
                    EndDialog(id);
                    return TRUE;
                }
            // Reached when the box has no Cancel button. In an MB_OK box escapeId_ is IDOK, so Esc
            // ends it with IDOK; in an MB_YESNO box it is 0, so the click is taken and the box
            // stays open.
            if (id == IDCANCEL) {   // Esc or the close box
                if (escapeId_)
                    EndDialog(escapeId_);
                return TRUE;
            }
        }
        return Dialog::OnCommand(wParam, lParam);
    }

private:
    QImage icon_;
    std::vector<Choice> choices_;
    int escapeId_;
    bool topmost_;
};

}  // namespace

// Measures the text in pixels with the dialog's font, converts to dialog units, and stacks the
// icon and text row above a centred button row. From here on, sizes and positions are dialog units
// unless their name ends in Px or they are passed through dluX or dluY.
DialogTemplate messageBoxTemplate(const MessageBoxRequest &request, bool withIcon)
{
    int escapeId = 0;
    const std::vector<Choice> choices = choicesOf(request.flags, &escapeId);

    DialogTemplate t;
    t.style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | (escapeId ? WS_SYSMENU : 0);
    t.caption = request.caption;
    t.pointSize = 8;
    t.faceName = QStringLiteral("MS Sans Serif");
    const QFont font = Dialog::fontOf(t);
    const SIZE base = Control::baseUnitsOf(font);
    // A dialog unit is a quarter of the base width across and an eighth of the base height down.
    // Both conversions round up so that nothing is cut off: with a base of 6 by 13, 32 pixels
    // become (128 + 5) / 6 = 22 across and (256 + 12) / 13 = 20 down.
    auto dluX = [&](int px) { return (px * 4 + base.cx - 1) / base.cx; };
    auto dluY = [&](int px) { return (px * 8 + base.cy - 1) / base.cy; };

    // Long lines wrap at five eighths of the screen, as on the classic desktop.
    const QFontMetrics metrics(font);
    // On a screen 1920 pixels wide, lines wrap at 1200. The very tall rectangle below leaves the
    // height free, so the width alone decides the wrapping.
    const int wrapAt = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
    const QRect textPx = metrics.boundingRect(QRect(0, 0, wrapAt, 1 << 20),
                                              Qt::TextWordWrap | Qt::TextExpandTabs, request.text);
    const int textW = dluX(textPx.width() + 4);
    // At least one line high, so an empty text still leaves a normal row above the buttons.
    const int textH = std::max(dluY(metrics.height()), dluY(textPx.height() + 2));
    const int iconW = withIcon ? dluX(32) : 0;
    const int iconH = withIcon ? dluY(32) : 0;

    const int margin = 7;
    const int textX = withIcon ? margin + iconW + 8 : margin;
    // Text shorter than the icon is centred beside it: with an icon 20 units high and a text of
    // 10, it starts at 7 + 5 = 12. Taller text starts at the margin and sets the height itself.
    const int textY = withIcon && textH < iconH ? margin + (iconH - textH) / 2 : margin;
    const int contentBottom = std::max(textY + textH, withIcon ? margin + iconH : 0);

    const int buttonW = 50, buttonH = 14, gap = 4;
    const int n = int(choices.size());
    const int buttonsW = n * buttonW + (n - 1) * gap;
    QFont captionFont = font;
    captionFont.setBold(true);
    const int captionW = dluX(QFontMetrics(captionFont).horizontalAdvance(request.caption) + 40);
    // The widest of the text row, the button row and the caption wins. Three buttons need 3 * 50 +
    // 2 * 4 = 158 units, so such a box is at least 172 wide.
    t.cx = std::max({textX + textW + margin, buttonsW + 2 * margin, captionW});
    const int buttonsY = contentBottom + 8;
    t.cy = buttonsY + buttonH + margin;

    if (withIcon)
        t.controls.push_back(controlTemplate(QStringLiteral("Static"), kIconId, QString(), margin, margin,
                                             iconW, iconH, SS_ICON));
    t.controls.push_back(controlTemplate(QStringLiteral("Static"), kTextId, request.text, textX, textY, textW,
                                         textH, SS_LEFT | SS_NOPREFIX));
    // The third-button flag is tested first; with neither flag set the first button is the
    // default.
    const size_t defaultIndex =
        (request.flags & MB_DEFBUTTON3) ? 2 : (request.flags & MB_DEFBUTTON2) ? 1 : 0;
    int x = (t.cx - buttonsW) / 2;
    for (size_t i = 0; i < choices.size(); ++i) {
        const DWORD kind = i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // WS_GROUP on the first button makes the row one group for the arrow keys, while
        // WS_TABSTOP lets Tab stop at the buttons.
        t.controls.push_back(controlTemplate(QStringLiteral("Button"), choices[i].id,
                                             QString::fromLatin1(choices[i].text), x, buttonsY, buttonW,
                                             buttonH, kind | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)));
        x += buttonW + gap;
    }
    return t;
}

int showMessageBoxDialog(const MessageBoxRequest &request)
{
    int escapeId = 0;
    std::vector<Choice> choices = choicesOf(request.flags, &escapeId);
    const QImage icon = iconOf(request.flags);
    // The same flags are read again by messageBoxTemplate, so the choices given to the dialog
    // match the buttons in its template.
    MessageBoxDialog box(messageBoxTemplate(request, !icon.isNull()), request.owner, icon, choices,
                         escapeId, request.flags & (MB_TOPMOST | MB_SYSTEMMODAL));
    const int result = box.DoModal();
    // A result that is not an offered button is not passed on, so callers get an id that belongs
    // to the box type.
    for (const Choice &choice : choices)
        if (choice.id == result)
            return result;
    // Ended some other way (the program closing it): the escape answer, else the first button's.
    return escapeId ? escapeId : choices.front().id;
}

}  // namespace platform

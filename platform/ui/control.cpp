/*
 * Builds the classic Windows controls from Qt widgets while keeping their styles, notification
 * codes and list-box rules. Control::Create picks the widget from the template's class name and
 * style and records it in Private, whose typed pointers the other methods branch on. User input
 * comes back through Qt signals, overridden handlers and the ControlEvents filter, and reaches the
 * parent window through Private::notify as WM_COMMAND, or as scroll messages. For owner-drawn
 * items the parent is asked for sizes and pixels. Changes the program makes to lists run with the
 * quiet flag set, so the parent is not told of them.
 */
#include "platform/ui/control.h"

#include "platform/gdi/font.h"
#include "platform/gdi/sys_colors.h"
#include "platform/system/drive_table.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

#include "platform/gdi/device_context.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>
#include <QValidator>
#include <algorithm>
#include <limits>
#include <map>

namespace platform {

namespace {

// Item data sits in the model next to the row's text, so it moves with the row when others are
// inserted or deleted.
constexpr int DataRole = Qt::UserRole + 1;

// Holds the lister given to setDriveLetters. While it is empty, Dir lists the mounted drives
// instead. Being a local static, it is constructed on first use.
std::function<QStringList()> &driveLister()
{
    static std::function<QStringList()> lister;
    return lister;
}

QStringList mountedDriveLetters()
{
    QStringList letters;
    const DriveTable table = DriveTable::current();
    for (const Drive &drive : table.drives())
        letters << QString(drive.letter).toLower();
    return letters;
}

QColor sysColor(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Returns a null image when the name is empty, the resource has no bytes or the data cannot be
// decoded. A name that reads as a whole number, such as "105", is looked up as a numbered
// resource. An invalid size means the picture's natural size.
QImage loadPicture(const QString &type, const QString &name, QSize size)
{
    if (name.isEmpty())
        return {};
    bool isNumber = false;
    const int number = name.toInt(&isNumber);
    const QByteArray bytes = pictureBytes(type, isNumber ? ResId::of(number) : ResId::of(name));
    if (bytes.isEmpty())
        return {};
    const QByteArray head = bytes.left(256).trimmed();
    // SVG data is recognised by its first 256 bytes; the last test also finds the tag behind a
    // leading comment. It is rendered directly at the wanted size, so it stays sharp where a
    // bitmap has to be scaled after decoding. An XML prolog alone is enough to get here, and
    // isValid then turns away what is not a drawing.
    if (head.startsWith("<svg") || head.startsWith("<?xml") || head.contains("<svg")) {
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid())
            return {};
        if (!size.isValid())
            size = renderer.defaultSize();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it must be cleared before the drawing is blended
        // onto it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    QImage image = QImage::fromData(bytes);
    if (!image.isNull() && size.isValid() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Windows dialog sorting and searching ignore case.
int compareNoCase(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// Never refuses input: it rewrites the text in place, and the line edit takes over the rewritten
// text. Typing "a" into an ES_UPPERCASE edit therefore shows "A".
class CaseValidator : public QValidator {
public:
    CaseValidator(bool upper, QObject *parent) : QValidator(parent), upper_(upper) {}
    State validate(QString &input, int &) const override
    {
        input = upper_ ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    bool upper_;
};

// Refuses an edit as soon as one character is not a digit, so pasting "12a" changes nothing. Empty
// text passes, which lets the user clear the field.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (!c.isDigit())
                return Invalid;
        return Acceptable;
    }
};

}  // namespace

// ---------------------------------------------------------------------------- private state

struct Control::Private {
    // Sent as lParam with the messages to the parent, in the place of the control's window handle.
    Control *q = nullptr;
    Kind kind = Kind::Custom;
    QString className;
    int id = 0;
    DWORD style = 0;
    Window *parent = nullptr;
    // The widget is a child of the parent's client widget, so Qt may delete it before the Control
    // goes. The pointer then turns null, which is why methods test it first.
    QPointer<QWidget> widget;
    QFont font;
    QString text;       // the Windows text of buttons, statics and group boxes
    bool quiet = false;   // set while the program (not the user) changes the control
    // Set at the start of the destructor. Signal handlers and notify test it, so the widget's last
    // events do not reach the parent.
    bool dying = false;
    // The picture of an icon or bitmap static, kept at its own size for GetImage.
    QImage image;

    // Create sets at most one of these typed pointers, and the one that is set tells the other
    // methods what they are working on. Picture, frame and owner-drawn statics and custom controls
    // leave them all null and have just the widget above.
    QAbstractButton *button = nullptr;
    QGroupBox *groupBox = nullptr;
    QLineEdit *line = nullptr;
    QPlainTextEdit *text2 = nullptr;
    QLabel *label = nullptr;
    QListWidget *list = nullptr;
    QComboBox *combo = nullptr;
    QScrollBar *scroll = nullptr;
    bool hasBuddy = false;
    QPointer<QWidget> buddy;   // where a group box's mnemonic sends the focus
    // Zero means no limit. A multi-line edit checks this number itself in its textChanged handler;
    // a line edit gets the limit through setMaxLength.
    int maxChars = 0;

    // list boxes
    std::vector<int> tabStops;   // dialog units
    // Pixels, for the rows of the whole control. Lists with variable row heights keep each row's
    // height in the model under Qt::SizeHintRole instead.
    int itemHeight = 0;
    // Pixels; zero means that no width was set and the view's own width is used.
    int columnWidth = 0;
    struct Drawn {
        QImage pixels;
        UINT state = 0;
    };
    std::map<int, Drawn> drawn;   // owner-drawn list items as last drawn

    // Meaningful for buttons and statics only, as other classes use these low style bits for
    // something else.
    DWORD type() const { return style & (kind == Kind::Static ? SS_TYPEMASK : BS_TYPEMASK); }
    bool ownerDrawList() const
    {
        if (kind == Kind::ListBox)
            return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
        if (kind == Kind::ComboBox)
            return style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
        return false;
    }
    bool sorted() const
    {
        return (kind == Kind::ListBox && (style & LBS_SORT)) || (kind == Kind::ComboBox && (style & CBS_SORT));
    }
    // Lets the edit methods serve both a single-line edit and the edit part of a combo box. It is
    // null for a combo box that is not editable and for multi-line edits, which are handled
    // through text2.
    QLineEdit *lineEdit() const { return line ? line : (combo ? combo->lineEdit() : nullptr); }
    QAbstractItemModel *model() const
    {
        return list ? list->model() : (combo ? combo->model() : nullptr);
    }
    int count() const { return list ? list->count() : (combo ? combo->count() : 0); }

    // The one way out for WM_COMMAND, with the control's id in the low word of wParam and the code
    // in the high word. Nothing is sent for a change made under the quiet flag, during destruction
    // or after the parent window has gone.
    void notify(WORD code)
    {
        if (quiet || dying || !Window::IsLiveWindow(parent))
            return;
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(q));
    }

    void applyText();
    void autoRadioClicked();
    void drawOwnerItem(QPainter *painter, const QRect &rect, int row, UINT state, bool forceEntire);
    void measureItems(int first, int last);
    int tabPixels(int units) const;
    // Needed whenever rows move or their size or font changes. The pictures are stored by row
    // number, so after an insertion at row 0 the new item would otherwise appear with the old row
    // 0's picture.
    void resetDrawn() { drawn.clear(); }
};

namespace {

// Clicking a button that is not automatic changes nothing but tells the owner.
class CheckBox : public QCheckBox {
public:
    CheckBox(Control::Private *d, QWidget *parent) : QCheckBox(parent), d_(d) {}

protected:
    // Qt calls this during a click and emits clicked afterwards, so the owner already finds the
    // new state when BN_CLICKED arrives. BS_CHECKBOX and BS_3STATE match neither branch: their
    // mark stays until the owner calls SetCheck.
    void nextCheckState() override
    {
        const DWORD type = d_->type();
        if (type == BS_AUTOCHECKBOX)
            setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        else if (type == BS_AUTO3STATE)   // unchecked, checked, indeterminate
            setCheckState(checkState() == Qt::Unchecked ? Qt::Checked
                          : checkState() == Qt::Checked ? Qt::PartiallyChecked : Qt::Unchecked);
    }

private:
    Control::Private *d_;
};

class RadioButton : public QRadioButton {
public:
    RadioButton(Control::Private *d, QWidget *parent) : QRadioButton(parent), d_(d) {}

protected:
    // A BS_RADIOBUTTON keeps its state and leaves the choice to the owner. The automatic kind also
    // clears the rest of its group.
    void nextCheckState() override
    {
        if (d_->type() == BS_AUTORADIOBUTTON)
            d_->autoRadioClicked();
    }

private:
    Control::Private *d_;
};

// Qt supplies the pressing, focus and click behaviour, and the parent supplies the picture. It is
// drawn entirely on each paint, without the picture cache that lists use.
class OwnerDrawButton : public QAbstractButton {
public:
    OwnerDrawButton(Control::Private *d, QWidget *parent) : QAbstractButton(parent), d_(d) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        UINT state = 0;
        if (isDown())
            state |= ODS_SELECTED;
        if (hasFocus())
            state |= ODS_FOCUS;
        if (!isEnabled())
            state |= ODS_DISABLED;
        d_->drawOwnerItem(&painter, rect(), 0, state, true);
    }

private:
    Control::Private *d_;
};

class OwnerDrawStatic : public QWidget {
public:
    OwnerDrawStatic(Control::Private *d, QWidget *parent) : QWidget(parent), d_(d) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        d_->drawOwnerItem(&painter, rect(), 0, isEnabled() ? 0 : ODS_DISABLED, true);
    }

private:
    Control::Private *d_;
};

// SS_BLACKRECT ... SS_WHITEFRAME: filled rectangles and one-pixel frames.
class RectStatic : public QWidget {
public:
    RectStatic(DWORD type, QWidget *parent) : QWidget(parent), type_(type) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor color;
        switch (type_) {
        case SS_BLACKRECT: case SS_BLACKFRAME: color = sysColor(COLOR_WINDOWFRAME); break;
        case SS_GRAYRECT: case SS_GRAYFRAME: color = sysColor(COLOR_BTNSHADOW); break;
        default: color = sysColor(COLOR_WINDOW); break;
        }
        if (type_ == SS_BLACKRECT || type_ == SS_GRAYRECT || type_ == SS_WHITERECT) {
            painter.fillRect(rect(), color);
        } else {
            painter.setPen(color);
            // A one-pixel outline reaches one pixel past the width and height given to drawRect.
            // For a control 20 pixels wide the width is cut to 19, so the right edge falls in
            // column 19, the last visible one.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    DWORD type_;
};

class ComboBox : public QComboBox {
public:
    ComboBox(Control::Private *d, QWidget *parent) : QComboBox(parent), d_(d) {}
    // True between showPopup and hidePopup. hidePopup may also run with no list open, and
    // CBN_CLOSEUP must not be sent then.
    bool dropped = false;
    void showPopup() override
    {
        // Goes out before the list appears, so an owner that fills the list in its handler is in
        // time.
        d_->notify(CBN_DROPDOWN);
        dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (dropped) {
            // Cleared before the owner is told, so a handler that calls GetDroppedState sees the
            // list closed.
            dropped = false;
            d_->notify(CBN_CLOSEUP);
        }
    }

private:
    Control::Private *d_;
};

// Draws list lines as list boxes do: the font's height per line, tab stops, and owner drawing.
class ListDelegate : public QStyledItemDelegate {
public:
    ListDelegate(Control::Private *d, QObject *parent) : QStyledItemDelegate(parent), d_(d) {}

    // A row is itemHeight high unless the list has variable heights and a size is stored for the
    // row. In a list box a row spans the viewport, or one column if the list is multi-column; a
    // combo box keeps the width Qt offers. Both results are at least 1, so an item cannot vanish
    // from the layout.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        int height = d_->itemHeight;
        const QVariant stored = index.data(Qt::SizeHintRole);
        if (stored.isValid() && (d_->style & (LBS_OWNERDRAWVARIABLE)))
            height = stored.toSize().height();
        int width = option.rect.width();
        if (d_->list && (d_->style & LBS_MULTICOLUMN))
            width = d_->columnWidth > 0 ? d_->columnWidth : width;
        else if (d_->list)
            width = d_->list->viewport()->width();
        return QSize(std::max(width, 1), std::max(height, 1));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        // The parent paints the whole item, including selection and focus marks, so none of the
        // drawing below may follow.
        if (d_->ownerDrawList()) {
            d_->drawOwnerItem(painter, option.rect, index.row(), state, false);
            return;
        }
        const bool selected = state & ODS_SELECTED;
        painter->fillRect(option.rect, sysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        painter->setPen(sysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        painter->setFont(d_->font);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::NoWrap);
        if (d_->style & LBS_USETABSTOPS) {
            QList<QTextOption::Tab> tabs;
            // Two or more stops are positions measured from the left edge of the text. A single
            // stop is a distance that repeats across the line, and with no stops that distance is
            // 32 dialog units.
            if (d_->tabStops.size() > 1) {
                for (int stop : d_->tabStops)
                    tabs.append(QTextOption::Tab(d_->tabPixels(stop), QTextOption::LeftTab));
                textOption.setTabs(tabs);
            } else {
                const int every = d_->tabStops.empty() ? 32 : d_->tabStops.front();
                textOption.setTabStopDistance(std::max(1, d_->tabPixels(every)));
            }
        }
        // Text starts two pixels in from the row's edge, while the highlight above fills the full
        // row.
        QRectF textRect = option.rect.adjusted(2, 0, 0, 0);
        painter->drawText(textRect, index.data(Qt::DisplayRole).toString(), textOption);
        if (state & ODS_FOCUS) {
            painter->setPen(QPen(sysColor(COLOR_WINDOWTEXT), 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    Control::Private *d_;
};

// Watches a control's widget for events that have no suitable Qt signal and turns them into
// notifications. Events go on to the widget afterwards, except for a group box's shortcut, which
// ends here.
class ControlEvents : public QObject {
public:
    ControlEvents(Control::Private *d, QObject *parent) : QObject(parent), d_(d) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: focus(true); break;
        case QEvent::FocusOut: focus(false); break;
        case QEvent::Shortcut:
            // A group box's mnemonic moves the focus to the control after it, as a label's does;
            // the controls it frames are not its children here.
            if (d_->groupBox) {
                if (QWidget *to = d_->buddy; to && to->isEnabled() && to->isVisible())
                    to->setFocus(Qt::ShortcutFocusReason);
                // Reported as handled even when the focus could not move, so QGroupBox does not
                // act on the shortcut itself.
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // Statics tell the parent about clicks only if their style has SS_NOTIFY.
            if (d_->kind == Control::Kind::Static && (d_->style & SS_NOTIFY))
                d_->notify(STN_CLICKED);
            break;
        case QEvent::MouseButtonDblClick:
            if (d_->kind == Control::Kind::Static && (d_->style & SS_NOTIFY))
                d_->notify(STN_DBLCLK);
            else if (d_->kind == Control::Kind::Button && (d_->style & BS_NOTIFY))
                d_->notify(BN_DOUBLECLICKED);
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Edits and combo boxes report focus changes whatever their style; list boxes need LBS_NOTIFY
    // for it and buttons need BS_NOTIFY.
    void focus(bool in)
    {
        switch (d_->kind) {
        case Control::Kind::Edit: d_->notify(in ? EN_SETFOCUS : EN_KILLFOCUS); break;
        case Control::Kind::ComboBox: d_->notify(in ? CBN_SETFOCUS : CBN_KILLFOCUS); break;
        case Control::Kind::ListBox:
            if (d_->style & LBS_NOTIFY)
                d_->notify(in ? LBN_SETFOCUS : LBN_KILLFOCUS);
            break;
        case Control::Kind::Button:
            if (d_->style & BS_NOTIFY)
                d_->notify(in ? BN_SETFOCUS : BN_KILLFOCUS);
            break;
        default: break;
        }
    }
    Control::Private *d_;
};

}  // namespace

// ---------------------------------------------------------------------------- private helpers

void Control::Private::applyText()
{
    if (button) {
        // Buttons read "&" as the mnemonic and "&&" as "&", as Windows does.
        button->setText(text);
    } else if (groupBox) {
        groupBox->setTitle(text);
    } else if (label) {
        // QLabel treats "&" as a mnemonic only when it has a buddy and would otherwise show the
        // character. So "&Name:" is passed on unchanged with a buddy and as "Name:" without one.
        // SS_NOPREFIX labels show their text as written.
        if (style & SS_NOPREFIX)
            label->setText(text);
        else
            label->setText(hasBuddy ? text : Control::stripMnemonic(text));
    }
}

void Control::Private::autoRadioClicked()
{
    // The group runs from the nearest control with WS_GROUP at or before this one to the next
    // control with WS_GROUP.
    std::vector<Control *> order;
    // Only a dialog can give the order of its controls. With another parent the list stays empty,
    // this button is not found in it, and it is simply checked by itself.
    if (auto *dialog = dynamic_cast<Dialog *>(parent))
        order = dialog->controls();
    auto self = std::find(order.begin(), order.end(), q);
    if (self == order.end()) {
        q->SetCheck(BST_CHECKED);
        return;
    }
    // With the order A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, first walks back to A and
    // last stops at D, so A and B are cleared. The search for the end begins after the clicked
    // button, because its own WS_GROUP opens a group and does not close it.
    auto first = self;
    while (first != order.begin() && !((*first)->GetStyle() & WS_GROUP))
        --first;
    auto last = self + 1;
    while (last != order.end() && !((*last)->GetStyle() & WS_GROUP))
        ++last;
    for (auto it = first; it != last; ++it) {
        Control *other = *it;
        if (other != q && other->kind() == Kind::Button && other->buttonType() == BS_AUTORADIOBUTTON)
            other->SetCheck(BST_UNCHECKED);
    }
    // Also covers a click on the button that is already checked: it stays checked, since a group
    // is not emptied by clicking.
    q->SetCheck(BST_CHECKED);
}

// A horizontal dialog unit is a quarter of the font's average character width. With an average of
// 6 pixels, 32 units give 32 * 6 / 4 = 48 pixels.
int Control::Private::tabPixels(int units) const
{
    return units * Control::baseUnitsOf(font).cx / 4;
}

// Asks the parent how large owner-drawn items are. A fixed-height control asks once and ignores
// the row range, so Create can call this with 0 and -1 before there are any items. With variable
// heights each row in the range is asked for separately, and that same call does nothing.
void Control::Private::measureItems(int first, int last)
{
    if (!ownerDrawList() || !Window::IsLiveWindow(parent))
        return;
    const bool variable = style & (kind == Kind::ListBox ? LBS_OWNERDRAWVARIABLE : CBS_OWNERDRAWVARIABLE);
    if (!variable) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = kind == Kind::ListBox ? ODT_LISTBOX : ODT_COMBOBOX;
        mis.CtlID = UINT(id);
        // The font's height is filled in beforehand, so a parent that does not answer still leaves
        // usable rows.
        mis.itemHeight = UINT(QFontMetrics(font).height());
        parent->SendMessage(WM_MEASUREITEM, WPARAM(id), reinterpret_cast<LPARAM>(&mis));
        itemHeight = int(mis.itemHeight);
        // A width already given through SetColumnWidth wins over the parent's answer.
        if (columnWidth == 0 && mis.itemWidth > 0)
            columnWidth = int(mis.itemWidth);
        return;
    }
    QAbstractItemModel *m = model();
    for (int row = first; row <= last && row < count(); ++row) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = kind == Kind::ListBox ? ODT_LISTBOX : ODT_COMBOBOX;
        mis.CtlID = UINT(id);
        mis.itemID = UINT(row);
        mis.itemHeight = UINT(QFontMetrics(font).height());
        mis.itemData = uintptr_t(m->index(row, 0).data(DataRole).toULongLong());
        parent->SendMessage(WM_MEASUREITEM, WPARAM(id), reinterpret_cast<LPARAM>(&mis));
        // ListDelegate::sizeHint and GetItemHeight read the height back from this role.
        m->setData(m->index(row, 0), QSize(int(mis.itemWidth), int(mis.itemHeight)), Qt::SizeHintRole);
    }
}

// Lets the parent draw one item into an image and then copies that image to the widget. The last
// image and state of each list row are kept, so a repaint without a change does not trouble the
// parent, and a change of state can be announced as such. Buttons and statics pass forceEntire and
// bypass the cache in both directions.
void Control::Private::drawOwnerItem(QPainter *painter, const QRect &rect, int row, UINT state, bool forceEntire)
{
    if (rect.isEmpty())
        return;
    UINT action = ODA_DRAWENTIRE;
    QImage pixels;
    auto found = forceEntire ? drawn.end() : drawn.find(row);
    // A picture of another size is of no use after a change of layout, so the item is then drawn
    // from nothing.
    if (found != drawn.end() && found->second.pixels.size() == rect.size()) {
        const UINT changed = found->second.state ^ state;
        if (changed == 0) {
            // Nothing changed since the owner last drew it: show what it drew.
            painter->drawImage(rect.topLeft(), found->second.pixels);
            return;
        }
        // A changed selection takes precedence, even if the focus changed with it.
        action = (changed & ODS_SELECTED) ? ODA_SELECT : ODA_FOCUS;
        // For a partial action the parent continues on its earlier picture. It may draw only the
        // difference, such as inverting a focus rectangle, which would go wrong on an empty
        // background.
        pixels = found->second.pixels;
    } else {
        pixels = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        const bool buttonLike = kind == Kind::Button || kind == Kind::Static;
        pixels.fill(sysColor(buttonLike ? COLOR_BTNFACE : COLOR_WINDOW));
    }
    DRAWITEMSTRUCT dis;
    switch (kind) {
    case Kind::ListBox: dis.CtlType = ODT_LISTBOX; break;
    case Kind::ComboBox: dis.CtlType = ODT_COMBOBOX; break;
    case Kind::Static: dis.CtlType = ODT_STATIC; break;
    default: dis.CtlType = ODT_BUTTON; break;
    }
    dis.CtlID = UINT(id);
    dis.itemID = UINT(row);
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = q;
    dis.image = &pixels;
    // QRect's right and bottom are the last pixels inside, while those of a RECT lie just outside.
    // An item at x 10 that is 20 wide has right() 29 and gets 30 here.
    dis.rcItem = RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    if (QAbstractItemModel *m = model(); m && row < count())
        dis.itemData = uintptr_t(m->index(row, 0).data(DataRole).toULongLong());
    DeviceContext dc(pixels);
    // The parent draws at the item's position in the list, but the image starts at 0,0. With this
    // shift an item whose top is 48 lands in the image's first line.
    dc.SetViewportOrg(-rect.left(), -rect.top());
    dis.hDC = &dc;
    if (Window::IsLiveWindow(parent))
        parent->SendMessage(WM_DRAWITEM, WPARAM(id), reinterpret_cast<LPARAM>(&dis));
    dis.hDC = nullptr;
    painter->drawImage(rect.topLeft(), pixels);
    // Stored by row number and not through found: the parent's handler may have changed the list,
    // and with it the map, while it was drawing.
    if (!forceEntire)
        drawn[row] = Drawn{pixels, state};
}

// ---------------------------------------------------------------------------- creation

Control::Control() : d(std::make_unique<Private>()) { d->q = this; }

// The order matters. The connected handlers hold a raw pointer to Private, so dying is set and the
// widget's connections are cut before the widget is deleted. If Qt deleted the widget earlier,
// nothing is left to do here.
Control::~Control()
{
    d->dying = true;
    if (d->widget) {
        QObject::disconnect(d->widget, nullptr, nullptr, nullptr);
        delete d->widget.data();
    }
}

std::unique_ptr<Control> Control::Create(const ControlTemplate &tmpl, Window *parent, const QRect &rect,
                                         const QFont &font)
{
    // Without a client widget there is nothing to place the control in; the caller gets null.
    if (!parent || !parent->clientWidget())
        return nullptr;
    std::unique_ptr<Control> control(new Control());
    // Widgets and signal handlers keep this pointer. It stays valid when the Control is handed to
    // the caller, because Private has its own place on the heap.
    Private *d = control->d.get();
    d->className = tmpl.className;
    d->id = tmpl.id;
    d->style = tmpl.style;
    d->parent = parent;
    d->font = font;
    d->text = tmpl.text;
    d->itemHeight = QFontMetrics(font).height();
    QWidget *host = parent->clientWidget();
    // Class names are compared without regard to case. A name that matches no branch below gives a
    // bare QWidget of kind Custom.
    const QString cls = tmpl.className.toLower();
    QWidget *w = nullptr;
    bool decorative = false;

    if (cls == "button") {
        d->kind = Kind::Button;
        const DWORD type = tmpl.style & BS_TYPEMASK;
        switch (type) {
        case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: {
            auto *box = new CheckBox(d, host);
            box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
            d->button = box;
            break;
        }
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: {
            auto *radio = new RadioButton(d, host);
            // Qt would make all radio buttons with the same parent widget exclude each other, and
            // would not let a checked one be cleared. Here the groups follow WS_GROUP and are
            // handled by autoRadioClicked.
            radio->setAutoExclusive(false);
            d->button = radio;
            break;
        }
        case BS_GROUPBOX:
            d->groupBox = new QGroupBox(host);
            d->groupBox->setFocusPolicy(Qt::NoFocus);
            // A group box frames other controls and may lie above them: clicks go through it to
            // them, as they always did with group boxes.
            d->groupBox->setAttribute(Qt::WA_TransparentForMouseEvents);
            decorative = true;
            break;
        case BS_OWNERDRAW:
            d->button = new OwnerDrawButton(d, host);
            break;
        default: {
            auto *push = new QPushButton(host);
            // Otherwise Qt could make a push button the default when it gets the focus. Here only
            // BS_DEFPUSHBUTTON and SetDefaultLook decide that.
            push->setAutoDefault(false);
            push->setDefault(type == BS_DEFPUSHBUTTON);
            d->button = push;
            break;
        }
        }
        if (d->button) {
            w = d->button;
            // clicked comes from the user or from Click(), but not from a changed check state, so
            // SetCheck sends no BN_CLICKED.
            QObject::connect(d->button, &QAbstractButton::clicked, w, [d] {
                if (!d->dying)
                    d->notify(BN_CLICKED);
            });
        } else {
            w = d->groupBox;
        }
    } else if (cls == "edit") {
        d->kind = Kind::Edit;
        const DWORD s = tmpl.style;
        const bool framed = (s & WS_BORDER) || (tmpl.exStyle & WS_EX_CLIENTEDGE);
        if (s & ES_MULTILINE) {
            auto *edit = new QPlainTextEdit(host);
            // Without ES_AUTOHSCROLL a long line has nowhere to scroll to, so it wraps at the
            // edge.
            edit->setLineWrapMode((s & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            edit->setVerticalScrollBarPolicy((s & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy((s & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            edit->setReadOnly(s & ES_READONLY);
            // Tab moves on to the next control, as in a dialog, and puts no tab character into the
            // text.
            edit->setTabChangesFocus(true);
            if (!framed)
                edit->setFrameShape(QFrame::NoFrame);
            // Qt separates lines with "\n" alone; GetWindowText turns them back into "\r\n". The
            // text is set before the signal is connected, so creating the control sends no
            // EN_CHANGE.
            edit->setPlainText(QString(tmpl.text).replace("\r\n", "\n"));
            d->text2 = edit;
            w = edit;
            QObject::connect(edit, &QPlainTextEdit::textChanged, w, [d] {
                if (d->dying)
                    return;
                // A user's edit that makes the text too long is taken back as a whole by undoing
                // it. Signals are blocked meanwhile, because undo changes the text again and would
                // call this handler from within itself. Text set under the quiet flag is not
                // measured.
                if (d->maxChars > 0 && d->text2->toPlainText().size() > d->maxChars && !d->quiet) {
                    QSignalBlocker block(d->text2);
                    d->text2->undo();
                }
                d->notify(EN_CHANGE);
            });
        } else {
            auto *edit = new QLineEdit(host);
            edit->setFrame(framed);
            edit->setText(tmpl.text);
            edit->setReadOnly(s & ES_READONLY);
            if (s & ES_PASSWORD)
                edit->setEchoMode(QLineEdit::Password);
            // A line edit has room for one validator, so upper case goes before lower case, and
            // lower case before digits.
            if (s & ES_UPPERCASE)
                edit->setValidator(new CaseValidator(true, edit));
            else if (s & ES_LOWERCASE)
                edit->setValidator(new CaseValidator(false, edit));
            else if (s & ES_NUMBER)
                edit->setValidator(new DigitsValidator(edit));
            if (s & ES_CENTER)
                edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            else if (s & ES_RIGHT)
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            d->line = edit;
            w = edit;
            QObject::connect(edit, &QLineEdit::textChanged, w, [d] {
                if (!d->dying)
                    d->notify(EN_CHANGE);
            });
        }
    } else if (cls == "static") {
        d->kind = Kind::Static;
        const DWORD type = tmpl.style & SS_TYPEMASK;
        switch (type) {
        case SS_ICON: case SS_BITMAP: {
            auto *picture = new QLabel(host);
            picture->setAlignment((tmpl.style & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
            // The template's text names the picture here. As label stays null, applyText does not
            // write that name over it, and SetIcon can tell a picture from a text label.
            d->label = nullptr;
            w = picture;
            const QSize iconSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
            // Icons are brought to the system's icon size; the invalid size passed for bitmaps
            // leaves them as they are.
            d->image = loadPicture(type == SS_ICON ? "ICON" : "BITMAP", tmpl.text,
                                   type == SS_ICON ? iconSize : QSize());
            if (!d->image.isNull())
                picture->setPixmap(QPixmap::fromImage(d->image));
            break;
        }
        case SS_BLACKRECT: case SS_GRAYRECT: case SS_WHITERECT:
        case SS_BLACKFRAME: case SS_GRAYFRAME: case SS_WHITEFRAME:
            w = new RectStatic(type, host);
            decorative = true;
            break;
        case SS_ETCHEDHORZ: case SS_ETCHEDVERT: case SS_ETCHEDFRAME: {
            auto *frame = new QFrame(host);
            frame->setFrameShape(type == SS_ETCHEDHORZ ? QFrame::HLine
                                 : type == SS_ETCHEDVERT ? QFrame::VLine : QFrame::Box);
            frame->setFrameShadow(QFrame::Sunken);
            w = frame;
            decorative = true;
            break;
        }
        case SS_OWNERDRAW:
            w = new OwnerDrawStatic(d, host);
            break;
        default: {
            auto *label = new QLabel(host);
            // Shows text such as "<b>" as typed; Qt would otherwise guess whether it is rich text.
            label->setTextFormat(Qt::PlainText);
            Qt::Alignment align = Qt::AlignTop;
            align |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
            if (tmpl.style & SS_CENTERIMAGE)
                align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
            label->setAlignment(align);
            // Only the left, centred and right-aligned types wrap; the remaining text types stay
            // on one line.
            label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
            d->label = label;
            w = label;
            break;
        }
        }
        w->setFocusPolicy(Qt::NoFocus);
    } else if (cls == "listbox") {
        d->kind = Kind::ListBox;
        auto *list = new QListWidget(host);
        d->list = list;
        w = list;
        const DWORD s = tmpl.style;
        // LBS_EXTENDEDSEL is tested first and therefore wins when both multiple-selection styles
        // are set.
        list->setSelectionMode((s & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                               : (s & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
        list->setItemDelegate(new ListDelegate(d, list));
        // Lets Qt take one row's size for all of them, which would be wrong as soon as heights
        // vary.
        list->setUniformItemSizes(!(s & LBS_OWNERDRAWVARIABLE));
        list->setVerticalScrollBarPolicy((s & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy((s & (WS_HSCROLL | LBS_MULTICOLUMN)) ? Qt::ScrollBarAsNeeded
                                                                              : Qt::ScrollBarAlwaysOff);
        if (s & LBS_MULTICOLUMN) {
            // Rows fill a column from top to bottom and go on in the next one, so such a list
            // scrolls sideways.
            list->setFlow(QListView::TopToBottom);
            list->setWrapping(true);
            list->setResizeMode(QListView::Adjust);
        }
        if (!((s & WS_BORDER) || (tmpl.exStyle & WS_EX_CLIENTEDGE)))
            list->setFrameShape(QFrame::NoFrame);
        QObject::connect(list, &QListWidget::itemSelectionChanged, w, [d] {
            if (d->dying)
                return;
            if (d->style & LBS_NOTIFY)
                d->notify(LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, w, [d] {
            if (!d->dying && (d->style & LBS_NOTIFY))
                d->notify(LBN_DBLCLK);
        });
    } else if (cls == "combobox") {
        d->kind = Kind::ComboBox;
        auto *combo = new ComboBox(d, host);
        d->combo = combo;
        w = combo;
        // These two bits hold the kind of combo box, so they are compared as one value and not
        // tested bit by bit.
        const DWORD type = tmpl.style & 0x3;
        combo->setEditable(type == CBS_SIMPLE || type == CBS_DROPDOWN);
        // Pressing Enter in the edit part would otherwise add the typed text to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (combo->isEditable()) {
            // Qt's completer would fill in list entries while the user types.
            combo->setCompleter(nullptr);
            combo->lineEdit()->setText(tmpl.text);
            // textEdited is emitted for the user's typing only, so text set by SetWindowText sends
            // no CBN_EDITCHANGE.
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, w, [d] {
                if (!d->dying)
                    d->notify(CBN_EDITCHANGE);
            });
        }
        combo->setItemDelegate(new ListDelegate(d, combo));
        QObject::connect(combo, &QComboBox::currentIndexChanged, w, [d] {
            if (!d->dying)
                d->notify(CBN_SELCHANGE);
        });
    } else if (cls == "scrollbar") {
        d->kind = Kind::ScrollBar;
        auto *bar = new QScrollBar((tmpl.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, host);
        d->scroll = bar;
        w = bar;
        // Sent for the user's actions, not when the program sets a value. At this moment value()
        // still has the old position and sliderPosition() the new one, so the message must carry
        // the latter.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, w, [d](int action) {
            if (d->dying || !Window::IsLiveWindow(d->parent))
                return;
            int code = SB_ENDSCROLL;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: return;
            }
            const UINT message = d->scroll->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
            d->parent->SendMessage(message, MAKEWPARAM(code, d->scroll->sliderPosition()),
                                   reinterpret_cast<LPARAM>(d->q));
        });
    } else {
        d->kind = Kind::Custom;
        w = new QWidget(host);
    }

    d->widget = w;
    w->setFont(font);
    w->setProperty("qd_control_id", tmpl.id);
    // WS_TABSTOP decides whether Tab stops here; without it the control still takes the focus when
    // clicked. Statics and group boxes were given no focus above.
    if (d->kind != Kind::Static && !d->groupBox)
        w->setFocusPolicy((tmpl.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    w->installEventFilter(new ControlEvents(d, w));
    d->applyText();

    QRect geometry = rect;
    if (d->kind == Kind::ComboBox && (tmpl.style & 0x3) != CBS_SIMPLE) {
        // The template's height includes the dropped list; the control itself is one line high.
        geometry.setHeight(std::min(rect.height(), QFontMetrics(font).height() + 8));
    } else if (d->kind == Kind::Static && (tmpl.style & SS_TYPEMASK) == SS_ICON && !(tmpl.style & SS_CENTERIMAGE)) {
        // The template's size is ignored for an icon unless SS_CENTERIMAGE asks for it to be
        // centred in that space; a bitmap below likewise takes its picture's size.
        geometry.setSize(QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    } else if (d->kind == Kind::Static && (tmpl.style & SS_TYPEMASK) == SS_BITMAP && !d->image.isNull()) {
        geometry.setSize(d->image.size());
    }
    w->setGeometry(geometry);
    w->setEnabled(!(tmpl.style & WS_DISABLED));
    if (decorative)
        w->lower();   // frames stay behind the controls they surround
    w->setVisible(tmpl.style & WS_VISIBLE);
    // Sets the row height of fixed owner-drawn lists. The parent gets WM_MEASUREITEM while Create
    // is still running and before it has the returned Control.
    d->measureItems(0, -1);
    return control;
}

// ---------------------------------------------------------------------------- identity

Control::Kind Control::kind() const { return d->kind; }
QString Control::className() const { return d->className; }
int Control::GetDlgCtrlID() const { return d->id; }
Window *Control::GetParent() const { return d->parent; }
QWidget *Control::widget() const { return d->widget; }
DWORD Control::buttonType() const { return d->kind == Kind::Button ? (d->style & BS_TYPEMASK) : 0; }
bool Control::isPushButton() const
{
    // The kind has to be tested too: buttonType gives 0 for controls that are not buttons, and 0
    // is also BS_PUSHBUTTON.
    return d->kind == Kind::Button && (buttonType() == BS_PUSHBUTTON || buttonType() == BS_DEFPUSHBUTTON);
}

DWORD Control::GetStyle() const
{
    // Visibility and enabling change after creation, so those two bits are taken from the widget
    // and the rest from the stored style. isHidden looks at the control's own flag, so a control
    // in a dialog that is not shown yet still counts as WS_VISIBLE.
    DWORD style = d->style & ~(WS_VISIBLE | WS_DISABLED);
    if (d->widget) {
        if (!d->widget->isHidden())
            style |= WS_VISIBLE;
        if (!d->widget->isEnabled())
            style |= WS_DISABLED;
    }
    return style;
}

// For a group box the buddy is only remembered, and ControlEvents moves the focus when the
// mnemonic is pressed. For a label the text must be applied again, because having a buddy decides
// whether its "&" is kept or removed. A null buddy takes the link away.
void Control::setLabelBuddy(QWidget *buddy)
{
    if (d->groupBox) {
        d->buddy = buddy;
        return;
    }
    if (!d->label || (d->style & SS_NOPREFIX))
        return;
    d->label->setBuddy(buddy);
    d->hasBuddy = buddy != nullptr;
    d->applyText();
}

// ---------------------------------------------------------------------------- window-like

void Control::SetWindowText(const QString &text)
{
    switch (d->kind) {
    case Kind::Edit:
        if (d->line) {
            d->line->setText(text);   // single-line edits report EN_CHANGE for this too
        } else if (d->text2) {
            // Unlike the single-line case, setting a multi-line text sends no EN_CHANGE, and the
            // length limit is not applied to it.
            d->quiet = true;
            d->text2->setPlainText(QString(text).replace("\r\n", "\n"));
            d->quiet = false;
        }
        return;
    case Kind::ComboBox:
        // The text of a combo box without an edit part follows its selection, so the call has no
        // effect there.
        if (d->combo->isEditable())
            d->combo->lineEdit()->setText(text);
        return;
    default:
        d->text = text;
        d->applyText();
    }
}

QString Control::GetWindowText() const
{
    switch (d->kind) {
    case Kind::Edit:
        if (d->line)
            return d->line->text();
        return d->text2 ? d->text2->toPlainText().replace("\n", "\r\n") : QString();
    case Kind::ComboBox:
        return d->combo->isEditable() ? d->combo->lineEdit()->text() : d->combo->currentText();
    default:
        return d->text;
    }
}

// Counts line breaks in a multi-line edit as two characters, as GetWindowText returns them: two
// lines of two letters give 6.
int Control::GetWindowTextLength() const { return int(GetWindowText().size()); }

void Control::EnableWindow(bool enable)
{
    if (d->widget)
        d->widget->setEnabled(enable);
}

bool Control::IsWindowEnabled() const { return d->widget && d->widget->isEnabled(); }

void Control::ShowWindow(int showCommand)
{
    // Any command but SW_HIDE shows the control; there is no minimised or maximised state.
    if (d->widget)
        d->widget->setVisible(showCommand != SW_HIDE);
}

bool Control::IsWindowVisible() const { return d->widget && d->widget->isVisible(); }

void Control::SetFocus()
{
    if (d->widget)
        d->widget->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const
{
    if (!d->widget)
        return false;
    // Asks for the window's focus widget, so the answer holds while another window is active. The
    // ancestor test counts the edit part inside a combo box as the combo box.
    QWidget *focus = d->widget->window()->focusWidget();
    return focus && (focus == d->widget || d->widget->isAncestorOf(focus));
}

void Control::MoveWindow(int x, int y, int cx, int cy, BOOL repaint)
{
    if (!d->widget)
        return;
    // Negative sizes become zero. The stored item pictures are dropped, as they were drawn for the
    // old layout.
    d->widget->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
    d->resetDrawn();
    if (repaint)
        d->widget->update();
}

void Control::GetWindowRect(RECT *rect) const
{
    if (!rect)
        return;
    *rect = RECT{};
    if (!d->widget)
        return;
    const QPoint topLeft = d->widget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + d->widget->width(), topLeft.y() + d->widget->height()};
}

void Control::GetClientRect(RECT *rect) const
{
    if (!rect)
        return;
    *rect = RECT{};
    if (d->widget)
        *rect = RECT{0, 0, d->widget->width(), d->widget->height()};
}

QRect Control::geometry() const { return d->widget ? d->widget->geometry() : QRect(); }

void Control::SetFont(const QFont &font, BOOL redraw)
{
    d->font = font;
    if (!d->widget)
        return;
    d->widget->setFont(font);
    // The row height of an owner-drawn list was set by its parent or by SetItemHeight, so a new
    // font does not change it.
    if (!d->ownerDrawList())
        d->itemHeight = QFontMetrics(font).height();
    d->resetDrawn();
    // The list has to ask the delegate for its row sizes again, or it would keep the old ones.
    if (d->list)
        d->list->doItemsLayout();
    if (redraw)
        d->widget->update();
}

void Control::SetFont(const Font &font, BOOL redraw)
{
    if (!font.isNull())
        SetFont(font.qfont(), redraw);
}

QFont Control::GetFont() const { return d->font; }

void Control::Invalidate()
{
    // Without this the next paint would show the stored pictures and the parent would not be asked
    // to draw.
    d->resetDrawn();
    if (!d->widget)
        return;
    d->widget->update();
    // A list paints its rows on the viewport, a widget of its own that needs its own update.
    if (d->list)
        d->list->viewport()->update();
}

// ---------------------------------------------------------------------------- buttons

void Control::SetCheck(UINT state)
{
    auto *box = qobject_cast<QCheckBox *>(d->button);
    if (box) {
        // The indeterminate state needs a three-state box; on an ordinary one it clears the mark.
        box->setCheckState(state == BST_CHECKED ? Qt::Checked
                           : (state == BST_INDETERMINATE && box->isTristate()) ? Qt::PartiallyChecked
                                                                             : Qt::Unchecked);
    } else if (auto *radio = qobject_cast<QRadioButton *>(d->button)) {
        radio->setChecked(state == BST_CHECKED);
    }
}

UINT Control::GetCheck() const
{
    if (auto *box = qobject_cast<QCheckBox *>(d->button))
        return box->checkState() == Qt::Checked ? BST_CHECKED
               : box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    if (auto *radio = qobject_cast<QRadioButton *>(d->button))
        return radio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void Control::Click()
{
    if (d->button)
        d->button->click();   // does nothing when disabled, as a real click would
}

void Control::SetDefaultLook(bool isDefault)
{
    if (auto *push = qobject_cast<QPushButton *>(d->button))
        push->setDefault(isDefault);
}

// ---------------------------------------------------------------------------- edits

void Control::SetSel(int start, int end, BOOL)
{
    // A negative start removes the selection, and a negative or too large end means the end of the
    // text. For a text of 5 characters, 0 and -1 select all 5, while 2 and 2 only put the caret
    // after the second.
    if (QLineEdit *edit = d->lineEdit()) {
        const int length = int(edit->text().size());
        if (start < 0) {
            edit->deselect();
            return;
        }
        if (end < 0 || end > length)
            end = length;
        start = std::min(start, length);
        if (start == end) {
            edit->setCursorPosition(start);
            edit->deselect();
        } else {
            edit->setSelection(start, end - start);
        }
    } else if (d->text2) {
        QTextCursor cursor = d->text2->textCursor();
        // The count includes the paragraph mark that closes each document, so an empty text counts
        // 1 and has length 0.
        const int length = d->text2->document()->characterCount() - 1;
        if (start < 0) {
            cursor.clearSelection();
        } else {
            if (end < 0 || end > length)
                end = length;
            // The first call sets the anchor and the second drags the caret away from it, which
            // makes the selection.
            cursor.setPosition(std::min(start, length));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        }
        d->text2->setTextCursor(cursor);
    }
}

// With nothing selected, both values are the caret's position. Either pointer may be null if the
// caller does not need it.
void Control::GetSel(int *start, int *end) const
{
    int s = 0, e = 0;
    if (QLineEdit *edit = d->lineEdit()) {
        if (edit->hasSelectedText()) {
            s = edit->selectionStart();
            e = s + int(edit->selectedText().size());
        } else {
            s = e = edit->cursorPosition();
        }
    } else if (d->text2) {
        const QTextCursor cursor = d->text2->textCursor();
        s = cursor.selectionStart();
        e = cursor.selectionEnd();
    }
    if (start)
        *start = s;
    if (end)
        *end = e;
}

void Control::LimitText(int maxChars)
{
    // Zero or less lifts the limit: a multi-line edit then has none, and a line edit goes back to
    // 32767 characters.
    d->maxChars = std::max(maxChars, 0);
    if (QLineEdit *edit = d->lineEdit())
        edit->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void Control::ReplaceSel(const QString &text)
{
    // Both calls replace the selected text, or insert at the caret if nothing is selected.
    if (QLineEdit *edit = d->lineEdit())
        edit->insert(text);
    else if (d->text2)
        d->text2->textCursor().insertText(QString(text).replace("\r\n", "\n"));
}

void Control::SetReadOnly(bool readOnly)
{
    if (d->line)
        d->line->setReadOnly(readOnly);
    else if (d->text2)
        d->text2->setReadOnly(readOnly);
    // Keeps the stored style in step, so GetStyle reports the current state.
    d->style = readOnly ? (d->style | ES_READONLY) : (d->style & ~ES_READONLY);
}

bool Control::IsReadOnly() const
{
    if (d->line)
        return d->line->isReadOnly();
    return d->text2 && d->text2->isReadOnly();
}

void Control::Undo()
{
    if (QLineEdit *edit = d->lineEdit())
        edit->undo();
    else if (d->text2)
        d->text2->undo();
}

void Control::Cut()
{
    if (QLineEdit *edit = d->lineEdit())
        edit->cut();
    else if (d->text2)
        d->text2->cut();
}

void Control::Copy()
{
    if (QLineEdit *edit = d->lineEdit())
        edit->copy();
    else if (d->text2)
        d->text2->copy();
}

void Control::Paste()
{
    if (QLineEdit *edit = d->lineEdit())
        edit->paste();
    else if (d->text2)
        d->text2->paste();
}

void Control::Clear()
{
    if (QLineEdit *edit = d->lineEdit())
        edit->del();
    else if (d->text2)
        d->text2->textCursor().removeSelectedText();
}

int Control::GetLineCount() const
{
    // Counts lines ended by a line break, not the rows a wrapped line takes up; GetLine numbers
    // them in the same way, from 0.
    if (d->text2)
        return d->text2->document()->blockCount();
    return d->lineEdit() ? 1 : 0;
}

QString Control::GetLine(int line) const
{
    if (d->text2) {
        const QTextBlock block = d->text2->document()->findBlockByNumber(line);
        return block.isValid() ? block.text() : QString();
    }
    if (QLineEdit *edit = d->lineEdit())
        return line == 0 ? edit->text() : QString();
    return {};
}

// ---------------------------------------------------------------------------- lists

namespace {

// Programmatic changes of lists and combo boxes send no notifications.
struct Quiet {
    // Keeps the earlier value and puts it back at the end of the scope, so an inner scope does not
    // end the silence of an outer one.
    explicit Quiet(Control::Private *d) : d_(d), was_(d->quiet) { d->quiet = true; }
    ~Quiet() { d_->quiet = was_; }
    Control::Private *d_;
    bool was_;
};

}  // namespace

int Control::AddString(const QString &text)
{
    if (!d->list && !d->combo)
        return LB_ERR;
    int index = d->count();
    // A binary search, which relies on the rows being in order already. Adding "beta" to "alpha",
    // "Beta", "gamma": row 1 is equal, so low becomes 2; row 2 is greater, so high becomes 2; the
    // new row goes in at 2.
    if (d->sorted()) {
        // After any equal entries, before the first greater one.
        int low = 0, high = d->count();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (compareNoCase(GetText(mid), text) <= 0)
                low = mid + 1;
            else
                high = mid;
        }
        index = low;
    }
    return InsertString(index, text);
}

// Inserts exactly where told, even in a sorted list. A negative index appends, an index equal to
// the count is allowed, and anything larger gives LB_ERR.
int Control::InsertString(int index, const QString &text)
{
    if (!d->list && !d->combo)
        return LB_ERR;
    const int count = d->count();
    if (index < 0)
        index = count;
    if (index > count)
        return LB_ERR;
    Quiet quiet(d.get());
    if (d->list) {
        d->list->insertItem(index, text);
    } else {
        // Qt selects the first item put into an empty combo box; Windows selects nothing.
        const int current = d->combo->currentIndex();
        const QString editText = d->combo->isEditable() ? d->combo->lineEdit()->text() : QString();
        d->combo->insertItem(index, text);
        // Clearing the selection also empties the edit part, so what the user had typed is saved
        // above and put back.
        if (current < 0) {
            d->combo->setCurrentIndex(-1);
            if (d->combo->isEditable())
                d->combo->lineEdit()->setText(editText);
        }
    }
    d->resetDrawn();
    // Only variable heights need the new row measured; otherwise the common row height applies.
    if (d->style & (d->kind == Kind::ListBox ? LBS_OWNERDRAWVARIABLE : CBS_OWNERDRAWVARIABLE))
        d->measureItems(index, index);
    return index;
}

int Control::DeleteString(int index)
{
    if ((!d->list && !d->combo) || index < 0 || index >= d->count())
        return LB_ERR;
    Quiet quiet(d.get());
    // takeItem hands the item over to the caller, who has to delete it.
    if (d->list)
        delete d->list->takeItem(index);
    else
        d->combo->removeItem(index);
    d->resetDrawn();
    return d->count();
}

void Control::ResetContent()
{
    Quiet quiet(d.get());
    if (d->list) {
        d->list->clear();
    } else if (d->combo) {
        // Clearing a combo box in Qt also wipes its edit part, but the typed text is to outlive
        // the list.
        const QString editText = d->combo->isEditable() ? d->combo->lineEdit()->text() : QString();
        d->combo->clear();
        if (d->combo->isEditable())
            d->combo->lineEdit()->setText(editText);
    }
    d->resetDrawn();
}

int Control::GetCount() const { return (d->list || d->combo) ? d->count() : LB_ERR; }

int Control::GetCurSel() const
{
    if (d->list) {
        // In a multiple-selection list this is the row with the focus, whether or not it is
        // selected. A single-selection list is asked for its selection instead, because it can
        // have a current row with nothing selected.
        if (d->list->selectionMode() != QAbstractItemView::SingleSelection)
            return d->list->currentRow();
        const QModelIndexList selected = d->list->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? LB_ERR : selected.front().row();
    }
    if (d->combo)
        return d->combo->currentIndex();
    return LB_ERR;
}

// An index out of range, usually -1, removes the selection and still returns LB_ERR, so that
// result does not mean that nothing happened. Lists with multiple selection refuse the call and
// use SetItemSel. No notification is sent.
int Control::SetCurSel(int index)
{
    if (!d->list && !d->combo)
        return LB_ERR;
    Quiet quiet(d.get());
    const bool valid = index >= 0 && index < d->count();
    if (d->list) {
        if (d->list->selectionMode() != QAbstractItemView::SingleSelection)
            return LB_ERR;
        if (!valid) {
            d->list->clearSelection();
            d->list->setCurrentRow(-1);
        } else {
            d->list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            d->list->scrollToItem(d->list->item(index));
        }
    } else {
        d->combo->setCurrentIndex(valid ? index : -1);
        if (!valid && d->combo->isEditable())
            d->combo->lineEdit()->clear();
    }
    return valid ? index : LB_ERR;
}

QString Control::GetText(int index) const
{
    QAbstractItemModel *m = d->model();
    if (!m || index < 0 || index >= d->count())
        return {};
    return m->index(index, 0).data(Qt::DisplayRole).toString();
}

int Control::GetTextLen(int index) const
{
    if (!d->model() || index < 0 || index >= d->count())
        return LB_ERR;
    return int(GetText(index).size());
}

namespace {

// Starts with the row after start, wraps at the end and tries start itself last. With 3 rows and
// start 1 the order is 2, 0, 1; with start -1 it is 0, 1, 2.
int findFrom(const Control &c, int start, const std::function<bool(const QString &)> &match)
{
    const int count = c.GetCount();
    if (count <= 0)
        return LB_ERR;
    // A start outside the list counts as -1, so the search covers the list from the top.
    if (start < -1 || start >= count)
        start = -1;
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        if (match(c.GetText(index)))
            return index;
    }
    return LB_ERR;
}

}  // namespace

int Control::FindString(int start, const QString &prefix) const
{
    return findFrom(*this, start, [&](const QString &s) { return s.startsWith(prefix, Qt::CaseInsensitive); });
}

int Control::FindStringExact(int start, const QString &text) const
{
    return findFrom(*this, start, [&](const QString &s) { return compareNoCase(s, text) == 0; });
}

int Control::SelectString(int start, const QString &prefix)
{
    const int index = FindString(start, prefix);
    if (index == LB_ERR)
        return LB_ERR;
    SetCurSel(index);
    return index;
}

int Control::SetItemData(int index, uintptr_t data)
{
    QAbstractItemModel *m = d->model();
    if (!m || index < 0 || index >= d->count())
        return LB_ERR;
    // Stored as a 64-bit number, wide enough for the pointers that callers may put here.
    m->setData(m->index(index, 0), QVariant::fromValue(qulonglong(data)), DataRole);
    return LB_OKAY;
}

uintptr_t Control::GetItemData(int index) const
{
    QAbstractItemModel *m = d->model();
    if (!m || index < 0 || index >= d->count())
        return uintptr_t(LB_ERR);
    return uintptr_t(m->index(index, 0).data(DataRole).toULongLong());
}

bool Control::SetTabStops(const std::vector<int> &stops)
{
    // Without LBS_USETABSTOPS the delegate does not look at tab stops, so the call is refused.
    if (!d->list || !(d->style & LBS_USETABSTOPS))
        return false;
    d->tabStops = stops;
    d->list->viewport()->update();
    return true;
}

// Fills the list with matching files, then folders as "[name]", then drives as "[-c-]", as far as
// the attributes ask for them. Existing rows stay. The result is the row of the entry added last,
// which in a sorted list need not be the bottom one, or LB_ERR if nothing was added.
int Control::Dir(UINT attributes, const QString &pattern)
{
    if (!d->list && !d->combo)
        return LB_ERR;
    QString folder = QDir::currentPath();
    QString name = pattern;
    const int slash = int(pattern.lastIndexOf('/'));
    if (slash >= 0) {
        // A slash in first place means the root folder, whose name would otherwise be cut down to
        // nothing: "/tmp*" gives folder "/" and name "tmp*".
        folder = slash == 0 ? QStringLiteral("/") : pattern.left(slash);
        name = pattern.mid(slash + 1);
    }
    if (name.isEmpty() || name == "*.*")
        name = "*";   // "*.*" also matched names without a dot
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(name),
                                   QRegularExpression::CaseInsensitiveOption);
    const bool hidden = attributes & DDL_HIDDEN;
    int last = LB_ERR;
    QDir dir(folder);
    const bool folderExists = dir.exists();
    // DDL_EXCLUSIVE leaves ordinary files out, so only the folders and drives asked for are
    // listed.
    if (folderExists && !(attributes & DDL_EXCLUSIVE)) {
        QDir::Filters filters = QDir::Files;
        if (hidden)
            filters |= QDir::Hidden;
        for (const QFileInfo &info : dir.entryInfoList(filters, QDir::Name))
            if (match.match(info.fileName()).hasMatch())
                last = AddString(info.fileName());
    }
    if (folderExists && (attributes & DDL_DIRECTORY)) {
        // Drops "." but keeps "..", the way up, which the loop leaves out in the root folder.
        QDir::Filters filters = QDir::Dirs | QDir::NoDot;
        if (hidden)
            filters |= QDir::Hidden;
        for (const QFileInfo &info : dir.entryInfoList(filters, QDir::Name)) {
            if (info.fileName() == ".." && dir.isRoot())
                continue;
            if (match.match(info.fileName()).hasMatch())
                last = AddString("[" + info.fileName() + "]");
        }
    }
    if (attributes & DDL_DRIVES) {
        // A lister that was installed replaces the machine's own drives completely, even if it
        // returns none.
        const QStringList drives = driveLister() ? driveLister()() : mountedDriveLetters();
        for (const QString &drive : drives)
            last = AddString("[-" + drive.toLower() + "-]");
    }
    return last;
}

int Control::SetItemSel(int index, bool select)
{
    if (!d->list || d->list->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    Quiet quiet(d.get());
    // Index -1 stands for all rows at once.
    if (index == -1) {
        if (select)
            d->list->selectAll();
        else
            d->list->clearSelection();
        return LB_OKAY;
    }
    if (index < 0 || index >= d->count())
        return LB_ERR;
    d->list->item(index)->setSelected(select);
    return LB_OKAY;
}

int Control::GetItemSel(int index) const
{
    if (!d->list || index < 0 || index >= d->count())
        return LB_ERR;
    return d->list->item(index)->isSelected() ? 1 : 0;
}

int Control::GetSelCount() const
{
    if (!d->list || d->list->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    return int(d->list->selectedItems().size());
}

std::vector<int> Control::GetSelItems() const
{
    std::vector<int> rows;
    if (!d->list)
        return rows;
    for (int i = 0; i < d->count(); ++i)
        if (d->list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

int Control::GetTopIndex() const
{
    if (!d->list || d->count() == 0)
        return 0;
    // Finds the row under a point just inside the viewport's corner; if none lies there, the
    // answer is row 0.
    const QModelIndex top = d->list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

int Control::SetTopIndex(int index)
{
    if (!d->list || index < 0 || index >= d->count())
        return LB_ERR;
    d->list->scrollToItem(d->list->item(index), QAbstractItemView::PositionAtTop);
    return LB_OKAY;
}

void Control::SetColumnWidth(int width)
{
    d->columnWidth = std::max(width, 0);
    if (d->list)
        d->list->doItemsLayout();
}

int Control::SetItemHeight(int index, int height)
{
    // Heights from 1 to 255 are accepted.
    if ((!d->list && !d->combo) || height <= 0 || height > 255)
        return LB_ERR;
    if (d->style & LBS_OWNERDRAWVARIABLE) {
        if (index < 0 || index >= d->count())
            return LB_ERR;
        QAbstractItemModel *m = d->model();
        // The width is left at 0 because the delegate reads only the height from this entry.
        m->setData(m->index(index, 0), QSize(0, height), Qt::SizeHintRole);
    } else {
        // One height serves the whole control, so the index does not matter here.
        d->itemHeight = height;
    }
    d->resetDrawn();
    if (d->list)
        d->list->doItemsLayout();
    return LB_OKAY;
}

int Control::GetItemHeight(int index) const
{
    if (!d->list && !d->combo)
        return LB_ERR;
    if (d->style & LBS_OWNERDRAWVARIABLE) {
        if (index < 0 || index >= d->count())
            return LB_ERR;
        return d->model()->index(index, 0).data(Qt::SizeHintRole).toSize().height();
    }
    return d->itemHeight;
}

void Control::ShowDropDown(bool show)
{
    if (!d->combo)
        return;
    if (show)
        d->combo->showPopup();
    else
        d->combo->hidePopup();
}

bool Control::GetDroppedState() const
{
    // The cast holds because Create makes each combo box as this class; for other controls the
    // pointer is null and the answer is false.
    auto *combo = static_cast<ComboBox *>(d->combo);
    return combo && combo->dropped;
}

// ---------------------------------------------------------------------------- statics, scroll bars

void Control::SetIcon(const QImage &icon)
{
    d->image = icon;
    // Only a picture static changes on screen; a text label is told apart by its label pointer. An
    // icon that is not centred also takes on the new picture's size.
    if (auto *picture = qobject_cast<QLabel *>(d->widget.data()); picture && !d->label) {
        picture->setPixmap(QPixmap::fromImage(icon));
        if ((d->style & SS_TYPEMASK) == SS_ICON && !(d->style & SS_CENTERIMAGE) && !icon.isNull())
            picture->resize(icon.size());
    }
}

void Control::SetBitmap(const QImage &bitmap) { SetIcon(bitmap); }

QImage Control::GetImage() const { return d->image; }

void Control::SetScrollRange(int minPos, int maxPos, BOOL)
{
    if (d->scroll) {
        Quiet quiet(d.get());
        d->scroll->setRange(minPos, maxPos);
    }
}

int Control::SetScrollPos(int pos, BOOL)
{
    if (!d->scroll)
        return 0;
    Quiet quiet(d.get());
    const int old = d->scroll->value();
    d->scroll->setValue(pos);
    return old;
}

int Control::GetScrollPos() const { return d->scroll ? d->scroll->value() : 0; }

// ---------------------------------------------------------------------------- helpers

void Control::setDriveLetters(std::function<QStringList()> lister) { driveLister() = std::move(lister); }

// "&Save && E&xit" becomes "Save & Exit": a single "&" is dropped, and a double one leaves one
// behind. A lone "&" at the end disappears.
QString Control::stripMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// The 52 letters' width divided by 26 is twice the average, so adding 1 before halving rounds to
// the nearest pixel. 312 pixels give 12, then 13 / 2 = 6; 338 give 13, then 14 / 2 = 7.
SIZE Control::baseUnitsOf(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return SIZE{(width / 26 + 1) / 2, metrics.height()};
}

}  // namespace platform

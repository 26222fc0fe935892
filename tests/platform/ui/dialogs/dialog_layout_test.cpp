// Dialogs made from templates: control classes by id, pixel rectangles from the dialog font's
// base units, dialog-unit mapping, placement over the owner, labels and mnemonics.
#include "dialog_fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

// Computes a * b / c rounded to the nearest integer, with halves going away from zero, as the
// expected value for the layout tests. The product is formed in 64 bits so that it cannot
// overflow. c must be positive; the tests pass 4 for horizontal and 8 for vertical units.
int roundedMulDiv(int a, int b, int c)
{
    const long long p = (long long)a * b;
    // Integer division truncates towards zero, so a negative product is rounded as a positive one
    // and negated again. For -3 * 6 / 4, (18 + 2) / 4 gives 5 and the result is -5.
    return int(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

TEST(DialogUnits, MapDialogRectRoundsLikeMulDiv)
{
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. In the first row 7 * 6 / 4 = 10.5 becomes 11 and 17 * 13 / 8 = 27.625 becomes 28;
    // truncation would give 10 and 27.
    struct Case {
        RECT units;
        SIZE base;
        RECT pixels;
    } cases[] = {
        // 6 x 13: the classic 8-point dialog font.
        {{7, 17, 156, 30}, {6, 13}, {11, 28, 234, 49}},
        {{0, 0, 4, 8}, {6, 13}, {0, 0, 6, 13}},
        {{-3, -4, 1, 1}, {6, 13}, {-5, -7, 2, 2}},   // halves round away from zero
        {{10, 10, 50, 14}, {7, 15}, {18, 19, 88, 26}},
    };
    for (const Case &c : cases) {
        RECT r = c.units;
        Dialog::mapDialogUnits(&r, c.base);
        EXPECT_EQ(r, c.pixels) << c.units.left << "," << c.units.top << "," << c.units.right << ","
                               << c.units.bottom;
    }
}

TEST(DialogUnits, DialogFontIsTheTemplateFontAtNinetySixDpi)
{
    // Points become pixels at 96/72: 8 points are 10.67, rounded to 11, and 7 points are 9.33,
    // rounded to 9.
    DialogTemplate t = dialogTemplate({});
    EXPECT_EQ(Dialog::fontOf(t).pixelSize(), 11);   // 8 points
    t.pointSize = 7;
    EXPECT_EQ(Dialog::fontOf(t).pixelSize(), 9);
    t.pointSize = 0;   // no FONT line: 8-point MS Sans Serif
    EXPECT_EQ(Dialog::fontOf(t).pixelSize(), 11);
}

struct ClassCase {
    const char *cls;
    DWORD style;
    const char *widgetClass;
    Control::Kind kind;
};

TEST(DialogTemplate, ControlsAreMadeByClassAndFoundById)
{
    // Class and style together choose the widget, and the case of the class name does not matter,
    // as "Edit" and "EDIT" show. A class without a counterpart becomes a plain QWidget of kind
    // Custom.
    const ClassCase cases[] = {
        {"Button", BS_PUSHBUTTON, "QPushButton", Control::Kind::Button},
        {"Button", BS_DEFPUSHBUTTON, "QPushButton", Control::Kind::Button},
        {"Button", BS_AUTOCHECKBOX, "QCheckBox", Control::Kind::Button},
        {"Button", BS_CHECKBOX, "QCheckBox", Control::Kind::Button},
        {"Button", BS_AUTORADIOBUTTON, "QRadioButton", Control::Kind::Button},
        {"Button", BS_GROUPBOX, "QGroupBox", Control::Kind::Button},
        {"Edit", ES_AUTOHSCROLL, "QLineEdit", Control::Kind::Edit},
        {"EDIT", ES_MULTILINE, "QPlainTextEdit", Control::Kind::Edit},
        {"Static", SS_LEFT, "QLabel", Control::Kind::Static},
        {"Listbox", LBS_NOTIFY, "QListWidget", Control::Kind::ListBox},
        {"ComboBox", CBS_DROPDOWNLIST, "QComboBox", Control::Kind::ComboBox},
        {"Scrollbar", SBS_VERT, "QScrollBar", Control::Kind::ScrollBar},
        {"msctls_progress32", 0, "QWidget", Control::Kind::Custom},
    };
    std::vector<ControlTemplate> controls;
    int id = 100;
    for (const ClassCase &c : cases) {
        // Ids count up from 100 in table order, and the checking loop below relies on that same
        // order. Each control sits 8 units lower than the one before, so id 102 is at y = 20.
        controls.push_back(controlTemplate(c.cls, id, "x", 4, 4 + 8 * (id - 100), 40, 8, c.style));
        ++id;
    }
    Dialog dialog(dialogTemplate(controls));
    ASSERT_TRUE(dialog.Create());
    id = 100;
    for (const ClassCase &c : cases) {
        Control *ctl = dialog.GetDlgItem(id++);
        ASSERT_NE(ctl, nullptr) << c.cls;
        EXPECT_EQ(ctl->kind(), c.kind) << c.cls;
        ASSERT_NE(ctl->widget(), nullptr);
        // The meta-object reports the exact class, so a subclass with its own Q_OBJECT would fail
        // here even though a cast to the base would succeed.
        EXPECT_STREQ(ctl->widget()->metaObject()->className(), c.widgetClass) << c.cls << " " << c.style;
        EXPECT_EQ(ctl->widget()->parentWidget(), dialog.clientWidget());
    }
    EXPECT_EQ(dialog.GetDlgItem(99), nullptr);
    dialog.DestroyWindow();
}

// A dialog made at a given rectangle has exactly that rectangle; everything else measured in
// dialog units (controls of the template or added later, mapped rectangles, the base units and
// the font) is as in a dialog made at the template's size.
TEST(DialogTemplate, ADialogMadeAtARectangleKeepsItAndMeasuresTheRestAsTheTemplateDoes)
{
    const ControlTemplate edit = controlTemplate("Edit", 1384, "", 13, 23, 135, 12, WS_BORDER);
    const ControlTemplate added = controlTemplate("Button", 1385, "Add", 20, 40, 50, 14, 0);
    struct Case {
        const char *what;
        std::vector<ControlTemplate> controls;
    } cases[] = {
        {"no controls", {}},
        {"one control", {edit}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DialogTemplate t = dialogTemplate(c.controls, 185, 116);
        t.pointSize = 7;
        Dialog reference(t);
        ASSERT_TRUE(reference.Create());
        Dialog placed(t);
        // This is 300 by 200 pixels for a template of 185 by 116 units. Base units worked back
        // from it would be about 6.5 by 13.8, whatever the font; the comparisons with the
        // reference dialog catch such a mix-up.
        const RECT rect{30, 40, 330, 240};
        ASSERT_TRUE(placed.Create(rect));

        RECT outer;
        placed.GetWindowRect(&outer);
        EXPECT_EQ(outer, rect);
        for (const ControlTemplate &ct : c.controls)
            EXPECT_EQ(placed.GetDlgItem(ct.id)->geometry(), reference.GetDlgItem(ct.id)->geometry());
        // The cast selects the overload for a widget parent; a later test passes a Control in the
        // same position, so a bare nullptr would not say which is meant.
        Control *late = placed.CreateControl(added, QPoint(0, 0), static_cast<QWidget *>(nullptr));
        Control *lateReference = reference.CreateControl(added, QPoint(0, 0), static_cast<QWidget *>(nullptr));
        ASSERT_NE(late, nullptr);
        ASSERT_NE(lateReference, nullptr);
        EXPECT_EQ(late->geometry(), lateReference->geometry());
        RECT units{13, 23, 148, 35}, mapped = units, mappedReference = units;
        placed.MapDialogRect(&mapped);
        reference.MapDialogRect(&mappedReference);
        EXPECT_EQ(mapped, mappedReference);
        EXPECT_EQ(placed.baseUnits(), reference.baseUnits());
        EXPECT_EQ(placed.dialogFont(), reference.dialogFont());
        placed.DestroyWindow();
        reference.DestroyWindow();
    }
}

TEST(DialogTemplate, RectanglesFollowTheMeasuredBaseUnits)
{
    const std::vector<ControlTemplate> controls = {
        controlTemplate("Edit", 1384, "", 13, 23, 135, 12, WS_BORDER | ES_AUTOHSCROLL),
        controlTemplate("Button", IDOK, "OK", 164, 12, 50, 14, BS_DEFPUSHBUTTON),
        controlTemplate("Listbox", 1382, "", 13, 58, 135, 82, LBS_NOTIFY | WS_BORDER),
        controlTemplate("Combobox", 1342, "", 7, 30, 149, 100, CBS_DROPDOWN),
    };
    DialogTemplate t = dialogTemplate(controls, 220, 165);
    t.pointSize = 7;
    Dialog dialog(t);
    ASSERT_TRUE(dialog.Create());

    const QFontMetrics metrics(dialog.dialogFont());
    const int width = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // This is the average width of the 52 letters, rounded: a width of 300 gives 300 / 26 = 11 and
    // (11 + 1) / 2 = 6. Measuring here keeps the test independent of which font is installed.
    const int bx = (width / 26 + 1) / 2;
    const int by = metrics.height();
    EXPECT_EQ(dialog.baseUnits(), (SIZE{bx, by}));

    for (const ControlTemplate &c : controls) {
        if (c.className == "Combobox")
            continue;
        // Width and height are converted on their own, not as differences of mapped edges. With a
        // base width of 6, the edit's 135 units become 203 pixels, whereas its edges 13 and 148
        // map to 20 and 222, only 202 apart.
        const QRect expected(roundedMulDiv(c.x, bx, 4), roundedMulDiv(c.y, by, 8), roundedMulDiv(c.cx, bx, 4),
                             roundedMulDiv(c.cy, by, 8));
        EXPECT_EQ(dialog.GetDlgItem(c.id)->geometry(), expected) << c.id;
    }
    // A drop-down combo box is one line high: the template's height includes its list.
    const QRect combo = dialog.GetDlgItem(1342)->geometry();
    EXPECT_EQ(combo.topLeft(), QPoint(roundedMulDiv(7, bx, 4), roundedMulDiv(30, by, 8)));
    EXPECT_LT(combo.height(), roundedMulDiv(100, by, 8));

    RECT client;
    dialog.GetClientRect(&client);
    // The template's size describes the client area, so caption and frame come on top of it.
    EXPECT_EQ(client.Width(), roundedMulDiv(220, bx, 4));
    EXPECT_EQ(client.Height(), roundedMulDiv(165, by, 8));

    RECT units{13, 23, 148, 35};
    dialog.MapDialogRect(&units);
    EXPECT_EQ(units, (RECT{roundedMulDiv(13, bx, 4), roundedMulDiv(23, by, 8), roundedMulDiv(148, bx, 4),
                           roundedMulDiv(35, by, 8)}));
    dialog.DestroyWindow();
}

TEST(DialogTemplate, CaptionStyleAndStates)
{
    Dialog dialog(dialogTemplate({
        controlTemplate("Button", 10, "Hidden", 4, 4, 40, 14, 0),
        controlTemplate("Button", 11, "Disabled", 4, 20, 40, 14, WS_DISABLED),
    }));
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetWindowText(), "Test Dialog");
    EXPECT_FALSE(dialog.IsWindowVisible());   // no WS_VISIBLE in the template
    EXPECT_FALSE(dialog.GetDlgItem(11)->IsWindowEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(11)->GetStyle() & WS_DISABLED);
    // The dialog itself is never shown, so the style bit has to follow the control's own state and
    // not whether it can be seen on screen.
    dialog.GetDlgItem(10)->ShowWindow(SW_HIDE);
    EXPECT_FALSE(dialog.GetDlgItem(10)->GetStyle() & WS_VISIBLE);
    dialog.DestroyWindow();
}

TEST(DialogPlacement, CentredOverTheOwnerUnlessPlacedOrCentredOnScreen)
{
    RecordingWindow owner;
    ASSERT_TRUE(owner.create(RECT{100, 120, 700, 520}));
    RECT ownerRect;
    owner.GetWindowRect(&ownerRect);

    Dialog centred(dialogTemplate({}, 100, 50), &owner);
    ASSERT_TRUE(centred.Create());
    RECT r;
    centred.GetWindowRect(&r);
    // Halving an odd sum or placing an odd size loses half a pixel, hence the tolerance of 1.
    EXPECT_NEAR((r.left + r.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);

    DialogTemplate placed = dialogTemplate({}, 100, 50);
    placed.x = 8;
    placed.y = 16;
    Dialog atPosition(placed, &owner);
    ASSERT_TRUE(atPosition.Create());
    // A template position is given in dialog units from the owner's client origin, not from its
    // outer corner. The rectangle mapped below has no size and merely converts that point to
    // pixels.
    POINT origin{0, 0};
    owner.ClientToScreen(&origin);
    RECT p;
    atPosition.GetWindowRect(&p);
    RECT units{8, 16, 8, 16};
    atPosition.MapDialogRect(&units);
    EXPECT_EQ(p.left, origin.x + units.left);
    EXPECT_EQ(p.top, origin.y + units.top);

    // DS_CENTER wins over the owner, which is passed here as well.
    Dialog onScreen(dialogTemplate({}, 100, 50, DS_CENTER), &owner);
    ASSERT_TRUE(onScreen.Create());
    RECT s;
    onScreen.GetWindowRect(&s);
    EXPECT_NEAR((s.left + s.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((s.top + s.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

TEST(DialogTemplate, MnemonicsAsInWindows)
{
    Dialog dialog(dialogTemplate({
        controlTemplate("Static", -1, "&Name:", 4, 4, 40, 8, SS_LEFT),
        controlTemplate("Edit", 20, "", 50, 4, 80, 12, WS_TABSTOP | WS_BORDER),
        controlTemplate("Static", -1, "Fish && Chips", 4, 20, 60, 8, SS_LEFT),
        controlTemplate("Static", -1, "A&B", 4, 30, 60, 8, SS_LEFT | SS_NOPREFIX),
        controlTemplate("Button", 21, "Save && E&xit", 4, 44, 60, 14, BS_PUSHBUTTON),
    }));
    ASSERT_TRUE(dialog.Create());
    // The labels share the id -1, so they are picked by their place in the template instead of by
    // GetDlgItem.
    const std::vector<Control *> all = dialog.controls();
    auto *name = qobject_cast<QLabel *>(all[0]->widget());
    ASSERT_NE(name, nullptr);
    // The label's buddy is the control after it in the template, so its mnemonic moves the focus
    // to the edit field.
    EXPECT_EQ(name->buddy(), dialog.GetDlgItem(20)->widget());
    EXPECT_EQ(all[0]->GetWindowText(), "&Name:");   // the text keeps its "&"
    // In this label the doubled & is already reduced to the one to be shown, and SS_NOPREFIX
    // leaves "A&B" alone. The push button below keeps its raw text, because Qt resolves && and &x
    // there itself.
    EXPECT_EQ(qobject_cast<QLabel *>(all[2]->widget())->text(), "Fish & Chips");
    EXPECT_EQ(qobject_cast<QLabel *>(all[3]->widget())->text(), "A&B");
    EXPECT_EQ(Control::stripMnemonic("Save && E&xit"), "Save & Exit");
    EXPECT_EQ(qobject_cast<QPushButton *>(dialog.GetDlgItem(21)->widget())->text(), "Save && E&xit");
    dialog.DestroyWindow();
}

TEST(DialogTemplate, RunTimeControlsGoWhereTheyAreAsked)
{
    Dialog dialog(dialogTemplate({
        controlTemplate("Button", 1385, "", 6, 6, 200, 80, BS_GROUPBOX),
        controlTemplate("Button", IDOK, "OK", 160, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
    }));
    ASSERT_TRUE(dialog.Create());
    Control *frame = dialog.GetDlgItem(1385);
    const QPoint offset = frame->geometry().topLeft();
    // The offset is in pixels while the template's 4, 10 are dialog units; the units are mapped
    // first and the offset is added, which puts the field inside the frame.
    Control *page = dialog.CreateControl(controlTemplate("Edit", 1300, "page", 4, 10, 100, 12, WS_TABSTOP), offset, frame);
    ASSERT_NE(page, nullptr);
    RECT units{4, 10, 104, 22};
    dialog.MapDialogRect(&units);
    EXPECT_EQ(page->geometry().topLeft(), offset + QPoint(units.left, units.top));
    const std::vector<Control *> order = dialog.controls();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[1], page);   // right after the frame, before OK
    // The tab order has to match the control order, so the new field leads on to OK although it
    // was created after it.
    EXPECT_EQ(page->widget()->nextInFocusChain(), dialog.GetDlgItem(IDOK)->widget());
    dialog.DestroyControl(page);
    EXPECT_EQ(dialog.GetDlgItem(1300), nullptr);
    dialog.DestroyWindow();
}

}  // namespace

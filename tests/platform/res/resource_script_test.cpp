// Reading each kind of statement of a resource script into its templates.
#include "platform/res/resource_script.h"
#include "platform/win_constants.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

ResourceScript parseOk(const char *text)
{
    ResourceError error;
    std::optional<ResourceScript> script = ResourceScript::parse(QByteArray(text), &error);
    EXPECT_TRUE(script.has_value()) << "line " << error.line << ": " << error.message.toStdString();
    return script ? std::move(*script) : ResourceScript();
}

TEST(ResourceScriptTest, StringTablesWithEscapesCommentsAndDefines)
{
    // In a raw literal the backslashes reach the parser unchanged, so its own escape rules are
    // tested and not those of C++.
    const ResourceScript s = parseOk(R"rc(
// a comment
#include "resource.h"
#define IDS_HELLO 100
#define IDS_NEXT (IDS_HELLO + 1)
/* a comment over
   two lines */
STRINGTABLE DISCARDABLE
BEGIN
    IDS_HELLO  "Say ""hi""\tnow\n"
    IDS_NEXT,  "back\\slash \"q\" C:\dir"
    0x10       "hex"
END
STRINGTABLE
{
    7 "caf\xE9 " "joined"   // adjacent strings join
    8 L"wide"
    9 "äöü €"
}
)rc");
    // A doubled quote stands for one quote, while \t and \n become control characters.
    EXPECT_EQ(s.string(100), QStringLiteral("Say \"hi\"\tnow\n"));
    // IDS_NEXT is 100 + 1 through a define that uses another define, and the comma after an id is
    // optional. A backslash before a letter that forms no escape, as in C:\dir, is kept.
    EXPECT_EQ(s.string(101), QStringLiteral("back\\slash \"q\" C:\\dir"));
    EXPECT_EQ(s.string(16), QStringLiteral("hex"));
    // \xE9 is read as the character U+00E9, while the unescaped umlauts of string 9 are decoded as
    // UTF-8.
    EXPECT_EQ(s.string(7), QStringLiteral("caf\u00E9 joined"));
    EXPECT_EQ(s.string(8), QStringLiteral("wide"));
    EXPECT_EQ(s.string(9), QStringLiteral("\u00E4\u00F6\u00FC \u20AC"));
    EXPECT_FALSE(s.string(102).has_value());
    // Both tables feed one collection: three strings from the first and three from the second.
    EXPECT_EQ(s.strings().size(), 6u);
}

TEST(ResourceScriptTest, PreprocessorLinesOtherThanDefineAreSkipped)
{
    // Conditions are not evaluated: LONG_ONE counts although SOMETHING is never defined. The
    // comment opened on the #ifdef line must be followed onto the next line, or its rest would be
    // read as a statement. The text and function macros define no number, yet must not make the
    // script fail.
    const ResourceScript s = parseOk(
        "#include <windows.h>\n"
        "#ifdef SOMETHING /* comment\n"
        " still the comment */\n"
        "#pragma code_page(65001)\n"
        "#define LONG_ONE 1 + \\\n"
        "   2\n"
        "#define TEXT_MACRO \"text\"\n"
        "#define FUNC(x) ((x) + 1)\n"
        "#endif\n"
        "  #define INDENTED 40\n"
        "STRINGTABLE BEGIN LONG_ONE \"three\" INDENTED \"forty\" END\n");
    // The backslash joins the two lines of the define, giving 1 + 2 = 3.
    EXPECT_EQ(s.string(3), QStringLiteral("three"));
    EXPECT_EQ(s.string(40), QStringLiteral("forty"));
}

TEST(ResourceScriptTest, NestedMenusKeepOrderFlagsAndSeparators)
{
    const ResourceScript s = parseOk(R"rc(
#define IDM_OPEN 200
ICON_MENU MENU
BEGIN
    POPUP "AppMenu"
    BEGIN
        MENUITEM "&Open\tEnter", IDM_OPEN
        MENUITEM SEPARATOR
        POPUP "&More", GRAYED
        BEGIN
            MENUITEM "Deep", 202, CHECKED, GRAYED
            MENUITEM "Deeper", 203 INACTIVE MENUBREAK
        END
        MENUITEM "Help", 204, HELP, MENUBARBREAK
    END
END
FakeSysMenu MENU { POPUP "x" { MENUITEM "&Close", 0xF060 } }
)rc");
    // The script writes ICON_MENU; menu names match in any letter case.
    const MenuTemplate *m = s.menu(ResId::of(QStringLiteral("icon_menu")));
    ASSERT_NE(m, nullptr);
    // The size is asserted before the item is indexed, as with the child lists below.
    ASSERT_EQ(m->items.size(), 1u);
    const MenuItemTemplate &app = m->items[0];
    EXPECT_EQ(app.kind, MenuItemTemplate::Kind::Popup);
    EXPECT_EQ(app.text, QStringLiteral("AppMenu"));
    // The separator counts as a child, so it takes index 1 and the nested pop-up index 2.
    ASSERT_EQ(app.children.size(), 4u);
    EXPECT_EQ(app.children[0].kind, MenuItemTemplate::Kind::Command);
    EXPECT_EQ(app.children[0].text, QStringLiteral("&Open\tEnter"));
    EXPECT_EQ(app.children[0].id, 200);
    EXPECT_EQ(app.children[0].flags, 0u);
    EXPECT_EQ(app.children[1].kind, MenuItemTemplate::Kind::Separator);
    const MenuItemTemplate &more = app.children[2];
    EXPECT_EQ(more.kind, MenuItemTemplate::Kind::Popup);
    EXPECT_EQ(more.flags, MF_GRAYED);
    ASSERT_EQ(more.children.size(), 2u);
    // Several options on one item are combined, not replaced by the last.
    EXPECT_EQ(more.children[0].flags, MF_CHECKED | MF_GRAYED);
    EXPECT_EQ(more.children[1].id, 203);
    // INACTIVE maps to MF_DISABLED and not to MF_GRAYED, and options may follow the id without
    // commas.
    EXPECT_EQ(more.children[1].flags, MF_DISABLED | MF_MENUBREAK);
    EXPECT_EQ(app.children[3].flags, MF_HELP | MF_MENUBARBREAK);
    EXPECT_EQ(app.children[3].id, 204);

    // This menu uses braces in place of BEGIN and END and stands on one line, so line breaks carry
    // no meaning.
    const MenuTemplate *sys = s.menu(ResId::of(QStringLiteral("FAKESYSMENU")));
    ASSERT_NE(sys, nullptr);
    // 0xF060 is 61536; held in a signed 16-bit field it would come back as -4000.
    EXPECT_EQ(sys->items[0].children[0].id, 0xF060);
    EXPECT_EQ(s.menu(ResId::of(QStringLiteral("Other"))), nullptr);
}

TEST(ResourceScriptTest, AcceleratorsOfEveryForm)
{
    const ResourceScript s = parseOk(R"rc(
#define IDM_HELP 300
AppAccelerate ACCELERATORS
BEGIN
    VK_F1,  IDM_HELP, VIRTKEY
    "^C",   301
    "a",    302
    "a",    303, ASCII, ALT
    "n",    304, VIRTKEY, CONTROL, SHIFT
    VK_DELETE, 305, VIRTKEY, ALT, NOINVERT
    65,     306
    "^z",   307
END
)rc");
    const AcceleratorTemplate *a = s.accelerators(ResId::of(QStringLiteral("APPACCELERATE")));
    ASSERT_NE(a, nullptr);
    struct Want {
        int key, id;
        BYTE flags;
    };
    // A caret makes a control character: 'C' is 67, less 64 gives 3, and "^z" gives 26 just as
    // "^Z" would. A plain letter keeps its case, but with VIRTKEY "n" becomes 'N', since virtual
    // key codes for letters are the capitals. ASCII sets no flag, and a bare number such as 65 is
    // taken as a character. The two entries for "a" differ in flags and id, and both are kept, in
    // script order.
    const Want want[] = {
        {VK_F1, 300, FVIRTKEY},
        {3, 301, 0},
        {'a', 302, 0},
        {'a', 303, FALT},
        {'N', 304, FVIRTKEY | FCONTROL | FSHIFT},
        {VK_DELETE, 305, FVIRTKEY | FALT | FNOINVERT},
        {65, 306, 0},
        {26, 307, 0},
    };
    // Asserted because the loop indexes both lists with the same counter.
    ASSERT_EQ(a->entries.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->entries[i].key, want[i].key);
        EXPECT_EQ(a->entries[i].id, want[i].id);
        EXPECT_EQ(a->entries[i].flags, want[i].flags);
    }
}

TEST(ResourceScriptTest, DialogHeaderStatementsAndDefaultStyle)
{
    const ResourceScript s = parseOk(R"rc(
#define IDD_RUN 1500
IDD_RUN DIALOG DISCARDABLE 10, 20, 200, 80
CAPTION "Run"
FONT 8, "MS Sans Serif"
MENU FakeSysMenu
CLASS "MyClass"
BEGIN
END

APPINFO-GENERAL DIALOGEX 0, 0, 210, 154, 77
STYLE WS_POPUP | DS_MODALFRAME | NOT WS_VISIBLE | WS_CAPTION | WS_SYSMENU
EXSTYLE WS_EX_TOOLWINDOW | WS_EX_TOPMOST
FONT 9, "Liberation Sans", 700, 1, 0
BEGIN
END

Plain DIALOG 1, 2, 3, 4
BEGIN
END
)rc");
    // IDD_RUN is a define, so the dialog is stored under the number 1500 and not under the name.
    const DialogTemplate *run = s.dialog(ResId::of(1500));
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->extended);
    EXPECT_EQ(run->x, 10);
    EXPECT_EQ(run->y, 20);
    EXPECT_EQ(run->cx, 200);
    EXPECT_EQ(run->cy, 80);
    EXPECT_EQ(run->caption, QStringLiteral("Run"));
    // Without a STYLE line the dialog starts from WS_POPUP, WS_BORDER and WS_SYSMENU. CAPTION then
    // adds WS_CAPTION and FONT adds DS_SETFONT.
    EXPECT_EQ(run->style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(run->pointSize, 8);
    EXPECT_EQ(run->faceName, QStringLiteral("MS Sans Serif"));
    // No menu of that name exists in this script: the reference is only stored, not resolved while
    // parsing.
    EXPECT_TRUE(run->menu.matches(ResId::of(QStringLiteral("fakesysmenu"))));
    EXPECT_EQ(run->windowClass, QStringLiteral("MyClass"));

    // The hyphen belongs to the name here, although the same character is a minus sign inside
    // expressions.
    const DialogTemplate *info = s.dialog(ResId::of(QStringLiteral("appinfo-general")));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->extended);
    // The fifth number after DIALOGEX, behind the rectangle, is the help id.
    EXPECT_EQ(info->helpId, 77u);
    // DS_SETFONT comes from the FONT line, as the STYLE expression does not mention it.
    EXPECT_EQ(info->style, WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
    EXPECT_EQ(info->exStyle, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    EXPECT_EQ(info->pointSize, 9);
    // The extended FONT line goes on after the face name with weight and italic flag, here 700 and
    // 1.
    EXPECT_EQ(info->fontWeight, 700);
    EXPECT_TRUE(info->fontItalic);

    const DialogTemplate *plain = s.dialog(ResId::of(QStringLiteral("Plain")));
    ASSERT_NE(plain, nullptr);
    // With neither CAPTION nor FONT nothing is added to the default style, and a point size of 0
    // marks the missing font.
    EXPECT_EQ(plain->style, WS_POPUP | WS_BORDER | WS_SYSMENU);
    EXPECT_EQ(plain->pointSize, 0);
    EXPECT_TRUE(plain->caption.isEmpty());
    // A number and a name that reads like it are different resources.
    EXPECT_EQ(s.dialog(ResId::of(QStringLiteral("1500"))), nullptr);
}

TEST(ResourceScriptTest, DialogControlsWithClassesImpliedStylesAndRectangles)
{
    const ResourceScript s = parseOk(R"rc(
#define IDC_NAME 101
#define IDC_LIST 102
#define STATIC_ICON 1090
Controls DIALOG 0, 0, 300, 200
BEGIN
    LTEXT           "&Name:", IDC_STATIC, 5, 6, 40, 8
    RTEXT           "r", 10, 1, 2, 3, 4, SS_NOPREFIX
    CTEXT           "c", 11, 1, 2, 3, 4
    EDITTEXT        IDC_NAME, 50, 4, 120, 12, ES_AUTOHSCROLL | NOT WS_BORDER
    PUSHBUTTON      "OK", IDOK, 180, 4, 50, 14, NOT WS_TABSTOP
    DEFPUSHBUTTON   "Run", 12, 180, 20, 50, 14, WS_GROUP, WS_EX_STATICEDGE
    LISTBOX         IDC_LIST, 5, 20, 100, 60, LBS_SORT | WS_VSCROLL
    COMBOBOX        13, 5, 90, 100, 60, CBS_DROPDOWNLIST | NOT CBS_SIMPLE
    GROUPBOX        "Group", 14, -2, 100, 150, 50
    CHECKBOX        "a", 15, 1, 1, 1, 1
    AUTOCHECKBOX    "b", 16, 1, 1, 1, 1
    RADIOBUTTON     "c", 17, 1, 1, 1, 1
    AUTORADIOBUTTON "d", 18, 1, 1, 1, 1
    STATE3          "e", 19, 1, 1, 1, 1
    AUTO3STATE      "f", 20, 1, 1, 1, 1
    SCROLLBAR       21, 1, 1, 100, 8, SBS_VERT
    ICON            STATIC_ICON, 22, 260, 4
    ICON            "A", 23, 260, 40, 20, 20
    CONTROL         "", 24, "msctls_trackbar32", 0x0001 | WS_TABSTOP, 5, 160, 100, 15
    CONTROL         "Tab", 25, Button, BS_AUTOCHECKBOX | NOT WS_VISIBLE, 5, 180, 40, 10, WS_EX_CLIENTEDGE
END
)rc");
    const DialogTemplate *d = s.dialog(ResId::of(QStringLiteral("controls")));
    ASSERT_NE(d, nullptr);
    // Implied by nearly every control; the last row lacks WS_VISIBLE because its style says NOT
    // WS_VISIBLE.
    constexpr DWORD cv = WS_CHILD | WS_VISIBLE;
    struct Want {
        int id;
        const char *cls;
        const char *text;
        DWORD style;
        DWORD exStyle;
        int x, y, cx, cy;
    };
    // Each keyword brings its own class and implied style, and the written style is applied on
    // top. NOT therefore has to clear implied bits too: EDITTEXT loses its border and the OK
    // button its tab stop. With the Windows values, CBS_DROPDOWNLIST is 3, and NOT CBS_SIMPLE
    // clears bit 1, leaving 2. An ICON keeps its picture number as the text "1090", and a left-out
    // size reads as 0 by 0. CONTROL names its class itself, quoted or as a bare word, and implies
    // no tab stop.
    const Want want[] = {
        {-1, "Static", "&Name:", cv | WS_GROUP | SS_LEFT, 0, 5, 6, 40, 8},
        {10, "Static", "r", cv | WS_GROUP | SS_RIGHT | SS_NOPREFIX, 0, 1, 2, 3, 4},
        {11, "Static", "c", cv | WS_GROUP | SS_CENTER, 0, 1, 2, 3, 4},
        {101, "Edit", "", cv | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 50, 4, 120, 12},
        {IDOK, "Button", "OK", cv | BS_PUSHBUTTON, 0, 180, 4, 50, 14},
        {12, "Button", "Run", cv | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, WS_EX_STATICEDGE,
         180, 20, 50, 14},
        {102, "Listbox", "", cv | WS_BORDER | LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 0, 5, 20, 100, 60},
        {13, "Combobox", "", (cv | WS_TABSTOP | CBS_DROPDOWNLIST) & ~CBS_SIMPLE, 0, 5, 90, 100, 60},
        {14, "Button", "Group", cv | BS_GROUPBOX, 0, -2, 100, 150, 50},
        {15, "Button", "a", cv | WS_TABSTOP | BS_CHECKBOX, 0, 1, 1, 1, 1},
        {16, "Button", "b", cv | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 1, 1, 1, 1},
        {17, "Button", "c", cv | WS_TABSTOP | BS_RADIOBUTTON, 0, 1, 1, 1, 1},
        {18, "Button", "d", cv | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 1, 1, 1, 1},
        {19, "Button", "e", cv | WS_TABSTOP | BS_3STATE, 0, 1, 1, 1, 1},
        {20, "Button", "f", cv | WS_TABSTOP | BS_AUTO3STATE, 0, 1, 1, 1, 1},
        {21, "Scrollbar", "", cv | SBS_VERT, 0, 1, 1, 100, 8},
        {22, "Static", "1090", cv | SS_ICON, 0, 260, 4, 0, 0},
        {23, "Static", "A", cv | SS_ICON, 0, 260, 40, 20, 20},
        {24, "msctls_trackbar32", "", cv | 0x0001 | WS_TABSTOP, 0, 5, 160, 100, 15},
        {25, "Button", "Tab", WS_CHILD | BS_AUTOCHECKBOX, WS_EX_CLIENTEDGE, 5, 180, 40, 10},
    };
    // A lost or extra control would shift all later rows, so the count is settled before
    // comparing.
    ASSERT_EQ(d->controls.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        // Names the control by its id in failure output, which is easier to find in the script
        // than an index.
        SCOPED_TRACE(want[i].id);
        const ControlTemplate &c = d->controls[i];
        EXPECT_EQ(c.id, want[i].id);
        EXPECT_EQ(c.className, QLatin1String(want[i].cls));
        EXPECT_EQ(c.text, QString::fromUtf8(want[i].text));
        EXPECT_EQ(c.style, want[i].style) << std::hex << c.style << " != " << want[i].style;
        EXPECT_EQ(c.exStyle, want[i].exStyle);
        EXPECT_EQ(c.x, want[i].x);
        EXPECT_EQ(c.y, want[i].y);
        EXPECT_EQ(c.cx, want[i].cx);
        EXPECT_EQ(c.cy, want[i].cy);
        EXPECT_EQ(c.line, 7 + int(i));
    }
    // Controls are also found by id; an id that is not in the dialog gives null.
    ASSERT_NE(d->control(102), nullptr);
    EXPECT_EQ(d->control(102)->className, QStringLiteral("Listbox"));
    EXPECT_EQ(d->control(999), nullptr);
}

TEST(ResourceScriptTest, StyleArithmetic)
{
    struct Case {
        const char *expression;
        DWORD value;
    };
    // NOT takes the bits of its one operand out of the result and is not a bitwise complement:
    // read as ~, "NOT WS_VISIBLE | WS_CHILD" would give 0xEFFFFFFF instead of WS_CHILD. Values are
    // unsigned 32-bit, so -1 wraps to 0xFFFFFFFF, and a trailing L is accepted.
    const Case cases[] = {
        {"WS_POPUP | DS_MODALFRAME | NOT WS_VISIBLE", WS_POPUP | DS_MODALFRAME},
        {"WS_POPUP | WS_VISIBLE | NOT WS_VISIBLE", WS_POPUP},
        {"NOT WS_VISIBLE | WS_CHILD", WS_CHILD},
        {"WS_CHILD + 5", WS_CHILD + 5},
        {"(WS_CHILD | WS_VISIBLE) | 0x10", WS_CHILD | WS_VISIBLE | 0x10},
        {"0xFFFFFFFF", 0xFFFFFFFFu},
        {"-1", 0xFFFFFFFFu},
        {"10 - 3", 7},
        {"0xFF & 0x0F", 0x0F},
        {"~0 & 12", 12},
        {"4294967295L", 0xFFFFFFFFu},
        {"MYSTYLE | WS_TABSTOP", WS_CHILD | WS_GROUP | WS_TABSTOP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        // The define holds an expression with | in it, so the MYSTYLE case also shows that a
        // define can supply several bits at once.
        const QByteArray text = QByteArray("#define MYSTYLE WS_CHILD | WS_GROUP\n"
                                           "D DIALOG 0, 0, 1, 1 STYLE ") +
                                c.expression + "\nBEGIN END\n";
        ResourceError error;
        const auto s = ResourceScript::parse(text, &error);
        ASSERT_TRUE(s.has_value()) << error.message.toStdString();
        // A written STYLE replaces the default style: "10 - 3" must give exactly 7, without
        // WS_POPUP or the other default bits. The dialog has no CAPTION or FONT, as those would
        // add bits of their own.
        EXPECT_EQ(s->dialogs().at(0).style, c.value);
    }
}

TEST(ResourceScriptTest, PicturesByNameOrNumberAndResourceNames)
{
    const ResourceScript s = parseOk(R"rc(
#define IDI_DRAG 1234
A           ICON    "icons/a.svg"
DEFAULTICON ICON    DISCARDABLE "icons/default.svg"
1090        ICON    "icons\\program.png"
"SPLASH32"  BITMAP  "bitmaps/splash32.png"
PAGE        BITMAP  "bitmaps/page.png"
IDI_DRAG    CURSOR  "icons/drag.svg"
A           BITMAP  "bitmaps/a.png"
)rc");
    ASSERT_EQ(s.pictures().size(), 7u);
    // Type and name together identify a picture, so the icon A and the bitmap A exist side by
    // side. Both parts match in any letter case.
    const PictureResource *a = s.picture(QStringLiteral("ICON"), ResId::of(QStringLiteral("a")));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->file, QStringLiteral("icons/a.svg"));
    // The opening newline and the define take the first two lines.
    EXPECT_EQ(a->line, 3);
    EXPECT_EQ(s.picture(QStringLiteral("bitmap"), ResId::of(QStringLiteral("A")))->file,
              QStringLiteral("bitmaps/a.png"));
    // The doubled backslash in the script is an escape for one; the path is otherwise kept as
    // written, not changed to forward slashes.
    EXPECT_EQ(s.picture(QStringLiteral("ICON"), ResId::of(1090))->file,
              QStringLiteral("icons\\program.png"));
    // A quoted resource name is the same as an unquoted one.
    EXPECT_EQ(s.picture(QStringLiteral("BITMAP"), ResId::of(QStringLiteral("splash32")))->file,
              QStringLiteral("bitmaps/splash32.png"));
    // The name before CURSOR is a define, so the picture is filed under 1234.
    const PictureResource *drag = s.picture(QStringLiteral("CURSOR"), ResId::of(1234));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->type, QStringLiteral("CURSOR"));
    // The number exists, but only as a cursor; a lookup does not fall back to another type.
    EXPECT_EQ(s.picture(QStringLiteral("ICON"), ResId::of(1234)), nullptr);
    EXPECT_EQ(s.picture(QStringLiteral("ICON"), ResId::of(QStringLiteral("PAGE"))), nullptr);
}

TEST(ResourceScriptTest, EmptyAndCommentOnlyScriptsHoldNothing)
{
    // These must parse without error, not merely yield nothing. The third text starts with the
    // UTF-8 byte order mark, which has to be skipped before the comment, and a LANGUAGE statement
    // is accepted but adds no resource.
    for (const char *text : {"", "// nothing\n", "\xEF\xBB\xBF/* bom */", "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"}) {
        SCOPED_TRACE(text);
        const ResourceScript s = parseOk(text);
        EXPECT_TRUE(s.strings().empty());
        EXPECT_TRUE(s.dialogs().empty());
        EXPECT_TRUE(s.menus().empty());
    }
}

}  // namespace
}  // namespace platform

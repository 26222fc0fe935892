// The program's own resource script: the texts, menus, keys, dialog layouts and pictures the rest
// of the program loads by id must be there, exactly as the program expects them.
#include "platform/res/resource_script.h"
#include "platform/win_constants.h"

#include <QFile>
#include <QFontDatabase>
#include <QXmlStreamReader>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <set>

using namespace platform;

namespace {

const ResourceScript &rc() { return resources(); }

std::string str(const QString &s) { return s.toStdString(); }

// Records a failure but still returns a usable reference, so callers need no null check of their
// own. The static empty template outlives the call; the checks made on it then usually fail as
// well, after the message that names the missing dialog.
const DialogTemplate &dialogOrFail(const ResId &id)
{
    static const DialogTemplate empty;
    const DialogTemplate *d = rc().dialog(id);
    EXPECT_NE(d, nullptr) << "dialog " << str(id.toString());
    return d ? *d : empty;
}

bool isClass(const ControlTemplate &c, const char *name)
{
    // Window class names are case-insensitive in Windows, so "Listbox" and "LISTBOX" are the same
    // class here.
    return c.className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isGroupBox(const ControlTemplate &c)
{
    // The low bits of a button style hold a type number and not separate flags. Other types share
    // bits with BS_GROUPBOX, so the masked value must be compared as a whole.
    return isClass(c, "Button") && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

bool isIconControl(const ControlTemplate &c)
{
    return isClass(c, "Static") && (c.style & SS_TYPEMASK) == SS_ICON;
}

// Group boxes and painted background rectangles may hold other controls.
bool isContainer(const ControlTemplate &c)
{
    if (isGroupBox(c))
        return true;
    if (!isClass(c, "Static"))
        return false;
    const DWORD t = c.style & SS_TYPEMASK;
    // The six rectangle and frame types have consecutive values, from SS_BLACKRECT to
    // SS_WHITEFRAME, so a range covers them. SS_ICON lies just below the range, and an icon is
    // therefore no container.
    return t >= SS_BLACKRECT && t <= SS_WHITEFRAME;
}

// What a control covers on screen; a drop-down combo box covers only its closed height.
QRect visibleRect(const ControlTemplate &c)
{
    int cy = c.cy;
    // The height of a drop-down combo box in a template includes its opened list. It is capped at
    // 14 units, so 80 becomes 14 while 12 stays 12. A simple combo box shows its list permanently
    // and keeps its full height.
    if (isClass(c, "Combobox") && (c.style & 0x3) != CBS_SIMPLE)
        cy = std::min(cy, 14);
    return QRect(c.x, c.y, c.cx, cy);
}

// An icon control names its picture in its text. "#1090" and "1090" both give the number 1090,
// while "SHELL32-17" does not convert as a whole and stays a name. In the second case the original
// text is used, not the shortened copy.
ResId iconIdFromText(const QString &text)
{
    QString t = text;
    if (t.startsWith('#'))
        t.remove(0, 1);
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? ResId::of(n) : ResId::of(text);
}

// ---------------------------------------------------------------- the script itself

TEST(ResourceScriptFile, EmbeddedScriptParsesWithoutError)
{
    // The script is parsed here a second time, apart from the shared copy, because this call hands
    // back the line and the message of an error. The last check then looks at the shared copy that
    // the other tests use.
    QFile file(QStringLiteral(":/qordock.rc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ResourceError error;
    const auto script = ResourceScript::parse(file.readAll(), &error);
    ASSERT_TRUE(script.has_value()) << "line " << error.line << ": " << str(error.message);
    EXPECT_FALSE(rc().strings().empty());
}

// ---------------------------------------------------------------- strings

struct StringCase {
    int id;
    const char *text;
};

// The test library finds this function through the namespace of its argument, so it must stay
// beside the struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const StringCase &c, std::ostream *os) { *os << "string " << c.id; }

class StringTable : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringTable, HoldsExactText)
{
    const StringCase &c = GetParam();
    const std::optional<QString> s = rc().string(c.id);
    // Tells a missing string from a wrong one, and must stop the test before the value is read.
    ASSERT_TRUE(s.has_value()) << "string " << c.id << " is missing";
    EXPECT_EQ(str(*s), std::string(c.text)) << "string " << c.id;
}

// The table is compared in one direction only: a string of the script that is not listed here is
// not checked. Line breaks and double spaces are part of the expected texts, and ampersands stand
// for themselves.
INSTANTIATE_TEST_SUITE_P(
    All, StringTable,
    ::testing::Values(
        StringCase{4, "You must select an item first."},
        StringCase{8, "Error Creating Icon Tool."},
        StringCase{9, "This is the PRINT Tool.  You must start this\ntool by dragging a document to it."},
        StringCase{10, "Operation cancelled.\nNo group selected."},
        StringCase{14, "Do you really want to exit Windows?"},
        StringCase{19, "No icons exist in this file."},
        StringCase{20, "Error creating Notes window."},
        StringCase{21, "Error saving the note.  Bad file name or disk error."},
        StringCase{23, "Error creating Splash window."},
        StringCase{24, "You have told QorDock to change the\nway it displays in the TaskBar.\n\nYou will "
                       "need to restart QorDock before\nthis change takes effect"},
        StringCase{25, "Out of memory, or the file is corrupt."},
        StringCase{26, "File was not found."},
        StringCase{27, "Invalid path."},
        StringCase{28, "Program is already running-- you may not start another copy."},
        StringCase{29, "Missing or corrupt application component (DLL)"},
        StringCase{30, "This application requires 32bit extensions."},
        StringCase{31, "This application was not designed for this version of Windows."},
        StringCase{32, "Unknown Error."},
        StringCase{33, "There is no association for this file.\nSee the online help for Windows or\n"
                       "QorDock for creating an association."},
        StringCase{34, "QorDock encountered an error while\ntrying to complete the operation."},
        StringCase{35, "Error establishing connection to Program Manager.\nMake sure Program Manager "
                       "is running."},
        StringCase{36, "To edit the name of the Main Group,\ngo to the Titles & Tabs section of\n"
                       "Preferences."},
        StringCase{37, "RUN Tool Error :\nBadly formatted command line.\n(Mismatched quotation marks.)"},
        StringCase{41, "There was an error communicating\nwith Program Manager.\n\nOperation aborted."},
        StringCase{43, "Do you want to export\n"},
        StringCase{44, "\nto Program Manager?"},
        StringCase{46, "QorDock encountered a problem running\nProgram Manager.\n\nImporting / Exporting "
                       "is not possible is\nnot possible at this time."},
        StringCase{48, "Do you really want to exit QorDock?"},
        StringCase{49, "There are a few things you might want to\ndo right away in QorDock.\n\nWould you "
                       "like to read about them now?\n\n(Especially for those who never\nread "
                       "manuals!)"},
        StringCase{53, "Display in TaskBar"},
        StringCase{57, "Error Creating Icon Class"},
        StringCase{114, "Tips file does not exist in the prescribed directory. Please copy QORDOCK.TPS "
                        "into the same directory you are launching QorDock from to correct this "
                        "problem."},
        StringCase{115, "Trouble reading the tips file"},
        StringCase{500, "QorDock Pro V2.1"},
        StringCase{1042, "QorDock's settings were not found.\nIt was either deleted, or this is the\n"
                         "first time QorDock is being run.\n\nQorDock will initialize with default "
                         "tools.\n\nIf you have any trouble running QorDock,\nconsult the "
                         "Troubleshooting section\nof the online help guide."},
        StringCase{1044, "QorDock Pro For Windows 95"}));

// ---------------------------------------------------------------- menus

struct Entry {
    MenuItemTemplate::Kind kind;
    const char *text;
    int id;
    UINT flags;
};

constexpr auto Cmd = MenuItemTemplate::Kind::Command;
constexpr auto Sep = MenuItemTemplate::Kind::Separator;

// Holds the popups of one menu in order, as pairs of a title and its entries. Both levels are
// compared by position.
struct MenuCase {
    const char *menu;
    std::vector<std::pair<const char *, std::vector<Entry>>> popups;
};

void PrintTo(const MenuCase &c, std::ostream *os) { *os << c.menu; }

class Menus : public ::testing::TestWithParam<MenuCase> {};

TEST_P(Menus, HoldPopupsAndEntriesInOrder)
{
    const MenuCase &c = GetParam();
    // Menus are looked up by name, unlike strings and most dialogs, which have numbers.
    const MenuTemplate *m = rc().menu(ResId::of(QString::fromLatin1(c.menu)));
    ASSERT_NE(m, nullptr) << c.menu;
    // The sizes must agree before the loop, since the same index is used on both lists. The
    // entries of a popup get the same check below.
    ASSERT_EQ(m->items.size(), c.popups.size()) << c.menu;
    for (size_t p = 0; p < c.popups.size(); ++p) {
        const MenuItemTemplate &popup = m->items[p];
        EXPECT_EQ(popup.kind, MenuItemTemplate::Kind::Popup);
        EXPECT_EQ(str(popup.text), c.popups[p].first);
        const std::vector<Entry> &want = c.popups[p].second;
        ASSERT_EQ(popup.children.size(), want.size()) << c.menu << " / " << c.popups[p].first;
        for (size_t i = 0; i < want.size(); ++i) {
            const MenuItemTemplate &got = popup.children[i];
            // Adds the menu and the entry's position to the messages below, which otherwise show
            // only the two differing values.
            SCOPED_TRACE(std::string(c.menu) + " entry " + std::to_string(i));
            EXPECT_EQ(got.kind, want[i].kind);
            if (want[i].kind == Cmd) {
                // The text is compared raw, with its mnemonic marker and the key behind the tab,
                // as in "&Close\tAlt+F4".
                EXPECT_EQ(str(got.text), want[i].text);
                EXPECT_EQ(got.id, want[i].id);
                // Only these three state bits are compared, so other flags in the script do not
                // matter. An expected value of 0 demands that the entry is enabled and unchecked.
                EXPECT_EQ(got.flags & (MF_GRAYED | MF_CHECKED | MF_DISABLED), want[i].flags);
            }
        }
    }
}

// Moving an entry, or adding a separator, shifts all the later positions and has to be repeated
// here. An id may occur in several menus with different labels, such as 40037 for "&Move Item
// To...\tCtrl+M" and "&Move...".
INSTANTIATE_TEST_SUITE_P(
    All, Menus,
    ::testing::Values(
        MenuCase{"FakeSysMenu",
                 {{"System Menu",
                   {{Cmd, "Mo&ve\tAlt+M", 40013, 0},
                    {Cmd, "&Close\tAlt+F4", 40014, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "Tag Along\tCtrl+T", 40022, MF_GRAYED},
                    {Sep, "", 0, 0},
                    {Cmd, "&Add New Item\tINS", 40020, 0},
                    {Cmd, "Add &New Group\tCtrl+INS", 40017, 0},
                    {Cmd, "Impo&rt...", 40031, 0},
                    {Cmd, "C&opy Item To...\tCtrl+C", 40021, 0},
                    {Cmd, "&Move Item To...\tCtrl+M", 40037, 0},
                    {Cmd, "&Groups...\tCtrl+G", 40030, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "&Preferences\tCtrl+Home", 40019, 0},
                    {Cmd, "Clear Background", 40041, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "ASC&II Chart...", 40023, 0},
                    {Cmd, "&Disk Information", 40036, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "&Help\tF1", 40034, 0},
                    {Cmd, "Tip Of The Day...", 40043, 0},
                    {Cmd, "A&bout...", 40018, 0}}}}},
        MenuCase{"ShortSysMenu",
                 {{"System Menu",
                   {{Cmd, "Mo&ve\tAlt+M", 40013, 0},
                    {Cmd, "&Close\tAlt+F4", 40014, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "List mode", 40042, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "&Help\tF1", 40034, 0},
                    {Cmd, "A&bout...", 40018, 0}}}}},
        MenuCase{"ICON_MENU",
                 {{"AppMenu",
                   {{Cmd, "&Launch", 40016, 0},
                    {Cmd, "Launch &With Parameters...", 40012, 0},
                    {Cmd, "Launch &Minimized", 40015, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "&Properties...", 40029, 0},
                    {Cmd, "&Copy...", 40021, 0},
                    {Cmd, "&Move...", 40037, 0},
                    {Cmd, "&Delete From Bar...", 40010, 0},
                    {Cmd, "Stop Tracking", 40038, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "Popup", 40039, 0},
                    {Cmd, "&Export...", 40032, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "C&ancel", 0, 0},
                    {Sep, "", 0, 0},
                    {Cmd, "Groups", 40040, MF_GRAYED}}}}},
        MenuCase{"NOTESFRAMEMENU",
                 {{"&File",
                   {{Cmd, "&Open...\tCtrl+O", 40008, 0},
                    {Cmd, "&Save\tCtrl+S", 40002, 0},
                    {Cmd, "Save &As...\tCtrl+Shift+S", 40007, 0},
                    {Cmd, "E&xit This Note\tCtrl+Q", 1017, 0}}},
                  {"&Edit",
                   {{Cmd, "&Undo\tCtrl+Z", 40009, 0},
                    {Cmd, "&Copy\tCtrl+C", 1019, 0},
                    {Cmd, "Cu&t\tCtrl+X", 1021, 0},
                    {Cmd, "&Paste\tCtrl+V", 1022, 0}}},
                  {"&Options",
                   {{Cmd, "Set Note &Title\tCtrl+E", 40035, 0},
                    {Cmd, "&Fonts\tCtrl+T", 40001, 0},
                    {Cmd, "&Info...", 40003, 0},
                    {Cmd, "&Arrange All\tCtrl+A", 40004, 0},
                    {Cmd, "&Minimize All\tCtrl+Down", 40024, 0},
                    {Cmd, "&Restore All\tCtrl+Up", 40025, 0},
                    {Cmd, "&Close All\tCtrl+K", 40006, 0}}}}}));

// ---------------------------------------------------------------- accelerators

struct Key {
    int key;
    int id;
    BYTE flags;
};

TEST(Accelerators, BarTableSendsHelpOnF1)
{
    const AcceleratorTemplate *t = rc().accelerators(ResId::of(QStringLiteral("APPACCELERATE")));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->entries.size(), 1u);
    EXPECT_EQ(t->entries[0].key, VK_F1);
    // F1 sends 40028, which is not the 40034 of the Help entries in the menus, so the key and the
    // menu reach the program as two different commands.
    EXPECT_EQ(t->entries[0].id, 40028);
    // FNOINVERT only concerns the highlighting of a menu title when the key is pressed, so the
    // script may set it or not.
    EXPECT_EQ(t->entries[0].flags & ~FNOINVERT, FVIRTKEY);
}

TEST(Accelerators, NotesTableHoldsTheMenuKeysButNotTheEditKeys)
{
    const AcceleratorTemplate *t = rc().accelerators(ResId::of(QStringLiteral("NOTESACCELERATE")));
    ASSERT_NE(t, nullptr);
    const BYTE ctrl = FVIRTKEY | FCONTROL;
    // The order is that of the script, because the entries are compared by position. The S key
    // stands twice and differs only in the shift flag: 40002 with Ctrl, 40007 with Ctrl and Shift.
    const std::vector<Key> want = {
        {'O', 40008, ctrl},   {'S', 40002, ctrl},  {'S', 40007, BYTE(ctrl | FSHIFT)},
        {'Q', 1017, ctrl},    {'E', 40035, ctrl},  {'T', 40001, ctrl},
        {'A', 40004, ctrl},   {VK_DOWN, 40024, ctrl}, {VK_UP, 40025, ctrl},
        {'K', 40006, ctrl}};
    ASSERT_EQ(t->entries.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(t->entries[i].key, want[i].key);
        EXPECT_EQ(t->entries[i].id, want[i].id);
        EXPECT_EQ(t->entries[i].flags & ~FNOINVERT, want[i].flags);
    }
    // An accelerator is taken before the focused control sees the key. If one of these were in the
    // table, undo, copy, cut or paste would no longer reach the edit field as a key press.
    for (const AcceleratorEntry &e : t->entries)
        for (int editKey : {'Z', 'C', 'X', 'V'})
            EXPECT_FALSE(e.key == editKey && (e.flags & FCONTROL)) << "Ctrl+" << char(editKey);
}

// ---------------------------------------------------------------- dialogs with given layouts

struct Box {
    int id;
    const char *cls;
    const char *text;
    int x, y, cx, cy;
};

// Demands the complete list of controls in script order, so an added label fails as well. Order
// matters in a dialog template because it is also the tab order. A failed count check leaves only
// this helper; the calling test goes on with its next line.
void expectControls(const DialogTemplate &d, const std::vector<Box> &want)
{
    ASSERT_EQ(d.controls.size(), want.size()) << str(d.id.toString());
    for (size_t i = 0; i < want.size(); ++i) {
        const ControlTemplate &c = d.controls[i];
        SCOPED_TRACE(str(d.id.toString()) + " control " + std::to_string(i));
        EXPECT_EQ(c.id, want[i].id);
        EXPECT_TRUE(isClass(c, want[i].cls)) << str(c.className);
        EXPECT_EQ(str(c.text), want[i].text);
        EXPECT_EQ(QRect(c.x, c.y, c.cx, c.cy), QRect(want[i].x, want[i].y, want[i].cx, want[i].cy));
    }
}

TEST(DialogLayouts, SplashIsAnEmptyBorderlessPopup)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1231));
    EXPECT_EQ(d.cx, 185);
    EXPECT_EQ(d.cy, 116);
    EXPECT_TRUE(d.controls.empty());
    // Masking with the three flags and comparing with the same three demands all of them and
    // ignores any further style bits.
    EXPECT_EQ(d.style & (WS_POPUP | DS_MODALFRAME | DS_SETFONT), WS_POPUP | DS_MODALFRAME | DS_SETFONT);
    // WS_CAPTION consists of two bits, the border and the dialog frame. Comparing with zero makes
    // sure that neither of them is set.
    EXPECT_EQ(d.style & WS_CAPTION, 0u);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(str(d.faceName), "MS Sans Serif");
}

TEST(DialogLayouts, MoveToDialog)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1224));
    EXPECT_EQ(str(d.caption), "Move To...");
    EXPECT_EQ(QSize(d.cx, d.cy), QSize(220, 165));
    EXPECT_EQ(d.pointSize, 7);
    expectControls(d, {{1625, "Button", "&Item To Move", 6, 10, 149, 32},
                       {1384, "Edit", "", 13, 23, 135, 12},
                       {1626, "Button", "&Group To Move To", 6, 45, 149, 103},
                       {1382, "Listbox", "", 13, 58, 135, 82},
                       {1, "Button", "OK", 164, 12, 50, 14},
                       {2, "Button", "Cancel", 164, 30, 50, 14}});
    const DWORD list = d.control(1382)->style;
    // This list sorts its entries by text. LBS_NOINTEGRALHEIGHT keeps the box at the given height
    // instead of shrinking it to whole lines.
    EXPECT_EQ(list & (LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT),
              DWORD(LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT));
    EXPECT_EQ(d.control(1)->style & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
}

TEST(DialogLayouts, GroupsDialog)
{
    // The controls of this dialog are looked up by id and not by position, so their order in the
    // script is free and further controls are allowed.
    const DialogTemplate &d = dialogOrFail(ResId::of(1227));
    EXPECT_EQ(str(d.caption), "QorDock Groups");
    EXPECT_EQ(QSize(d.cx, d.cy), QSize(231, 159));
    EXPECT_EQ(d.pointSize, 7);
    const ControlTemplate *list = d.control(1382);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(QRect(list->x, list->y, list->cx, list->cy), QRect(11, 7, 150, 144));
    // A sorted list box orders its entries by their text and could show no other order. The list
    // of the move dialog is sorted; this one has Up and Down buttons beside it and must not be.
    EXPECT_EQ(list->style & LBS_SORT, 0u);
    EXPECT_EQ(list->style & (LBS_NOTIFY | LBS_NOINTEGRALHEIGHT), DWORD(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT));
    const std::vector<Box> buttons = {{3, "Button", "Up", 171, 47, 50, 14},
                                      {4, "Button", "Down", 171, 62, 50, 14},
                                      {5, "Button", "Show", 171, 88, 50, 14},
                                      {1, "Button", "Go To", 171, 119, 50, 14},
                                      {2, "Button", "Close", 171, 135, 50, 14}};
    for (const Box &b : buttons) {
        const ControlTemplate *c = d.control(b.id);
        ASSERT_NE(c, nullptr) << b.text;
        EXPECT_EQ(str(c->text), b.text);
        EXPECT_EQ(QRect(c->x, c->y, c->cx, c->cy), QRect(b.x, b.y, b.cx, b.cy)) << b.text;
    }
    EXPECT_EQ(d.control(1)->style & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
    // The icon is found by its kind, as no id is expected of it. The flag is needed because the
    // loop alone would pass if the dialog had no icon at all.
    bool icon = false;
    for (const ControlTemplate &c : d.controls)
        if (isIconControl(c)) {
            icon = true;
            EXPECT_EQ(QPoint(c.x, c.y), QPoint(187, 12));
            // Goes through iconIdFromText so that the script may write the number with or without
            // a leading "#".
            EXPECT_TRUE(iconIdFromText(c.text).matches(ResId::of(1001))) << str(c.text);
        }
    EXPECT_TRUE(icon);
}

TEST(DialogLayouts, PromptDialog)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1225));
    EXPECT_EQ(str(d.caption), "Run");
    EXPECT_EQ(QSize(d.cx, d.cy), QSize(232, 54));
    EXPECT_EQ(d.pointSize, 7);
    // These three are the only controls allowed, so a label beside the edit field would fail the
    // count.
    expectControls(d, {{1304, "Edit", "", 7, 17, 149, 13},
                       {1, "Button", "OK", 173, 6, 50, 14},
                       {2, "Button", "Cancel", 173, 24, 50, 14}});
}

// ---------------------------------------------------------------- named controls of every dialog

struct Named {
    const char *dialog;   // a number or a page name
    int id;
    const char *cls;
    const char *text;     // nullptr: any text
};

// Text that converts to a number as a whole gives a numeric id, anything else a name: "1219"
// becomes the number 1219, "PREF-GENERAL" stays a name. This lets one table mix both kinds of
// dialog.
ResId dialogId(const char *name)
{
    bool ok = false;
    const int n = QString::fromLatin1(name).toInt(&ok);
    return ok ? ResId::of(n) : ResId::of(QString::fromLatin1(name));
}

void PrintTo(const Named &n, std::ostream *os) { *os << n.dialog << "/" << n.id; }

class NamedControls : public ::testing::TestWithParam<Named> {};

TEST_P(NamedControls, ExistWithClassAndText)
{
    const Named &n = GetParam();
    const DialogTemplate &d = dialogOrFail(dialogId(n.dialog));
    const ControlTemplate *c = d.control(n.id);
    // Needed before the control is used, since an unknown dialog gives the empty template and that
    // has no controls either.
    ASSERT_NE(c, nullptr) << n.dialog << " has no control " << n.id;
    EXPECT_TRUE(isClass(*c, n.cls)) << n.dialog << "/" << n.id << " is " << str(c->className);
    if (n.text) {
        EXPECT_EQ(str(c->text), n.text) << n.dialog << "/" << n.id;
    }
}

// An id has a meaning only within its dialog: 1602 is "&Browse" on APPINFO-ICON and "Auto ReSize
// &Horizontally" on PREF-SIZING. Position, size and style are not looked at here. The same id may
// therefore be listed with several dialogs.
INSTANTIATE_TEST_SUITE_P(
    All, NamedControls,
    ::testing::Values(
        Named{"1219", 1372, "Edit", ""}, Named{"1219", 1, "Button", "OK"},
        Named{"1222", 1342, "Combobox", nullptr}, Named{"1222", 1378, "Button", "&Browse"},
        Named{"1222", 1, "Button", "&Run"}, Named{"1222", 2, "Button", "Cancel"},
        Named{"1232", 1385, "Button", nullptr}, Named{"1232", 1, "Button", "OK"},
        Named{"1232", 2, "Button", "Cancel"}, Named{"1232", 3, "Button", "Help"},
        Named{"APPINFO-GENERAL", 1300, "Edit", ""},
        Named{"APPINFO-GENERAL", 1618, "Button", "&Browse..."},
        Named{"APPINFO-GENERAL", 1301, "Edit", ""}, Named{"APPINFO-GENERAL", 1304, "Edit", ""},
        Named{"APPINFO-GENERAL", 1307, "Edit", ""}, Named{"APPINFO-GENERAL", 1309, "Edit", ""},
        Named{"APPINFO-GENERAL", 1015, "Button", "Install"},
        Named{"APPINFO-ICON", 1605, "Listbox", nullptr},
        Named{"APPINFO-ICON", 1629, "Button", "Icon Chosen"},
        Named{"APPINFO-ICON", 1603, "Static", nullptr},
        Named{"APPINFO-ICON", 1602, "Button", "&Browse"},
        Named{"APPINFO-GROUP", 1606, "Button", "Show this item in &all groups"},
        Named{"APPINFO-GROUP", 1607, "Button", "Always prompt for &parameters"},
        Named{"APPINFO-GROUP", 1608, "Button", "Don't show this group in group tabs"},
        Named{"APPINFO-GROUP", 1609, "Button", "Run in Separate Memory Space"},
        Named{"APPINFO-GROUP", 1363, "Button", "Minimized"},
        Named{"APPINFO-GROUP", 1360, "Button", "Normal"},
        Named{"APPINFO-GROUP", 1365, "Button", "Maximized"},
        Named{"APPINFO-GROUP", 1636, "Button", "&Priority"},
        Named{"APPINFO-GROUP", 1635, "Button", "Low"}, Named{"APPINFO-GROUP", 1634, "Button", "Normal"},
        Named{"APPINFO-GROUP", 1633, "Button", "High"}, Named{"APPINFO-GROUP", 1628, "Static", nullptr},
        Named{"APPINFO-GROUP", 1641, "Button", "Global"},
        Named{"1233", 1385, "Button", nullptr}, Named{"1233", 1004, "Button", "&Help"},
        Named{"PREF-GENERAL", 1396, "Button", "Always On Top"},
        Named{"PREF-GENERAL", 1398, "Button", "Single Left Click "},
        Named{"PREF-GENERAL", 1399, "Button", "Single Right Click "},
        Named{"PREF-GENERAL", 1620, "Button", "1st Note line is title"},
        Named{"PREF-GENERAL", 1438, "Button", "List Groups In Popups"},
        Named{"PREF-CLOCKDISPLAY", 1387, "Button", "Clock format is analog"},
        Named{"PREF-CLOCKDISPLAY", 1631, "Button", "Auto-Size Clock Text"},
        Named{"PREF-TOOLDISPLAY", 1639, "Button", "My Computer"},
        Named{"PREF-TOOLDISPLAY", 1621, "Button", "Drive Tool"},
        Named{"PREF-TOOLDISPLAY", 1637, "Button", "Control Panel Group"},
        Named{"PREF-TOOLDISPLAY", 1638, "Button", "Printers Group"},
        Named{"PREF-TOOLCONFIG", 1415, "Button", "Performance Tool Is Graphical"},
        Named{"PREF-TITLESTABS", 1428, "Combobox", nullptr},
        Named{"PREF-TITLESTABS", 1429, "Combobox", nullptr},
        Named{"PREF-TITLESTABS", 1437, "Edit", ""},
        Named{"PREF-TITLESTABS", 1627, "Button", "Display text in group tabs"},
        Named{"PREF-HOTKEY", 1013, "Edit", ""}, Named{"PREF-HOTKEY", 1015, "Button", "Install"},
        Named{"PREF-FONTS", 1395, "Button", "&Tab Font..."},
        Named{"PREF-CHIMES", 1424, "Button", "Chime Every Quarter Hour"},
        Named{"PREF-WARNINGS", 1425, "Edit", ""}, Named{"PREF-WARNINGS", 1427, "Edit", ""},
        Named{"PREF-SOUNDS", 1406, "Button", "&Alarm Sound..."},
        Named{"PREF-SOUNDS", 1410, "Button", "<< &Clear"}, Named{"PREF-SOUNDS", 1411, "Edit", ""},
        Named{"PREF-SIZING", 1602, "Button", "Auto ReSize &Horizontally"},
        Named{"PREF-SIZING", 1613, "Button", "Very Small"},
        Named{"PREF-DIRECTORIES", 1372, "Edit", ""},
        Named{"1212", 1355, "Static", nullptr}, Named{"1212", 1357, "Button", "&Arrange All"},
        Named{"1212", 1009, "Button", "&Restore All"}, Named{"1212", 1006, "Button", "Close &All"},
        Named{"1212", 1011, "Button", "&Minimize All"}, Named{"1212", 1353, "Button", "&Font"},
        Named{"1212", 2, "Button", "&Close"},
        Named{"1207", 1319, "Button", "&Reset"}, Named{"1207", 2, "Button", "Close"},
        Named{"1207", 1336, "Static", nullptr}, Named{"1207", 1320, "Static", nullptr},
        Named{"1205", 1308, "Static", nullptr}, Named{"1205", 4040, "Static", nullptr},
        Named{"1205", 1359, "Static", nullptr}, Named{"1205", 2, "Button", "Close"},
        Named{"1504", 1376, "Listbox", nullptr}, Named{"1504", 1, "Button", "OK"},
        Named{"1505", 1385, "Button", nullptr},
        Named{"DISKINFO", 1630, "Static", nullptr}, Named{"DISKINFO", 1620, "Static", nullptr},
        Named{"DISKINFO", 1624, "Static", nullptr}, Named{"DISKINFO", 2, "Button", "Close"},
        Named{"1229", 1381, "Listbox", nullptr}, Named{"1229", 1383, "Button", "Copy"},
        Named{"1229", 1379, "Button", "Font"}, Named{"1229", 2, "Button", "Close"},
        Named{"110", 1005, "Static", "Did You Know?"}, Named{"110", 1004, "Static", nullptr},
        Named{"110", 1000, "Static", nullptr},
        Named{"110", 1001, "Button", "&Show Tips on StartUp"},
        Named{"110", 1002, "Button", "&Next Tip"}, Named{"110", 1, "Button", "&Close"},
        Named{"1523", 1632, "Static", nullptr}, Named{"1523", 1, "Button", "OK"},
        Named{"1502", 1376, "Listbox", nullptr}, Named{"1502", 1377, "Listbox", nullptr},
        Named{"1502", 1378, "Button", "I&mport >>"}, Named{"1502", 1379, "Button", "Im&port >>"},
        Named{"1502", 3, "Button", "&Help"}, Named{"1502", 2, "Button", "&Close"}));

struct Caption {
    int id;
    const char *caption;
    int pointSize;
};

void PrintTo(const Caption &c, std::ostream *os) { *os << "dialog " << c.id; }

class Captions : public ::testing::TestWithParam<Caption> {};

// The point size and the face name belong to the layout: Windows derives the size of a dialog unit
// from the font, so another font would change the size of the whole dialog.
TEST_P(Captions, AreExact)
{
    const Caption &c = GetParam();
    const DialogTemplate &d = dialogOrFail(ResId::of(c.id));
    EXPECT_EQ(str(d.caption), c.caption) << c.id;
    EXPECT_EQ(d.pointSize, c.pointSize) << c.id;
    EXPECT_EQ(str(d.faceName), "MS Sans Serif") << c.id;
}

// The splash dialog 1231 is not listed, because it has no caption to compare. The point size is 8
// or 7, depending on the dialog.
INSTANTIATE_TEST_SUITE_P(
    All, Captions,
    ::testing::Values(Caption{110, "Tip of the Day", 8}, Caption{1205, "System Information", 7},
                      Caption{1207, "Resource Tracker", 8}, Caption{1212, "Note Tool Information", 8},
                      Caption{1219, "Data Path", 8}, Caption{1222, "Run Tool", 7},
                      Caption{1229, "ASCII List", 8}, Caption{1232, "ToolBar Item Info", 8},
                      Caption{1233, "QorDock Preferences", 8},
                      Caption{1502, "Program Manager Import", 8}, Caption{1503, "Working...", 8},
                      Caption{1504, "Choose A Drive", 8}, Caption{1505, "Disk Information", 8},
                      Caption{1523, "About QorDock", 8}));

TEST(DialogTexts, DataPathDialogExplainsTheChoice)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1219));
    // The label is found by its text and not by an id. Its line breaks and the two spaces between
    // the sentences must match too.
    bool found = false;
    for (const ControlTemplate &c : d.controls)
        found = found || c.text == QStringLiteral("QorDock needs to know where you want to\nstore its data.  "
                                                  "This directory should be\ndifferent for every user and each "
                                                  "operating system on this computer.");
    EXPECT_TRUE(found);
}

TEST(DialogTexts, TipCheckBoxStartsDisabled)
{
    const ControlTemplate *c = dialogOrFail(ResId::of(110)).control(1001);
    ASSERT_NE(c, nullptr);
    // In this state the box cannot be clicked until the program enables it.
    EXPECT_NE(c->style & WS_DISABLED, 0u);
}

TEST(DialogTexts, ResourceTrackerLabelsItsFigures)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1207));
    // A set is enough because only the presence of a label matters; how often it occurs and where
    // it stands is not checked.
    std::set<std::string> texts;
    for (const ControlTemplate &c : d.controls)
        texts.insert(str(c.text));
    for (const char *t : {"Before", "After", "GDI", "SYS", "USER", "Consumed*", "Memory",
                          "* A negative Consumed number means you now have\nmore free memory than before."})
        EXPECT_TRUE(texts.count(t)) << t;
}

TEST(DialogTexts, SystemInformationGroupsAndLabels)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1205));
    std::set<std::string> texts;
    // Control texts are collected whole, so "Total" is found only as a label of its own and not as
    // part of a longer text.
    for (const ControlTemplate &c : d.controls)
        texts.insert(str(c.text));
    for (const char *t : {"Physical Memory", "PageFile Memory", "Virtual Memory", "Computer Name",
                          "User Name", "Other System Info", "Total", "Available", "CPU", "# of CPUs"})
        EXPECT_TRUE(texts.count(t)) << t;
}

TEST(DialogTexts, AboutBoxLabelsAndIcon)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1523));
    std::set<std::string> texts;
    bool icon = false;
    for (const ControlTemplate &c : d.controls) {
        texts.insert(str(c.text));
        // Both conditions must hold for the same control: a text of 31234 in something other than
        // an icon control does not count.
        icon = icon || (isIconControl(c) && iconIdFromText(c.text).matches(ResId::of(31234)));
    }
    for (const char *t : {"Name:", "Version:", "Build:"})
        EXPECT_TRUE(texts.count(t)) << t;
    EXPECT_TRUE(icon);
    // Only their presence is checked. Their class and text are left open here.
    for (int id : {1632, 1633, 1634})
        EXPECT_NE(d.control(id), nullptr) << id;
}

TEST(DialogTexts, RunToolShowsItsIconAndGroup)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1222));
    bool icon = false, group = false;
    for (const ControlTemplate &c : d.controls) {
        icon = icon || (isIconControl(c) && iconIdFromText(c.text).matches(ResId::of(1090)));
        // The class is tested as well as the text, so a plain label with these words would not
        // satisfy the check.
        group = group || (isGroupBox(c) && c.text == QStringLiteral("&Type in application to run"));
    }
    EXPECT_TRUE(icon);
    EXPECT_TRUE(group);
    const ControlTemplate *combo = d.control(1342);
    ASSERT_NE(combo, nullptr);
    // The two lowest bits hold the kind of combo box. CBS_DROPDOWN has an edit field in which a
    // command can be typed, whereas a drop-down list would only offer the entries it holds.
    EXPECT_EQ(combo->style & 0x3, DWORD(CBS_DROPDOWN));
    // Lets the text scroll sideways; without this style the typed text is limited to what fits
    // into the field.
    EXPECT_NE(combo->style & CBS_AUTOHSCROLL, 0u);
}

TEST(DialogTexts, ItemInfoPagesGroupTheirEdits)
{
    // The titles of all three pages go into one set, so the test does not tell on which page a
    // group box stands.
    std::set<std::string> texts;
    for (const char *page : {"APPINFO-GENERAL", "APPINFO-ICON", "APPINFO-GROUP"})
        for (const ControlTemplate &c : dialogOrFail(dialogId(page)).controls)
            if (isGroupBox(c))
                texts.insert(str(c.text));
    for (const char *t : {"&Application Path", "&Startup Directory", "&Command Line Parameters",
                          "Icon &Title", "&HotKey", "&Path:", "&Run State", "&Priority", "Icon Chosen"})
        EXPECT_TRUE(texts.count(t)) << t;
}

TEST(DialogTexts, IconListIsOwnerDrawnInColumns)
{
    const ControlTemplate *c = dialogOrFail(dialogId("APPINFO-ICON")).control(1605);
    ASSERT_NE(c, nullptr);
    // With this style the list box leaves the drawing of its entries to the program, and with the
    // next one it arranges them in columns that scroll sideways.
    EXPECT_NE(c->style & LBS_OWNERDRAWFIXED, 0u);
    EXPECT_NE(c->style & LBS_MULTICOLUMN, 0u);
    // The preview window sits 22,15 to 60,53 pixels inside the "Icon Chosen" box.
    const ControlTemplate *frame = dialogOrFail(dialogId("APPINFO-ICON")).control(1629);
    ASSERT_NE(frame, nullptr);
    // Dialog units become pixels with the factors 3/2 across and 13/8 down, in whole numbers. A
    // width of 43 gives 64 and passes, 42 gives 63 and fails; a height of 36 gives 58 and passes,
    // 35 gives 56 and fails. The 4 leaves a margin beyond the preview.
    EXPECT_GE(frame->cx * 3 / 2, 60 + 4);
    EXPECT_GE(frame->cy * 13 / 8, 53 + 4);
}

TEST(DialogTexts, ImportListsUseTabStops)
{
    const DialogTemplate &d = dialogOrFail(ResId::of(1502));
    // All four styles are demanded at once, and further ones are allowed. LBS_USETABSTOPS makes
    // the box expand tabs, so that entries can line up in columns. LBS_DISABLENOSCROLL keeps a
    // greyed scroll bar in view while everything fits.
    const DWORD want = LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL;
    for (int id : {1376, 1377}) {
        const ControlTemplate *c = d.control(id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->style & want, want) << id;
    }
}

// ---------------------------------------------------------------- preferences: every control

struct PrefControl {
    const char *page;
    int id;
    const char *text;   // nullptr for edits and combo boxes
    bool disabled;
};

void PrintTo(const PrefControl &p, std::ostream *os) { *os << p.page << "/" << p.id; }

class PreferencePages : public ::testing::TestWithParam<PrefControl> {};

TEST_P(PreferencePages, HoldTheirControls)
{
    const PrefControl &p = GetParam();
    const ControlTemplate *c = dialogOrFail(dialogId(p.page)).control(p.id);
    ASSERT_NE(c, nullptr) << p.page << " lacks " << p.id;
    // Edits and combo boxes have no label of their own in the table, so only their presence and
    // state are compared.
    if (p.text) {
        EXPECT_EQ(str(c->text), p.text) << p.page << "/" << p.id;
    }
    EXPECT_EQ((c->style & WS_DISABLED) != 0, p.disabled) << p.page << "/" << p.id;
}

// Some of these controls are also listed for NamedControls; that table compares the class, this
// one the disabled state. The space at the end of "Single Left Click " is part of the text. A
// change of an initial state in the script has to be repeated here.
INSTANTIATE_TEST_SUITE_P(
    All, PreferencePages,
    ::testing::Values(
        PrefControl{"PREF-GENERAL", 1403, "Display in TaskBar", false},
        PrefControl{"PREF-GENERAL", 1396, "Always On Top", false},
        PrefControl{"PREF-GENERAL", 1397, "Customized Minimize", true},
        PrefControl{"PREF-GENERAL", 1398, "Single Left Click ", false},
        PrefControl{"PREF-GENERAL", 1399, "Single Right Click ", false},
        PrefControl{"PREF-GENERAL", 1619, "Confirmations", false},
        PrefControl{"PREF-GENERAL", 1625, "Auto Return To Top", false},
        PrefControl{"PREF-GENERAL", 1436, "DClick Creates Group", false},
        PrefControl{"PREF-GENERAL", 1400, "Minimize On Use", false},
        PrefControl{"PREF-GENERAL", 1609, "Hide Group Icons", false},
        PrefControl{"PREF-GENERAL", 1610, "Tuck-Away", false},
        PrefControl{"PREF-GENERAL", 1612, "Disable Icon Cache", false},
        PrefControl{"PREF-GENERAL", 1620, "1st Note line is title", false},
        PrefControl{"PREF-GENERAL", 1628, "Track Running Apps", false},
        PrefControl{"PREF-GENERAL", 1394, "Windows Shell", true},
        PrefControl{"PREF-GENERAL", 1438, "List Groups In Popups", false},
        PrefControl{"PREF-CLOCKDISPLAY", 1387, "Clock format is analog", false},
        PrefControl{"PREF-CLOCKDISPLAY", 1388, "Clock format is digital", false},
        PrefControl{"PREF-CLOCKDISPLAY", 1631, "Auto-Size Clock Text", false},
        PrefControl{"PREF-TOOLDISPLAY", 1414, "Clock", false},
        PrefControl{"PREF-TOOLDISPLAY", 1419, "Notes", false},
        PrefControl{"PREF-TOOLDISPLAY", 1420, "Exit", false},
        PrefControl{"PREF-TOOLDISPLAY", 1426, "Print", false},
        PrefControl{"PREF-TOOLDISPLAY", 1418, "Run", false},
        PrefControl{"PREF-TOOLDISPLAY", 1639, "My Computer", false},
        PrefControl{"PREF-TOOLDISPLAY", 1416, "Resources", false},
        PrefControl{"PREF-TOOLDISPLAY", 1435, "Preferences", false},
        PrefControl{"PREF-TOOLDISPLAY", 1422, "Performance", true},
        PrefControl{"PREF-TOOLDISPLAY", 1417, "Memory", false},
        PrefControl{"PREF-TOOLDISPLAY", 1640, "Network", false},
        PrefControl{"PREF-TOOLDISPLAY", 1621, "Drive Tool", false},
        PrefControl{"PREF-TOOLDISPLAY", 1637, "Control Panel Group", false},
        PrefControl{"PREF-TOOLDISPLAY", 1638, "Printers Group", false},
        PrefControl{"PREF-TOOLCONFIG", 1412, "Res Tool Is Graphical", false},
        PrefControl{"PREF-TOOLCONFIG", 1413, "Mem Tool Is Graphical", false},
        PrefControl{"PREF-TOOLCONFIG", 1415, "Performance Tool Is Graphical", true},
        PrefControl{"PREF-TITLESTABS", 1428, nullptr, false},
        PrefControl{"PREF-TITLESTABS", 1429, nullptr, false},
        PrefControl{"PREF-TITLESTABS", 1437, nullptr, false},
        PrefControl{"PREF-TITLESTABS", 1626, "Display icons in group tabs", false},
        PrefControl{"PREF-TITLESTABS", 1627, "Display text in group tabs", false},
        PrefControl{"PREF-HOTKEY", 1013, nullptr, false},
        PrefControl{"PREF-HOTKEY", 1015, "Install", true},
        PrefControl{"PREF-FONTS", 1390, "&Large Tool...", false},
        PrefControl{"PREF-FONTS", 1392, "&Small Tool...", false},
        PrefControl{"PREF-FONTS", 1391, "&Icon Titles...", false},
        PrefControl{"PREF-FONTS", 1393, "&Notes Font...", false},
        PrefControl{"PREF-FONTS", 1395, "&Tab Font...", false},
        PrefControl{"PREF-CHIMES", 1421, "Chime Every Hour", false},
        PrefControl{"PREF-CHIMES", 1423, "Chime Every Half Hour", false},
        PrefControl{"PREF-CHIMES", 1424, "Chime Every Quarter Hour", false},
        PrefControl{"PREF-WARNINGS", 1425, nullptr, false},
        PrefControl{"PREF-WARNINGS", 1427, nullptr, false},
        PrefControl{"PREF-SOUNDS", 1402, "Chime &Sound...", false},
        PrefControl{"PREF-SOUNDS", 1404, "<< C&lear", false},
        PrefControl{"PREF-SOUNDS", 1405, nullptr, false},
        PrefControl{"PREF-SOUNDS", 1406, "&Alarm Sound...", false},
        PrefControl{"PREF-SOUNDS", 1407, "<< Cl&ear", false},
        PrefControl{"PREF-SOUNDS", 1408, nullptr, false},
        PrefControl{"PREF-SOUNDS", 1409, "&Run Sound...", false},
        PrefControl{"PREF-SOUNDS", 1410, "<< &Clear", false},
        PrefControl{"PREF-SOUNDS", 1411, nullptr, false},
        PrefControl{"PREF-SIZING", 1600, "Auto ReSize &Vertically", false},
        PrefControl{"PREF-SIZING", 1602, "Auto ReSize &Horizontally", false},
        PrefControl{"PREF-SIZING", 1601, "&No Automated ReSizing", false},
        PrefControl{"PREF-SIZING", 1613, "Very Small", false},
        PrefControl{"PREF-SIZING", 1614, "Small", false},
        PrefControl{"PREF-SIZING", 1615, "Normal", false},
        PrefControl{"PREF-DIRECTORIES", 1372, nullptr, false}));

TEST(DialogTexts, DataPathEditSitsInItsGroup)
{
    const DialogTemplate &d = dialogOrFail(dialogId("PREF-DIRECTORIES"));
    const ControlTemplate *edit = d.control(1372);
    ASSERT_NE(edit, nullptr);
    bool inside = false;
    for (const ControlTemplate &c : d.controls)
        if (isGroupBox(c) && c.text == QStringLiteral("Data Path"))
            inside = QRect(c.x, c.y, c.cx, c.cy).contains(visibleRect(*edit));
    EXPECT_TRUE(inside);
}

// ---------------------------------------------------------------- layout rules for every template

struct Tabbed {
    int dialog;
    std::vector<const char *> pages;
};

// Two rules below depend on this list. A new page has to be entered here; otherwise the caption
// rule reports it as not used and the fit rule does not see it.
const std::vector<Tabbed> &tabbedDialogs()
{
    static const std::vector<Tabbed> t = {
        {1232, {"APPINFO-GENERAL", "APPINFO-ICON", "APPINFO-GROUP"}},
        {1233, {"PREF-GENERAL", "PREF-CLOCKDISPLAY", "PREF-TOOLDISPLAY", "PREF-TOOLCONFIG",
                "PREF-TITLESTABS", "PREF-HOTKEY", "PREF-FONTS", "PREF-CHIMES", "PREF-WARNINGS",
                "PREF-SOUNDS", "PREF-SIZING", "PREF-DIRECTORIES"}},
        {1505, {"DISKINFO"}}};
    return t;
}

TEST(DialogRules, NoTwoControlsOverlapUnlessOneFramesTheOther)
{
    // With no dialogs the loops below would check nothing and pass.
    ASSERT_FALSE(rc().dialogs().empty());
    for (const DialogTemplate &d : rc().dialogs()) {
        const auto &cs = d.controls;
        for (size_t i = 0; i < cs.size(); ++i)
            for (size_t j = i + 1; j < cs.size(); ++j) {
                const QRect a = visibleRect(cs[i]), b = visibleRect(cs[j]);
                if (!a.intersects(b))
                    continue;
                // A frame must hold the other control completely. In the move dialog the group box
                // at 6,45 with size 149 by 103 holds the list at 13,58 with size 135 by 82, so the
                // pair is allowed. A control that sticks out over the border of a group box is
                // not.
                const bool framed = (isContainer(cs[i]) && a.contains(b)) ||
                                    (isContainer(cs[j]) && b.contains(a));
                EXPECT_TRUE(framed) << str(d.id.toString()) << ": line " << cs[i].line << " and line "
                                    << cs[j].line << " overlap";
            }
    }
}

TEST(DialogRules, ControlsLieInsideTheirTemplate)
{
    for (const DialogTemplate &d : rc().dialogs()) {
        const QRect area(0, 0, d.cx, d.cy);
        for (const ControlTemplate &c : d.controls) {
            EXPECT_GT(c.cx, 0) << str(d.id.toString()) << " line " << c.line;
            EXPECT_GT(c.cy, 0) << str(d.id.toString()) << " line " << c.line;
            // A combo box is judged by its closed height, so its opened list may reach below the
            // edge of the dialog.
            EXPECT_TRUE(area.contains(visibleRect(c)))
                << str(d.id.toString()) << ": control at line " << c.line << " leaves the template";
        }
    }
}

TEST(DialogRules, TopLevelDialogsHaveCaptionsAndFonts)
{
    std::set<QString> pages;
    for (const Tabbed &t : tabbedDialogs())
        for (const char *p : t.pages)
            pages.insert(QString::fromLatin1(p).toUpper());
    for (const DialogTemplate &d : rc().dialogs()) {
        // Templates with a name are the tab pages, for which the rule on pages applies instead.
        // The rest of the loop deals with numbered, free-standing dialogs.
        if (!d.id.isNumber()) {
            EXPECT_TRUE(pages.count(d.id.name.toUpper())) << "page not used: " << str(d.id.name);
            continue;
        }
        EXPECT_GT(d.pointSize, 0) << d.id.number;
        EXPECT_EQ(str(d.faceName), "MS Sans Serif") << d.id.number;
        EXPECT_NE(d.style & WS_POPUP, 0u) << d.id.number;
        // Dialog 1231 is the splash window, which must have no caption bar and so needs no title.
        if (d.id.number != 1231) {
            EXPECT_FALSE(d.caption.isEmpty()) << d.id.number;
        }
    }
}

TEST(DialogRules, TabbedPagesAreChildTemplatesThatFitTheirFrame)
{
    for (const Tabbed &t : tabbedDialogs()) {
        const DialogTemplate &frameDialog = dialogOrFail(ResId::of(t.dialog));
        // Control 1385 is the frame in all the tabbed dialogs of the list. It must be a group box,
        // which also lets the overlap rule accept controls inside it.
        const ControlTemplate *frame = frameDialog.control(1385);
        ASSERT_NE(frame, nullptr) << t.dialog;
        EXPECT_TRUE(isGroupBox(*frame)) << t.dialog;
        // Starts with the ids of the surrounding dialog and then takes in those of its pages. The
        // set is made anew for each tabbed dialog, so 1015 may stand both on APPINFO-GENERAL and
        // on PREF-HOTKEY.
        std::set<int> ids;
        for (const ControlTemplate &c : frameDialog.controls)
            if (c.id != -1 && c.id != 0xFFFF)
                ids.insert(c.id);
        for (const char *name : t.pages) {
            const DialogTemplate &page = dialogOrFail(dialogId(name));
            SCOPED_TRACE(name);
            // A page is a child window inside the dialog. DS_CONTROL lets the Tab key move between
            // its controls and those around it; a popup or caption style would turn the page into
            // a window of its own.
            EXPECT_EQ(page.style & (DS_CONTROL | WS_CHILD), DWORD(DS_CONTROL | WS_CHILD));
            EXPECT_EQ(page.style & (WS_POPUP | WS_CAPTION), 0u);
            EXPECT_TRUE(page.caption.isEmpty());
            // Both sizes are in dialog units and are compared without conversion. Only the size is
            // checked, not where in the frame the page is placed.
            EXPECT_LE(page.cx, frame->cx);
            EXPECT_LE(page.cy, frame->cy);
            EXPECT_FALSE(page.controls.empty());
            // All pages live in one dialog, so an id may be used once across them.
            for (const ControlTemplate &c : page.controls)
                if (c.id != -1 && c.id != 0xFFFF) {
                    // The insertion reports false when the id is already there, whether it came
                    // from the dialog itself, from an earlier page or from this one.
                    EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " used twice";
                }
        }
    }
}

TEST(DialogRules, RadioGroupsStartWithAGroupMark)
{
    // Each run of radio buttons must begin a group, or arrow keys wander into the previous one.
    for (const DialogTemplate &d : rc().dialogs()) {
        // Reset for each dialog, so the first radio button of a template begins a run even if the
        // previous template ended with one.
        bool previousWasRadio = false;
        for (const ControlTemplate &c : d.controls) {
            const DWORD type = c.style & BS_TYPEMASK;
            // The class has to be tested too, because the same low style bits mean something else
            // for other classes.
            const bool radio = isClass(c, "Button") && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
            // Only the first button of a run needs the mark. For three radio buttons behind a
            // group box the first is checked and the other two are not. A control of another kind
            // ends the run.
            if (radio && !previousWasRadio) {
                EXPECT_NE(c.style & WS_GROUP, 0u) << str(d.id.toString()) << " line " << c.line;
            }
            previousWasRadio = radio;
        }
    }
}

TEST(DialogRules, IconControlsNameIconPictures)
{
    for (const DialogTemplate &d : rc().dialogs())
        for (const ControlTemplate &c : d.controls)
            if (isIconControl(c)) {
                // Applies to all dialogs of the script, so an icon control with a mistyped number
                // is found even where no test names it.
                EXPECT_NE(rc().picture(QStringLiteral("ICON"), iconIdFromText(c.text)), nullptr)
                    << str(d.id.toString()) << " icon " << str(c.text);
            }
}

// ---------------------------------------------------------------- pictures

struct Role {
    const char *type;
    const char *name;   // a number or a name
};

ResId roleId(const char *name) { return dialogId(name); }

void PrintTo(const Role &r, std::ostream *os) { *os << r.type << " " << r.name; }

class Pictures : public ::testing::TestWithParam<Role> {};

// Follows a picture through all its stages: the line in the script, the bytes the loader returns,
// the embedded file and the drawn image. The early checks stop the test, because the later ones
// need their result.
TEST_P(Pictures, ExistEmbeddedAndRender)
{
    const Role &r = GetParam();
    const PictureResource *p = rc().picture(QString::fromLatin1(r.type), roleId(r.name));
    ASSERT_NE(p, nullptr) << r.type << " " << r.name;
    const QByteArray bytes = pictureBytes(QString::fromLatin1(r.type), roleId(r.name));
    ASSERT_FALSE(bytes.isEmpty()) << str(p->file);
    QFile embedded(QStringLiteral(":/") + p->file);
    ASSERT_TRUE(embedded.open(QIODevice::ReadOnly)) << str(p->file);
    // The loader must hand out the file unchanged.
    EXPECT_EQ(embedded.readAll(), bytes);

    QSvgRenderer svg(bytes);
    ASSERT_TRUE(svg.isValid()) << str(p->file);
    const QSize size = svg.defaultSize();
    ASSERT_FALSE(size.isEmpty());
    // Icons and cursors share the size of 32 by 32, while bitmaps have sizes of their own.
    if (QString::fromLatin1(r.type) != QStringLiteral("BITMAP")) {
        EXPECT_EQ(size, QSize(32, 32)) << str(p->file);
    }
    // Not blank at the smallest size it is drawn at.
    const QSize small = size == QSize(32, 32) ? QSize(16, 16) : size;
    QImage img(small, QImage::Format_ARGB32);
    // A new image has undefined contents, so without this the count below could include leftover
    // memory.
    img.fill(Qt::transparent);
    QPainter painter(&img);
    svg.render(&painter);
    // The drawing has to be finished before the pixels are read.
    painter.end();
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            opaque += qAlpha(img.pixel(x, y)) > 128;
    EXPECT_GT(opaque, small.width() * small.height() / 10) << str(p->file);
}

// Numbers are written as text here and become numeric ids through roleId. The cursor falls under
// the same size rule as the icons.
INSTANTIATE_TEST_SUITE_P(
    All, Pictures,
    ::testing::Values(Role{"ICON", "A"}, Role{"ICON", "DEFAULTICON"}, Role{"ICON", "1090"},
                      Role{"ICON", "1226"}, Role{"ICON", "1213"}, Role{"ICON", "1001"},
                      Role{"ICON", "1433"}, Role{"ICON", "1500"}, Role{"ICON", "32534"},
                      Role{"ICON", "1434"}, Role{"ICON", "31234"}, Role{"BITMAP", "PAGE"},
                      Role{"BITMAP", "SPLASH32"}, Role{"BITMAP", "109"}, Role{"CURSOR", "1234"},
                      // the shell library's icons that items name by index
                      Role{"ICON", "SHELL32-17"}, Role{"ICON", "SHELL32-18"},
                      Role{"ICON", "SHELL32-35"}, Role{"ICON", "SHELL32-44"},
                      Role{"ICON", "SHELL32-3"}, Role{"ICON", "SHELL32-16"}));

TEST(PictureFiles, EveryPictureLineNamesAnEmbeddedSvg)
{
    ASSERT_FALSE(rc().pictures().empty());
    // Walks over all the pictures of the script, not only those the program is known to ask for.
    // Existence is tested apart from validity, so a missing file can be told from a broken one.
    for (const PictureResource &p : rc().pictures()) {
        QFile f(QStringLiteral(":/") + p.file);
        EXPECT_TRUE(f.exists()) << "line " << p.line << ": " << str(p.file);
        QSvgRenderer svg(QStringLiteral(":/") + p.file);
        EXPECT_TRUE(svg.isValid()) << "line " << p.line << ": " << str(p.file);
    }
}

// The SVG renderer takes font-family as one family name, not as a CSS list: a list, or a family
// that is not installed, draws the text in whatever fallback font the machine has (and loads
// that font as well).
TEST(PictureFiles, EveryPictureTextNamesOneInstalledFamily)
{
    // This is the list of the machine the test runs on, so the fonts named in the pictures have to
    // be installed there as well.
    const QStringList installed = QFontDatabase::families();
    for (const PictureResource &p : rc().pictures()) {
        QFile f(QStringLiteral(":/") + p.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << str(p.file);
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Only the attribute itself is read; a family set within a style attribute is not
            // seen. Elements without the attribute are passed over.
            const QString family = xml.attributes().value(QLatin1String("font-family")).toString();
            if (family.isEmpty())
                continue;
            EXPECT_FALSE(family.contains(QLatin1Char(','))) << str(p.file) << ": " << str(family);
            EXPECT_TRUE(installed.contains(family)) << str(p.file) << ": " << str(family);
        }
        // An error ends the reading loop early, and the texts behind it would then have gone
        // unchecked.
        EXPECT_FALSE(xml.hasError()) << str(p.file);
    }
}

// Draws a picture on a transparent ground. Without a size, or with an empty one, the picture's own
// default size is used.
QImage renderPicture(const QString &type, const ResId &id, QSize size = {})
{
    QSvgRenderer svg(pictureBytes(type, id));
    if (size.isEmpty())
        size = svg.defaultSize();
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    svg.render(&painter);
    return img;
}

TEST(PictureFiles, RunningMarkerIsSixteenSquareWithCleanTransparentRed)
{
    const QImage img = renderPicture(QStringLiteral("BITMAP"), ResId::of(QStringLiteral("PAGE")));
    // Must hold before the loops, whose limits are fixed at 16.
    ASSERT_EQ(img.size(), QSize(16, 16));
    int red = 0, shape = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb c = img.pixel(x, y);
            // The picture may contain no see-through pixels at all: where it is meant to be
            // transparent it is painted pure red, which is the colour left out on drawing.
            ASSERT_EQ(qAlpha(c), 255) << x << "," << y;
            // The comparison is exact, so a red that is off by one counts as part of the shape.
            if (c == qRgb(255, 0, 0)) {
                ++red;
                continue;
            }
            ++shape;
            // A pixel blended toward red would show as a pink fringe where red is left out.
            EXPECT_FALSE(qRed(c) > qGreen(c) + 64 && qRed(c) > qBlue(c) + 64)
                << "reddish pixel at " << x << "," << y;
        }
    // Both counts guard against a degenerate picture: one without red would be a solid square, and
    // one with 40 or fewer other pixels out of 256 would hardly show a shape.
    EXPECT_GT(red, 0);
    EXPECT_GT(shape, 40);
}

TEST(PictureFiles, PreferencesIconKeepsItsPictureInTheUpperHalf)
{
    // The bar shows only the upper half of this icon, squeezed to half height.
    const QImage img = renderPicture(QStringLiteral("ICON"), ResId::of(1500), QSize(32, 32));
    int upper = 0, lower = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            (y < 16 ? upper : lower) += qAlpha(img.pixel(x, y)) > 0;
    // The upper half has 512 pixels, so well over a third of it must be covered. The lower half
    // has to be completely empty.
    EXPECT_GT(upper, 200);
    EXPECT_EQ(lower, 0);
}

TEST(PictureFiles, SplashFitsItsDialogWindow)
{
    // 185 x 116 dialog units of 8-point MS Sans Serif are about 278 x 188 pixels.
    QSvgRenderer svg(pictureBytes(QStringLiteral("BITMAP"), ResId::of(QStringLiteral("SPLASH32"))));
    const QSize s = svg.defaultSize();
    // The figures follow from the factors 3/2 and 13/8: 185 units give 277.5 pixels and 116 units
    // give 188.5. The tolerance of about five percent allows widths from 264 to 292 and heights
    // from 178 to 198.
    EXPECT_NEAR(s.width(), 278, 14);
    EXPECT_NEAR(s.height(), 188, 10);
}

}  // namespace

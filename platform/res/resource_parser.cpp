/*
 * Parses the token list by recursive descent and fills a resource script with strings, menus,
 * accelerator tables, dialogs and pictures. The run loop takes one statement at a time; the
 * handlers look one token ahead and throw at the first fault, which ends the run with a line and a
 * message. Looking ahead also applies any #define standing there, so a constant must be defined
 * above its first use. Strings are stored one by one and the other resources once complete, so a
 * failed run leaves in the script what was stored before the fault.
 */
#include "platform/res/resource_parser.h"

#include "platform/res/resource_names.h"
#include "platform/win_constants.h"

namespace platform {
namespace {

using Kind = ResourceToken::Kind;

// Outside input must not be able to nest deeper than this (every level is a stack frame).
constexpr int kMaxMenuDepth = 16;
constexpr int kMaxExpressionDepth = 32;

QString describe(const ResourceToken &t)
{
    switch (t.kind) {
    case Kind::End: return QStringLiteral("the end of the script");
    case Kind::Ident: return QStringLiteral("'%1'").arg(t.text);
    case Kind::Number: return QStringLiteral("the number %1").arg(t.value);
    case Kind::String: return QStringLiteral("the string \"%1\"").arg(t.text.left(40));
    case Kind::Punct: return QStringLiteral("'%1'").arg(QChar(t.punct));
    case Kind::Define: return QStringLiteral("#define");
    case Kind::DefineEnd: return QStringLiteral("the end of the #define line");
    }
    return {};
}

// Maps a control keyword to its window class and starting style. text tells what stands before the
// id: Quoted needs a string, IconName also takes a number or a bare name, and with None the
// statement goes straight to the id.
struct ControlKind {
    const char *keyword;
    const char *className;
    DWORD style;   // implied, WS_CHILD | WS_VISIBLE included
    enum Text { None, Quoted, IconName } text;
};

// Also the starting style of a generic CONTROL, so NOT WS_VISIBLE hides a control written in
// either form.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const ControlKind kControlKinds[] = {
    {"PUSHBUTTON", "Button", kChild | WS_TABSTOP | BS_PUSHBUTTON, ControlKind::Quoted},
    {"DEFPUSHBUTTON", "Button", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, ControlKind::Quoted},
    {"CHECKBOX", "Button", kChild | WS_TABSTOP | BS_CHECKBOX, ControlKind::Quoted},
    {"AUTOCHECKBOX", "Button", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, ControlKind::Quoted},
    {"RADIOBUTTON", "Button", kChild | WS_TABSTOP | BS_RADIOBUTTON, ControlKind::Quoted},
    {"AUTORADIOBUTTON", "Button", kChild | WS_TABSTOP | BS_AUTORADIOBUTTON, ControlKind::Quoted},
    {"STATE3", "Button", kChild | WS_TABSTOP | BS_3STATE, ControlKind::Quoted},
    {"AUTO3STATE", "Button", kChild | WS_TABSTOP | BS_AUTO3STATE, ControlKind::Quoted},
    {"GROUPBOX", "Button", kChild | BS_GROUPBOX, ControlKind::Quoted},
    {"LTEXT", "Static", kChild | WS_GROUP | SS_LEFT, ControlKind::Quoted},
    {"RTEXT", "Static", kChild | WS_GROUP | SS_RIGHT, ControlKind::Quoted},
    {"CTEXT", "Static", kChild | WS_GROUP | SS_CENTER, ControlKind::Quoted},
    {"ICON", "Static", kChild | SS_ICON, ControlKind::IconName},
    {"EDITTEXT", "Edit", kChild | WS_BORDER | WS_TABSTOP | ES_LEFT, ControlKind::None},
    {"LISTBOX", "Listbox", kChild | WS_BORDER | LBS_NOTIFY, ControlKind::None},
    {"COMBOBOX", "Combobox", kChild | CBS_SIMPLE | WS_TABSTOP, ControlKind::None},
    {"SCROLLBAR", "Scrollbar", kChild | SBS_HORZ, ControlKind::None},
};

// Class names CONTROL accepts without quotes.
const char *const kClassWords[] = {"Button", "Edit", "Static", "Listbox", "Combobox", "Scrollbar"};

const char *const kMemoryOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE",
                                      "PRELOAD", "LOADONCALL", "SHARED", "NONSHARED"};

struct NamedFlag {
    const char *word;
    UINT flag;
};

const NamedFlag kMenuOptions[] = {
    {"GRAYED", MF_GRAYED},           {"CHECKED", MF_CHECKED},     {"INACTIVE", MF_DISABLED},
    {"MENUBARBREAK", MF_MENUBARBREAK}, {"MENUBREAK", MF_MENUBREAK}, {"HELP", MF_HELP},
};

constexpr UINT kAscii = 0x100;   // only while reading an accelerator line
const NamedFlag kAcceleratorOptions[] = {
    {"VIRTKEY", FVIRTKEY}, {"ASCII", kAscii},  {"CONTROL", FCONTROL},
    {"SHIFT", FSHIFT},     {"ALT", FALT},      {"NOINVERT", FNOINVERT},
};

// Returns null for anything but an identifier, so a quoted "HELP" is text and not an option. The
// result points into the static table.
template <size_t N>
const NamedFlag *findFlag(const NamedFlag (&table)[N], const ResourceToken &t)
{
    if (t.kind != Kind::Ident)
        return nullptr;
    for (const NamedFlag &f : table)
        if (t.text.compare(QLatin1String(f.word), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

}  // namespace

ResourceParser::ResourceParser(const std::vector<ResourceToken> &tokens) : tokens_(tokens) {}

// Each statement() takes at least one token or throws, which is why the loop ends. error may be
// null. Only Failure is caught; other exceptions, such as a lack of memory, reach the caller.
bool ResourceParser::run(ResourceScript *script, ResourceError *error)
{
    script_ = script;
    try {
        while (peek().kind != Kind::End)
            statement();
        return true;
    } catch (const Failure &failure) {
        if (error)
            *error = ResourceError{failure.line, failure.message};
        return false;
    }
}

void ResourceParser::fail(int line, const QString &message) const
{
    throw Failure{line, message};
}

void ResourceParser::unexpected(const ResourceToken &t, const QString &wanted) const
{
    // Both texts go in through one arg() call, so a "%1" or "%2" in a string quoted from the
    // script is not taken for a placeholder.
    fail(t.line, QStringLiteral("expected %1, found %2").arg(wanted, describe(t)));
}

// ------------------------------------------------------------------ token stream

const ResourceToken &ResourceParser::peek()
{
    if (!inDefine_)
        processDefines();
    return tokens_[pos_];
}

// Returns the token and moves past it, except at End and DefineEnd. Staying there keeps later
// reads inside the list and stops the value of a #define from running on into the next line. The
// reference stays valid after further calls because parsing does not change the list; callers use
// tokens they have already passed.
const ResourceToken &ResourceParser::next()
{
    const ResourceToken &t = peek();
    if (t.kind != Kind::End && t.kind != Kind::DefineEnd)
        ++pos_;
    return t;
}

// A definition takes effect where it stands, before any later token is read.
void ResourceParser::processDefines()
{
    while (tokens_[pos_].kind == Kind::Define) {
        // A value is worked out at once from what is defined so far: with ID_A at 100, "#define
        // ID_B ID_A + 1" stores 101. A name with nothing after it stores no value.
        const ResourceToken &def = tokens_[pos_++];
        inDefine_ = true;
        if (tokens_[pos_].kind == Kind::String) {
            // A text macro: nothing in a script's numbers can use it.
            while (tokens_[pos_].kind != Kind::DefineEnd)
                ++pos_;
        } else if (tokens_[pos_].kind != Kind::DefineEnd) {
            const DWORD value = expression();
            if (tokens_[pos_].kind != Kind::DefineEnd)
                unexpected(tokens_[pos_], QStringLiteral("the end of the #define of %1").arg(def.text));
            defines_.insert(def.text, value);
        }
        ++pos_;   // DefineEnd
        inDefine_ = false;
    }
}

// Case does not matter. A quoted word is a String token and does not match, so "END" in quotes is
// text and cannot close a block.
bool ResourceParser::isKeyword(const ResourceToken &t, const char *word) const
{
    return t.kind == Kind::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool ResourceParser::isPunct(const ResourceToken &t, char c) const
{
    return t.kind == Kind::Punct && t.punct == c;
}

// BEGIN and '{' mean the same, as do END and '}'; a block may open in one form and close in the
// other.
bool ResourceParser::atBegin()
{
    const ResourceToken &t = peek();
    return isKeyword(t, "BEGIN") || isPunct(t, '{');
}

bool ResourceParser::atEnd()
{
    const ResourceToken &t = peek();
    return isKeyword(t, "END") || isPunct(t, '}');
}

void ResourceParser::expectBegin(const char *what)
{
    if (!atBegin())
        unexpected(peek(), QStringLiteral("BEGIN of the %1").arg(QLatin1String(what)));
    next();
}

void ResourceParser::expectComma(const char *what)
{
    if (!isPunct(peek(), ','))
        unexpected(peek(), QStringLiteral("',' %1").arg(QLatin1String(what)));
    next();
}

bool ResourceParser::takeComma()
{
    if (!isPunct(peek(), ','))
        return false;
    next();
    return true;
}

// ------------------------------------------------------------------ values

// Terms combine from left to right as the resource compiler does: "NOT x" clears x from what
// stands so far (for a control, its keyword's implied style), "| x" sets it, "+" and "-" add
// and subtract, "&" masks.
DWORD ResourceParser::expressionAt(DWORD base, int depth)
{
    // The first term is joined with '|', so a base of 0 yields the term itself. No operator binds
    // tighter than another: 4 | 1 & 3 gives 5 & 3 = 1.
    DWORD value = base;
    char op = '|';
    while (true) {
        // NOT ignores the operator before it and only clears bits. From WS_CHILD | WS_VISIBLE
        // (0x50000000), "NOT WS_VISIBLE | WS_BORDER" goes to 0x40000000 and then to 0x40800000.
        if (isKeyword(peek(), "NOT")) {
            next();
            value &= ~primary(depth);
        } else {
            const DWORD term = primary(depth);
            switch (op) {
            case '|': value |= term; break;
            case '+': value += term; break;
            case '-': value -= term; break;
            case '&': value &= term; break;
            }
        }
        const ResourceToken &t = peek();
        if (t.kind == Kind::Punct && (t.punct == '|' || t.punct == '+' || t.punct == '-' ||
                                      t.punct == '&')) {
            op = t.punct;
            next();
            continue;
        }
        return value;
    }
}

// Reads one operand. A '-', a '~' or a bracket each goes one level deeper, which is what the depth
// limit counts. Arithmetic wraps at 32 bits: -1 is held as 0xFFFFFFFF, and number() turns it back
// into -1.
DWORD ResourceParser::primary(int depth)
{
    if (depth > kMaxExpressionDepth)
        fail(peek().line, QStringLiteral("expression nested too deeply"));
    const ResourceToken &t = peek();
    if (t.kind == Kind::Number) {
        next();
        return t.value;
    }
    // NOT is kept out of the names so that a misplaced one, as in "- NOT x", is reported as a
    // missing number and not as an unknown constant.
    if (t.kind == Kind::Ident && !isKeyword(t, "NOT")) {
        next();
        // The script's own definitions are looked up first and so win over standard constants of
        // the same name.
        const auto defined = defines_.constFind(t.text);
        if (defined != defines_.constEnd())
            return *defined;
        if (const auto standard = standardResourceConstant(t.text))
            return *standard;
        fail(t.line, QStringLiteral("unknown constant '%1'").arg(t.text));
    }
    if (isPunct(t, '-')) {
        next();
        return DWORD(0) - primary(depth + 1);
    }
    if (isPunct(t, '~')) {
        next();
        return ~primary(depth + 1);
    }
    if (isPunct(t, '(')) {
        next();
        // A bracket starts again from 0, so a NOT inside it cannot clear bits of the outer value.
        const DWORD value = expressionAt(0, depth + 1);
        if (!isPunct(peek(), ')'))
            unexpected(peek(), QStringLiteral("')'"));
        next();
        return value;
    }
    unexpected(t, QStringLiteral("a number"));
}

// A string or the end of the script is caught here, where the message can say what was wanted. The
// result is signed, which lets an id such as -1 through.
int ResourceParser::number(const char *what)
{
    if (peek().kind == Kind::String || peek().kind == Kind::End)
        unexpected(peek(), QLatin1String(what));
    return int(expression());
}

// Dialog units are 16-bit in a template; anything wider is a mistake, not a layout.
int ResourceParser::coordinate(const char *what)
{
    // The line is noted first: once the value has been read, the next token may stand on a later
    // line.
    const int line = peek().line;
    const int value = number(what);
    if (value < -32768 || value > 32767)
        fail(line, QStringLiteral("%1 %2 is out of range").arg(QLatin1String(what)).arg(value));
    return value;
}

QString ResourceParser::string(const char *what, bool join)
{
    if (peek().kind != Kind::String)
        unexpected(peek(), QLatin1String(what));
    QString text = next().text;
    while (join && peek().kind == Kind::String)   // adjacent strings join, as in C
        text += next().text;
    return text;
}

// An identifier counts as a number only when the script has defined it; otherwise the word itself
// is the name, and standard constants are not consulted. Below "#define IDR_MAIN 100" IDR_MAIN is
// number 100; above that line it is the name IDR_MAIN.
ResId ResourceParser::resourceName()
{
    const ResourceToken &t = peek();
    switch (t.kind) {
    case Kind::Number:
        next();
        if (t.value > 0xFFFF)
            fail(t.line, QStringLiteral("resource number %1 is out of range").arg(t.value));
        return ResId::of(int(t.value));
    case Kind::Ident: {
        next();
        const auto defined = defines_.constFind(t.text);
        if (defined == defines_.constEnd())
            return ResId::of(t.text);
        if (*defined > 0xFFFF)
            fail(t.line, QStringLiteral("resource number %1 is out of range").arg(*defined));
        return ResId::of(int(*defined));
    }
    case Kind::String:
        next();
        if (t.text.isEmpty())
            fail(t.line, QStringLiteral("empty resource name"));
        return ResId::of(t.text);
    default:
        unexpected(t, QStringLiteral("a resource name"));
    }
}

void ResourceParser::skipResourceOptions()
{
    while (true) {
        const ResourceToken &t = peek();
        bool option = false;
        for (const char *word : kMemoryOptions)
            option = option || isKeyword(t, word);
        if (!option)
            return;
        next();
    }
}

// The values are parsed, so faults in them are still reported, and then dropped. Stops at the
// first token that is none of these options.
void ResourceParser::skipCommonOptions()
{
    while (true) {
        skipResourceOptions();
        if (isKeyword(peek(), "LANGUAGE")) {
            next();
            number("the language");
            expectComma("after the language");
            number("the sublanguage");
        } else if (isKeyword(peek(), "CHARACTERISTICS") || isKeyword(peek(), "VERSION")) {
            next();
            number("a number");
        } else {
            return;
        }
    }
}

void ResourceParser::failDuplicate(const char *type, const ResId &id, int line, int firstLine) const
{
    fail(line, QStringLiteral("%1 %2 is defined twice (first on line %3)")
                   .arg(QLatin1String(type), id.toString())
                   .arg(firstLine));
}

// ------------------------------------------------------------------ statements

void ResourceParser::statement()
{
    const ResourceToken &t = peek();
    if (isKeyword(t, "STRINGTABLE")) {
        next();
        stringTable();
        return;
    }
    if (isKeyword(t, "LANGUAGE")) {
        skipCommonOptions();
        return;
    }
    // Tested before resourceName(), which would take a stray END for the name of a resource.
    if (atBegin() || atEnd() || t.kind == Kind::Punct)
        unexpected(t, QStringLiteral("a resource statement"));
    const int line = t.line;
    // Kept as written for the messages, because resourceName() replaces a defined name with its
    // number.
    const QString nameText = t.kind == Kind::Number ? QString::number(t.value) : t.text;
    const ResId id = resourceName();
    // The type may stand on a later line than the name. The line matters only when the word is no
    // known type: a lone FOO above a line "100 MENU" is reported as unknown keyword FOO, not as a
    // fault of the 100.
    const ResourceToken &type = next();
    const QString word = type.kind == Kind::Ident ? type.text.toUpper() : QString();
    if (word == QLatin1String("MENU"))
        menu(id, line);
    else if (word == QLatin1String("ACCELERATORS"))
        accelerators(id, line);
    else if (word == QLatin1String("DIALOG") || word == QLatin1String("DIALOGEX"))
        dialog(id, line, word == QLatin1String("DIALOGEX"));
    else if (word == QLatin1String("ICON") || word == QLatin1String("BITMAP") ||
             word == QLatin1String("CURSOR"))
        picture(id, line, word);
    else if (type.kind == Kind::End || type.line != line)
        fail(line, QStringLiteral("unknown keyword '%1'").arg(nameText));
    else if (type.kind == Kind::Ident)
        fail(type.line, QStringLiteral("unknown resource type '%1'").arg(type.text));
    else
        fail(type.line, QStringLiteral("expected a resource type after '%1', found %2")
                            .arg(nameText, describe(type)));
}

void ResourceParser::stringTable()
{
    skipCommonOptions();
    // A missing END is noticed only at the end of the script, so the message points to where the
    // block began.
    const int beginLine = peek().line;
    expectBegin("STRINGTABLE");
    while (!atEnd()) {
        if (peek().kind == Kind::End)
            fail(beginLine, QStringLiteral("missing END of this STRINGTABLE"));
        const int line = peek().line;
        // A negative id becomes a large DWORD, so one comparison rejects both sides of the range;
        // the message converts it back to the negative number.
        const DWORD id = DWORD(number("a string id or END"));
        if (id > 0xFFFF)
            fail(line, QStringLiteral("string id %1 is out of range (0 to 65535)").arg(int(id)));
        takeComma();
        const QString text = string("the string's text");
        // stringLines_ belongs to the parser and not to this call, so a repeated id is found
        // across all STRINGTABLE blocks.
        const auto [it, inserted] = stringLines_.emplace(int(id), line);
        if (!inserted)
            fail(line, QStringLiteral("string %1 is defined twice (first on line %2)")
                           .arg(id)
                           .arg(it->second));
        script_->strings_.emplace(int(id), text);
    }
    next();
}

void ResourceParser::menu(const ResId &id, int line)
{
    // Done before the body is read and among menus only: a dialog may carry the same id. Names
    // match without regard to case.
    for (const MenuTemplate &m : script_->menus_)
        if (m.id.matches(id))
            failDuplicate("MENU", id, line, m.line);
    MenuTemplate menu;
    menu.id = id;
    menu.line = line;
    skipCommonOptions();
    const int beginLine = peek().line;
    expectBegin("MENU");
    menuItems(menu.items, 1, beginLine);
    script_->menus_.push_back(std::move(menu));
}

// Reads items up to and including the block's END; the caller has already passed its BEGIN. depth
// is 1 for the menu itself, so a POPUP met at depth 16 is refused and sixteen levels are the most.
void ResourceParser::menuItems(std::vector<MenuItemTemplate> &items, int depth, int beginLine)
{
    while (!atEnd()) {
        const ResourceToken &t = peek();
        if (t.kind == Kind::End)
            fail(beginLine, QStringLiteral("missing END of this menu block"));
        MenuItemTemplate item;
        if (isKeyword(t, "MENUITEM")) {
            next();
            if (isKeyword(peek(), "SEPARATOR")) {
                next();
                item.kind = MenuItemTemplate::Kind::Separator;
            } else {
                item.text = string("the menu item's text or SEPARATOR");
                expectComma("after the menu item's text");
                item.id = number("the menu item's command id");
                item.flags = menuOptions();
            }
        } else if (isKeyword(t, "POPUP")) {
            next();
            item.kind = MenuItemTemplate::Kind::Popup;
            item.text = string("the pop-up's text");
            item.flags = menuOptions();
            if (depth >= kMaxMenuDepth)
                fail(t.line, QStringLiteral("menus nested too deeply"));
            const int innerLine = peek().line;
            expectBegin("POPUP");
            menuItems(item.children, depth + 1, innerLine);
        } else {
            unexpected(t, QStringLiteral("MENUITEM, POPUP or END"));
        }
        items.push_back(std::move(item));
    }
    next();
}

// Options may be separated by commas or just blanks, but a comma must be followed by an option.
// The first other token is left for the caller. ", GRAYED, CHECKED" gives MF_GRAYED | MF_CHECKED.
UINT ResourceParser::menuOptions()
{
    UINT flags = 0;
    while (true) {
        const bool comma = takeComma();
        const NamedFlag *flag = findFlag(kMenuOptions, peek());
        if (!flag) {
            if (comma)
                unexpected(peek(), QStringLiteral("a menu option (GRAYED, CHECKED, INACTIVE, "
                                                  "MENUBARBREAK, MENUBREAK, HELP)"));
            return flags;
        }
        next();
        flags |= flag->flag;
    }
}

void ResourceParser::accelerators(const ResId &id, int line)
{
    for (const AcceleratorTemplate &a : script_->accelerators_)
        if (a.id.matches(id))
            failDuplicate("ACCELERATORS", id, line, a.line);
    AcceleratorTemplate table;
    table.id = id;
    table.line = line;
    skipCommonOptions();
    const int beginLine = peek().line;
    expectBegin("ACCELERATORS");
    while (!atEnd()) {
        const ResourceToken &t = peek();
        if (t.kind == Kind::End)
            fail(beginLine, QStringLiteral("missing END of this ACCELERATORS table"));
        const int entryLine = t.line;
        AcceleratorEntry entry;
        // Set only for a quoted key. Turning it into a code waits until the options are known,
        // because VIRTKEY changes the result.
        std::optional<QString> text;
        if (t.kind == Kind::String)
            text = string("the key");
        else
            entry.key = number("a key or END");
        expectComma("after the key");
        entry.id = number("the command id");
        UINT options = 0;
        while (true) {
            const bool comma = takeComma();
            const NamedFlag *flag = findFlag(kAcceleratorOptions, peek());
            if (!flag) {
                if (comma)
                    unexpected(peek(), QStringLiteral("an accelerator option (VIRTKEY, ASCII, "
                                                      "CONTROL, SHIFT, ALT, NOINVERT)"));
                break;
            }
            next();
            options |= flag->flag;
        }
        if ((options & FVIRTKEY) && (options & kAscii))
            fail(entryLine, QStringLiteral("an accelerator cannot be both VIRTKEY and ASCII"));
        if (text) {
            // Counted in whole code points, so a character that takes two UTF-16 units is still
            // one key.
            const QList<uint> chars = text->toUcs4();
            const bool control = chars.size() == 2 && chars[0] == '^';
            if (chars.size() != 1 && !control)
                fail(entryLine, QStringLiteral("an accelerator key is one character or ^ and "
                                               "a letter, not \"%1\"").arg(*text));
            // The letter is made a capital and cut to its low five bits: "^c" becomes C, 0x43, and
            // the key is 3. A "^" alone is an ordinary character.
            if (control) {
                const uint c = QChar::toUpper(chars[1]);
                if (c < 0x40 || c > 0x5F)
                    fail(entryLine, QStringLiteral("\"%1\" is not a control character").arg(*text));
                if (options & FVIRTKEY)
                    fail(entryLine, QStringLiteral("a control character cannot be VIRTKEY"));
                entry.key = int(c & 0x1F);
            } else {
                // Virtual keys of letters are the capital letters' codes.
                entry.key = int((options & FVIRTKEY) ? QChar::toUpper(chars[0]) : chars[0]);
            }
        }
        entry.flags = BYTE(options & 0xFF);
        table.entries.push_back(entry);
    }
    next();
    script_->accelerators_.push_back(std::move(table));
}

void ResourceParser::dialog(const ResId &id, int line, bool extended)
{
    for (const DialogTemplate &d : script_->dialogs_)
        if (d.id.matches(id))
            failDuplicate("DIALOG", id, line, d.line);
    DialogTemplate dlg;
    dlg.id = id;
    dlg.line = line;
    dlg.extended = extended;
    skipResourceOptions();
    dlg.x = coordinate("x");
    expectComma("after the dialog's x");
    dlg.y = coordinate("y");
    expectComma("after the dialog's y");
    dlg.cx = coordinate("width");
    expectComma("after the dialog's width");
    dlg.cy = coordinate("height");
    if (extended && takeComma())
        dlg.helpId = expression();

    // These flags put off the implied style bits until all statements are read. STYLE assigns the
    // whole value, so one that follows CAPTION or FONT would otherwise wipe them out.
    bool gotStyle = false, gotCaption = false, gotFont = false;
    // The end of the script matches no statement and fails in the last branch, so a missing BEGIN
    // cannot keep this loop running.
    while (!atBegin()) {
        const ResourceToken &t = peek();
        if (isKeyword(t, "STYLE")) {
            next();
            dlg.style = expression();
            gotStyle = true;
        } else if (isKeyword(t, "EXSTYLE")) {
            next();
            dlg.exStyle = expression();
        } else if (isKeyword(t, "CAPTION")) {
            next();
            dlg.caption = string("the caption text");
            gotCaption = true;
        } else if (isKeyword(t, "FONT")) {
            next();
            const int sizeLine = peek().line;
            dlg.pointSize = number("the font size");
            if (dlg.pointSize <= 0 || dlg.pointSize > 1000)
                fail(sizeLine, QStringLiteral("font size %1 is out of range").arg(dlg.pointSize));
            expectComma("after the font size");
            dlg.faceName = string("the font's face name");
            // Weight, italic and character set can be left off only from the end, since each is
            // looked for only after the one before it.
            if (takeComma()) {
                dlg.fontWeight = number("the font weight");
                if (takeComma()) {
                    dlg.fontItalic = number("the italic flag") != 0;
                    if (takeComma())
                        dlg.fontCharset = number("the character set");
                }
            }
            gotFont = true;
        } else if (isKeyword(t, "CLASS")) {
            next();
            // Kept as text in either form; a class given as a number is stored as its decimal
            // digits.
            dlg.windowClass = peek().kind == Kind::String ? string("the class name")
                                                          : resourceName().toString();
        } else if (isKeyword(t, "MENU")) {
            next();
            dlg.menu = resourceName();
        } else if (isKeyword(t, "LANGUAGE") || isKeyword(t, "CHARACTERISTICS") ||
                   isKeyword(t, "VERSION")) {
            skipCommonOptions();
        } else {
            unexpected(t, QStringLiteral("a dialog statement (STYLE, EXSTYLE, CAPTION, FONT, "
                                         "CLASS, MENU) or BEGIN"));
        }
    }
    if (!gotStyle)
        dlg.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (gotCaption)
        dlg.style |= WS_CAPTION;
    if (gotFont)
        dlg.style |= DS_SETFONT;

    const int beginLine = peek().line;
    // The loop above ends only at BEGIN or '{', so that token is passed without a check.
    next();
    while (!atEnd()) {
        const ResourceToken &t = peek();
        if (t.kind == Kind::End)
            fail(beginLine, QStringLiteral("missing END of this dialog's controls"));
        if (t.kind != Kind::Ident)
            unexpected(t, QStringLiteral("a control or END"));
        control(dlg, t);
    }
    next();
    script_->dialogs_.push_back(std::move(dlg));
}

// Two layouts share this code. CONTROL has text, id, class, style, position and size, then an
// optional extended style and help id. The keyword forms have text if their kind takes it, id,
// position and size, then an optional style, extended style and help id. kind is null for CONTROL,
// so its uses are guarded by generic.
void ResourceParser::control(DialogTemplate &dlg, const ResourceToken &keyword)
{
    ControlTemplate c;
    c.line = keyword.line;
    const bool generic = isKeyword(keyword, "CONTROL");
    const ControlKind *kind = nullptr;
    for (const ControlKind &k : kControlKinds)
        if (isKeyword(keyword, k.keyword))
            kind = &k;
    if (!generic && !kind)
        fail(keyword.line, QStringLiteral("unknown control '%1'").arg(keyword.text));
    next();

    if (generic || kind->text != ControlKind::None) {
        if (peek().kind == Kind::String)
            c.text = string("the control's text");
        else if (generic || kind->text == ControlKind::IconName)
            c.text = resourceName().toString();
        else
            unexpected(peek(), QStringLiteral("the control's text"));
        expectComma("after the control's text");
    }
    c.id = number("the control id");
    expectComma("after the control id");

    if (generic) {
        const ResourceToken &cls = peek();
        if (cls.kind == Kind::String) {
            c.className = string("the control's class");
        } else {
            // A bare class word matches in any case but is stored as the table spells it; a quoted
            // class is kept as written.
            for (const char *word : kClassWords)
                if (isKeyword(cls, word))
                    c.className = QLatin1String(word);
            if (c.className.isEmpty())
                unexpected(cls, QStringLiteral("the control's class"));
            next();
        }
        expectComma("after the control's class");
        // kChild is the starting value, so "NOT WS_VISIBLE" can clear a bit the script has not
        // written itself.
        c.style = expression(kChild);
        expectComma("after the control's style");
    } else {
        c.className = QLatin1String(kind->className);
        c.style = kind->style;
    }

    c.x = coordinate("x");
    expectComma("after the control's x");
    c.y = coordinate("y");
    // Turns false when the comma before an icon's size or before a keyword form's style is
    // missing, and then no later field is read. An icon can thus have a style only after a size.
    bool more = true;
    if (!generic && kind->text == ControlKind::IconName) {
        more = takeComma();   // an icon may leave its size to the picture
        if (more) {
            c.cx = coordinate("width");
            expectComma("after the control's width");
            c.cy = coordinate("height");
        }
    } else {
        expectComma("after the control's y");
        c.cx = coordinate("width");
        expectComma("after the control's width");
        c.cy = coordinate("height");
    }
    if (!generic) {   // the keyword forms take the style after the size
        more = more && takeComma();
        // The keyword's style is the starting value: on an LTEXT, NOT WS_GROUP leaves WS_CHILD |
        // WS_VISIBLE | SS_LEFT.
        if (more)
            c.style = expression(c.style);
    }
    if (more && takeComma()) {
        c.exStyle = expression();
        if (takeComma())
            expression();   // help id: no use here
    }
    dlg.controls.push_back(std::move(c));
}

// type comes in capitals from statement(), so plain equality is enough. It is part of the key:
// ICON 1 and BITMAP 1 can stand side by side. Only the file name is stored; the picture is not
// opened here.
void ResourceParser::picture(const ResId &id, int line, const QString &type)
{
    for (const PictureResource &p : script_->pictures_)
        if (p.type == type && p.id.matches(id))
            failDuplicate(type.toLatin1().constData(), id, line, p.line);
    skipResourceOptions();
    PictureResource pic;
    pic.id = id;
    pic.type = type;
    pic.line = line;
    // The next statement may begin with a quoted name: a file name never joins with it.
    pic.file = string("the picture's file name", false);
    if (pic.file.isEmpty())
        fail(line, QStringLiteral("empty file name"));
    script_->pictures_.push_back(std::move(pic));
}

}  // namespace platform

/*
 * Translates keys between virtual-key codes, Qt keys, X keysyms, PC scan codes and names by
 * searching one table, built on first use and unchanged afterwards. The searches stop at the first
 * match, so row order settles which key wins a shared code. Separately, the note functions store
 * modifiers, mouse buttons and pressed keys under stateMutex. GetKeyState answers from that
 * record, asking Qt while nothing has been noted; GetAsyncKeyState asks Qt for modifiers and
 * buttons but reads other keys from the same record.
 */
#include "platform/ui/keys.h"

#include "platform/win_constants.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::vector<KeyInfo> buildTable()
{
    std::vector<KeyInfo> t;
    // In the keysym and scan columns 0 means the key has none; byKeysym and byScanCode refuse to
    // match it.
    auto add = [&](int vk, int qt, bool kp, uint32_t sym, int scan, bool ext, const char *name) {
        t.push_back(KeyInfo{vk, qt, kp, sym, scan, ext, name});
    };
    static const char *const letters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                            "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                            "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const int letterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Virtual keys of letters are the upper-case ASCII codes, while the keysyms are the lower-case
    // ones; byKeysym folds its argument to match.
    for (int i = 0; i < 26; ++i)
        add('A' + i, Qt::Key_A + i, false, uint32_t('a' + i), letterScan[i], false, letters[i]);
    static const char *const digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; ++i)
        add('0' + i, Qt::Key_0 + i, false, uint32_t('0' + i), i == 0 ? 0x0B : 0x01 + i, false,
            digits[i]);
    static const char *const fnames[24] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                           "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                           "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
    for (int i = 0; i < 24; ++i) {
        // The scan codes come in separate runs: F1 to F10 are 0x3B to 0x44, F11 and F12 are 0x57
        // and 0x58, F13 to F23 are 0x64 to 0x6E, and F24 is 0x76.
        int scan = i < 10 ? 0x3B + i : i == 10 ? 0x57 : i == 11 ? 0x58 : i < 23 ? 0x64 + (i - 12) : 0x76;
        add(VK_F1 + i, Qt::Key_F1 + i, false, 0xFFBE + i, scan, false, fnames[i]);
    }
    add(VK_BACK, Qt::Key_Backspace, false, 0xFF08, 0x0E, false, "Backspace");
    add(VK_TAB, Qt::Key_Tab, false, 0xFF09, 0x0F, false, "Tab");
    add(VK_RETURN, Qt::Key_Return, false, 0xFF0D, 0x1C, false, "Enter");
    add(VK_SHIFT, Qt::Key_Shift, false, 0xFFE1, 0x2A, false, "Shift");
    add(VK_CONTROL, Qt::Key_Control, false, 0xFFE3, 0x1D, false, "Ctrl");
    add(VK_MENU, Qt::Key_Alt, false, 0xFFE9, 0x38, false, "Alt");
    add(VK_PAUSE, Qt::Key_Pause, false, 0xFF13, 0x45, false, "Pause");
    add(VK_CAPITAL, Qt::Key_CapsLock, false, 0xFFE5, 0x3A, false, "Caps Lock");
    add(VK_ESCAPE, Qt::Key_Escape, false, 0xFF1B, 0x01, false, "Esc");
    add(VK_SPACE, Qt::Key_Space, false, 0x20, 0x39, false, "Space");
    // The navigation keys share scan codes with the keypad digits (0x49 is both Page Up and Num
    // 9); the extended flag tells the two rows apart.
    add(VK_PRIOR, Qt::Key_PageUp, false, 0xFF55, 0x49, true, "Page Up");
    add(VK_NEXT, Qt::Key_PageDown, false, 0xFF56, 0x51, true, "Page Down");
    add(VK_END, Qt::Key_End, false, 0xFF57, 0x4F, true, "End");
    add(VK_HOME, Qt::Key_Home, false, 0xFF50, 0x47, true, "Home");
    add(VK_LEFT, Qt::Key_Left, false, 0xFF51, 0x4B, true, "Left");
    add(VK_UP, Qt::Key_Up, false, 0xFF52, 0x48, true, "Up");
    add(VK_RIGHT, Qt::Key_Right, false, 0xFF53, 0x4D, true, "Right");
    add(VK_DOWN, Qt::Key_Down, false, 0xFF54, 0x50, true, "Down");
    add(VK_SELECT, Qt::Key_Select, false, 0xFF60, 0, false, "Select");
    add(VK_PRINT, Qt::Key_Printer, false, 0, 0, false, "Print");
    add(VK_EXECUTE, Qt::Key_Execute, false, 0xFF62, 0, false, "Execute");
    add(VK_SNAPSHOT, Qt::Key_Print, false, 0xFF61, 0x37, true, "Print Screen");
    add(VK_INSERT, Qt::Key_Insert, false, 0xFF63, 0x52, true, "Ins");
    add(VK_DELETE, Qt::Key_Delete, false, 0xFFFF, 0x53, true, "Del");
    add(VK_HELP, Qt::Key_Help, false, 0xFF6A, 0, false, "Help");
    add(VK_LWIN, Qt::Key_Super_L, false, 0xFFEB, 0x5B, true, "Left Windows");
    add(VK_RWIN, Qt::Key_Super_R, false, 0xFFEC, 0x5C, true, "Right Windows");
    add(VK_APPS, Qt::Key_Menu, false, 0xFF67, 0x5D, true, "Application");
    static const char *const numNames[10] = {"Num 0", "Num 1", "Num 2", "Num 3", "Num 4",
                                             "Num 5", "Num 6", "Num 7", "Num 8", "Num 9"};
    static const int numScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (int i = 0; i < 10; ++i)
        add(VK_NUMPAD0 + i, Qt::Key_0 + i, true, 0xFFB0 + i, numScan[i], false, numNames[i]);
    add(VK_MULTIPLY, Qt::Key_Asterisk, true, 0xFFAA, 0x37, false, "Num *");
    add(VK_ADD, Qt::Key_Plus, true, 0xFFAB, 0x4E, false, "Num +");
    add(VK_SEPARATOR, Qt::Key_Comma, true, 0xFFAC, 0, false, "Num ,");
    add(VK_SUBTRACT, Qt::Key_Minus, true, 0xFFAD, 0x4A, false, "Num -");
    add(VK_DECIMAL, Qt::Key_Period, true, 0xFFAE, 0x53, false, "Num Del");
    add(VK_DIVIDE, Qt::Key_Slash, true, 0xFFAF, 0x35, true, "Num /");
    add(VK_NUMLOCK, Qt::Key_NumLock, false, 0xFF7F, 0x45, true, "Num Lock");
    add(VK_SCROLL, Qt::Key_ScrollLock, false, 0xFF14, 0x46, false, "Scroll Lock");
    add(VK_OEM_1, Qt::Key_Semicolon, false, 0x3B, 0x27, false, ";");
    add(VK_OEM_PLUS, Qt::Key_Equal, false, 0x3D, 0x0D, false, "=");
    add(VK_OEM_COMMA, Qt::Key_Comma, false, 0x2C, 0x33, false, ",");
    add(VK_OEM_MINUS, Qt::Key_Minus, false, 0x2D, 0x0C, false, "-");
    add(VK_OEM_PERIOD, Qt::Key_Period, false, 0x2E, 0x34, false, ".");
    add(VK_OEM_2, Qt::Key_Slash, false, 0x2F, 0x35, false, "/");
    add(VK_OEM_3, Qt::Key_QuoteLeft, false, 0x60, 0x29, false, "`");
    add(VK_OEM_4, Qt::Key_BracketLeft, false, 0x5B, 0x1A, false, "[");
    add(VK_OEM_5, Qt::Key_Backslash, false, 0x5C, 0x2B, false, "\\");
    add(VK_OEM_6, Qt::Key_BracketRight, false, 0x5D, 0x1B, false, "]");
    add(VK_OEM_7, Qt::Key_Apostrophe, false, 0x27, 0x28, false, "'");
    add(VK_OEM_102, Qt::Key_Less, false, 0x3C, 0x56, false, "\\|");
    // Keypad 5 without Num Lock: after Num 5, whose scan code it shares.
    add(VK_CLEAR, Qt::Key_Clear, true, 0xFF9D, 0x4C, false, "Clear");
    return t;
}

// The static is built once, even with several threads calling, and stays unmodified, so the
// KeyInfo pointers handed out by the lookups remain valid until the program ends.
const std::vector<KeyInfo> &table()
{
    static const std::vector<KeyInfo> t = buildTable();
    return t;
}

// Linux evdev codes of the keys whose PC scan code carries the extended bit.
int evdevToScan(int code, bool *extended)
{
    *extended = false;
    if (code > 0 && code <= 88 && code != 84)
        return code;   // the main block: evdev codes are the set-1 scan codes
    struct Ext { int evdev; int scan; bool ext; };
    static const Ext map[] = {
        {96, 0x1C, true},  {97, 0x1D, true},  {98, 0x35, true},  {99, 0x37, true},
        {100, 0x38, true}, {102, 0x47, true}, {103, 0x48, true}, {104, 0x49, true},
        {105, 0x4B, true}, {106, 0x4D, true}, {107, 0x4F, true}, {108, 0x50, true},
        {109, 0x51, true}, {110, 0x52, true}, {111, 0x53, true}, {119, 0x45, false},
        {125, 0x5B, true}, {126, 0x5C, true}, {127, 0x5D, true},
    };
    for (const Ext &e : map)
        if (e.evdev == code) {
            *extended = e.ext;
            return e.scan;
        }
    return 0;
}

// Guards the five variables below. stateOf takes it too for ordinary keys, so a caller must not
// hold it when calling stateOf.
std::mutex stateMutex;
std::array<bool, 256> keyDown{};
Qt::KeyboardModifiers seenModifiers;
// Kept apart from the value because an empty modifier set is a real state, different from nothing
// noted yet; buttonsSeen does the same for the buttons.
bool modifiersSeen = false;
Qt::MouseButtons seenButtons;
bool buttonsSeen = false;

}  // namespace

namespace keys {

const std::vector<KeyInfo> &all() { return table(); }

const KeyInfo *byVk(int vk)
{
    for (const KeyInfo &k : table())
        if (k.vk == vk)
            return &k;
    return nullptr;
}

// Folds Qt's alternative keys onto the ones in the table, then looks for an exact key and keypad
// match. Without the keypad flag a keypad row is not accepted: Shift+8 arrives as Key_Asterisk,
// gets null here instead of VK_MULTIPLY, and vkFromEvent goes on to the physical key.
const KeyInfo *byQtKey(int qtKey, bool keypad)
{
    if (qtKey == Qt::Key_Backtab)
        qtKey = Qt::Key_Tab;
    // With keypad set, Enter has no row of its own and is found by the second pass below.
    if (qtKey == Qt::Key_Enter)
        qtKey = Qt::Key_Return;
    if (qtKey == Qt::Key_AltGr)
        qtKey = Qt::Key_Alt;
    if (qtKey == Qt::Key_Meta)
        qtKey = Qt::Key_Super_L;
    for (const KeyInfo &k : table())
        if (k.qtKey == qtKey && k.keypad == keypad)
            return &k;
    if (keypad)   // keypad Home, Left ... with Num Lock off are the navigation keys
        for (const KeyInfo &k : table())
            if (k.qtKey == qtKey)
                return &k;
    return nullptr;
}

const KeyInfo *byKeysym(uint32_t keysym)
{
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    for (const KeyInfo &k : table())
        if (k.keysym == keysym && keysym != 0)
            return &k;
    return nullptr;
}

const KeyInfo *byScanCode(int scanCode, bool extended)
{
    // Several rows have scan code 0; without this test an unknown, non-extended code would come
    // back as Select, the first of them.
    if (scanCode == 0)
        return nullptr;
    for (const KeyInfo &k : table())
        if (k.scanCode == scanCode && k.extended == extended)
            return &k;
    return nullptr;
}

const KeyInfo *byName(const QString &name)
{
    for (const KeyInfo &k : table())
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// No row has virtual key 0, so 0 can stand for an unknown key.
int vkFromQtKey(int qtKey, bool keypad)
{
    const KeyInfo *k = byQtKey(qtKey, keypad);
    return k ? k->vk : 0;
}

int qtKeyFromVk(int vk)
{
    const KeyInfo *k = byVk(vk);
    return k ? k->qtKey : 0;
}

uint32_t keysymFromVk(int vk)
{
    const KeyInfo *k = byVk(vk);
    return k ? k->keysym : 0;
}

int vkFromKeysym(uint32_t keysym)
{
    const KeyInfo *k = byKeysym(keysym);
    return k ? k->vk : 0;
}

QString keyName(int vk)
{
    const KeyInfo *k = byVk(vk);
    return k ? QString::fromLatin1(k->name) : QString();
}

int vkFromName(const QString &name)
{
    const KeyInfo *k = byName(name);
    return k ? k->vk : 0;
}

// Tries three sources in order: the Qt key, the physical key, the keysym. The Qt key goes first so
// that the keyboard layout decides where the letters are; the result is 0 when all three fail.
int vkFromEvent(const QKeyEvent &event)
{
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (const KeyInfo *k = byQtKey(event.key(), keypad)) {
        // Qt reports keypad Enter as Key_Enter; it is still VK_RETURN.
        return k->vk;
    }
    // A shifted symbol (Shift+1 is Key_Exclam): the physical key tells the virtual key.
    const quint32 keycode = event.nativeScanCode();
    // X keycodes are evdev codes plus 8. Shift+1 has keycode 10, so evdev code 2, which is scan
    // code 0x02, the row of '1'.
    if (keycode > 8) {
        bool ext = false;
        const int scan = evdevToScan(int(keycode) - 8, &ext);
        if (const KeyInfo *k = byScanCode(scan, ext))
            return k->vk;
    }
    if (const KeyInfo *k = byKeysym(event.nativeVirtualKey()))
        return k->vk;
    return 0;
}

// Releasing Left gives scan code 0x4B in bits 16 to 23, bit 24 for extended, bits 30 and 31 and
// the repeat count: 0xC14B0001. A virtual key without a row gets no scan code, just the count and
// flags.
LPARAM lParamFor(int vk, bool altHeld, bool wasDown, bool released)
{
    uint32_t l = 1;
    if (const KeyInfo *k = byVk(vk)) {
        l |= uint32_t(k->scanCode & 0xFF) << 16;
        if (k->extended)
            l |= 1u << 24;
    }
    if (altHeld)
        l |= 1u << 29;
    if (wasDown)
        l |= 1u << 30;
    if (released)
        l |= 1u << 31;
    return LPARAM(l);
}

void noteKeyEvent(const QKeyEvent &event, int vk, bool down)
{
    std::lock_guard lock(stateMutex);
    if (vk > 0 && vk < 256)
        keyDown[size_t(vk)] = down;
    Qt::KeyboardModifiers mods = event.modifiers();
    // The modifier key's own event reports the state before (press) or after (release) it.
    if (vk == VK_SHIFT) mods.setFlag(Qt::ShiftModifier, down);
    if (vk == VK_CONTROL) mods.setFlag(Qt::ControlModifier, down);
    if (vk == VK_MENU) mods.setFlag(Qt::AltModifier, down);
    // Replaces the whole set, so a modifier released while another application had the focus is
    // corrected by the next event.
    seenModifiers = mods;
    modifiersSeen = true;
}

// Leaves keyDown alone: stateOf answers Shift, Ctrl and Alt from the modifier set, not from the
// array.
void noteModifiers(Qt::KeyboardModifiers modifiers)
{
    std::lock_guard lock(stateMutex);
    seenModifiers = modifiers;
    modifiersSeen = true;
}

void noteMouseButtons(Qt::MouseButtons buttons)
{
    std::lock_guard lock(stateMutex);
    seenButtons = buttons;
    buttonsSeen = true;
}

}  // namespace keys

// size counts the terminator, so at most size - 1 characters are copied: "Page Up" into 5 bytes
// gives "Page" and returns 4. An unnamed key leaves an empty string.
int GetKeyNameText(LPARAM lParam, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const QByteArray name = GetKeyNameText(lParam).toLatin1();
    const int n = std::min(int(name.size()), size - 1);
    std::memcpy(buffer, name.constData(), size_t(n));
    buffer[n] = '\0';
    return n;
}

QString GetKeyNameText(LPARAM lParam)
{
    const int scan = int((uint32_t(lParam) >> 16) & 0xFF);
    const bool ext = (uint32_t(lParam) >> 24) & 1;
    const KeyInfo *k = keys::byScanCode(scan, ext);
    // The opposite extended bit is a second choice, used when the exact pair has no row: keypad
    // Enter, 0x1C with the bit set, still yields Enter, while 0x47 stays Home or Num 7 according
    // to the bit.
    if (!k)
        k = keys::byScanCode(scan, !ext);
    return k ? QString::fromLatin1(k->name) : QString();
}

namespace {

// Left and right variants of a modifier give the same answer, because the Qt sets do not tell the
// sides apart. Other keys come from keyDown, under the lock taken here.
int16_t stateOf(int vk, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, bool fromTable)
{
    bool down = false;
    switch (vk) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default:
        if (fromTable && vk > 0 && vk < 256) {
            std::lock_guard lock(stateMutex);
            down = keyDown[size_t(vk)];
        }
    }
    // This is -32768 as int16_t, the high bit alone. The low bit stays 0 in both results.
    return down ? int16_t(0x8000 - 0x10000) : 0;
}

}  // namespace

int16_t GetKeyState(int vk)
{
    Qt::KeyboardModifiers mods;
    Qt::MouseButtons buttons;
    bool seen = false, seenB = false;
    {
        // Copied inside a block so that the lock is released before stateOf, which locks the same
        // non-recursive mutex.
        std::lock_guard lock(stateMutex);
        seen = modifiersSeen;
        mods = seenModifiers;
        seenB = buttonsSeen;
        buttons = seenButtons;
    }
    if (!seen && qGuiApp)
        mods = QGuiApplication::keyboardModifiers();
    if (!seenB)
        buttons = qGuiApp ? QGuiApplication::mouseButtons() : Qt::NoButton;
    return stateOf(vk, mods, buttons, true);
}

// Qt is asked for the modifiers held now, so the answer can be ahead of the events noted so far;
// without an application every key reads as up.
int16_t GetAsyncKeyState(int vk)
{
    if (!qGuiApp)
        return 0;
    return stateOf(vk, QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons(), true);
}

}  // namespace platform

/*
 * Runs bar commands from keystrokes caught by a keyboard hook. AppKeyboardProc lets through what
 * is not a fresh press of a key in range, then hands the rest to runKey, which calls the bar or
 * sends it the command a menu would send. The flag keysActive in appState switches all of this on
 * and off: menus and moves clear it, and the end of a menu sets it again unless MoveLatch is set.
 * The hook handle also lives in appState, so appState must exist before InstallAppHook can do
 * anything.
 */
#include "bar/app_keyboard_hook.h"

#include "app/app_state.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/item_menu.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

using namespace platform;

BOOL MoveLatch = 0;

AppHookInstaller appHookInstaller = &platform::SetWindowsHookEx;

namespace {

// Flags in the lParam of a keyboard hook: ALT is held, the key was already down before this
// message, and the key is being released.
constexpr uint32_t kAltDown = 1u << 29;
constexpr uint32_t kWasDown = 1u << 30;
constexpr uint32_t kReleased = 1u << 31;

bool inHookRange(int vk)
{
    // The range runs from VK_SPACE to VK_NUMPAD3 and takes in the arrows, HOME, INSERT, digits and
    // letters. Keys outside it are never swallowed, so ALT+F4 (0x73) and ALT+TAB (0x09) keep their
    // usual meaning. RETURN and ESCAPE lie below the range and are named separately.
    return (vk >= 0x20 && vk <= 0x63) || vk == VK_RETURN || vk == VK_ESCAPE;
}

// The right-click action of the memory tool, or of the resource tool when there is no memory
// tool: their window list.
void toolRightClick()
{
    Window *tool = fixedToolWindow(2);
    if (!tool)
        tool = fixedToolWindow(1);
    if (tool)
        tool->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(0, 0));
}

void trackBarMenu(BarWindow *bar)
{
    // Null until the bar's menus are loaded; the key is still the bar's.
    if (!bar->SysPopup)
        return;
    // A point just left of the client area, near half a caption's height: a caption of 20 gives y
    // = 9. TrackPopupMenu expects screen coordinates, hence the conversion.
    POINT p{-1, GetSystemMetrics(SM_CYCAPTION) / 2 - 1};
    bar->ClientToScreen(&p);
    bar->SysPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, bar);
}

// The rows of the key table, in order; false when none matches.
bool runKey(BarWindow *bar, int vk, bool alt, bool ctrl)
{
    BarItem *current = appState->currentItem;
    // An ALT key without a row here falls through to the tables below. CTRL+ALT+N therefore still
    // launches the note item, and ALT+INSERT acts like plain INSERT.
    if (alt) {
        switch (vk) {
        case VK_SPACE:
            trackBarMenu(bar);
            return true;
        case 'M':
            bar->SendMessage(WM_SYSCOMMAND, SC_MOVE, 0);
            return true;
        case 'T':
            toolRightClick();
            return true;
        case VK_DOWN:
        case VK_UP:
            // A tucked bar is left as it is, but the key still counts as used.
            if (!bar->Tucked)
                bar->ToggleMinimize();
            return true;
        case VK_RETURN:
            if (current)
                current->ShowProperties();
            return true;
        default:
            break;
        }
    }
    // This table is final: an unknown key returns false here, so a CTRL combination never reaches
    // the plain keys below.
    if (ctrl) {
        switch (vk) {
        case 'N':
            if (appState->noteItem)
                LaunchItem(appState->noteItem, 0, 0, 0);
            return true;
        case 'T':
            bar->SendMessage(WM_SYSCOMMAND, 291, 0);
            return true;
        case 'M':
            bar->SendMessage(WM_COMMAND, 40037, 0);
            return true;
        case 'C':
            bar->SendMessage(WM_COMMAND, 40021, 0);
            return true;
        case 'G':
            bar->SendMessage(WM_COMMAND, 40030, 0);
            return true;
        case VK_HOME:
            bar->SendMessage(WM_COMMAND, 40019, 0);
            return true;
        case VK_INSERT:
            bar->AddNewGroup(nullptr);
            return true;
        default:
            return false;
        }
    }
    switch (vk) {
    case VK_HOME:
        if (current) {
            const RECT r = current->ScreenRect();
            current->ShowItemMenuAt(POINT{r.left, r.top});
        }
        return true;
    case VK_INSERT:
        bar->AddNewItem();
        return true;
    default:
        return false;
    }
}

}  // namespace

void InstallAppHook()
{
    if (!appState)
        return;
    // A null installer leaves the handle 0, which counts as a refused installation and is reported
    // the same way.
    appState->appHook = appHookInstaller ? appHookInstaller(WH_KEYBOARD, &AppKeyboardProc) : 0;
    if (!appState->appHook)
        AfxMessageBox(QStringLiteral("App Hook Failed! - No AppKey Functions Will Be Available"),
                      MB_ICONSTOP);
}

void RemoveAppHook()
{
    if (!appState || !appState->appHook)
        return;
    UnhookWindowsHookEx(appState->appHook);
    // Clearing the handle makes a second call do nothing.
    appState->appHook = 0;
}

LRESULT AppKeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    const int vk = int(wParam);
    const uint32_t bits = uint32_t(lParam);
    BarWindow *bar = appState ? appState->barWindow : nullptr;
    // A negative code must be passed on unprocessed. The last test drops auto-repeat and releases,
    // so holding ALT+T down runs its command once.
    if (code < 0 || !bar || !appState->keysActive || !inHookRange(vk) ||
        (bits & (kWasDown | kReleased)))
        return CallNextHookEx(appState ? appState->appHook : 0, code, wParam, lParam);

    const bool alt = (bits & kAltDown) != 0;
    // lParam carries the ALT state but not CTRL; GetKeyState returns a negative value while the
    // key is down.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (runKey(bar, vk, alt, ctrl))
        return 1;
    // ALT and CTRL combinations in range that have no row are swallowed too; only plain keys go on
    // to the window.
    if (alt || ctrl)
        return 1;
    return CallNextHookEx(appState->appHook, code, wParam, lParam);
}

void LatchKeysForMoveSize()
{
    // The latch has to be set along with keysActive, or the end of a menu loop would switch the
    // keys back on through OnBarMenuLoop.
    MoveLatch = 1;
    if (appState)
        appState->keysActive = 0;
}

void OnBarMenuLoop(bool entering)
{
    if (!appState)
        return;
    if (entering)
        appState->keysActive = 0;
    else if (!MoveLatch)
        appState->keysActive = 1;
}

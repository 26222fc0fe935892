/*
 * Creates a bar window, routes the messages it handles itself and takes it apart again. The
 * constructor enters the bar in the application's list of bars, reads the task-bar setting before
 * creating the frame, then centres the window and adds menus, tray icon and file dropping.
 * WindowProc hands hot-key, tray and menu-loop messages to the bar's methods and the rest to the
 * base class. PostNcDestroy undoes the registration, removes the items and deletes the object.
 */
#include "bar/bar_window.h"

#include "app/app_state.h"
#include "app/settings_store.h"
#include "items/bar_item.h"
#include "bar/app_keyboard_hook.h"
#include "bar/tuck_away.h"
#include "launch/launch_engine.h"
#include "launch/launch_notice.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/client_dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/registry/registry_key.h"
#include "platform/ui/application.h"
#include "platform/ui/hot_key_service.h"
#include "platform/ui/menu.h"

#include <QElapsedTimer>
#include <algorithm>

using namespace platform;

namespace {

// The identifier under which the bar's activation key (WM_SETHOTKEY) is registered; item hot
// keys use small positive numbers.
constexpr int kActivationHotKeyId = 0xBFFF;

// Read ahead of all other settings: the frame's style depends on it.
void readDisplayInTaskBar()
{
    RegistryKey key;
    // The user's own settings come first, then the default user's; when neither key opens,
    // displayInTaskBar keeps its present value.
    if (key.open(HKEY_CURRENT_USER, kSettingsKey, KEY_READ) != ERROR_SUCCESS &&
        key.open(HKEY_USERS, kDefaultSettingsKey, KEY_READ) != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    // Asking for type and size alone first keeps a value of another type, or one longer than four
    // bytes, from being written over the variable.
    if (RegQueryValueEx(key, "DisplayInTaskBar", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size == 0 || size > 4)
        return;
    DWORD cb = 4;
    RegQueryValueEx(key, "DisplayInTaskBar", nullptr, nullptr,
                    reinterpret_cast<BYTE *>(&appState->displayInTaskBar), &cb);
}

}  // namespace

BarWindow::BarWindow(int popupGroup, BOOL listMode)
{
    PopupGroup = popupGroup;
    ListMode = listMode;
    const bool mainBar = popupGroup == 0;
    if (mainBar) {
        TabEnds.reserve(30);
        TabGroups.reserve(30);
        TabRowOf.reserve(30);
    }
    appState->bars.push_back(this);

    if (mainBar)
        readDisplayInTaskBar();
    // Popup bars are always tool windows, which have no task-bar button; the main bar is one only
    // when its button is turned off.
    const DWORD exStyle = (!mainBar || !appState->displayInTaskBar) ? WS_EX_TOOLWINDOW : 0;

    CaptionHeight = GetSystemMetrics(SM_CYCAPTION);

    SetClassBackground(COLOR_BTNFACE + 1);
    SetClassCursor(StdCursor::Arrow);
    Window *owner = mainBar ? nullptr : appState->barWindow;
    CreateEx(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE, QStringLiteral("QorDock"),
             WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, RECT{10, 10, 110, 110}, owner);
    // The first mask is removed and the second added, so the edge styles given at creation go and
    // only exStyle remains of these three.
    ModifyStyleEx(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW, exStyle);

    {
        ClientDC dc(this);
        appState->screenBitsPixel = dc.GetDeviceCaps(BITSPIXEL);
        appState->screenPlanes = dc.GetDeviceCaps(PLANES);
    }
    RECT rect;
    GetWindowRect(&rect);
    // Centres the bar: at 100 by 100 on a 1024 by 768 screen it goes to (462, 334).
    MoveWindow((GetSystemMetrics(SM_CXSCREEN) - rect.Width()) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - rect.Height()) / 2, rect.Width(), rect.Height(),
               TRUE);

    AddMenusAndTrayIcon();
    AcceptDroppedFiles();
    SetIcon(barIcon);
}

BarWindow::~BarWindow() = default;

void BarWindow::AddMenusAndTrayIcon()
{
    // The menus come before the icon, because a right click on the icon opens SysPopup.
    LoadMenus();
    if (PopupGroup == 0 && !appState->displayInTaskBar)
        AddTrayIcon();
}

LRESULT BarWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETHOTKEY:
        return SetActivationHotKey(wParam);
    case WM_QUERYENDSESSION:
        return OnQueryEndSession();
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        if (PopupGroup == 0)
            OnBarMenuLoop(message == WM_ENTERMENULOOP);
        return 0;
    case kTrayMessage:
        OnTrayNotify(lParam);
        return 1;
    case WM_HOTKEY:
        OnHotKey(int(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
        return 1;
    default:
        break;
    }
    // This message is handled here and still passed to the base class, unlike the cases above that
    // return.
    if (message == WM_NCLBUTTONUP) {
        // The time of the release, in the milliseconds of a steady clock like a message time.
        static const QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
        // The casts to short keep the sign of screen positions left of or above the primary
        // monitor: 0xFFF6 becomes -10.
        OnNcLButtonUp(int(wParam), short(LOWORD(lParam)), short(HIWORD(lParam)),
                      DWORD(clock.elapsed()));
    }
    return Window::WindowProc(message, wParam, lParam);
}

void BarWindow::OnTimer(UINT id)
{
    if (id == kLaunchNoticeTimerId)
        OnLaunchNoticeTimer(this);
    else if (id == kTuckTimerId)
        OnTuckTimer(this);
}

LRESULT BarWindow::SetActivationHotKey(WPARAM wParam)
{
    const UINT vk = UINT(wParam & 0xFF);
    const UINT flags = UINT(wParam >> 8) & 0xFF;
    // A zero key takes the activation key away and counts as success.
    if (vk == 0) {
        UnregisterHotKey(this, kActivationHotKeyId);
        return 1;
    }
    // The two flag sets number their bits differently (HOTKEYF_SHIFT is 1, MOD_SHIFT is 4), so
    // each is translated singly. With wParam 0x0241, vk is 0x41, the A key, and flags is 2, giving
    // Ctrl+A.
    UINT modifiers = 0;
    if (flags & HOTKEYF_ALT)
        modifiers |= MOD_ALT;
    if (flags & HOTKEYF_CONTROL)
        modifiers |= MOD_CONTROL;
    if (flags & HOTKEYF_SHIFT)
        modifiers |= MOD_SHIFT;
    return RegisterHotKey(this, kActivationHotKeyId, modifiers, vk) ? 1 : 0;
}

void BarWindow::OnHotKey(int id, UINT, UINT)
{
    if (id == kActivationHotKeyId) {
        // Bringing a minimised window to the foreground does not restore it, so that is done
        // first.
        if (IsIconic())
            ShowWindow(SW_RESTORE);
        SetForegroundWindow();
        return;
    }
    // The launch may take items off the bar: launch from a snapshot, items still present.
    const std::vector<BarItem *> snapshot = Items;
    for (BarItem *item : snapshot)
        if (item->HotKeyId == id && IndexOfItem(this, item) >= 0)
            Launch(item, 0, 0, 0);
}

void BarWindow::PostNcDestroy()
{
    const bool mainBar = PopupGroup == 0;
    std::erase(appState->bars, this);
    std::vector<BarItem *> items;
    // Emptying Items before the loop lets it walk a list of its own, whatever removal does to the
    // bar's.
    items.swap(Items);
    for (BarItem *item : items)
        item->Remove();
    if (mainBar) {
        delete BackgroundBitmap;
        BackgroundBitmap = nullptr;
        TabEnds.clear();
        TabGroups.clear();
        TabRowOf.clear();
        // The preferences tool is not one of the items, yet it lives on the main bar.
        if (appState->configItem && appState->configItem->Owner == this)
            appState->configItem->Remove();
        // Once this is null, a popup bar destroyed later skips the activation below.
        if (appState->barWindow == this)
            appState->barWindow = nullptr;
    } else if (appState->barWindow) {
        appState->barWindow->SetForegroundWindow();
    }
    delete SysMenu;
    SysMenu = nullptr;
    SysPopup = nullptr;
    // Must stay last, since no member may be touched afterwards; it also requires every bar to be
    // created with new.
    delete this;
}

#pragma once
// Icons in the desktop's notification area (Shell_NotifyIcon), over QSystemTrayIcon. A left
// click reaches the icon's window as its callback message with wParam = uID and lParam =
// WM_LBUTTONDOWN, a right click with WM_RBUTTONDOWN; no menu of our own is shown, the window
// tracks its own. Where no tray host runs the icon is recorded but simply not seen. An icon
// goes away with its window. User-interface thread only.
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QImage>
#include <QString>
#include <optional>

namespace platform {

class Window;

// The size the record's callers put in cbSize.
constexpr DWORD NOTIFYICONDATA_V1_SIZE = 88;

struct NOTIFYICONDATA {
    DWORD cbSize = NOTIFYICONDATA_V1_SIZE;
    Window *hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;            // NIF_MESSAGE | NIF_ICON | NIF_TIP: which fields below count
    UINT uCallbackMessage = 0;
    QImage hIcon;
    char szTip[64] = {};        // at most 63 bytes are used, whether or not a NUL ends them
};

// message: NIM_ADD (fails when (hWnd, uID) already has an icon or hWnd is not a live window),
// NIM_MODIFY (changes the flagged fields; fails for an unknown icon), NIM_DELETE (fails for an
// unknown icon).
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA *data);

// Whether (window, id) has an icon, whether or not a tray host shows it.
bool trayIconAdded(Window *window, UINT id);

struct TrayIconState {
    UINT callbackMessage = 0;   // 0: clicks are not reported
    QImage icon;
    QString tip;
    bool visibleInTray = false; // a tray host shows it
};
std::optional<TrayIconState> trayIconState(Window *window, UINT id);

// For tests without a tray host: a click on the icon as the tray reports it. False when there
// is no such icon.
bool activateTrayIconForTest(Window *window, UINT id, bool right);

}  // namespace platform

// The main bar's icon in the notification area, shown when the bar has no task-bar button.
#include "bar/bar_window.h"

#include "app/app_state.h"
#include "platform/res/resource_script.h"
#include "platform/ui/menu.h"
#include "platform/ui/tray_icon.h"

#include <cstring>

using namespace platform;

void BarWindow::AddTrayIcon()
{
    // The window and uID 0 together identify the icon, so RemoveTrayIcon has to pass the same
    // pair.
    NOTIFYICONDATA data;
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    data.hWnd = this;
    data.uID = 0;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    const QImage icon = QImage::fromData(pictureBytes(QStringLiteral("ICON"), ResId::of(QStringLiteral("A"))));
    // A picture that cannot be read gives a null image, passed on unscaled; any other is stretched
    // to 16 by 16 whatever its proportions.
    data.hIcon = icon.isNull() ? icon : icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::strncpy(data.szTip, "QorDock (Click to activate the bar)", sizeof data.szTip - 1);
    Shell_NotifyIcon(NIM_ADD, &data);
}

void BarWindow::RemoveTrayIcon()
{
    NOTIFYICONDATA data;
    data.hWnd = this;
    data.uID = 0;
    Shell_NotifyIcon(NIM_DELETE, &data);
}

void BarWindow::OnTrayNotify(LPARAM lParam)
{
    if (UINT(lParam) == WM_LBUTTONDOWN) {
        // A tucked bar lies almost wholly off screen, so activating it would not be enough to show
        // it.
        if (Tucked)
            Untuck();
        else
            SetForegroundWindow();
    } else if (UINT(lParam) == WM_RBUTTONDOWN) {
        // The menu is placed in screen coordinates, and its commands go to this bar as the owner
        // window.
        POINT cursor;
        GetCursorPos(&cursor);
        if (SysPopup)
            SysPopup->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    }
}

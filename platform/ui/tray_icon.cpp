#include "platform/ui/tray_icon.h"

#include "platform/ui/window.h"
#include "platform/ui/window_private.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

struct Record {
    Window *window = nullptr;
    uint64_t serial = 0;   // the window's identity when the icon was added
    UINT id = 0;
    UINT callbackMessage = 0;
    QImage image;
    QString tip;
    // A child of the window's widget, so it goes when the window's widget does.
    QPointer<QSystemTrayIcon> icon;
};

std::vector<Record> &records()
{
    static std::vector<Record> all;
    return all;
}

// Drops the icons of windows that were destroyed (or destroyed and made anew by the same object).
void prune()
{
    auto &all = records();
    for (auto it = all.begin(); it != all.end();) {
        if (it->icon && windowSerial(it->window) == it->serial) {
            ++it;
            continue;
        }
        if (it->icon) {
            it->icon->hide();
            it->icon->deleteLater();   // may be the sender of the signal being handled
        }
        it = all.erase(it);
    }
}

Record *find(Window *window, UINT id)
{
    prune();
    for (Record &r : records())
        if (r.window == window && r.id == id)
            return &r;
    return nullptr;
}

// The tip as the record carries it: at most 63 bytes, ended by the first NUL if there is one
// earlier, without a character cut in two at the end.
QString tipText(const char (&tip)[64])
{
    size_t len = strnlen(tip, sizeof tip - 1);
    size_t start = len;
    while (start > 0 && len - start < 3 && (uint8_t(tip[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0) {
        const uint8_t lead = uint8_t(tip[start - 1]);
        const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (need > 1 && len - (start - 1) < need)
            len = start - 1;
    }
    return QString::fromUtf8(tip, qsizetype(len));
}

// The offscreen and minimal platforms have no notification area; asking them for one only logs
// warnings.
bool trayPlatform()
{
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

UINT mouseMessageFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return WM_LBUTTONDOWN;
    case QSystemTrayIcon::Context: return WM_RBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::MiddleClick: return WM_MBUTTONDOWN;
    default: return 0;
    }
}

void clicked(Window *window, uint64_t serial, UINT id, QSystemTrayIcon::ActivationReason reason)
{
    const Record *r = find(window, id);
    if (!r || r->serial != serial || !r->callbackMessage)
        return;
    if (const UINT mouse = mouseMessageFor(reason))
        window->PostMessage(r->callbackMessage, WPARAM(id), LPARAM(mouse));
}

void applyFields(Record &r, const NOTIFYICONDATA &data)
{
    if (data.uFlags & NIF_MESSAGE)
        r.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_TIP) {
        r.tip = tipText(data.szTip);
        r.icon->setToolTip(r.tip);
    }
    if (data.uFlags & NIF_ICON) {
        r.image = data.hIcon;
        r.icon->setIcon(r.image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(r.image)));
    }
    // Qt refuses to show an icon without a picture; the record stays all the same.
    r.icon->setVisible(!r.image.isNull() && trayPlatform());
}

BOOL addIcon(const NOTIFYICONDATA &data)
{
    Window *window = data.hWnd;
    const uint64_t serial = windowSerial(window);
    if (!serial || !window->widget() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return FALSE;
    if (find(window, data.uID))
        return FALSE;
    Record r;
    r.window = window;
    r.serial = serial;
    r.id = data.uID;
    r.icon = new QSystemTrayIcon(window->widget());
    const UINT id = data.uID;
    QObject::connect(r.icon.data(), &QSystemTrayIcon::activated, r.icon.data(),
                     [window, serial, id](QSystemTrayIcon::ActivationReason reason) {
                         clicked(window, serial, id, reason);
                     });
    records().push_back(r);
    applyFields(records().back(), data);
    return TRUE;
}

BOOL deleteIcon(const NOTIFYICONDATA &data)
{
    Record *r = find(data.hWnd, data.uID);
    if (!r)
        return FALSE;
    r->icon->hide();
    r->icon->deleteLater();
    auto &all = records();
    all.erase(all.begin() + (r - all.data()));
    return TRUE;
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA *data)
{
    if (!data)
        return FALSE;
    switch (message) {
    case NIM_ADD:
        return addIcon(*data);
    case NIM_MODIFY:
        if (Record *r = find(data->hWnd, data->uID)) {
            applyFields(*r, *data);
            return TRUE;
        }
        return FALSE;
    case NIM_DELETE:
        return deleteIcon(*data);
    default:
        return FALSE;
    }
}

bool trayIconAdded(Window *window, UINT id) { return find(window, id) != nullptr; }

std::optional<TrayIconState> trayIconState(Window *window, UINT id)
{
    const Record *r = find(window, id);
    if (!r)
        return std::nullopt;
    TrayIconState state;
    state.callbackMessage = r->callbackMessage;
    state.icon = r->image;
    state.tip = r->tip;
    state.visibleInTray = r->icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    return state;
}

bool activateTrayIconForTest(Window *window, UINT id, bool right)
{
    const Record *r = find(window, id);
    if (!r)
        return false;
    // Through the icon's own signal, as a tray host's click arrives.
    emit r->icon->activated(right ? QSystemTrayIcon::Context : QSystemTrayIcon::Trigger);
    return true;
}

}  // namespace platform

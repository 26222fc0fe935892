/*
 * Keeps a bar item that shows how full one drive is. The path constructor and refreshDrive go
 * through ask, which numbers the question and sends it off; the answer later looks the item up in
 * appState->driveItems, stores the figures with their texts and invalidates the item, while Draw
 * and OnMouseMove only read what was stored. That list is the shared state: both constructors add
 * the item and the destructor removes it, so an answer that comes too late finds nothing.
 */
#include "tools/drive_item.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "launch/bubble_window.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"
#include "platform/ui/application.h"
#include "tools/draw_gauge.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr uint64_t kUnit = 1049;

// Starts at 1 so that an item's initial LatestQuery of 0 matches no question.
uint64_t nextQuerySerial = 1;   // user-interface thread only

DriveItem *liveDriveItem(uint64_t serial)
{
    if (!appState)
        return nullptr;
    for (DriveItem *item : appState->driveItems)
        if (item->Serial == serial)
            return item;
    return nullptr;
}

QString plainUnits(uint64_t bytes)
{
    return QString::number(bytes / kUnit);
}

// Asks the item's drive; the answer finds the item again by its Serial, if it still exists.
void ask(DriveItem *item, bool formatted)
{
    const uint64_t serial = nextQuerySerial++;
    item->LatestQuery = serial;
    const uint64_t itemSerial = item->Serial;
    // The number counts only for an empty path, where 3 is C:; otherwise it is the letter's place,
    // 'C' giving 67 - 64 = 3.
    const int number = item->CommandLine.isEmpty() ? 3 : item->CommandLine[0].unicode() - 64;
    queryDiskLater(itemSerial, item->CommandLine, number,
                   [itemSerial, serial, formatted](const DiskInfo &disk, bool) {
                       DriveItem *live = liveDriveItem(itemSerial);
                       // A newer question has been asked since, perhaps with other formatting, so
                       // this answer must not overwrite what that one will bring.
                       if (!live || live->LatestQuery != serial)
                           return;
                       live->disk = disk;
                       live->totalText = formatted ? formatDiskSize(disk.total) : plainUnits(disk.total);
                       live->freeText = formatted ? formatDiskSize(disk.free) : plainUnits(disk.free);
                       if (live->Shown == 1)
                           live->Invalidate(nullptr, TRUE);
                   });
}

bool isShown(const DriveItem *item)
{
    const BarWindow *bar = item->Owner;
    return item->ShowAlways || (bar && item->BelongsTo == bar->CurrentGroup);
}

// A mount point is a real folder whose case matters; letters and network roots are not.
bool caseFree(const QString &path)
{
    return !path.startsWith(QLatin1Char('/'));
}

}  // namespace

// The decimal comes from cutting the digit string, not from rounding: 12345 units give "12", a
// point and the "3", so 12.3MB.
QString formatDiskSize(uint64_t bytes)
{
    const QString s = QString::number(bytes / kUnit);
    if (s.size() <= 3)
        return s + QStringLiteral("KB");
    return s.left(s.size() - 3) + QLatin1Char('.') + s[s.size() - 3] + QStringLiteral("MB");
}

DriveItem::DriveItem(const QString &path, BYTE group, BOOL showAlways, const QString &name,
                     const ::AppHotKey *hotKey)
    : BarItem(appState ? appState->barWindow : nullptr, QStringLiteral("QORDRIVE"), QString(),
              path, QString(), 0, name, 1, group, 0, showAlways, 0, 1, -1, hotKey, 0, 0, 0x20)
{
    // Two leading backslashes mark a network root, which gets a closing one: \\server\share
    // becomes \\server\share\.
    if (path.size() > 2 && path.startsWith(QLatin1String("\\\\")) && !path.endsWith(QLatin1Char('\\')))
        CommandLine += QLatin1Char('\\');
    if (appState)
        appState->driveItems.push_back(this);
    // An item out of sight keeps the plain unit counts until it is shown and refreshed.
    if (isShown(this))
        refreshDrive();
    else
        ask(this, false);
}

// Nothing is asked here, and LatestQuery stays at 0, so the copy takes no answer that was meant
// for the source.
DriveItem::DriveItem(const DriveItem &source, BarWindow *owner, BOOL linkToSource)
    : BarItem(source, owner, linkToSource), disk(source.disk), totalText(source.totalText),
      freeText(source.freeText)
{
    if (appState)
        appState->driveItems.push_back(this);
}

BarItem *DriveItem::copyTo(BarWindow *owner, BOOL linkToSource) const
{
    return new DriveItem(*this, owner, linkToSource);
}

DriveItem::~DriveItem()
{
    if (appState) {
        auto &items = appState->driveItems;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    }
}

void DriveItem::refreshDrive()
{
    if (!isShown(this))
        return;
    if (!CommandLine.isEmpty() && caseFree(CommandLine))
        CommandLine = CommandLine.toUpper();
    ask(this, true);
}

void DriveItem::Draw(DeviceContext *dc)
{
    BarItem::Draw(dc);
    if (Shown != 1 || !appState)
        return;
    const int w = ItemRect.Width() - 2;
    const int hgt = ItemRect.Height() - 2;
    int bh = 8, m = 6;
    if (appState->iconSize == 1) {
        bh = 8;
        m = 2;
    } else if (appState->iconSize == 2) {
        bh = 7;
        m = 0;
    }

    const int saved = dc->SaveDC();
    // From here coordinates count from the item's top left corner; RestoreDC undoes this along
    // with the colours and the text alignment.
    dc->SetViewportOrg(ItemRect.left, ItemRect.top);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_BOTTOM | TA_CENTER);
    Font *font = (Name.size() > 3 ? appState->titleFontObj : appState->largeFontObj).get();
    Font *oldFont = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(appState->fontColor);

    // At icon size 0 the top is 8 * 1.5 + 12 = 24 and the bottom is iconPixels; at size 1 the
    // smaller margin lifts the top to 16.
    const double gaugeTop = bh * 1.5 + 2 * m;
    const double gaugeBottom = appState->iconPixels + 4 - bh * 0.5;
    const RECT clip{0, 0, w, hgt};
    dc->ExtTextOut(w / 2, int(gaugeTop - 2), ETO_CLIPPED, &clip, Name);
    dc->SetTextColor(0);

    const int xl = 2, xr = w - 2;
    const int span = xr - xl;
    // For w = 44 the gauge spans 2 to 42, the quarter marks stand at 12, 22 and 32, and a free
    // share of 0.25 puts split at 12, on the first mark.
    const int q = span / 4;
    for (int x : {q + 2, 2 * q + 2, 3 * q + 2}) {
        dc->MoveTo(x, int(gaugeTop - 2));
        dc->LineTo(x, int(gaugeBottom + 2));
    }

    Pen *oldPen = dc->SelectObject(static_cast<Pen *>(GetStockObject(WHITE_PEN)));
    // A drive that reports no size at all shows as full rather than dividing by zero.
    const double share = disk.total ? std::min(1.0, double(disk.free) / double(disk.total)) : 0.0;
    drawGauge(*dc, xl, int(gaugeTop), xr, int(gaugeBottom), xl + int(share * span), 1,
              !appState->mono);
    dc->SelectObject(oldPen);
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->RestoreDC(saved);
}

void DriveItem::OnMouseMove(UINT flags, int x, int y)
{
    if (Owner && Owner->CaptureItem == this)
        BarItem::OnMouseMove(flags, x, y);
    if (appState && (appState->showTitles == 2 || appState->showTitles == 3))
        ShowItemBubble(this, 0, 0, Name,
                       QStringLiteral("Total: ") + totalText + QStringLiteral("  Free: ") + freeText);
}

void refreshDriveItems()
{
    // appState is checked when the work runs, not when it is asked for, as the application may be
    // ending by then.
    message_queue::runOnUiThread(
        [] {
            if (!appState)
                return;
            // A copy: nothing here removes items, but the list is the application's.
            const std::vector<DriveItem *> items = appState->driveItems;
            for (DriveItem *item : items)
                item->refreshDrive();
        },
        false);
}

#pragma once
// A drive item: a bar item that shows one drive, its name over a gauge of free against used
// space, with the total and free sizes in its bubble. Its CommandLine names the drive: a letter,
// a drive root ("C:\"), a network root ("\\server\share\") or a mount point ("/mnt/data").
//
// Drives are asked off the user-interface thread, so a slow or hanging mount never holds up
// the bar: the answer comes back to the user-interface thread, finds the item by its Serial
// (dropped when the item has gone) and repaints it.
#include "items/bar_item.h"
#include "tools/disk_query.h"

#include <QString>
#include <cstdint>

// bytes in units of 1049 bytes: "999KB", and from 1000 units on megabytes truncated to one
// decimal, "1.0MB".
QString formatDiskSize(uint64_t bytes);

class DriveItem : public BarItem {
public:
    // Made on the main bar, appended to appState->driveItems and asked at once.
    DriveItem(const QString &path, BYTE group, BOOL showAlways, const QString &name,
              const ::AppHotKey *hotKey);
    // A copy for another bar or group, with the source's last figures until it is asked again.
    DriveItem(const DriveItem &source, BarWindow *owner, BOOL linkToSource);
    ~DriveItem() override;

    BarItem *copyTo(BarWindow *owner, BOOL linkToSource) const override;

    void Draw(platform::DeviceContext *dc) override;
    void OnMouseMove(UINT flags, int x, int y) override;

    // Asks the drive again when the item is shown in its bar's current group (or always);
    // the answer repaints it. A letter in CommandLine is upper-cased here, which is saved.
    void refreshDrive();

    // The figures of the last answer, and the drive's sizes as the bubble shows them.
    DiskInfo disk;
    QString totalText;
    QString freeText;

    // Serial of the latest question asked; older answers are dropped.
    uint64_t LatestQuery = 0;
};

// Refreshes every drive item, in list order. Safe to call from any thread: the work starts on
// the user-interface thread.
void refreshDriveItems();

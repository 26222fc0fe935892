#pragma once
// The drive calls of the system's code on this process's drive table (drive_table.h), read
// afresh by each call. Sizes are 64-bit: a large disk never wraps.
#include "platform/system/drive_table.h"
#include "platform/win_types.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM, DRIVE_REMOTE, DRIVE_RAMDISK, DRIVE_UNKNOWN or
// DRIVE_NO_ROOT_DIR for a root as DriveTable::driveType takes it ("C:\", "c:", "/mnt/data").
UINT GetDriveType(const QString &root);

// The folder a root stands for ("/" for C:\); nullopt when it names no drive.
std::optional<QString> driveMountPoint(const QString &root);

struct DiskFreeSpace {
    uint64_t sectorsPerCluster = 0;
    uint64_t bytesPerSector = 0;
    uint64_t freeClusters = 0;   // available to this user
    uint64_t totalClusters = 0;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// The figures of the drive a root names (statvfs of its mount point); nullopt when the root
// names no drive or the file system cannot be asked.
std::optional<DiskFreeSpace> GetDiskFreeSpace(const QString &root);
// Tests stand figures of their own in for statvfs of a drive's mount point (null: statvfs
// again); the stand-in gives nullopt for a drive that cannot be asked.
using DiskFreeSpaceSource = std::function<std::optional<DiskFreeSpace>(const QString &mountPoint)>;
void setDiskFreeSpaceStandIn(DiskFreeSpaceSource source);
// statvfs of any folder; a cluster is the file system's fragment size, a sector 512 bytes
// (or the whole cluster when that is no multiple of 512).
std::optional<DiskFreeSpace> diskFreeSpaceOfPath(const QString &path);

// The file system label of a drive from /dev/disk/by-label (or `byLabelFolder`), decoding the
// \xHH escapes of those names; empty when it has none.
QString volumeLabel(const QString &root);
QString volumeLabelOf(const MountEntry &mount, const QString &byLabelFolder);

}  // namespace platform

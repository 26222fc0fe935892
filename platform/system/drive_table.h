#pragma once
// Drive letters for the mounted file systems. C: is "/"; D:, E:, ... are the other mounted file
// systems in mount-table order; A: and B: are never given. A file system is a drive when it is
// backed by a block device (DRIVE_FIXED, or DRIVE_REMOVABLE when sysfs marks its device
// removable), is an iso9660 or udf medium (DRIVE_CDROM), a network file system (nfs, nfs4,
// cifs, smb3, smbfs, fuse.sshfs: DRIVE_REMOTE) or a tmpfs under /media or /mnt (DRIVE_RAMDISK).
// Pseudo file systems, overlays, squashfs images and the system's own mounts (/boot, /proc,
// /sys, /dev, /run but /run/media, /etc, /snap, container storage) are no drives.
// When a mount point is mounted over, the newer file system takes the older one's place.
#include "platform/win_types.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct MountEntry {
    QString mountPoint;
    QString fsType;
    QString source;  // device or server share
    QString root;    // the part of the file system mounted (mountinfo only)
    int major = -1;  // device numbers (mountinfo only)
    int minor = -1;
};

struct Drive {
    QChar letter;     // 'C' ...
    UINT type = 0;    // DRIVE_FIXED ...
    MountEntry mount;
};

// /proc/self/mountinfo lines; malformed lines are skipped, at most kMaxMounts are read.
std::vector<MountEntry> parseMountInfo(const QByteArray &text);
// /proc/mounts lines (no device numbers).
std::vector<MountEntry> parseProcMounts(const QByteArray &text);
constexpr size_t kMaxMounts = 4096;

class DriveTable {
public:
    // The table of a mount list, with sysfsRoot standing for /sys (removable flags).
    static DriveTable fromMounts(const std::vector<MountEntry> &mounts,
                                 const QString &sysfsRoot = QStringLiteral("/sys"));
    static DriveTable fromMountInfo(const QByteArray &mountInfo,
                                    const QString &sysfsRoot = QStringLiteral("/sys"));
    // This process's mounts: /proc/self/mountinfo, else /proc/mounts; or the stand-in's table.
    static DriveTable current();
    // Tests stand a table of their own in for this process's (null: the real one again). Any
    // thread may read the table while one is set.
    static void setStandIn(std::function<DriveTable()> table);

    const std::vector<Drive> &drives() const { return drives_; }
    const Drive *drive(QChar letter) const;

    // The drive a root names: "C:\", "c:", "C:/", "C" or a mount point such as "/mnt/data",
    // or a network root "\\server\share\" of a mounted share. nullptr when it names none.
    const Drive *driveForRoot(const QString &root) const;

    // GetDriveType's answer for a root: the drive's type; DRIVE_UNKNOWN for the mount point of
    // a file system that is no drive; DRIVE_NO_ROOT_DIR for anything else.
    UINT driveType(const QString &root) const;

private:
    std::vector<Drive> drives_;
    std::vector<MountEntry> others_;
};

// The classification above for one mount other than "/": a DRIVE_ type, or DRIVE_UNKNOWN
// when the mount is no drive.
UINT classifyMount(const MountEntry &mount, const QString &sysfsRoot);

// Whether sysfs marks the block device (major:minor, or the source's name) removable; for a
// partition the flag of its disk counts.
bool isRemovableDevice(const MountEntry &mount, const QString &sysfsRoot);

}  // namespace platform

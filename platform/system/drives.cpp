#include "platform/system/drives.h"

#include "platform/win_constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <sys/statvfs.h>

namespace platform {

namespace {

std::mutex standInLock;
DiskFreeSpaceSource &freeSpaceStandIn()
{
    static DiskFreeSpaceSource source;
    return source;
}

QString decodeLabel(const QString &name)
{
    QByteArray out;
    const QByteArray raw = QFile::encodeName(name);
    // My\x20Disk comes out as "My Disk". An escape stands for a byte, and an accented letter may
    // take two, so the bytes are collected before they are decoded as UTF-8.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int value = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += raw[i];
    }
    return QString::fromUtf8(out);
}

}  // namespace

UINT GetDriveType(const QString &root)
{
    return DriveTable::current().driveType(root);
}

std::optional<QString> driveMountPoint(const QString &root)
{
    // The table needs a name of its own: the drive pointer leads into it and would dangle after a
    // temporary.
    const DriveTable table = DriveTable::current();
    if (const Drive *d = table.driveForRoot(root))
        return d->mount.mountPoint;
    return std::nullopt;
}

std::optional<DiskFreeSpace> diskFreeSpaceOfPath(const QString &path)
{
    struct statvfs st {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const uint64_t cluster = st.f_frsize ? st.f_frsize : st.f_bsize;
    if (cluster == 0)
        return std::nullopt;
    DiskFreeSpace d;
    // A cluster of 4096 bytes is given as 8 sectors of 512. A size that 512 does not divide
    // becomes a single sector, so the product of the two stays the cluster size.
    d.bytesPerSector = cluster % 512 == 0 ? 512 : cluster;
    d.sectorsPerCluster = cluster / d.bytesPerSector;
    d.freeClusters = st.f_bavail;
    d.totalClusters = st.f_blocks;
    d.freeBytes = d.freeClusters * cluster;
    d.totalBytes = d.totalClusters * cluster;
    return d;
}

void setDiskFreeSpaceStandIn(DiskFreeSpaceSource source)
{
    std::lock_guard lock(standInLock);
    freeSpaceStandIn() = std::move(source);
}

std::optional<DiskFreeSpace> GetDiskFreeSpace(const QString &root)
{
    const std::optional<QString> mountPoint = driveMountPoint(root);
    if (!mountPoint)
        return std::nullopt;
    // Copied first, so that the query runs without the lock held.
    DiskFreeSpaceSource source;
    {
        std::lock_guard lock(standInLock);
        source = freeSpaceStandIn();
    }
    return source ? source(*mountPoint) : diskFreeSpaceOfPath(*mountPoint);
}

QString volumeLabelOf(const MountEntry &mount, const QString &byLabelFolder)
{
    if (!mount.source.startsWith('/'))
        return {};
    const QString device = QFileInfo(mount.source).canonicalFilePath();
    if (device.isEmpty())
        return {};
    const QDir folder(byLabelFolder);
    // The links lead to device nodes, which QDir lists only with the System filter. Both sides are
    // compared as resolved paths, so a source that is itself a link still matches.
    for (const QFileInfo &link : folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() == device)
            return decodeLabel(link.fileName());
    }
    return {};
}

QString volumeLabel(const QString &root)
{
    const DriveTable table = DriveTable::current();
    const Drive *d = table.driveForRoot(root);
    return d ? volumeLabelOf(d->mount, QStringLiteral("/dev/disk/by-label")) : QString();
}

}  // namespace platform

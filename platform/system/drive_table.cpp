#include "platform/system/drive_table.h"

#include "platform/shell/whole_file.h"

#include "platform/win_constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <mutex>

namespace platform {

namespace {

constexpr qsizetype kMaxTableSize = 4 * 1024 * 1024;

// Mount tables write space, tab, newline and backslash as \040, \011, \012 and \134.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    // One pass must do: \134040 means a backslash followed by the text 040, and skipping the
    // digits keeps it from being read again as a space. Bytes are gathered first and decoded at
    // the end, since one character of a name may span several.
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out += char(digits.toInt(nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

// Splitting on blanks works because blanks within a field are still escaped; unescaping has to
// come afterwards.
QList<QByteArray> fields(const QByteArray &line)
{
    QList<QByteArray> parts = line.split(' ');
    parts.removeAll(QByteArray());
    return parts;
}

// The added slash makes /boot cover /boot/efi but not /bootstrap.
bool under(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + '/');
}

// /run/media has to be asked first, since /run in the list would cover it.
bool isSystemMountPoint(const QString &path)
{
    if (under(path, "/run/media"))
        return false;
    for (const char *folder : {"/boot", "/efi", "/proc", "/sys", "/dev", "/run", "/etc", "/snap",
                               "/var/snap", "/var/lib/snapd", "/var/lib/docker",
                               "/var/lib/containers"})
        if (under(path, QLatin1String(folder)))
            return true;
    return false;
}

// The result says whether the flag could be read, apart from its value: a missing file sends
// removableAt on to the parent disk, while a 0 ends the search.
bool readFlag(const QString &path, bool *value)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *value = file.read(16).trimmed() == "1";
    return true;
}

bool removableAt(const QString &deviceDir)
{
    bool flag = false;
    if (readFlag(deviceDir + "/removable", &flag))
        return flag;
    // A partition: its disk is the folder above (through sysfs's own links).
    if (QFileInfo::exists(deviceDir + "/partition") && readFlag(deviceDir + "/../removable", &flag))
        return flag;
    return false;
}

// The letter forms of a root: "C", "C:", "C:\", "C:/" in either case.
std::optional<QChar> rootLetter(const QString &root)
{
    // Longer text such as C:\DATA is a path, not a root. The limit of 127 keeps out letters beyond
    // ASCII, which isLetter accepts.
    if (root.isEmpty() || root.size() > 3 || !root[0].isLetter() || root[0].unicode() > 127)
        return std::nullopt;
    if (root.size() >= 2 && root[1] != ':')
        return std::nullopt;
    if (root.size() == 3 && root[2] != '\\' && root[2] != '/')
        return std::nullopt;
    return root[0].toUpper();
}

// Stored mount points and the paths looked up both pass through here, so /mnt/data/ and /mnt/data
// compare equal.
QString cleanMountPath(const QString &path)
{
    return QDir::cleanPath(path);
}

}  // namespace

std::vector<MountEntry> parseMountInfo(const QByteArray &input)
{
    std::vector<MountEntry> mounts;
    const QByteArray text = input.left(kMaxTableSize);
    for (const QByteArray &line : text.split('\n')) {
        if (mounts.size() >= kMaxMounts)
            break;
        const QList<QByteArray> f = fields(line);
        // id parent major:minor root mount-point options [optional...] - type source super
        const qsizetype dash = f.indexOf("-", 6);
        // The number of optional fields varies, so type and source are counted from the dash. In
        // "41 25 8:17 / /mnt/data rw shared:2 - ext4 /dev/sdb1 rw" the dash is field 7, the type 8
        // and the source 9; without shared:2 the dash is field 6 and ten fields remain, the fewest
        // accepted.
        if (f.size() < 10 || dash < 6 || dash + 2 >= f.size())
            continue;
        const QList<QByteArray> dev = f[2].split(':');
        bool okMajor = false, okMinor = false;
        MountEntry m;
        if (dev.size() == 2) {
            m.major = dev[0].toInt(&okMajor);
            m.minor = dev[1].toInt(&okMinor);
        }
        if (!okMajor || !okMinor)
            continue;
        m.root = unescapeMountField(f[3]);
        m.mountPoint = unescapeMountField(f[4]);
        m.fsType = unescapeMountField(f[dash + 1]);
        m.source = unescapeMountField(f[dash + 2]);
        if (!m.mountPoint.startsWith('/'))
            continue;
        mounts.push_back(m);
    }
    return mounts;
}

std::vector<MountEntry> parseProcMounts(const QByteArray &input)
{
    std::vector<MountEntry> mounts;
    const QByteArray text = input.left(kMaxTableSize);
    for (const QByteArray &line : text.split('\n')) {
        if (mounts.size() >= kMaxMounts)
            break;
        const QList<QByteArray> f = fields(line);
        if (f.size() < 3)
            continue;
        MountEntry m;
        m.source = unescapeMountField(f[0]);
        m.mountPoint = unescapeMountField(f[1]);
        m.fsType = unescapeMountField(f[2]);
        m.root = QStringLiteral("/");
        if (m.mountPoint.startsWith('/'))
            mounts.push_back(m);
    }
    return mounts;
}

bool isRemovableDevice(const MountEntry &mount, const QString &sysfsRoot)
{
    // Major number 0 belongs to file systems without a block device number of their own, and -1 to
    // entries from parseProcMounts; both are looked up by the source's name instead.
    if (mount.major > 0) {
        const QString dir = sysfsRoot + QString("/dev/block/%1:%2").arg(mount.major).arg(mount.minor);
        if (QFileInfo::exists(dir))
            return removableAt(dir);
    }
    if (mount.source.startsWith(QLatin1String("/dev/"))) {
        // The source may be a link, as under /dev/mapper, while sysfs goes by the kernel's own
        // device name. A node that does not exist resolves to an empty path, and the source is
        // then used as written.
        QString device = QFileInfo(mount.source).canonicalFilePath();
        if (device.isEmpty())
            device = mount.source;
        const QString name = device.mid(device.lastIndexOf('/') + 1);
        const QString dir = sysfsRoot + "/class/block/" + name;
        if (!name.isEmpty() && QFileInfo::exists(dir))
            return removableAt(dir);
    }
    return false;
}

// The order of the tests matters: a disc in /dev/sr0 or a squashfs image on /dev/loop0 also has a
// source under /dev, so these types are settled before the block device test.
UINT classifyMount(const MountEntry &m, const QString &sysfsRoot)
{
    const QString type = m.fsType;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf"))
        return DRIVE_CDROM;
    for (const char *remote : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"})
        if (type == QLatin1String(remote))
            return DRIVE_REMOTE;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"))
        return under(m.mountPoint, "/media") || under(m.mountPoint, "/mnt") ? DRIVE_RAMDISK
                                                                              : DRIVE_UNKNOWN;
    if (type == QLatin1String("squashfs") || type == QLatin1String("overlay"))
        return DRIVE_UNKNOWN;
    if (m.source.startsWith(QLatin1String("/dev/")) && type != QLatin1String("devtmpfs"))
        return isRemovableDevice(m, sysfsRoot) ? DRIVE_REMOVABLE : DRIVE_FIXED;
    return DRIVE_UNKNOWN;
}

DriveTable DriveTable::fromMounts(const std::vector<MountEntry> &mounts, const QString &sysfsRoot)
{
    DriveTable table;
    std::vector<MountEntry> root;      // at most one: the newest mount of "/"
    std::vector<MountEntry> others;    // drives-to-be in order, one per mount point
    for (MountEntry m : mounts) {
        m.mountPoint = cleanMountPath(m.mountPoint);
        if (m.mountPoint == QLatin1String("/")) {
            root = {m};
            continue;
        }
        bool replaced = false;
        for (MountEntry &o : others)
            if (o.mountPoint == m.mountPoint) {
                // The newer mount takes over the older one's position, so later letters do not
                // shift: /mnt/a, /mnt/b and /mnt/a again give D: for the newer /mnt/a and E: for
                // /mnt/b.
                o = m;
                replaced = true;
            }
        if (!replaced)
            others.push_back(m);
    }
    if (!root.empty()) {
        UINT type = classifyMount(root.front(), sysfsRoot);
        if (type == DRIVE_UNKNOWN || type == DRIVE_RAMDISK)
            type = DRIVE_FIXED;  // whatever holds "/" is the system drive
        table.drives_.push_back({QChar('C'), type, root.front()});
    }
    char next = 'D';
    for (const MountEntry &m : others) {
        // System mount points are ruled out first, because /boot on a disk partition would
        // otherwise classify as a drive. Only drives use up letters, so /, /boot and /mnt/data
        // give C:, none and D:. Once Z: is given, further drives land in others_ and answer
        // DRIVE_UNKNOWN.
        const UINT type = isSystemMountPoint(m.mountPoint) ? DRIVE_UNKNOWN
                                                           : classifyMount(m, sysfsRoot);
        if (type == DRIVE_UNKNOWN || next > 'Z') {
            table.others_.push_back(m);
            continue;
        }
        table.drives_.push_back({QChar(next++), type, m});
    }
    return table;
}

DriveTable DriveTable::fromMountInfo(const QByteArray &mountInfo, const QString &sysfsRoot)
{
    return fromMounts(parseMountInfo(mountInfo), sysfsRoot);
}

namespace {

std::mutex standInLock;
std::function<DriveTable()> &standIn()
{
    static std::function<DriveTable()> table;
    return table;
}

}  // namespace

void DriveTable::setStandIn(std::function<DriveTable()> table)
{
    std::lock_guard lock(standInLock);
    standIn() = std::move(table);
}

DriveTable DriveTable::current()
{
    std::function<DriveTable()> table;
    {
        std::lock_guard lock(standInLock);
        table = standIn();
    }
    if (table)
        return table();
    // Files in /proc report no size; they are read to their end, the buffer growing as needed.
    const QByteArray text = readFileStart(QStringLiteral("/proc/self/mountinfo"), kMaxTableSize).bytes;
    // Only an empty read falls back to /proc/mounts. When that fails too, the table is empty and
    // has not even C:.
    if (!text.isEmpty())
        return fromMountInfo(text);
    const FileRead mounts = readFileStart(QStringLiteral("/proc/mounts"), kMaxTableSize);
    if (mounts.error == 0)
        return fromMounts(parseProcMounts(mounts.bytes));
    return {};
}

// The pointer leads into drives_, so it must not outlive this table.
const Drive *DriveTable::drive(QChar letter) const
{
    const QChar upper = letter.toUpper();
    for (const Drive &d : drives_)
        if (d.letter == upper)
            return &d;
    return nullptr;
}

const Drive *DriveTable::driveForRoot(const QString &root) const
{
    if (const std::optional<QChar> letter = rootLetter(root))
        return drive(*letter);
    if (root.startsWith(QLatin1String("\\\\")) || root.startsWith(QLatin1String("//"))) {
        QString share = root;
        share.replace('\\', '/');
        while (share.endsWith('/'))
            share.chop(1);
        for (const Drive &d : drives_)
            if (d.type == DRIVE_REMOTE && d.mount.source.compare(share, Qt::CaseInsensitive) == 0)
                return &d;
        return nullptr;
    }
    if (!root.startsWith('/'))
        return nullptr;
    const QString path = cleanMountPath(root);
    for (const Drive &d : drives_)
        if (d.mount.mountPoint == path)
            return &d;
    return nullptr;
}

UINT DriveTable::driveType(const QString &root) const
{
    if (const Drive *d = driveForRoot(root))
        return d->type;
    // Only exact mount points count: a folder below one gets DRIVE_NO_ROOT_DIR, as does a letter
    // not given out.
    if (root.startsWith('/')) {
        const QString path = cleanMountPath(root);
        for (const MountEntry &m : others_)
            if (m.mountPoint == path)
                return DRIVE_UNKNOWN;
    }
    return DRIVE_NO_ROOT_DIR;
}

}  // namespace platform

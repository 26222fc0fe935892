/*
 * Feeds made-up mount tables and a small imitation of sysfs to DriveTable and checks which mounts
 * get drive letters, in what order and of which type. The mount table supplies the file system and
 * device number, and the device number leads through the sysfs links to the removable flag of the
 * disk. Further tests cover the two mount table parsers on their own and the lookup of volume
 * labels through links. One test instead queries the running system, so it checks relations
 * between figures and not fixed sizes.
 */
#include "platform/system/drive_table.h"
#include "platform/system/drives.h"
#include "platform/win_constants.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The fields are mount id, parent id, major:minor, root within the file system, mount point,
// options, optional tags, a lone dash, then type, source and super options. The tags number none,
// one or two here, so the type can only be found by looking for the dash. The doubled backslash
// puts a literal \040 into the text, the kernel's escape for a space. One line is no mount at all
// and must be passed over without upsetting those after it.
const QByteArray kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
    "24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=1k\n"
    "25 23 0:29 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "30 28 8:17 / /home rw,relatime shared:2 - ext4 /dev/sdb1 rw\n"
    "31 28 8:33 / /media/u/USB\\040STICK rw shared:3 master:1 - vfat /dev/sdc1 rw\n"
    "32 28 11:0 / /media/u/CDROM ro - iso9660 /dev/sr0 ro\n"
    "33 28 0:50 / /mnt/share rw - cifs //server/share rw\n"
    "34 28 0:51 / /mnt/ram rw - tmpfs tmpfs rw\n"
    "35 28 0:52 / /tmp rw - tmpfs tmpfs rw\n"
    "36 28 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "37 28 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
    "38 28 0:60 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "this line is not a mount\n"
    "39 28 0:33 /@data /data rw - btrfs /dev/sdd2 rw\n"
    "40 28 0:70 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "41 28 0:71 / /mnt/remote rw - fuse.sshfs u@host:/ rw\n"
    "42 28 8:49 / /run/media/u/DISK rw - ext4 /dev/sde1 rw\n"
    "43 28 0:80 / /mnt/nfs rw - nfs4 nas:/export rw\n"
    "44 28 8:65 / /mnt/fuseblk rw - fuseblk /dev/sdf1 rw\n";

// A sysfs fixture: sdb1 a partition of a fixed disk, sdc1 one of a removable stick, sr0 a
// removable whole device; the /dev/block links point into the device tree as the kernel's do.
class Sysfs {
public:
    explicit Sysfs(const TempEnv &env) : root_(env.root() + "/sys")
    {
        // The device numbers match lines of kMountInfo. Some mounted devices, such as 254:0 and
        // 8:65, get no entry here, and the tests expect those to count as fixed.
        disk("pci/sdb", "0", {{"8:17", "sdb1"}});
        disk("usb/sdc", "1", {{"8:33", "sdc1"}});
        disk("usb/sde", "1", {{"8:49", "sde1"}});
        disk("ata/sr0", "1", {});
        // The optical drive is mounted as a whole device, so its number links to the disk folder
        // itself and not to a partition below it.
        link("11:0", "ata/sr0");
    }
    QString root() const { return root_; }

private:
    void disk(const QString &path, const char *removable,
              std::initializer_list<std::pair<const char *, const char *>> partitions)
    {
        const QString dir = root_ + "/devices/" + path;
        QDir().mkpath(dir);
        // The removable flag exists only in the folder of the whole disk. A lookup that starts at
        // a partition has to step up to the parent to find it.
        write(dir + "/removable", removable);
        for (const auto &[dev, name] : partitions) {
            QDir().mkpath(dir + "/" + name);
            write(dir + "/" + name + "/partition", "1");
            link(dev, path + "/" + name);
        }
    }
    // The target is relative to dev/block, so two steps up reach the sysfs root: 8:17 points to
    // ../../devices/pci/sdb/sdb1. A dangling link is not prevented, so the folder must be made by
    // disk().
    void link(const QString &dev, const QString &target)
    {
        QDir().mkpath(root_ + "/dev/block");
        QFile::link("../../devices/" + target, root_ + "/dev/block/" + dev);
    }
    static void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text + "\n");
    }
    QString root_;
};

// Flattens the table to one string, so that a single comparison covers letters, order, types and
// mount points, and a failure prints the whole table.
QString describe(const DriveTable &table)
{
    QStringList out;
    for (const Drive &d : table.drives())
        out << QString("%1=%2:%3").arg(d.letter).arg(d.type).arg(d.mount.mountPoint);
    return out.join(' ');
}

TEST(DriveTable, LettersInMountOrderWithPseudoAndSystemMountsSkipped)
{
    TempEnv env;
    Sysfs sys(env);
    const DriveTable table = DriveTable::fromMountInfo(kMountInfo, sys.root());
    const QString expected = QString("C=%1:/ D=%1:/home E=%2:/media/u/USB STICK F=%3:/media/u/CDROM "
                                     "G=%4:/mnt/share H=%5:/mnt/ram I=%1:/data J=%4:/mnt/remote "
                                     "K=%2:/run/media/u/DISK L=%4:/mnt/nfs M=%1:/mnt/fuseblk")
                                 .arg(DRIVE_FIXED)
                                 .arg(DRIVE_REMOVABLE)
                                 .arg(DRIVE_CDROM)
                                 .arg(DRIVE_REMOTE)
                                 .arg(DRIVE_RAMDISK);
    EXPECT_EQ(describe(table), expected);
    ASSERT_TRUE(table.drive('g'));
    EXPECT_EQ(table.drive('G')->mount.source, "//server/share");
    // The root field, here a btrfs subvolume, is kept apart from the mount point /data.
    EXPECT_EQ(table.drive('I')->mount.root, "/@data");
}

TEST(DriveTable, DriveTypeOfEachFormOfRoot)
{
    TempEnv env;
    Sysfs sys(env);
    const DriveTable table = DriveTable::fromMountInfo(kMountInfo, sys.root());
    // A path must name a mount point itself: /home/u lies inside /home but gives
    // DRIVE_NO_ROOT_DIR. A mount that was denied a letter, such as /proc, gives DRIVE_UNKNOWN
    // instead. Share names match regardless of case, slash direction and a trailing slash.
    struct {
        const char *root;
        UINT type;
    } cases[] = {
        {"C:\\", DRIVE_FIXED},          {"c:", DRIVE_FIXED},
        {"C:/", DRIVE_FIXED},           {"C", DRIVE_FIXED},
        {"E:\\", DRIVE_REMOVABLE},      {"f:\\", DRIVE_CDROM},
        {"/media/u/USB STICK", DRIVE_REMOVABLE},
        {"/mnt/share/", DRIVE_REMOTE},  {"\\\\server\\share\\", DRIVE_REMOTE},
        {"//SERVER/share", DRIVE_REMOTE}, {"\\\\server\\other\\", DRIVE_NO_ROOT_DIR},
        {"/mnt/ram", DRIVE_RAMDISK},    {"/", DRIVE_FIXED},
        {"A:\\", DRIVE_NO_ROOT_DIR},    {"B:", DRIVE_NO_ROOT_DIR},
        {"Z:\\", DRIVE_NO_ROOT_DIR},    {"/proc", DRIVE_UNKNOWN},
        {"/tmp/", DRIVE_UNKNOWN},       {"/home/u", DRIVE_NO_ROOT_DIR},
        {"C:\\WINDOWS", DRIVE_NO_ROOT_DIR}, {"", DRIVE_NO_ROOT_DIR},
        {"1:\\", DRIVE_NO_ROOT_DIR},    {"relative/path", DRIVE_NO_ROOT_DIR},
    };
    for (const auto &c : cases)
        EXPECT_EQ(table.driveType(QString::fromUtf8(c.root)), c.type) << c.root;
}

TEST(DriveTable, AMountedOverMountPointKeepsItsPlaceWithTheNewFileSystem)
{
    // The fourth line mounts a disc over /data. It takes over the entry made by the second line,
    // so D stays D and /more stays E, but the type now comes from iso9660.
    const DriveTable table = DriveTable::fromMountInfo(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:2 / /data rw - ext4 /dev/sda2 rw\n"
        "3 1 8:3 / /more rw - ext4 /dev/sda3 rw\n"
        "4 2 11:0 / /data ro - iso9660 /dev/sr0 ro\n",
        "/nonexistent-sysfs");
    EXPECT_EQ(describe(table), QString("C=%1:/ D=%2:/data E=%1:/more").arg(DRIVE_FIXED).arg(DRIVE_CDROM));
}

TEST(DriveTable, ContainerRootIsStillTheFixedSystemDrive)
{
    // An overlay gets no letter below /var/lib/docker but must get C when it is the root. The
    // mount on /etc/hosts gets none, while /work does, although both come from device 254:0.
    const DriveTable table = DriveTable::fromMountInfo(
        "500 400 0:120 / / rw - overlay overlay rw,lowerdir=/a\n"
        "501 500 0:121 / /proc rw - proc proc rw\n"
        "502 500 254:0 /srv/work /work rw - ext4 /dev/vda rw\n"
        "503 500 254:0 /hosts /etc/hosts rw - ext4 /dev/vda rw\n",
        "/nonexistent-sysfs");
    EXPECT_EQ(describe(table), QString("C=%1:/ D=%1:/work").arg(DRIVE_FIXED));
}

TEST(DriveTable, LettersEndAtZ)
{
    QByteArray text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    // With the root this makes 31 mounts for the 24 letters from C to Z.
    for (int i = 0; i < 30; ++i)
        text += QByteArray::number(10 + i) + " 1 8:" + QByteArray::number(16 + i) + " / /mnt/d"
                + QByteArray::number(i) + " rw - ext4 /dev/sdx" + QByteArray::number(i) + " rw\n";
    const DriveTable table = DriveTable::fromMountInfo(text, "/nonexistent-sysfs");
    ASSERT_EQ(table.drives().size(), 24u);  // C to Z
    EXPECT_EQ(table.drives().back().letter, QChar('Z'));
    // The root takes C and d0 takes D, so d22 takes Z, and d23 to d29 go without a letter.
    EXPECT_EQ(table.drives().back().mount.mountPoint, "/mnt/d22");
}

TEST(MountTables, ParseBothFormsAndUndoEscapes)
{
    // The second line lacks fields and the third has no major:minor pair, so only the first yields
    // an entry.
    const std::vector<MountEntry> info = parseMountInfo(
        "36 35 98:0 /mnt1 /mnt/a\\011b rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
        "short line - x\n"
        "37 35 bad / /x rw - ext4 /dev/sda rw\n");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].mountPoint, "/mnt/a\tb");
    EXPECT_EQ(info[0].root, "/mnt1");
    EXPECT_EQ(info[0].fsType, "ext3");
    EXPECT_EQ(info[0].source, "/dev/root");
    EXPECT_EQ(info[0].major, 98);
    EXPECT_EQ(info[0].minor, 0);

    // In this form the source comes first and the mount point second, with the same octal escapes.
    const std::vector<MountEntry> mounts =
        parseProcMounts("/dev/sda1 / ext4 rw 0 0\n//nas/My\\040Share /mnt/s cifs rw 0 0\nbroken\n");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[1].source, "//nas/My Share");
    const DriveTable table = DriveTable::fromMounts(mounts, "/nonexistent-sysfs");
    EXPECT_EQ(table.driveType("\\\\NAS\\My Share\\"), DRIVE_REMOTE);
}

TEST(Drives, TheLiveSystemDriveIsSane)
{
    EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
    EXPECT_EQ(driveMountPoint("C:\\"), "/");
    EXPECT_EQ(GetDriveType("A:\\"), DRIVE_NO_ROOT_DIR);
    const std::optional<DiskFreeSpace> d = GetDiskFreeSpace("c:");
    ASSERT_TRUE(d);
    EXPECT_GT(d->totalClusters, 0u);
    EXPECT_LE(d->freeClusters, d->totalClusters);
    EXPECT_GT(d->bytesPerSector, 0u);
    EXPECT_GT(d->sectorsPerCluster, 0u);
    // The cluster figures must multiply back to the exact byte counts, with no remainder lost in
    // rounding.
    EXPECT_EQ(d->sectorsPerCluster * d->bytesPerSector * d->totalClusters, d->totalBytes);
    EXPECT_EQ(d->sectorsPerCluster * d->bytesPerSector * d->freeClusters, d->freeBytes);
    const QStorageInfo root("/");
    // Only the total is compared with Qt's figure, as the free space may change between the two
    // queries.
    EXPECT_EQ(qint64(d->totalBytes), root.bytesTotal());
    EXPECT_FALSE(GetDiskFreeSpace("Q:\\"));
    EXPECT_FALSE(diskFreeSpaceOfPath("/no/such/folder/anywhere"));
}

TEST(Drives, VolumeLabelFromTheLabelLinks)
{
    TempEnv env;
    const QString device = env.writeFile("dev/sdz1", "");
    const QString other = env.writeFile("dev/sdz2", "");
    QDir().mkpath(env.root() + "/by-label");
    // The link name holds a literal \x20, the way udev writes a space in a label. The second link
    // makes sure that the label is chosen by the link's target.
    QFile::link(device, env.root() + "/by-label/MY\\x20DISK");
    QFile::link(other, env.root() + "/by-label/OTHER");
    MountEntry m;
    m.source = device;
    EXPECT_EQ(volumeLabelOf(m, env.root() + "/by-label"), "MY DISK");
    m.source = env.root() + "/dev/none";
    EXPECT_EQ(volumeLabelOf(m, env.root() + "/by-label"), "");
    m.source = "//server/share";
    EXPECT_EQ(volumeLabelOf(m, env.root() + "/by-label"), "");
}

}  // namespace

#pragma once
// A main bar over a drive table of the test's own: C: "/" and E: "/data" on fixed disks, D:
// "/media/usb" on a removable one and F: a network share at "/mnt/share", with figures per
// mount point that the test sets (a mount point without figures cannot be asked).
#include "tests/items/bar_fixture.h"

#include "platform/system/drive_table.h"
#include "platform/system/drives.h"
#include "tools/disk_query.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

class DriveFixture : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        sysfs = env.root() + "/sys";
        env.writeFile("sys/dev/block/8:17/removable", "1\n");
        env.writeFile("sys/dev/block/8:1/removable", "0\n");
        setMounts({
            {"/", "ext4", "/dev/sda1", "/", 8, 1},
            {"/proc", "proc", "proc", "/", 0, 20},
            {"/media/usb", "vfat", "/dev/sdb1", "/", 8, 17},
            {"/data", "ext4", "/dev/sda2", "/", 8, 2},
            {"/mnt/share", "cifs", "//server/share", "/", 0, 40},
        });
        platform::DriveTable::setStandIn([this] {
            std::lock_guard lock(mutex);
            return table;
        });
        platform::setDiskFreeSpaceStandIn([this](const QString &mountPoint) {
            std::unique_lock lock(mutex);
            hangingAsked.notify_all();
            released.wait(lock, [&] { return mountPoint != hangingMount; });
            const auto it = figures.find(mountPoint);
            return it == figures.end() ? std::nullopt : it->second;
        });
    }

    void TearDown() override
    {
        release();
        EXPECT_TRUE(waitForDiskQueries(5000));
        platform::DriveTable::setStandIn(nullptr);
        platform::setDiskFreeSpaceStandIn(nullptr);
        BarFixture::TearDown();
    }

    void setMounts(const std::vector<platform::MountEntry> &mounts)
    {
        const platform::DriveTable next = platform::DriveTable::fromMounts(mounts, sysfs);
        std::lock_guard lock(mutex);
        table = next;
    }

    // Figures in clusters of 4096 bytes (8 sectors of 512).
    void setFigures(const QString &mountPoint, uint64_t totalBytes, uint64_t freeBytes)
    {
        platform::DiskFreeSpace s;
        s.sectorsPerCluster = 8;
        s.bytesPerSector = 512;
        s.totalClusters = totalBytes / 4096;
        s.freeClusters = freeBytes / 4096;
        s.totalBytes = s.totalClusters * 4096;
        s.freeBytes = s.freeClusters * 4096;
        std::lock_guard lock(mutex);
        figures[mountPoint] = s;
    }
    void forget(const QString &mountPoint)
    {
        std::lock_guard lock(mutex);
        figures.erase(mountPoint);
    }

    // Questions about mountPoint block until release().
    void hang(const QString &mountPoint)
    {
        std::lock_guard lock(mutex);
        hangingMount = mountPoint;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        hangingMount.clear();
        released.notify_all();
    }

    QString sysfs;
    std::mutex mutex;
    std::condition_variable released;
    std::condition_variable hangingAsked;
    QString hangingMount;
    platform::DriveTable table;
    std::map<QString, std::optional<platform::DiskFreeSpace>> figures;
};

#pragma once
// Asking a drive for its size and free space, at once or off the user-interface thread.
#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>

struct DiskInfo {
    uint64_t total = 0;           // bytes
    uint64_t free = 0;            // bytes available to the user
    uint64_t bytesPerSector = 0;
};

// Asks the drive of path (a single letter is taken as that drive's root), or with an empty path
// the drive of number (1 is A:). A drive that cannot be asked gives total 100, free 0 and
// bytes per sector 0, and false.
bool queryDisk(const QString &path, int number, DiskInfo *disk);

// Asks as queryDisk does on a thread of its own, so that a slow or hanging mount never holds up
// the user interface; done then runs on the user-interface thread. Questions of one key (a
// drive item, a drive letter) run one after another, and one asked while its key is busy
// replaces the one waiting, whose done never runs: a hanging mount holds one thread per key.
using DiskAnswer = std::function<void(const DiskInfo &disk, bool ok)>;
void queryDiskLater(uint64_t key, const QString &path, int number, DiskAnswer done);
// The key of questions about a drive letter, apart from every item's Serial.
uint64_t diskQueryKey(QChar letter);

// Runs the user-interface thread's events until every question asked so far has been answered
// or replaced, at most timeoutMs; false on time-out.
bool waitForDiskQueries(int timeoutMs);

/*
 * Parses the "key: value" text of two /proc files into byte counts and derives a memory summary
 * from them. GlobalMemoryStatus gathers the live inputs; memoryStatusFrom computes from its
 * arguments alone, so it gives the same result for the same text. Each difference is clamped
 * before or while it is taken, because the sizes are unsigned and would wrap below zero.
 */
#include "platform/system/memory_status.h"

#include "platform/shell/whole_file.h"

#include <QList>
#include <map>
#include <string>

#include <sys/resource.h>

namespace platform {

namespace {

// "Key:   1234 kB" lines; values in bytes (a value without unit is taken as it stands).
std::map<std::string, uint64_t> kilobyteFields(const QByteArray &text)
{
    std::map<std::string, uint64_t> fields;
    for (const QByteArray &line : text.left(1 << 20).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // simplified() folds the padding, so "MemTotal:   1234 kB" yields "1234" and "kB" and is
        // stored as 1234 * 1024 = 1263616. value() gives an empty array for a part that is not
        // there, which then fails the number test or counts as no unit.
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const uint64_t value = parts.value(0).toULongLong(&ok);
        if (!ok)
            continue;
        const bool kilobytes = parts.value(1).toLower() == "kb";
        // A count that would overflow 64 bits when scaled is dropped, so its key reads as missing.
        if (kilobytes && value > UINT64_MAX / 1024)
            continue;
        // emplace keeps the first value when a key is repeated.
        fields.emplace(line.left(colon).trimmed().toStdString(), kilobytes ? value * 1024 : value);
    }
    return fields;
}

uint64_t field(const std::map<std::string, uint64_t> &fields, const char *key)
{
    const auto it = fields.find(key);
    return it == fields.end() ? 0 : it->second;
}

// Files in /proc report no size; the buffer grows as they are read, so a poll every two
// seconds does not take (and leave the heap grown by) a megabyte each time.
QByteArray readProcFile(const char *path)
{
    return readFileStart(QString::fromLatin1(path), 1 << 20).bytes;
}

}  // namespace

MemoryStatus memoryStatusFrom(const QByteArray &meminfo, uint64_t addressSpaceLimit,
                              uint64_t vmSizeBytes)
{
    const auto f = kilobyteFields(meminfo);
    MemoryStatus s;
    s.totalPhys = field(f, "MemTotal");
    s.availPhys = f.count("MemAvailable")
                      ? field(f, "MemAvailable")
                      : field(f, "MemFree") + field(f, "Buffers") + field(f, "Cached");
    // Keeps the subtraction for the load from wrapping, also when MemTotal is missing and the
    // total is 0.
    s.availPhys = std::min(s.availPhys, s.totalPhys);
    s.totalPageFile = field(f, "SwapTotal");
    s.availPageFile = std::min(field(f, "SwapFree"), s.totalPageFile);
    s.totalVirtual = addressSpaceLimit;
    s.availVirtual = vmSizeBytes < addressSpaceLimit ? addressSpaceLimit - vmSizeBytes : 0;
    // With 8000 in total and 2000 available this is 6000 * 100.0 / 8000 = 75; the cast drops any
    // fraction. The test avoids dividing by zero and leaves the load at 0.
    if (s.totalPhys > 0)
        s.memoryLoad = DWORD((s.totalPhys - s.availPhys) * 100.0 / double(s.totalPhys));
    return s;
}

uint64_t vmSizeFromStatus(const QByteArray &status)
{
    return field(kilobyteFields(status), "VmSize");
}

MemoryStatus GlobalMemoryStatus()
{
    uint64_t limit = kUserAddressSpace;
    struct rlimit rl {};
    // A failed query or an unlimited setting keeps the full user address space; a finite limit can
    // only lower it.
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        limit = std::min<uint64_t>(rl.rlim_cur, kUserAddressSpace);
    return memoryStatusFrom(readProcFile("/proc/meminfo"), limit,
                            vmSizeFromStatus(readProcFile("/proc/self/status")));
}

}  // namespace platform

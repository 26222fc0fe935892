#pragma once
// The free-resource percentages the companion reports. "User" is the share of processor time
// not spent in user mode since the previous query, "System" the share not spent in the kernel,
// "GDI" the free share of the system-wide open-file table. The first query covers the time
// since boot.
#include <cstdint>

namespace miniqor {

struct CpuTimes {
    uint64_t user = 0;     // user and nice
    uint64_t kernel = 0;   // system, irq and softirq
    uint64_t total = 0;    // every field of the line
};

// The first "cpu" line of a /proc/stat text; false when it is missing or malformed.
bool parseCpuTimes(const char *text, CpuTimes *out);
// The three numbers of /proc/sys/fs/file-nr: allocated, allocated but unused, maximum.
bool parseFileTable(const char *text, uint64_t *allocated, uint64_t *unused, uint64_t *maximum);

// 100 - 100 * busy / total, rounded down and kept within 0..100; 100 when nothing elapsed.
uint8_t freePercent(uint64_t busy, uint64_t total);

// The reply word: User in bits 0-7, System in 8-15, GDI in 16-23.
uint32_t packReply(uint8_t user, uint8_t system, uint8_t gdi);

class ResourceMeter {
public:
    // Paths to read; tests point them at files of their own.
    ResourceMeter(const char *statPath = "/proc/stat",
                  const char *fileTablePath = "/proc/sys/fs/file-nr");
    // Measures and returns the reply word. Anything that cannot be read counts as fully free.
    uint32_t query();

private:
    const char *statPath_;
    const char *fileTablePath_;
    CpuTimes previous_;
};

}  // namespace miniqor

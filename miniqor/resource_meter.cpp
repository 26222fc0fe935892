/*
 * Turns two kernel text files into one word holding three free percentages. query() reads each
 * file into a buffer on the stack, the parsers extract the counters, freePercent() does the
 * arithmetic and packReply() joins the bytes. The processor figures are differences from
 * previous_, which each accepted reading replaces, so one query sets the start of the period the
 * next one measures.
 */
#include "miniqor/resource_meter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace miniqor {

namespace {

// Reads a small text file whole; false when it cannot be read.
bool readSmallFile(const char *path, char *buffer, std::size_t size)
{
    std::FILE *file = std::fopen(path, "r");
    if (!file)
        return false;
    // One byte is kept for the terminator. A longer file is cut off, which does no harm to the
    // "cpu" line because it is looked for at the very start.
    const std::size_t n = std::fread(buffer, 1, size - 1, file);
    std::fclose(file);
    buffer[n] = '\0';
    return n > 0;
}

bool parseNumber(const char *&p, uint64_t *value)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    // strtoull() would skip a newline and accept a sign. Insisting on a digit ends the list at the
    // end of the line; p moves only on success.
    if (*p < '0' || *p > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    const unsigned long long v = std::strtoull(p, &end, 10);
    if (errno == ERANGE || end == p)
        return false;
    *value = v;
    p = end;
    return true;
}

}  // namespace

bool parseCpuTimes(const char *text, CpuTimes *out)
{
    // The blank after "cpu" rules out the lines of single processors, such as "cpu0".
    if (!text || std::strncmp(text, "cpu", 3) != 0 || (text[3] != ' ' && text[3] != '\t'))
        return false;
    const char *p = text + 3;
    // user nice system idle iowait irq softirq steal guest guest_nice
    uint64_t fields[10] = {};
    int count = 0;
    while (count < 10 && parseNumber(p, &fields[count]))
        ++count;
    if (count < 4)
        return false;
    CpuTimes times;
    times.user = fields[0] + fields[1];
    times.kernel = fields[2] + (count > 5 ? fields[5] : 0) + (count > 6 ? fields[6] : 0);
    // guest and guest_nice are already counted in user and nice.
    for (int i = 0; i < count && i < 8; ++i)
        times.total += fields[i];
    *out = times;
    return true;
}

bool parseFileTable(const char *text, uint64_t *allocated, uint64_t *unused, uint64_t *maximum)
{
    if (!text)
        return false;
    const char *p = text;
    return parseNumber(p, allocated) && parseNumber(p, unused) && parseNumber(p, maximum);
}

uint8_t freePercent(uint64_t busy, uint64_t total)
{
    if (total == 0)
        return 100;
    if (busy >= total)
        return 0;
    // In floating point: the products of large counters would not fit 64 bits.
    const long double used = static_cast<long double>(busy) * 100.0L / static_cast<long double>(total);
    // With busy 1 and total 3, 66.67 is free and 66 is returned.
    const long double free = std::floor(100.0L - used);
    return static_cast<uint8_t>(free < 0 ? 0 : free);
}

// 100, 50 and 25 give 0x00193264.
uint32_t packReply(uint8_t user, uint8_t system, uint8_t gdi)
{
    return uint32_t(user) | uint32_t(system) << 8 | uint32_t(gdi) << 16;
}

ResourceMeter::ResourceMeter(const char *statPath, const char *fileTablePath)
    : statPath_(statPath), fileTablePath_(fileTablePath)
{
}

uint32_t ResourceMeter::query()
{
    uint8_t user = 100, system = 100, gdi = 100;
    char buffer[4096];
    CpuTimes now;
    // If a counter has gone backwards, the differences would wrap. The reading is dropped: both
    // values stay 100 and previous_ is kept.
    if (readSmallFile(statPath_, buffer, sizeof buffer) && parseCpuTimes(buffer, &now) &&
        now.total >= previous_.total && now.user >= previous_.user &&
        now.kernel >= previous_.kernel) {
        const uint64_t total = now.total - previous_.total;
        user = freePercent(now.user - previous_.user, total);
        system = freePercent(now.kernel - previous_.kernel, total);
        previous_ = now;
    }
    uint64_t allocated = 0, unused = 0, maximum = 0;
    if (readSmallFile(fileTablePath_, buffer, sizeof buffer) &&
        parseFileTable(buffer, &allocated, &unused, &maximum) && maximum > 0) {
        // Avoids wrapping below zero when unused exceeds allocated.
        const uint64_t inUse = allocated > unused ? allocated - unused : 0;
        gdi = freePercent(inUse, maximum);
    }
    return packReply(user, system, gdi);
}

}  // namespace miniqor

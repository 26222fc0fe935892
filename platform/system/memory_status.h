#pragma once
// Memory status in the manner of GlobalMemoryStatus, from /proc/meminfo: physical memory is
// MemTotal and MemAvailable, the page file is swap (SwapTotal, SwapFree), virtual memory is this
// process's address-space limit (RLIMIT_AS; without a limit the 128 TiB of x86_64 user space)
// and what its VmSize leaves of it. All sizes are bytes in 64 bits.
#include "platform/win_types.h"

#include <QByteArray>
#include <cstdint>

namespace platform {

struct MemoryStatus {
    DWORD memoryLoad = 0;  // percent of physical memory in use, 0..100
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
    uint64_t totalPageFile = 0;
    uint64_t availPageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availVirtual = 0;
};

constexpr uint64_t kUserAddressSpace = uint64_t(128) << 40;  // 128 TiB

// The figures of a /proc/meminfo text (missing keys count 0; without MemAvailable, as on old
// kernels, MemFree + Buffers + Cached), with the given limit and VmSize for virtual memory.
MemoryStatus memoryStatusFrom(const QByteArray &meminfo, uint64_t addressSpaceLimit,
                              uint64_t vmSizeBytes);
// VmSize of a /proc/self/status text, in bytes; 0 when absent.
uint64_t vmSizeFromStatus(const QByteArray &status);

// This machine and process now.
MemoryStatus GlobalMemoryStatus();

}  // namespace platform

#pragma once
// Boolean mixes of pen or pattern (P), source (S) and destination (D) pixels, bit by bit on
// 32-bit words; the results are always opaque.
#include "platform/gdi/gdi_constants.h"

#include <cstdint>

namespace platform::raster {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// Binary raster operation R2_*: bit (2P + D) of (rop2 - 1) is the result for those bits.
inline uint32_t mix2(uint32_t p, uint32_t d, int rop2)
{
    switch (rop2) {
    case R2_COPYPEN: return p | kOpaque;
    case R2_NOT: return ~d | kOpaque;
    case R2_XORPEN: return (p ^ d) | kOpaque;
    case R2_NOP: return d | kOpaque;
    default: break;
    }
    const unsigned t = unsigned(rop2 - 1) & 15u;
    uint32_t r = 0;
    if (t & 8u) r |= p & d;
    if (t & 4u) r |= p & ~d;
    if (t & 2u) r |= ~p & d;
    if (t & 1u) r |= ~p & ~d;
    return r | kOpaque;
}

// The truth table of a ternary raster operation: bits 16..23 of the code, indexed 4P + 2S + D.
constexpr unsigned table(DWORD rop) { return unsigned(rop >> 16) & 0xFFu; }
constexpr bool usesSource(unsigned t) { return ((t >> 2) & 0x33u) != (t & 0x33u); }
constexpr bool usesPattern(unsigned t) { return ((t >> 4) & 0x0Fu) != (t & 0x0Fu); }

inline uint32_t mix3(uint32_t p, uint32_t s, uint32_t d, unsigned t)
{
    switch (t) {
    case 0xCC: return s | kOpaque;          // SRCCOPY
    case 0x88: return (s & d) | kOpaque;    // SRCAND
    case 0x66: return (s ^ d) | kOpaque;    // SRCINVERT
    case 0xEE: return (s | d) | kOpaque;    // SRCPAINT
    case 0x33: return ~s | kOpaque;         // NOTSRCCOPY
    case 0x55: return ~d | kOpaque;         // DSTINVERT
    case 0xF0: return p | kOpaque;          // PATCOPY
    case 0x5A: return (p ^ d) | kOpaque;    // PATINVERT
    case 0x00: return kBlack;
    case 0xFF: return kWhite;
    default: break;
    }
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((t >> i) & 1u))
            continue;
        r |= ((i & 4u) ? p : ~p) & ((i & 2u) ? s : ~s) & ((i & 1u) ? d : ~d);
    }
    return r | kOpaque;
}

}  // namespace platform::raster

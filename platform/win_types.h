/*
 * Gives Windows names to fixed-width types, so that records and messages keep their Windows sizes
 * whatever the compiler's own int and long are. The packing helpers join two 16-bit halves into
 * one message parameter and split them again, and the colour helpers do the same with three bytes.
 * RECT and LOGFONT are stored as raw bytes, so their sizes are checked at compile time.
 */
#pragma once
// The Windows vocabulary the system's code is written in: integer types, rectangles, colours and
// the 60-byte LOGFONT record that is stored in the settings.
#include <cstdint>
#include <cstring>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using COLORREF = uint32_t;
// In-process messages may carry pointers; between processes only the low 32 bits travel.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

constexpr COLORREF RGB(int r, int g, int b)
{
    // Each channel keeps its low 8 bits and red sits in the lowest byte: RGB(255, 128, 0) is
    // 0x000080FF, while RGB(300, 0, 0) wraps to a red of 44.
    return COLORREF(uint8_t(r)) | (COLORREF(uint8_t(g)) << 8) | (COLORREF(uint8_t(b)) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// The WORD casts keep the sign bits of a negative low half out of the high half: MAKELPARAM(-1, 2)
// is 0x0002FFFF. LOWORD then gives 65535, so a signed coordinate must be cast back to 16 bits.
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(uint32_t(WORD(lo)) | (uint32_t(WORD(hi)) << 16)); }

struct POINT {
    LONG x = 0;
    LONG y = 0;
    bool operator==(const POINT &) const = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    bool operator==(const SIZE &) const = default;
};

// Right and bottom are exclusive, as in Windows.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool PtIn(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void Offset(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // Negative amounts shrink the rectangle and can turn it inside out: a width of 10 after
    // Inflate(-6, 0) is -2, which IsEmpty reports as empty.
    void Inflate(LONG dx, LONG dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    bool operator==(const RECT &) const = default;
};
static_assert(sizeof(RECT) == 16, "RECT is stored as 16 bytes");

constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
    // Bytes after the face name's terminator count too, so equal names with different leftovers
    // compare unequal. No padding is compared, since 20 + 8 + 32 bytes make up the 60.
    bool operator==(const LOGFONT &o) const { return std::memcmp(this, &o, sizeof(LOGFONT)) == 0; }
};
static_assert(sizeof(LOGFONT) == 60, "LOGFONT is stored as its 60-byte record");

// LOGFONT field values the code uses.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;
constexpr int OEM_CHARSET = 255;
constexpr int OUT_DEFAULT_PRECIS = 0;
constexpr int OUT_CHARACTER_PRECIS = 2;
constexpr int CLIP_DEFAULT_PRECIS = 0;
constexpr int DEFAULT_QUALITY = 0;
constexpr int DRAFT_QUALITY = 1;
constexpr int PROOF_QUALITY = 2;
constexpr int DEFAULT_PITCH = 0;
constexpr int FIXED_PITCH = 1;
constexpr int VARIABLE_PITCH = 2;
constexpr int FF_DONTCARE = 0x00;
constexpr int FF_ROMAN = 0x10;
constexpr int FF_SWISS = 0x20;
constexpr int FF_MODERN = 0x30;
constexpr int FF_SCRIPT = 0x40;
constexpr int FF_DECORATIVE = 0x50;

#pragma once
// The 44-byte hot-key record, stored as such in the settings: used for item hot keys and for the
// bar's own activation key.
#include "platform/win_types.h"

#include <cstddef>

struct AppHotKey {
    WORD KeyFlags = 0;       // 0x100 Alt, 0x010 Ctrl, 0x001 Shift
    WORD Reserved1 = 0;
    DWORD VirtualKey = 0;    // Windows virtual-key code; 0 = none
    DWORD Reserved2 = 0;
    char Text[32] = {};      // display text, "None" for no key
};
static_assert(sizeof(AppHotKey) == 44, "the hot-key record is stored as 44 bytes");
static_assert(offsetof(AppHotKey, VirtualKey) == 4 && offsetof(AppHotKey, Text) == 12,
              "stored layout of the hot-key record");

constexpr WORD HOTKEY_ALT = 0x100;
constexpr WORD HOTKEY_CTRL = 0x010;
constexpr WORD HOTKEY_SHIFT = 0x001;

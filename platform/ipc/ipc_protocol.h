#pragma once
// The bytes exchanged with a window in another process. A request is three little-endian 32-bit
// numbers (message, wParam, lParam), one request per connection; the reply is the 32-bit result,
// and for WM_GETTEXT the result is the length in bytes of the UTF-8 text that follows it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::ipc {

constexpr std::size_t kRequestSize = 12;
constexpr std::size_t kReplySize = 4;
// Longest title a WM_GETTEXT reply carries.
constexpr std::size_t kMaxTextBytes = 1024;
// The messages other processes may send: WM_COMMAND (as a menu command), WM_CLOSE, WM_GETTEXT,
// WM_GETTEXTLENGTH and the companion's resource query (WM_USER + 45). Any other is answered 0.
constexpr uint32_t kCompanionQuery = 0x0400 + 45;

struct Request {
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

inline void putUint32(unsigned char *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t getUint32(const unsigned char *in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

inline std::array<unsigned char, kRequestSize> encodeRequest(const Request &r)
{
    std::array<unsigned char, kRequestSize> bytes{};
    putUint32(bytes.data(), r.message);
    putUint32(bytes.data() + 4, r.wParam);
    putUint32(bytes.data() + 8, r.lParam);
    return bytes;
}

inline Request decodeRequest(const unsigned char *bytes)
{
    return Request{getUint32(bytes), getUint32(bytes + 4), getUint32(bytes + 8)};
}

}  // namespace platform::ipc

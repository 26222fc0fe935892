#pragma once
// The bytes of a DDE conversation here: one stream connection to the socket of the service,
// $XDG_RUNTIME_DIR/qordock-dde/SERVICE. The client sends frames of three little-endian 32-bit
// numbers (kind, clipboard format, payload length) followed by the payload; the first names the
// topic (Connect), later ones ask for an item (Request, payload the item name) or hand over a
// command (Execute, payload the command text). Each frame gets one reply: a 32-bit status
// (1 done, 0 refused) and a 32-bit length followed by that many bytes of data.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace platform::dde {

enum class FrameKind : uint32_t { Connect = 1, Request = 2, Execute = 3 };

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kReplyHeaderSize = 8;
// Longest topic, item or command a client may send.
constexpr uint32_t kMaxFramePayload = 64 * 1024;
// Longest answer a client accepts.
constexpr uint32_t kMaxReplyData = 1024 * 1024;

struct FrameHeader {
    FrameKind kind = FrameKind::Connect;
    uint32_t format = 0;
    uint32_t length = 0;
};

QByteArray encodeFrame(FrameKind kind, uint32_t format, const QByteArray &payload);
// false for an unknown kind or a payload over the limit.
bool decodeFrameHeader(const unsigned char *bytes, FrameHeader *header);
QByteArray encodeReply(bool done, const QByteArray &data);

// A service name may name a socket when it is not empty, not "." or "..", holds no '/' and no
// NUL, and is short enough for a socket path.
bool isValidServiceName(const QString &service);

}  // namespace platform::dde

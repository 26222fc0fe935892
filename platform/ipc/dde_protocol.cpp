/*
 * Packs frame and reply headers, unpacks frame headers, and checks a service name. Only headers
 * are decoded, so a caller must hold kHeaderSize bytes before it asks and collect the payload by
 * itself.
 */
#include "platform/ipc/dde_protocol.h"

#include "platform/ipc/ipc_protocol.h"

namespace platform::dde {

QByteArray encodeFrame(FrameKind kind, uint32_t format, const QByteArray &payload)
{
    unsigned char header[kHeaderSize];
    ipc::putUint32(header, uint32_t(kind));
    ipc::putUint32(header + 4, format);
    ipc::putUint32(header + 8, uint32_t(payload.size()));
    return QByteArray(reinterpret_cast<const char *>(header), kHeaderSize) + payload;
}

bool decodeFrameHeader(const unsigned char *bytes, FrameHeader *header)
{
    const uint32_t kind = ipc::getUint32(bytes);
    // The range check comes before the cast, so a FrameKind read from a client is one of the three
    // enumerators.
    if (kind < uint32_t(FrameKind::Connect) || kind > uint32_t(FrameKind::Execute))
        return false;
    header->kind = FrameKind(kind);
    header->format = ipc::getUint32(bytes + 4);
    header->length = ipc::getUint32(bytes + 8);
    // A length of 65536 passes and 65537 fails; the header is filled in both cases, so trust it
    // only on true.
    return header->length <= kMaxFramePayload;
}

QByteArray encodeReply(bool done, const QByteArray &data)
{
    unsigned char header[kReplyHeaderSize];
    ipc::putUint32(header, done ? 1 : 0);
    ipc::putUint32(header + 4, uint32_t(data.size()));
    return QByteArray(reinterpret_cast<const char *>(header), kReplyHeaderSize) + data;
}

bool isValidServiceName(const QString &service)
{
    return !service.isEmpty() && service.size() <= 64 && !service.contains('/')
           && !service.contains(QChar(0)) && service != "." && service != "..";
}

}  // namespace platform::dde

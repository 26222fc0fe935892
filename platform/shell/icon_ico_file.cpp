/*
 * Checks an icon directory once and keeps the bytes, so that an image is cut out and decoded only
 * when asked for. Whether an entry's data lies inside the file is left to image(), so one bad
 * entry does not spoil the others.
 */
#include "platform/shell/icon_ico_file.h"

#include "platform/shell/icon_image_decoder.h"

#include <QFile>

namespace platform {

// Reads a little-endian number of up to 4 bytes: 34 12 gives 0x1234. The caller has to make sure
// that the bytes exist.
static quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uchar(b[at + i]);
    return v;
}

std::optional<IcoFile> IcoFile::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() < 6 || bytes.size() > kMaxFileSize)
        return std::nullopt;
    const quint32 type = le(bytes, 2, 2);
    const quint32 count = le(bytes, 4, 2);
    if (le(bytes, 0, 2) != 0 || (type != 1 && type != 2) || count == 0)
        return std::nullopt;
    if (6 + qint64(count) * 16 > bytes.size())
        return std::nullopt;
    IcoFile file;
    file.bytes_ = bytes;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype at = 6 + qsizetype(i) * 16;
        // The file stores the size before the offset, the reverse of Entry's order.
        file.entries_.push_back({le(bytes, at + 12, 4), le(bytes, at + 8, 4)});
    }
    return file;
}

std::optional<IcoFile> IcoFile::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return std::nullopt;
    // The extra byte makes fromBytes() refuse a file that grew past the limit after the size
    // check, instead of taking a cut-off copy.
    return fromBytes(file.read(kMaxFileSize + 1));
}

std::optional<QImage> IcoFile::image(int index) const
{
    if (index < 0 || index >= count())
        return std::nullopt;
    const Entry &e = entries_[size_t(index)];
    // The sum is made in 64 bits because two large 32-bit values could wrap and pass the test.
    if (e.size == 0 || qint64(e.offset) + qint64(e.size) > bytes_.size())
        return std::nullopt;
    return decodeIconImage(bytes_.mid(e.offset, e.size));
}

}  // namespace platform

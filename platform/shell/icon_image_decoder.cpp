/*
 * Turns the bytes of one icon image into an ARGB32 picture. A PNG signature sends them to Qt's
 * reader; other bytes are unpacked here as a bitmap without a file header, laid out as header,
 * palette, colour rows and AND mask rows. The position of each part is computed and compared with
 * the buffer's size before a palette entry or pixel is read, and the loops that follow rely on
 * those checks.
 */
#include "platform/shell/icon_image_decoder.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>

namespace platform {

namespace {

// Joining single bytes works at unaligned offsets and on any host byte order. There is no bounds
// check, so callers test the length first.
uint32_t read32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t read16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return uint16_t(p[0] | p[1] << 8);
}

std::optional<QImage> decodePng(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the PNG header, so an oversized picture is refused before it is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxIconImageEdge ||
        size.height() > kMaxIconImageEdge)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32);
}

std::optional<QImage> decodeDib(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    if (size < 40)
        return std::nullopt;
    const uint32_t headerSize = read32(bytes, 0);
    const auto width = int32_t(read32(bytes, 4));
    // Read as signed, so the negative height of a top-down bitmap fails the range check below.
    const auto doubleHeight = int32_t(read32(bytes, 8));
    const uint16_t planes = read16(bytes, 12);
    const uint16_t bitCount = read16(bytes, 14);
    const uint32_t compression = read32(bytes, 16);
    const uint32_t colorsUsed = read32(bytes, 32);
    if (headerSize < 40 || headerSize > uint32_t(size))
        return std::nullopt;
    // The height counts the colour rows and the mask rows together.
    if (width <= 0 || width > kMaxIconImageEdge || doubleHeight < 2 ||
        doubleHeight > 2 * kMaxIconImageEdge)
        return std::nullopt;
    if (planes != 1 || compression != 0)
        return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return std::nullopt;
    // An odd total is rounded down: 65 gives 32 rows.
    const int height = doubleHeight / 2;

    qint64 paletteSize = 0;
    if (bitCount <= 8) {
        const qint64 maxColors = qint64(1) << bitCount;
        // This limit also keeps the fill loop inside the 256 entries of palette.
        if (colorsUsed > maxColors)
            return std::nullopt;
        // Zero means a full palette, for example 16 colours at 4 bits.
        paletteSize = colorsUsed ? qint64(colorsUsed) : maxColors;
    } else if (colorsUsed > 256) {
        return std::nullopt;
    } else {
        paletteSize = colorsUsed;   // present but not used by true-colour images
    }
    // The palette starts where the header says it ends, so headers longer than 40 bytes work too.
    const qint64 paletteAt = headerSize;
    const qint64 xorAt = paletteAt + paletteSize * 4;
    // Rows are padded to whole 4-byte units: 17 pixels at 4 bits are 68 bits, which take 12 bytes,
    // and the mask row for them takes 4.
    const qint64 xorStride = ((qint64(width) * bitCount + 31) / 32) * 4;
    const qint64 andStride = ((qint64(width) + 31) / 32) * 4;
    const qint64 andAt = xorAt + xorStride * height;
    const qint64 end = andAt + andStride * height;
    // A 32-bit image carries its own alpha; its AND rows may be left out.
    const bool hasMask = end <= size;
    // Without complete mask rows only a 32-bit image is accepted, and its colour rows must still
    // lie fully inside the buffer.
    if (!hasMask && (bitCount != 32 || andAt > size))
        return std::nullopt;

    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    QRgb palette[256] = {};
    for (qint64 i = 0; i < paletteSize && bitCount <= 8; ++i) {
        const uchar *q = data + paletteAt + i * 4;
        palette[i] = qRgb(q[2], q[1], q[0]);
    }

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so the top row of the picture is the last one in the data.
        const uchar *row = data + xorAt + xorStride * (height - 1 - y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb pixel = 0;
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / bitCount;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const int shift = 8 - bitCount * (x % perByte + 1);
                const int index = (row[x / perByte] >> shift) & ((1 << bitCount) - 1);
                // An index past a short palette is black.
                pixel = index < paletteSize ? palette[index] : qRgb(0, 0, 0);
                break;
            }
            case 24:
                pixel = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            case 32:
                pixel = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
                // A single non-zero alpha byte is enough to make the image's own alpha count and
                // its mask be ignored.
                anyAlpha = anyAlpha || row[x * 4 + 3] != 0;
                break;
            }
            out[x] = pixel;
        }
    }
    // Old 32-bit icons leave the alpha bytes zero and rely on the AND mask.
    const bool useMask = bitCount != 32 || !anyAlpha;
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *row = hasMask ? data + andAt + andStride * (height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            if (!useMask)
                break;
            // With the mask rows left out, row is null and the whole picture becomes opaque.
            const bool transparent = row && (row[x / 8] & (0x80 >> (x % 8)));
            // Setting the alpha bits is what makes a 32-bit pixel with zero alpha visible; the
            // palette and 24-bit pixels are opaque already.
            out[x] = transparent ? qRgba(0, 0, 0, 0) : (out[x] | 0xFF000000u);
        }
    }
    return image;
}

}  // namespace

std::optional<QImage> decodeIconImage(const QByteArray &bytes)
{
    // Whatever lacks the signature has to pass the bitmap header checks, so unknown data ends as
    // nullopt there.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return decodePng(bytes);
    return decodeDib(bytes);
}

}  // namespace platform

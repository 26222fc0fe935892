/*
 * Converts between images and two fixed buffers, 32 x 32 colour pixels and a one-bit mask.
 * fromImage() brings the picture to size through Icon::render() and reduces alpha to on or off, so
 * partial transparency is not restored by toImage().
 */
#include "platform/shell/icon_bits.h"

namespace platform {

IconBits IconBits::fromIcon(const Icon &icon)
{
    return fromImage(icon.render(kEdge));
}

IconBits IconBits::fromImage(const QImage &source)
{
    IconBits bits;
    bits.colour = QByteArray(kColourBytes, '\0');
    bits.mask = QByteArray(kMaskBytes, '\0');
    // Icon refuses an image above its kMaxImageEdge and then renders blank, so such a source ends
    // up fully masked, just as a null one does.
    QImage image = source.isNull() ? QImage() : Icon(source).render(kEdge);
    if (image.isNull()) {
        bits.mask.fill(char(0xFF));
        return bits;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    auto *colour = reinterpret_cast<uchar *>(bits.colour.data());
    auto *mask = reinterpret_cast<uchar *>(bits.mask.data());
    for (int y = 0; y < kEdge; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < kEdge; ++x) {
            const QRgb p = row[x];
            uchar *out = colour + (y * kEdge + x) * 4;
            if (qAlpha(p) < 128) {
                // The pixel at x 10, y 2 sets bit 0x20 of byte 9 (2 * 4 + 1, and 0x80 >> 2).
                mask[y * kMaskRowBytes + x / 8] |= uchar(0x80 >> (x % 8));
                continue;   // colour stays zero
            }
            out[0] = uchar(qBlue(p));
            out[1] = uchar(qGreen(p));
            out[2] = uchar(qRed(p));
            out[3] = 0xFF;
        }
    }
    return bits;
}

bool IconBits::isValid() const
{
    // Longer buffers are accepted; the bytes past the fixed sizes are not read.
    return colour.size() >= kColourBytes && mask.size() >= kMaskBytes;
}

bool IconBits::maskBit(int x, int y) const
{
    // False also covers positions outside the picture and short buffers, so it does not by itself
    // mean an opaque pixel.
    if (!isValid() || x < 0 || y < 0 || x >= kEdge || y >= kEdge)
        return false;
    return (uchar(mask[y * kMaskRowBytes + x / 8]) & (0x80 >> (x % 8))) != 0;
}

QImage IconBits::toImage() const
{
    if (!isValid())
        return {};
    QImage image(kEdge, kEdge, QImage::Format_ARGB32);
    const auto *colour = reinterpret_cast<const uchar *>(this->colour.constData());
    for (int y = 0; y < kEdge; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kEdge; ++x) {
            const uchar *in = colour + (y * kEdge + x) * 4;
            row[x] = maskBit(x, y) ? qRgba(0, 0, 0, 0) : qRgb(in[2], in[1], in[0]);
        }
    }
    return image;
}

}  // namespace platform

/*
 * Keeps every bitmap as a 32-bit premultiplied QImage and converts packed rows to and from it. The
 * creating methods check size and format, set the image and pass any caller's bits to decode(),
 * which SetBitmapBits() shares; GetBitmapBits() goes the other way. Monochrome is only a flag
 * beside the same 32-bit pixels, and it decides the row length and layout of the packed bits.
 * While a bitmap is selected into a context, m_selectedInto blocks DeleteObject() and lets the
 * destructor notify that context.
 */
#include "platform/gdi/bitmap.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/raster_op.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Larger bitmaps are refused rather than allocated: nothing here needs one.
constexpr int kMaxSide = 16384;

// Rounds up to whole 16-bit words: 17 pixels at 1 bit take 4 bytes, 3 pixels at 24 bits take 10.
int paddedRowBytes(int width, int bitsPerPixel)
{
    return int(((int64_t(width) * bitsPerPixel + 15) / 16) * 2);
}

}  // namespace

// The context is told first, while this object still exists, because it refers to the bitmap by
// pointer.
Bitmap::~Bitmap()
{
    if (m_selectedInto)
        m_selectedInto->releaseBitmap(this);
}

bool Bitmap::create(int width, int height, bool monochrome)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    // A new QImage holds undefined pixels. Black is what remains when the caller passes no bits.
    image.fill(raster::kBlack);
    m_image = image;   // assigned into the same object: a context drawing on it follows
    m_monochrome = monochrome;
    return true;
}

// Writes the pixels that the available bytes fully cover and leaves the others as they were. The
// image must already exist, and its size sets how much is read.
bool Bitmap::decode(int bitsPerPixel, int rowBytes, const uint8_t *bits, size_t available)
{
    const int w = m_image.width();
    const int h = m_image.height();
    for (int y = 0; y < h; ++y) {
        const size_t rowStart = size_t(y) * size_t(rowBytes);
        if (rowStart >= available)
            break;
        const uint8_t *row = bits + rowStart;
        // The last row may be cut short; the loops below must not read past this count.
        const size_t rowAvail = std::min<size_t>(size_t(rowBytes), available - rowStart);
        // scanLine() detaches the image first, so a bitmap made over the caller's own bits is
        // written in a copy.
        auto *out = reinterpret_cast<uint32_t *>(m_image.scanLine(y));
        // Whole rows of the two formats icons use, without the checks of the general loop.
        if (bitsPerPixel == 32 && rowAvail >= size_t(w) * 4) {
            for (int x = 0; x < w; ++x) {
                const uint8_t *p = row + 4 * x;
                out[x] = raster::kOpaque | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
            }
            continue;
        }
        if (bitsPerPixel == 1 && rowAvail * 8 >= size_t(w)) {
            // The leftmost pixel is the highest bit of its byte: x = 10 tests 0x20 in the second
            // byte.
            for (int x = 0; x < w; ++x)
                out[x] = (row[x >> 3] & (0x80u >> (x & 7))) ? raster::kWhite : raster::kBlack;
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const size_t bitPos = size_t(x) * size_t(bitsPerPixel);
            // Stops unless the whole pixel is there. At 24 bits, x = 1 needs (24 + 24 + 7) / 8 = 6
            // bytes.
            if ((bitPos + size_t(bitsPerPixel) + 7) / 8 > rowAvail)
                break;
            const uint8_t *p = row + bitPos / 8;
            uint32_t px;
            switch (bitsPerPixel) {
            case 1: px = (p[0] & (0x80u >> (x & 7))) ? raster::kWhite : raster::kBlack; break;
            case 16: {
                const unsigned v = unsigned(p[0]) | (unsigned(p[1]) << 8);
                const unsigned r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                // Repeating the top bits in the low ones spreads 5 or 6 bits over the full range:
                // red 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. Shifting alone would
                // turn white into a light grey.
                px = raster::kOpaque | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
                break;
            }
            default:   // 24 and 32: B, G, R (, A)
                px = raster::kOpaque | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
                break;
            }
            out[x] = px;
        }
    }
    return true;
}

bool Bitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void *bits)
{
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    if (!create(width, height, bitsPerPixel == 1))
        return false;
    if (bits) {
        const int rowBytes = paddedRowBytes(width, int(bitsPerPixel));
        // The caller's buffer must hold height full padded rows, since no length is passed in.
        decode(int(bitsPerPixel), rowBytes, static_cast<const uint8_t *>(bits), size_t(rowBytes) * size_t(height));
    }
    return true;
}

bool Bitmap::CreateBitmapIndirect(const BITMAP *info)
{
    if (!info || info->bmPlanes != 1)
        return false;
    const int bpp = info->bmBitsPixel;
    if (bpp != 1 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    // Rows may be longer than needed, and decode() steps over the excess; shorter ones are
    // refused. The width is limited before the row length is computed from it, while the height is
    // left to create().
    if (info->bmWidth <= 0 || info->bmWidth > kMaxSide || info->bmWidthBytes < paddedRowBytes(info->bmWidth, bpp))
        return false;
    if (!create(info->bmWidth, info->bmHeight, bpp == 1))
        return false;
    if (info->bmBits)
        decode(bpp, info->bmWidthBytes, static_cast<const uint8_t *>(info->bmBits),
               size_t(info->bmWidthBytes) * size_t(info->bmHeight));
    return true;
}

bool Bitmap::CreateOverBits(int width, int height, int rowBytes, const void *bits)
{
    // The limits come before width * 4, so the product stays small enough for an int.
    if (!bits || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || rowBytes < width * 4)
        return false;
    // This constructor wraps the memory without copying and, as the pointer is const, treats it as
    // read-only.
    QImage image(static_cast<const uchar *>(bits), width, height, rowBytes, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    m_image = image;
    m_monochrome = false;
    return true;
}

bool Bitmap::CreateCompatibleBitmap(const DeviceContext *dc, int width, int height)
{
    return create(width, height, dc && dc->isMonochrome());
}

bool Bitmap::CreateFromImage(const QImage &source)
{
    if (source.isNull() || source.width() > kMaxSide || source.height() > kMaxSide)
        return false;
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    // Premultiplied colours are the picture over black: that is what a bitmap without alpha shows.
    for (int y = 0; y < image.height(); ++y) {
        // The conversion may still share its pixels with source; scanLine() detaches them, so
        // source is not changed. Half-transparent white, stored as 0x80808080, becomes the grey
        // 0xFF808080.
        auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= raster::kOpaque;
    }
    m_image = image;
    m_monochrome = false;
    return true;
}

bool Bitmap::LoadBitmap(const QString &fileName)
{
    QImage image;
    if (!image.load(fileName))
        return false;
    return CreateFromImage(image);
}

bool Bitmap::LoadBitmapFromData(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return false;
    return CreateFromImage(image);
}

bool Bitmap::DeleteObject()
{
    // GDI refuses to delete a bitmap that is still selected into a context.
    if (m_image.isNull() || m_selectedInto)
        return false;
    // Back to the null state, from which the bitmap can be created again.
    m_image = QImage();
    m_monochrome = false;
    return true;
}

int Bitmap::widthBytes() const
{
    if (m_image.isNull())
        return 0;
    return m_monochrome ? paddedRowBytes(m_image.width(), 1) : m_image.width() * 4;
}

int Bitmap::GetBitmap(BITMAP *info) const
{
    if (!info || m_image.isNull())
        return 0;
    *info = BITMAP{};
    info->bmWidth = m_image.width();
    info->bmHeight = m_image.height();
    info->bmWidthBytes = widthBytes();
    info->bmPlanes = 1;
    // Colour is reported as 32 bits even if the bitmap was created from 16 or 24, matching what
    // GetBitmapBits() delivers.
    info->bmBitsPixel = m_monochrome ? 1 : 32;
    return int(sizeof(BITMAP));
}

DWORD Bitmap::GetBitmapBits(DWORD count, void *bits) const
{
    if (m_image.isNull() || !bits)
        return 0;
    const size_t rowBytes = size_t(widthBytes());
    const size_t total = std::min<size_t>(count, rowBytes * size_t(m_image.height()));
    auto *out = static_cast<uint8_t *>(bits);
    std::memset(out, 0, total);
    // Goes byte by byte, so count may end within a row or even within a pixel.
    for (size_t i = 0; i < total;) {
        const int y = int(i / rowBytes);
        const size_t col = i % rowBytes;
        const auto *line = reinterpret_cast<const uint32_t *>(m_image.constScanLine(y));
        if (m_monochrome) {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b) {
                const int x = int(col) * 8 + b;
                // Only pure white gives a 1 bit. Bits beyond the width stay 0, which fills the
                // padding.
                if (x < m_image.width() && (line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                    byte |= uint8_t(0x80u >> b);
            }
            out[i++] = byte;
        } else {
            const uint32_t px = line[col / 4] | raster::kOpaque;
            // Lowest byte first: 0xFF102030 comes out as 30 20 10 FF.
            out[i++] = uint8_t(px >> (8 * (col % 4)));
        }
    }
    return DWORD(total);
}

DWORD Bitmap::SetBitmapBits(DWORD count, const void *bits)
{
    if (m_image.isNull() || !bits)
        return 0;
    const int rowBytes = widthBytes();
    // Bytes beyond the bitmap are ignored. With fewer, the remaining pixels keep their colours: 6
    // bytes on a colour bitmap set one pixel, as the second would need 8.
    const size_t total = std::min<size_t>(count, size_t(rowBytes) * size_t(m_image.height()));
    decode(m_monochrome ? 1 : 32, rowBytes, static_cast<const uint8_t *>(bits), total);
    return DWORD(total);
}

}  // namespace platform

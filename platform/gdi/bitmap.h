#pragma once
// A bitmap over a QImage. Colour bitmaps have the display format: 1 plane, 32 bits per pixel,
// bytes B, G, R, A in memory (little endian 0xAARRGGBB), rows of width x 4 bytes. Monochrome
// bitmaps (1 plane, 1 bit per pixel, rows padded to 16 bits in their bits) hold black and white
// pixels; blitting one onto a colour context gives its black the text colour and its white the
// background colour, as GDI does.
#include "platform/gdi/gdi_object.h"
#include "platform/win_types.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

class DeviceContext;

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    const void *bmBits = nullptr;
};

class Bitmap : public GdiObject {
public:
    Bitmap() : GdiObject(Kind::Bitmap) {}
    ~Bitmap() override;
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;

    // bitsPerPixel 1, 16 (5-6-5), 24 (B, G, R) or 32 (B, G, R, A) with one plane; rows of bits
    // are padded to 16 bits. bits may be null (a black bitmap).
    bool CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void *bits);
    // As CreateBitmap, with the row length taken from bmWidthBytes (at least the padded length).
    bool CreateBitmapIndirect(const BITMAP *bitmap);
    // A colour bitmap (monochrome when dc is a memory context on a monochrome bitmap).
    bool CreateCompatibleBitmap(const DeviceContext *dc, int width, int height);
    // From an image file (a Qt resource path such as ":/bitmaps/page.bmp" works) or its bytes.
    // Transparent pixels of the image become black.
    bool LoadBitmap(const QString &fileName);
    bool LoadBitmapFromData(const QByteArray &bytes);
    bool CreateFromImage(const QImage &image);
    // A colour bitmap that reads the caller's 32-bit B, G, R, A pixels where they are, at every
    // use, rather than a copy: they must stay in place while the bitmap lives. Their fourth byte
    // is kept as it is (drawing ignores it); drawing onto the bitmap works on a copy.
    bool CreateOverBits(int width, int height, int rowBytes, const void *bits);
    bool DeleteObject();

    bool isNull() const { return m_image.isNull(); }
    bool isMonochrome() const { return m_monochrome; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    int GetBitmap(BITMAP *info) const;   // bytes filled (sizeof(BITMAP)), 0 when null
    // Row length of the bits: width x 4 for colour, padded to 16 bits for monochrome.
    int widthBytes() const;
    // Copies up to count bytes of the bits; returns the bytes copied.
    DWORD GetBitmapBits(DWORD count, void *bits) const;
    DWORD SetBitmapBits(DWORD count, const void *bits);

    // Pixels as 0xFFRRGGBB words (Format_ARGB32_Premultiplied, opaque).
    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }

    // The context this bitmap is selected into; a bitmap can be in one context at a time.
    DeviceContext *selectedInto() const { return m_selectedInto; }

private:
    friend class DeviceContext;
    bool create(int width, int height, bool monochrome);
    bool decode(int bitsPerPixel, int rowBytes, const uint8_t *bits, size_t available);
    QImage m_image;
    bool m_monochrome = false;
    DeviceContext *m_selectedInto = nullptr;
};

}  // namespace platform

/*
 * Creates in-memory images and reads them back as colours, bounding boxes, text patterns and
 * counts. The readers go through at, so they compare COLORREF values and ignore alpha. A typical
 * test draws on a surface through a DeviceContext and then compares a row string or inkBounds with
 * a literal. The stream operators let failed comparisons print coordinates.
 */
#pragma once
// Small helpers for pixel tests of device contexts.
#include "platform/win_types.h"

#include <QImage>
#include <algorithm>
#include <ostream>
#include <string>

namespace gditest {

inline QImage surface(int w, int h, COLORREF fill = RGB(255, 255, 255))
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
    return image;
}

// Converts because QRgb and COLORREF keep red and blue in opposite places. The position must lie
// inside the image.
inline COLORREF at(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// The bounding box of every pixel that differs from background; empty when there is none.
inline RECT inkBounds(const QImage &image, COLORREF background)
{
    // Starts turned inside out so that the first ink pixel sets all four edges. Right and bottom
    // are exclusive: a single pixel at (3, 4) gives (3,4,4,5).
    RECT r{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    // Without ink the box is still inside out; returning zeros lets callers compare with RECT{}.
    if (r.IsEmpty())
        return RECT{};
    return r;
}

// One row of the image as characters: '#' where the pixel is ink, '.' where it is background.
inline std::string row(const QImage &image, int y, COLORREF ink, int from = 0, int to = -1)
{
    // A dot means any colour other than ink, so a row of several colours is read once per colour.
    // The range is half open, and a negative end means the full width.
    std::string s;
    if (to < 0)
        to = image.width();
    for (int x = from; x < to; ++x)
        s += at(image, x, y) == ink ? '#' : '.';
    return s;
}

// The same pattern read from top to bottom, with the same range rules.
inline std::string column(const QImage &image, int x, COLORREF ink, int from = 0, int to = -1)
{
    std::string s;
    if (to < 0)
        to = image.height();
    for (int y = from; y < to; ++y)
        s += at(image, x, y) == ink ? '#' : '.';
    return s;
}

inline int countColor(const QImage &image, COLORREF color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += at(image, x, y) == color;
    return n;
}

}  // namespace gditest

inline std::ostream &operator<<(std::ostream &os, const RECT &r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
inline std::ostream &operator<<(std::ostream &os, const POINT &p)
{
    return os << "(" << p.x << "," << p.y << ")";
}

#pragma once
// A brush: a solid colour, nothing (NULL_BRUSH), or a pattern bitmap tiled from the context's
// brush origin. A pattern brush keeps its own copy of the bitmap's pixels.
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/gdi_object.h"

#include <QImage>

namespace platform {

class Bitmap;

class Brush : public GdiObject {
public:
    Brush() : GdiObject(Kind::Brush) {}
    explicit Brush(COLORREF color) : GdiObject(Kind::Brush) { CreateSolidBrush(color); }
    explicit Brush(const Bitmap *pattern) : GdiObject(Kind::Brush) { CreatePatternBrush(pattern); }

    bool CreateSolidBrush(COLORREF color);
    bool CreatePatternBrush(const Bitmap *pattern);
    bool CreateNullBrush();

    int style() const { return m_style; }   // BS_SOLID, BS_NULL or BS_PATTERN
    COLORREF color() const { return m_color; }
    // The pattern's pixels (0xFFRRGGBB words) and whether they came from a monochrome bitmap,
    // whose black and white take the context's text and background colours.
    const QImage &pattern() const { return m_pattern; }
    bool monochromePattern() const { return m_monochrome; }

private:
    int m_style = BS_NULL;
    COLORREF m_color = RGB(0, 0, 0);
    QImage m_pattern;
    bool m_monochrome = false;
};

}  // namespace platform

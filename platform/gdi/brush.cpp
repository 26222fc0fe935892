/*
 * Turns a brush into a solid, patterned or empty one in place, dropping pixels it no longer needs;
 * a null or empty bitmap is refused before any field changes.
 */
#include "platform/gdi/brush.h"

#include "platform/gdi/bitmap.h"

namespace platform {

bool Brush::CreateSolidBrush(COLORREF color)
{
    m_style = BS_SOLID;
    m_color = color & 0x00FFFFFF;
    m_pattern = QImage();
    m_monochrome = false;
    return true;
}

bool Brush::CreatePatternBrush(const Bitmap *pattern)
{
    if (!pattern || pattern->isNull())
        return false;
    m_style = BS_PATTERN;
    m_pattern = pattern->image().copy();
    m_monochrome = pattern->isMonochrome();
    return true;
}

bool Brush::CreateNullBrush()
{
    m_style = BS_NULL;
    m_pattern = QImage();
    m_monochrome = false;
    return true;
}

}  // namespace platform

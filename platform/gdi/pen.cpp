/*
 * Stores a pen's attributes in normalised form; a style out of range returns false and changes
 * nothing.
 */
#include "platform/gdi/pen.h"

namespace platform {

bool Pen::CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return false;
    m_style = style;
    m_width = width < 0 ? 0 : width;
    m_color = color & 0x00FFFFFF;
    return true;
}

}  // namespace platform

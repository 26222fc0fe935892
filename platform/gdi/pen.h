#pragma once
// A pen: style (PS_SOLID, PS_DOT, PS_NULL ...), width in logical units and colour. Widths 0
// and 1 draw one-pixel lines whatever the mapping.
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/gdi_object.h"

namespace platform {

class Pen : public GdiObject {
public:
    Pen() : GdiObject(Kind::Pen) {}
    Pen(int style, int width, COLORREF color) : GdiObject(Kind::Pen) { CreatePen(style, width, color); }

    bool CreatePen(int style, int width, COLORREF color);
    int style() const { return m_style; }
    int width() const { return m_width; }
    COLORREF color() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = RGB(0, 0, 0);
};

}  // namespace platform

/*
 * Hands out shared pens, brushes and fonts by index, each built the first time its case runs.
 * Later calls return the same pointer, so a change made through it is seen by every user of that
 * object.
 */
#include "platform/gdi/stock_objects.h"

#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pen.h"

#include <cstring>

namespace platform {

namespace {

// The caller receives a new Font that nothing here deletes; the stock cases keep it in a static
// pointer.
Font *makeFont(LONG height, LONG weight, BYTE charSet, BYTE pitchAndFamily, const char *face)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    auto *font = new Font;
    font->CreateFontIndirect(&lf);
    return font;
}

}  // namespace

// Each case has its own static, so asking for one object does not build the others, and the
// language guarantees a single initialisation even when threads race.
GdiObject *GetStockObject(int index)
{
    // Created on first use and kept for the life of the process, as stock objects are.
    switch (index) {
    case WHITE_BRUSH: { static Brush b(RGB(255, 255, 255)); return &b; }
    case LTGRAY_BRUSH: { static Brush b(RGB(192, 192, 192)); return &b; }
    case GRAY_BRUSH: { static Brush b(RGB(128, 128, 128)); return &b; }
    case DKGRAY_BRUSH: { static Brush b(RGB(64, 64, 64)); return &b; }
    case BLACK_BRUSH: { static Brush b(RGB(0, 0, 0)); return &b; }
    case NULL_BRUSH: { static Brush b; return &b; }
    case WHITE_PEN: { static Pen p(PS_SOLID, 1, RGB(255, 255, 255)); return &p; }
    case BLACK_PEN: { static Pen p(PS_SOLID, 1, RGB(0, 0, 0)); return &p; }
    case NULL_PEN: { static Pen p(PS_NULL, 1, RGB(0, 0, 0)); return &p; }
    case OEM_FIXED_FONT: { static Font *f = makeFont(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal"); return f; }
    case ANSI_FIXED_FONT: { static Font *f = makeFont(13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"); return f; }
    case ANSI_VAR_FONT: { static Font *f = makeFont(13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"); return f; }
    case SYSTEM_FONT: { static Font *f = makeFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"); return f; }
    // Same attributes as SYSTEM_FONT but a separate object, so the two pointers differ.
    case DEVICE_DEFAULT_FONT: { static Font *f = makeFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"); return f; }
    case SYSTEM_FIXED_FONT: { static Font *f = makeFont(15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys"); return f; }
    // GDI reads a negative height as character height and a positive one as cell height, hence the
    // sign here.
    case DEFAULT_GUI_FONT: { static Font *f = makeFont(-11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"); return f; }
    default: return nullptr;
    }
}

}  // namespace platform

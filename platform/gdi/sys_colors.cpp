/*
 * Serves a fixed colour table by index, either as plain values or as brushes made on demand from
 * the same table. Both calls check the index first, then use it directly as the array position.
 */
#include "platform/gdi/sys_colors.h"

#include "platform/gdi/brush.h"

#include <array>
#include <memory>

namespace platform {

namespace {

constexpr int kColorCount = COLOR_INFOBK + 1;

// Position is the index, so rows must follow the numeric order of the COLOR_* constants: index 5
// gives the sixth row, white. A row left out would still compile, shifting the later colours and
// leaving black at the end.
constexpr std::array<COLORREF, kColorCount> kScheme = {
    RGB(192, 192, 192),   // COLOR_SCROLLBAR
    RGB(0, 128, 128),     // COLOR_BACKGROUND
    RGB(0, 0, 128),       // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),   // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),   // COLOR_MENU
    RGB(255, 255, 255),   // COLOR_WINDOW
    RGB(0, 0, 0),         // COLOR_WINDOWFRAME
    RGB(0, 0, 0),         // COLOR_MENUTEXT
    RGB(0, 0, 0),         // COLOR_WINDOWTEXT
    RGB(255, 255, 255),   // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),   // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),   // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),   // COLOR_APPWORKSPACE
    RGB(0, 0, 128),       // COLOR_HIGHLIGHT
    RGB(255, 255, 255),   // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),   // COLOR_BTNFACE
    RGB(128, 128, 128),   // COLOR_BTNSHADOW
    RGB(128, 128, 128),   // COLOR_GRAYTEXT
    RGB(0, 0, 0),         // COLOR_BTNTEXT
    RGB(192, 192, 192),   // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),   // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),         // COLOR_3DDKSHADOW
    RGB(192, 192, 192),   // COLOR_3DLIGHT
    RGB(0, 0, 0),         // COLOR_INFOTEXT
    RGB(255, 255, 225),   // COLOR_INFOBK
};

}  // namespace

COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= kColorCount)
        return 0;
    return kScheme[size_t(index)];
}

Brush *GetSysColorBrush(int index)
{
    // Null tells an unknown index apart, which the 0 from GetSysColor cannot, as black is also a
    // real entry.
    if (index < 0 || index >= kColorCount)
        return nullptr;
    static std::array<std::unique_ptr<Brush>, kColorCount> brushes;
    // A reference to the slot, so the brush made below stays there for the next call.
    auto &brush = brushes[size_t(index)];
    if (!brush)
        brush = std::make_unique<Brush>(kScheme[size_t(index)]);
    return brush.get();
}

}  // namespace platform

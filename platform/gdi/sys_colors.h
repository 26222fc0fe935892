#pragma once
// The system colours: the classic grey scheme of the Windows 95 desktop, the same on every
// machine so that the bar looks as designed whatever the desktop theme.
#include "platform/win_constants.h"
#include "platform/win_types.h"

namespace platform {

class Brush;

// COLOR_* index to colour; 0 (black) for an unknown index, as GDI.
COLORREF GetSysColor(int index);
// A solid brush of that colour owned by the layer (never deleted); null for an unknown index.
Brush *GetSysColorBrush(int index);

}  // namespace platform

#pragma once
// The stock pens, brushes and fonts.
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/gdi_object.h"

namespace platform {

// The stock object of that index (WHITE_BRUSH ... DEFAULT_GUI_FONT); owned by the layer and
// never deleted. Null for an unknown index.
GdiObject *GetStockObject(int index);

}  // namespace platform

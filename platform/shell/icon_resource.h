#pragma once
// The program's own icons: the ICON pictures of its resource script by name or number
// ("A", "DEFAULTICON", 1090 ...), rendered sharp at 16, 24, 32 and 48 pixels.
#include "platform/res/resource_script.h"
#include "platform/shell/icon.h"

namespace platform {

// Null when the script has no such icon or its picture cannot be read. With onlyEdge, a vector
// icon is rendered at that edge alone.
Icon resourceIcon(const ResId &id, int onlyEdge = 0);
Icon resourceIcon(const ResourceScript &script, const ResId &id, int onlyEdge = 0);

}  // namespace platform

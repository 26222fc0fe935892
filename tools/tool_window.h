#pragma once
// The background of the main bar's tool windows: the part of the bar's tiled picture that lies
// behind the tool, so that a tool sits on the picture as the items do.
#include "platform/win_types.h"

namespace platform {
class DeviceContext;
class Window;
}  // namespace platform

// Paints the picture behind tool into dc and returns TRUE; FALSE when the main bar has no
// picture (the tool then erases with its class background).
BOOL eraseWithBarPicture(platform::Window *tool, platform::DeviceContext &dc);

#pragma once
// What the main bar's fixed tool windows (clock, resources, memory) have in common: a child of
// the bar with the tool background, erased with the part of the bar's tiled picture that lies
// behind it so that a tool sits on the picture as the items do.
#include "platform/ui/window.h"
#include "platform/win_types.h"

class BarWindow;

namespace platform {
class DeviceContext;
class Menu;
}  // namespace platform

class ToolWindow : public platform::Window {
public:
    explicit ToolWindow(BarWindow *parentBar) : parent(parentBar) {}

    BOOL OnEraseBkgnd(platform::DeviceContext &dc) override;

    BarWindow *parent = nullptr;

protected:
    // Makes the window: a visible child of the bar at rect with the tool background.
    void createToolWindow(const RECT &rect);
    // Fills menu with the desktop's windows and opens it at the client point (x, y).
    void trackWindowMenu(platform::Menu *menu, int x, int y);
};

// Paints the picture behind tool into dc and returns TRUE; FALSE when the main bar has no
// picture (the tool then erases with its class background).
BOOL eraseWithBarPicture(platform::Window *tool, platform::DeviceContext &dc);

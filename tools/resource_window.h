#pragma once
// The resource tool: the second fixed tool window of the main bar. It shows the free System,
// GDI and User resources that the companion reports, as three lines of text or three bars,
// warns once when their average falls below the warning level, and opens the window list on a
// right click and the Resource Tracker on a double click.
#include "platform/ui/menu.h"
#include "tools/tool_window.h"
#include "platform/win_types.h"

#include <cstdint>
#include <memory>

class BarWindow;

class ResourceWindow : public ToolWindow {
public:
    explicit ResourceWindow(BarWindow *parent);
    ~ResourceWindow() override;

    // Whether a resource tool exists now; any thread may ask.
    static bool Exists();

    void PostNcDestroy() override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;

    // Tracker: free memory (available RAM and free swap) at the last reset and now.
    uint64_t memoryBefore = 0;
    uint64_t memoryAfter = 0;
    int gdiBefore = 0, gdiAfter = 0;
    int systemBefore = 0, systemAfter = 0;
    int userBefore = 0, userAfter = 0;
    // The companion had not answered when the baselines were taken (it is found by the poll
    // after the tool is made): its first answer becomes them.
    bool baselinePending = false;
    std::unique_ptr<platform::Menu> windowMenu;
    BYTE userPercent = 0;
    BYTE systemPercent = 0;
    BYTE gdiPercent = 0;
};

// The bar widths of the resource graph and the gauge heights of the memory graph by iconSize.
struct ToolSizes {
    int barWidth, barGap, firstBarLeft;
    int gaugeHeight, gaugeTopGap, gaugeGap;
};
ToolSizes toolSizes(int iconSize);

// The warning of a tool: sounds WarningSound once when level lies above value while armed, and
// arms again when the value rises above the level. Level 0 never sounds.
void checkToolWarning(int level, double value, BOOL &armed);

#pragma once
// The memory tool: the third fixed tool window of the main bar. It shows free physical memory,
// free swap and their sum as three lines of text or three gauges, read afresh on every paint,
// warns once when the free share falls below the warning level, and opens the window list on a
// right click and System Information on a double click.
#include "platform/system/memory_status.h"
#include "platform/ui/menu.h"
#include "tools/tool_window.h"
#include "platform/win_types.h"

#include <functional>
#include <memory>

class BarWindow;

class MemoryWindow : public ToolWindow {
public:
    explicit MemoryWindow(BarWindow *parent);
    ~MemoryWindow() override;

    void PostNcDestroy() override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;

    // The poll's repaint: at icon size 0 only the three gauge strips, without erasing; at any
    // other size the whole window with erasing.
    void refreshMemoryTool();

    std::unique_ptr<platform::Menu> windowMenu;
};

// Where the memory figures come from: this machine unless replaced. Returns the previous
// source; an empty one restores the machine's.
using MemoryStatusSource = std::function<platform::MemoryStatus()>;
MemoryStatusSource setMemoryStatusSource(MemoryStatusSource source);
platform::MemoryStatus toolMemoryStatus();

// Free memory as the tools count it: available RAM and free swap, in bytes.
uint64_t freeMemory(const platform::MemoryStatus &status);
// avail / total within 0..1; 0 when there is nothing of it (no swap).
double freeShare(uint64_t avail, uint64_t total);

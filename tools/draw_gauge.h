#pragma once
// The bevelled two-part gauge of the memory tool and the drive items: the free share, from left
// up to split, looks raised; the used share, right of split, looks sunken.
namespace platform {
class DeviceContext;
}

// Draws with the bar's graph brushes and grid pen. The white stock pen is expected selected on
// entry; the grid pen is left selected, so a caller that draws on selects its own pen next.
// bevel is 1 or 2 pixels; drawUsed false leaves the used share undrawn.
void drawGauge(platform::DeviceContext &dc, int left, int top, int right, int bottom, int split,
               int bevel, bool drawUsed);

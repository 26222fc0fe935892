#pragma once
// The bar's geometry: the grid cell, the fixed tools ahead of the items, the tab strip's size,
// and where a bar anchors itself when it resizes on its own.
#include "platform/win_types.h"

namespace platform {
class Window;
}

class BarWindow;

// Set while the program itself moves a bar, so that the move is not taken for the user's drag.
extern BOOL ProgrammaticMove;

// One grid cell of a bar, frame of the button included (the list-mode cell in list mode).
int gridCellWidth(BOOL listMode);
int gridCellHeight(BOOL listMode);

// The clock, resource and memory tool windows in their cell order (i 0..2); null when absent.
platform::Window *fixedToolWindow(int i);
// The cells the fixed tools of the main bar take (the existing ones of the four).
int fixedToolCount();

// Bit set of the screen quadrant: 8 anchor the right edge, 16 the left; 0x20 anchor the
// bottom, 0x40 the top.
int ScreenSide(BarWindow *bar);
int screenSideOf(const RECT &window, int screenWidth, int screenHeight);

// Cells of an item area of w x h pixels: whole cells, and under automatic sizing (0 vertical,
// 1 horizontal) exactly the cells for visibleCount. Returns the snapped area in w and h.
void snapToCells(int &w, int &h, int cellW, int cellH, int autoSize, int visibleCount);

// Recreates the tab font for the tab placement of the main bar and recomputes its tab strip;
// the window keeps the size of its item area.
void UpdateTabMetrics();

// Invalidates the tab strip of the main bar (nothing on popup bars).
void InvalidateTabs(BarWindow *bar);

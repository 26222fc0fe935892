#pragma once
// Helpers of the bar's keyboard and mouse input.
class BarWindow;

// Moves the selection of the bar's current group one eligible item forward or back, wrapping
// round; after one full pass without an eligible item the selection is left empty (false).
bool SelectNextItem(BarWindow *bar, bool forward);

#pragma once
// Group popup bars: a group opened in a bar of its own, showing linked copies of the group's
// items, and the copies that keep the main bar and a popup bar in step.
#include "platform/win_types.h"

class BarItem;
class BarWindow;

// A copy of item owned by target, in group belongsTo, whose Source is item; everything is
// saved when save is set. The copy is appended to target's items.
BarItem *CopyToBar(BarWindow *target, BarItem *item, int belongsTo, BOOL save);

// Shows group 0 again on every popup bar, after the options their look depends on changed.
void RefreshPopupBars();

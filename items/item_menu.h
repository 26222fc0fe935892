#pragma once
// What the bar's items do beyond drawing and the mouse: launching through the launch engine,
// opening the preferences and the dialogs of an item, and the one press in progress.
#include "platform/win_types.h"

class BarItem;

// Hands the item to the launch engine (flags are the mouse-key flags of the click).
void LaunchItem(BarItem *item, UINT flags, int x, int y);
// The main bar's Preferences command.
void OpenPreferences();
// Makes item the current, selected item, clearing the previous one.
void SelectItem(BarItem *item);
// Forgets item wherever a press, the capture or the selection still points at it, so that a
// deleted item is never touched by the mouse handling afterwards.
void ForgetItem(BarItem *item);
// The item whose left-button press is in progress (one in the whole application), or null.
BarItem *PressedItem();

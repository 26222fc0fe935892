#pragma once
// The seven fonts of the bar: their default descriptions, and the font objects made from the
// descriptions in use.
#include "platform/win_types.h"

struct AppState;

// Fills the seven LOGFONTs with their defaults, making each font object as soon as its
// description is final.
void makeDefaultFonts(AppState &state);
// Makes the font objects again from the (possibly loaded) descriptions, in the order oem,
// fixed, large, small, title, notes. The tab font is the tab strip's own business.
void recreateFonts(AppState &state);
// Finds the default tab font's size ahead, on any thread, for the first measure of the tab strip.
void prepareDefaultTabFont();

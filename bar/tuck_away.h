#pragma once
// The tuck-away timer of the bar: it tucks an untucked bar away again once the mouse has left it.
#include "platform/win_types.h"

constexpr UINT kTuckTimerId = 1200;
constexpr UINT kTuckTimerMs = 1000;

class BarWindow;

// WM_TIMER 1200 of a bar.
void OnTuckTimer(BarWindow *bar);

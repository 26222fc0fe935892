#pragma once
// The tools that the preferences switch on and off or add: the clock, resource and memory tool
// windows of the main bar, the clock's re-measuring, and a drive item chosen from the drive list.
#include "platform/win_types.h"

#include <QString>

namespace platform {
class Window;
}

enum class FixedTool { Clock = 0, Resource = 1, Memory = 2 };

// True while the tool's window exists.
bool fixedToolExists(FixedTool tool);
// Creates the tool's window on the main bar, or closes it with WM_CLOSE; nothing when it already
// is as asked.
void switchFixedTool(FixedTool tool, bool on);
// Has the clock measure its texts again at its next paint (a font or option changed).
void remeasureClockTool();

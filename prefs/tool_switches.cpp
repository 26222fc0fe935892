/*
 * Lets the preferences show and switch the clock, resource and memory tools, taking an existing
 * window as the sign that a tool is on.
 */
#include "prefs/tool_switches.h"

#include "app/app_state.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "tools/clock_window.h"
#include "tools/fixed_tools.h"

using namespace platform;

bool fixedToolExists(FixedTool tool)
{
    return appState && fixedToolWindow(int(tool)) != nullptr;
}

void switchFixedTool(FixedTool tool, bool on)
{
    // A tool already in the wanted state is left alone, so callers can pass each tick
    // unconditionally.
    if (!appState || !appState->barWindow || fixedToolExists(tool) == on)
        return;
    if (!on) {
        fixedToolWindow(int(tool))->SendMessage(WM_CLOSE, 0, 0);
        return;
    }
    switch (tool) {
    case FixedTool::Clock: createClockTool(appState->barWindow); break;
    case FixedTool::Resource: createResourceTool(appState->barWindow); break;
    case FixedTool::Memory: createMemoryTool(appState->barWindow); break;
    }
}

void remeasureClockTool()
{
    // Only raises a flag; no measuring happens in this call.
    if (appState && appState->clockTool)
        appState->clockTool->refit = 1;
}

#include "tools/fixed_tools.h"

#include "app/app_state.h"
#include "tools/clock_window.h"

namespace {

// A window that could not be made is not kept: the tool is then off.
template <typename Tool>
Tool *made(Tool *tool)
{
    if (tool->IsWindow())
        return tool;
    delete tool;
    return nullptr;
}

}  // namespace

void createClockTool(BarWindow *bar)
{
    if (bar && !appState->clockTool)
        appState->clockTool = made(new ClockWindow(bar));
}

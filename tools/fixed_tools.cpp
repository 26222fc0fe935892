#include "tools/fixed_tools.h"

#include "app/app_state.h"
#include "tools/clock_window.h"
#include "tools/memory_window.h"
#include "tools/resource_window.h"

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

void createResourceTool(BarWindow *bar)
{
    if (bar && !appState->resourceTool)
        appState->resourceTool = made(new ResourceWindow(bar));
}

void createMemoryTool(BarWindow *bar)
{
    if (bar && !appState->memoryTool)
        appState->memoryTool = made(new MemoryWindow(bar));
}

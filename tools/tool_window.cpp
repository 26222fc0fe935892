#include "tools/tool_background.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "platform/gdi/device_context.h"

BOOL eraseWithBarPicture(platform::Window *tool, platform::DeviceContext &dc)
{
    BarWindow *bar = appState ? appState->barWindow : nullptr;
    if (!tool || !bar || !bar->BackgroundBitmap || bar->BackgroundWidth <= 0 ||
        bar->BackgroundHeight <= 0)
        return FALSE;
    // The bar's own erase, shifted so that the tool's corner falls where it sits on the bar.
    RECT r;
    tool->GetWindowRect(&r);
    bar->ScreenToClient(&r);
    const POINT old = dc.SetViewportOrg(-r.left, -r.top);
    const BOOL painted = bar->OnEraseBkgnd(dc);
    dc.SetViewportOrg(old.x, old.y);
    return painted;
}

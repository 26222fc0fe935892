/*
 * Lets a child window of the bar look transparent by having the bar paint its own background
 * through the child's device context. Without a usable picture, erasing falls back to the base
 * window's.
 */
#include "tools/tool_window.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "platform/gdi/device_context.h"
#include "platform/ui/menu.h"
#include "tools/window_list.h"

#include <QString>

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
    // A tool at (40, 4) in the bar gets the origin (-40, -4), so the bar's pixel (40, 4) lands on
    // the tool's (0, 0).
    const POINT old = dc.SetViewportOrg(-r.left, -r.top);
    const BOOL painted = bar->OnEraseBkgnd(dc);
    // Later drawing through dc counts from the tool's own corner again.
    dc.SetViewportOrg(old.x, old.y);
    return painted;
}

BOOL ToolWindow::OnEraseBkgnd(platform::DeviceContext &dc)
{
    if (eraseWithBarPicture(this, dc))
        return 1;
    return Window::OnEraseBkgnd(dc);
}

void ToolWindow::createToolWindow(const RECT &rect)
{
    CreateEx(0, QStringLiteral("QorDock"), WS_CHILD | WS_VISIBLE, rect, parent);
    // Passing the current style as the part to remove leaves exactly the styles named here.
    ModifyStyleEx(GetExStyle(), 0);
    ModifyStyle(GetStyle(), WS_CHILD | WS_VISIBLE);
    SetClassBackground(appState->toolWindowBackground);
}

void ToolWindow::trackWindowMenu(platform::Menu *menu, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(&p);
    fillWindowMenu(menu);
    // The chosen command goes to the main bar, not to this tool.
    menu->TrackPopupMenu(TPM_RIGHTBUTTON, p.x, p.y, appState->barWindow);
}

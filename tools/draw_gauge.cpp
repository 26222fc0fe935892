/*
 * Paints a gauge as two boxes either side of split, each a filled rectangle with edge lines over
 * its rim. The used box has white below and right and the grid pen on top; the free box, drawn
 * after it, has white on top and left. Every line takes whichever pen was selected last, so the
 * selections must keep their order.
 */
#include "tools/draw_gauge.h"

#include "app/app_state.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"

using namespace platform;

namespace {

// LineTo leaves out its end pixel, so calls that must cover the last pixel pass one more, as in
// u.right + 1.
void line(DeviceContext &dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

}  // namespace

void drawGauge(DeviceContext &dc, int left, int top, int right, int bottom, int split, int bevel,
               bool drawUsed)
{
    Pen *white = static_cast<Pen *>(GetStockObject(WHITE_PEN));
    Pen *grid = appState->gridPen.get();

    if (drawUsed) {
        // With left 2, split 50 and right 100, the used fill covers columns 51 to 98 and its white
        // edge column 99; the free fill covers 3 to 49, between edges at 2 and 50.
        const RECT u{split + 1, top, right - 1, bottom};
        dc.FillRect(u, appState->graphAlertBrush.get());
        // Selected again so that a gauge drawn right after another one starts white too.
        dc.SelectObject(white);
        line(dc, u.left, bottom - 1, u.right, bottom - 1);
        line(dc, u.right, bottom - 1, u.right, top);
        dc.SelectObject(grid);
        line(dc, u.left, top, u.right + 1, top);
        if (bevel == 2) {
            dc.SelectObject(white);
            line(dc, u.left + 1, bottom, u.right - 1, bottom);
            line(dc, u.right - 1, bottom, u.right - 1, top + 1);
            dc.SelectObject(grid);
            line(dc, u.left, top, u.right + 1, top);
            line(dc, u.left, top + 1, u.right + 1, top + 1);
        }
    }

    const RECT f{left + 1, top, split, bottom};
    dc.FillRect(f, appState->graphBrush.get());
    dc.SelectObject(white);
    line(dc, f.left - 1, top, f.right + 1, top);
    line(dc, f.left - 1, top, f.left - 1, bottom - 1);
    if (bevel == 2) {
        line(dc, f.left, top + 1, f.right + 1, top + 1);
        line(dc, f.left, top + 1, f.left, bottom - 1);
    }
    dc.SelectObject(grid);
    line(dc, f.left, bottom - 1, f.right + 1, bottom - 1);
    line(dc, f.right, top + 1, f.right, bottom - 1);
    if (bevel == 2) {
        line(dc, f.left + 1, bottom - 2, f.right, bottom - 2);
        line(dc, f.right - 1, top + 1, f.right - 1, bottom - 1);
    }
}

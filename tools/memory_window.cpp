/*
 * Shows how much memory is free, as text or gauges, in a window that owns itself. OnPaint takes
 * one reading and uses it for the figures, the gauges and the warning check, so these agree with
 * each other; the poll merely invalidates, and the bubble takes a reading of its own. Both
 * readings pass through toolMemoryStatus, so a replaced source reaches them alike. On destruction
 * the window clears appState->memoryTool and deletes itself.
 */
#include "tools/memory_window.h"

#include "app/app_state.h"
#include "bar/bar_dialogs.h"
#include "bar/bar_window.h"
#include "launch/bubble_window.h"
#include "platform/gdi/font.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"
#include "tools/draw_gauge.h"
#include "tools/resource_window.h"
#include "tools/tool_window.h"

#include <algorithm>

using namespace platform;

namespace {

MemoryStatusSource &statusSource()
{
    static MemoryStatusSource source;
    return source;
}

// Shifting by 10 divides by 1024 and drops the rest: 3145728 bytes give 3072 and the unit letter.
QString kilobytes(uint64_t bytes, char unit)
{
    return QString::number(bytes >> 10) + QLatin1Char(unit);
}

}  // namespace

MemoryStatusSource setMemoryStatusSource(MemoryStatusSource source)
{
    return std::exchange(statusSource(), std::move(source));
}

MemoryStatus toolMemoryStatus()
{
    // An empty std::function tests false, which selects the machine's own figures.
    return statusSource() ? statusSource()() : GlobalMemoryStatus();
}

uint64_t freeMemory(const MemoryStatus &status)
{
    return status.availPhys + status.availPageFile;
}

double freeShare(uint64_t avail, uint64_t total)
{
    if (total == 0)
        return 0.0;
    return std::min(1.0, double(avail) / double(total));
}

MemoryWindow::MemoryWindow(BarWindow *parentBar) : ToolWindow(parentBar)
{
    const AppState &s = *appState;
    // The third cell of the bar: a cellWidth of 40 gives left 92 and right 138, thus a window 6
    // wider than its cell.
    createToolWindow(RECT{2 * s.cellWidth + 12, 0, 3 * s.cellWidth + 18, s.cellHeight + 6});
    windowMenu = Menu::CreatePopupMenu();
}

MemoryWindow::~MemoryWindow()
{
    if (appState && appState->memoryTool == this)
        appState->memoryTool = nullptr;
}

void MemoryWindow::PostNcDestroy()
{
    windowMenu.reset();
    if (appState && appState->memoryTool == this)
        appState->memoryTool = nullptr;
    // The window must have been made with new, and nothing may touch it after this line.
    delete this;
}

void MemoryWindow::refreshMemoryTool()
{
    if (appState->iconSize != 0) {
        InvalidateRect(nullptr, TRUE);
        return;
    }
    RECT client;
    GetClientRect(&client);
    // Strips of 8 rows at 5, 15 and 25 leave the gaps between the gauges out of the repaint.
    for (int top : {5, 15, 25}) {
        const RECT strip{client.left, client.top + top, client.right, client.top + top + 8};
        InvalidateRect(&strip, FALSE);
    }
}

void MemoryWindow::OnPaint()
{
    AppState &s = *appState;
    PaintDC dc(this);
    Font *oldFont = s.smallFontObj ? dc.SelectObject(s.smallFontObj.get()) : nullptr;
    dc.SetTextColor(s.sFontColor);
    dc.SetBkMode(TRANSPARENT);
    const MemoryStatus m = toolMemoryStatus();

    if (!s.memToolIsGraph) {
        dc.SetTextColor(RGB(0, 0, 0));
        dc.TextOut(1, 0, kilobytes(m.availPhys, 'k'));
        dc.TextOut(1, 11, kilobytes(m.availPageFile, 'k'));
        dc.SetTextColor(RGB(0, 0, 255));
        dc.TextOut(1, 22, kilobytes(m.availPageFile + m.availPhys, 'k'));
    } else {
        const ToolSizes size = toolSizes(s.iconSize);
        RECT client;
        GetClientRect(&client);
        const int X0 = client.left + 2, X1 = client.right - 2, Y0 = client.top + 2;
        const int span = X1 - X0;
        const int q = span / 4;
        for (int x : {q + 2, 2 * q + 2, 3 * q + 2}) {
            dc.MoveTo(x, Y0);
            dc.LineTo(x, s.iconPixels + 4);
        }
        Pen *oldPen = static_cast<Pen *>(dc.SelectStockObject(WHITE_PEN));
        // The third share divides sum by sum and is not the mean of the others: with 2 of 8 free
        // and 2 of 2 free, the shares are 0.25, 1.0 and 4 / 10 = 0.4.
        const double ratios[3] = {
            freeShare(m.availPhys, m.totalPhys),
            freeShare(m.availPageFile, m.totalPageFile),
            freeShare(m.availPageFile + m.availPhys, m.totalPhys + m.totalPageFile)};
        for (int i = 0; i < 3; ++i) {
            const int top = Y0 + size.gaugeTopGap + i * (size.gaugeHeight + size.gaugeGap);
            drawGauge(dc, X0, top, X1, top + size.gaugeHeight, X0 + int(ratios[i] * span), 1, true);
            // drawGauge expects white on entry but leaves the grid pen, so each round puts white
            // back for the next.
            dc.SelectStockObject(WHITE_PEN);
        }
        dc.SelectObject(oldPen);
    }

    // Without any memory figures there is nothing to warn about.
    const uint64_t total = m.totalPhys + m.totalPageFile;
    // The free share goes in as a percentage: 4 of 16 free gives 25.0.
    if (total > 0)
        checkToolWarning(s.memWarning, double(freeMemory(m)) / double(total) * 100.0,
                         s.memWarningArmed);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void MemoryWindow::OnMouseMove(UINT, int, int)
{
    if (appState->showTitles != 2 && appState->showTitles != 3)
        return;
    const MemoryStatus m = toolMemoryStatus();
    ShowToolBubble(this, QStringLiteral("Memory Display, System Info"),
                   QStringLiteral("RAM Total: ") + kilobytes(m.totalPhys + m.totalPageFile, 'K') +
                       QStringLiteral("  Free: ") + kilobytes(freeMemory(m), 'K'),
                   0, 0);
}

void MemoryWindow::OnRButtonDown(UINT, int x, int y)
{
    trackWindowMenu(windowMenu.get(), x, y);
}

void MemoryWindow::OnLButtonDblClk(UINT, int, int)
{
    OpenSystemInformation(this);
}

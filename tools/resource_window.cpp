/*
 * Draws the three resource percentages and keeps the baselines that the tracker dialog compares
 * and resets. The constructor takes the first reading, and OnPaint shows the current bytes as text
 * or bars and then tests their average against the warning level, so in this class a warning
 * depends on a repaint. The window owns itself: PostNcDestroy deletes it, which means it has to be
 * created with new.
 */
#include "tools/resource_window.h"

#include "app/app_state.h"
#include "app/resource_poll.h"
#include "bar/bar_window.h"
#include "launch/bubble_window.h"
#include "launch/launch_engine.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"
#include "tools/memory_window.h"
#include "tools/resource_tracker_dialog.h"
#include "tools/tool_window.h"

#include <atomic>
#include <cstring>

using namespace platform;

namespace {

// Atomic because Exists may be asked from another thread, where following appState->resourceTool
// would race with the window's destruction.
std::atomic<int> liveResourceTools{0};

}  // namespace

// With the default sizes the three bars span x 4 to 12, 15 to 23 and 26 to 34: each starts one gap
// after the right edge of the one before.
ToolSizes toolSizes(int iconSize)
{
    switch (iconSize) {
    case 1: return {7, 2, 2, 6, 2, 2};
    case 2: return {5, 2, 1, 5, 1, 1};
    default: return {8, 3, 4, 8, 3, 2};
    }
}

// The caller's armed flag carries the state between calls. With level 20 and values 25, 19, 18,
// 20, 21 the sound comes at 19 only; 20 changes nothing because both tests are strict, and 21 arms
// it again. The flag drops even when there is no bar or no sound to play.
void checkToolWarning(int level, double value, BOOL &armed)
{
    if (level > value && armed) {
        armed = 0;
        BarWindow *bar = appState->barWindow;
        // The length is bounded by the array, so a name that fills it without a NUL is not read
        // past its end.
        if (bar && bar->WarningSound[0])
            launchServices().playSound(QString::fromLocal8Bit(
                bar->WarningSound, qstrnlen(bar->WarningSound, sizeof bar->WarningSound)));
    }
    if (level < value)
        armed = 1;
}

ResourceWindow::ResourceWindow(BarWindow *parentBar) : ToolWindow(parentBar)
{
    const uint32_t reply = queryCompanion();
    userPercent = BYTE(reply & 0xFF);
    systemPercent = BYTE((reply >> 8) & 0xFF);
    gdiPercent = BYTE((reply >> 16) & 0xFF);
    userBefore = userAfter = userPercent;
    systemBefore = systemAfter = systemPercent;
    gdiBefore = gdiAfter = gdiPercent;
    // A reply of 0 leaves every percentage and baseline at 0, so the flag marks them as not yet
    // real.
    baselinePending = reply == 0;   // no answer
    memoryBefore = memoryAfter = freeMemory(toolMemoryStatus());
    const AppState &s = *appState;
    createToolWindow(RECT{0, 0, s.cellWidth + 6, s.cellHeight + 6});
    windowMenu = Menu::CreatePopupMenu();
    ++liveResourceTools;
}

ResourceWindow::~ResourceWindow()
{
    --liveResourceTools;
    if (appState && appState->resourceTool == this)
        appState->resourceTool = nullptr;
}

bool ResourceWindow::Exists()
{
    return liveResourceTools.load() > 0;
}

// Lets go of the menu and the shared pointer before the object deletes itself; no member may be
// touched after that. The destructor repeats the pointer check for a tool destroyed by another
// route.
void ResourceWindow::PostNcDestroy()
{
    windowMenu.reset();
    if (appState && appState->resourceTool == this)
        appState->resourceTool = nullptr;
    delete this;
}

void ResourceWindow::OnPaint()
{
    AppState &s = *appState;
    PaintDC dc(this);
    Font *oldFont = s.smallFontObj ? dc.SelectObject(s.smallFontObj.get()) : nullptr;
    dc.SetTextColor(s.sFontColor);
    dc.SetBkMode(TRANSPARENT);
    RECT client;
    GetClientRect(&client);
    const int W = client.right, H = client.bottom;
    const ToolSizes size = toolSizes(s.iconSize);

    if (s.resToolIsGraph) {
        // The lines lie at the base, the quarters and the top: a height of 44 gives y 39, 10, 20,
        // 30 and 0.
        for (int y : {H - 5, (H - 4) / 4, (H - 4) / 2, 3 * ((H - 4) / 4), 0}) {
            dc.MoveTo(1, y);
            dc.LineTo(W + 1, y);
        }
    }
    const struct {
        int value;
        const char *label;
    } values[] = {{systemPercent, "S:"}, {gdiPercent, "G:"}, {userPercent, "U :"}};

    if (!s.resToolIsGraph) {
        const QString lines[3] = {
            QString::fromLatin1(values[0].label) + QString::number(values[0].value) + '%',
            QString::fromLatin1(values[1].label) + QString::number(values[1].value) + '%',
            QString::fromLatin1(values[2].label) + QString::number(values[2].value) + '%'};
        dc.TextOut(3, 0, lines[0]);
        const int h = dc.GetTextExtent(lines[0]).cy;
        // Lines are set 5 pixels closer than the text height to fit the small cell: a height of 16
        // puts them at y 0, 11 and 22.
        dc.TextOut(3, h - 5, lines[1]);
        dc.TextOut(3, 2 * (h - 5), lines[2]);
    } else {
        Pen *oldPen = nullptr;
        int left = size.firstBarLeft;
        for (const auto &v : values) {
            const int right = left + size.barWidth;
            // The value scales with the full height, measured up from the bottom: 50 percent of a
            // height of 40 gives top 19, with the bar's base at 35.
            const int top = H - int(v.value * 0.01 * H) - 1;
            const int bottom = H - 5;
            dc.FillRect(RECT{left, top, right, bottom},
                        v.value < 25 ? s.graphAlertBrush.get() : s.graphBrush.get());
            Pen *before = dc.SelectObject(s.gridPen.get());
            // Only the first bar finds the original pen. Later bars find the white pen of the bar
            // before, which must not be the one restored at the end.
            if (!oldPen)
                oldPen = before;
            dc.MoveTo(left, bottom);
            dc.LineTo(right, bottom);
            dc.LineTo(right, top);
            dc.SelectStockObject(WHITE_PEN);
            dc.MoveTo(left, top);
            dc.LineTo(right, top);
            dc.MoveTo(left, top);
            dc.LineTo(left, bottom);
            dc.MoveTo(left + 1, top);
            dc.LineTo(left + 1, bottom);
            left = right + size.barGap;
        }
        dc.SelectObject(oldPen);
    }

    // Whole-number division drops the fraction: 70, 80 and 50 give 66.
    const unsigned average = (unsigned(systemPercent) + gdiPercent + userPercent) / 3;
    checkToolWarning(s.resWarning, average, s.resWarningArmed);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void ResourceWindow::OnMouseMove(UINT, int, int)
{
    if (appState->showTitles != 2 && appState->showTitles != 3)
        return;
    ShowToolBubble(this, QStringLiteral("Resource Display & Tracker"),
                   QStringLiteral("Sys: %1%  GDI: %2%  User: %3%")
                       .arg(systemPercent)
                       .arg(gdiPercent)
                       .arg(userPercent),
                   0, 0);
}

void ResourceWindow::OnRButtonDown(UINT, int x, int y)
{
    trackWindowMenu(windowMenu.get(), x, y);
}

void ResourceWindow::OnLButtonDblClk(UINT, int, int)
{
    // The dialog works on this tool's own fields through the pointer, so the tool has to stay
    // alive until DoModal returns.
    ResourceTrackerDialog dialog(this);
    dialog.DoModal();
}

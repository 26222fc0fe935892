/*
 * Sizes a bar window to whole grid cells and gives its tools and items their places in that grid.
 * A size change, whether dragged by the user or made by ShowGroup, goes through FitToCells, which
 * also recounts the tab rows; the WM_SIZE that follows has PlaceItems hand out the cells.
 * VisibleCount must be right before FitToCells runs, because automatic sizing derives the rows or
 * columns from it. LastRect links the messages: each new size is compared with it to tell which
 * edge moved, and popup bars copy it to their group item on the main bar.
 */
#include "bar/bar_layout.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "bar/group_tabs.h"
#include "items/bar_item.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "tools/clock_window.h"
#include "tools/memory_window.h"
#include "tools/resource_window.h"

#include <algorithm>
#include <memory>

using namespace platform;

// While this is set, OnWindowPosChanging and OnMove return at once, but OnSize still runs and
// places the items.
BOOL ProgrammaticMove = 0;

namespace {

// Windows parks minimised windows at this coordinate, so a rectangle starting here is no real
// position.
constexpr int kMinimised = -32000;

// Rounds up: 10 items in 4 columns give (10 + 3) / 4 = 3 rows. A divisor of zero or less gives 0.
int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

// Measuring needs no window: a memory context with the font selected.
SIZE textSize(Font *font, const QString &text)
{
    DeviceContext dc;
    dc.CreateCompatibleDC(nullptr);
    if (font)
        dc.SelectObject(font);
    return dc.GetTextExtent(text);
}

void setShown(BarItem *item, BYTE shown)
{
    if (item->Shown == shown)
        return;
    item->Shown = shown;
    if (item->Owner)
        item->Owner->InvalidateRect(&item->ItemRect, TRUE);
}

// Both rectangles are invalidated: the old one before it is overwritten, so that the item's former
// picture is erased, then the new one, so that it is drawn there.
void setItemRect(BarItem *item, const RECT &rect)
{
    if (item->Owner)
        item->Owner->InvalidateRect(&item->ItemRect, TRUE);
    item->ItemRect = rect;
    if (item->Owner)
        item->Owner->InvalidateRect(&item->ItemRect, TRUE);
}

void copyToPopupRect(BarWindow *bar)
{
    if (bar->PopupGroup == 0 || !appState->barWindow)
        return;
    int index = 0;
    if (BarItem *groupItem = FindGroupItem(appState->barWindow, bar->PopupGroup, &index))
        groupItem->PopupRect = bar->LastRect;
}

// Leaves LastRect alone while the bar is minimised, so the group item keeps the popup bar's last
// normal place.
void rememberRect(BarWindow *bar)
{
    RECT r;
    bar->GetWindowRect(&r);
    if (r.left == kMinimised || bar->IsIconic())
        return;
    bar->LastRect = r;
    copyToPopupRect(bar);
}

}  // namespace

// The list-mode width exceeds usual client widths, so no second cell fits beside the first and the
// items form a single column.
int gridCellWidth(BOOL listMode)
{
    return listMode ? 3000 : appState->cellWidth + 6;
}

int gridCellHeight(BOOL listMode)
{
    if (!listMode)
        return appState->cellHeight + appState->titleHeight + 6;
    // Without a title font the default font of a fresh memory context is measured instead. The row
    // is at least 22 pixels: a line height of 13 gives 19, raised to 22, while 20 gives 26.
    const Font *font = appState->titleFontObj.get();
    const int height = font ? font->lineHeight() : int(textSize(nullptr, QStringLiteral("Tg")).cy);
    return std::max(22, height + 6);
}

platform::Window *fixedToolWindow(int i)
{
    switch (i) {
    case 0: return appState->clockTool;
    case 1: return appState->resourceTool;
    case 2: return appState->memoryTool;
    default: return nullptr;
    }
}

// Must agree with the tools PlaceItems gives cells to: ShowGroup adds this number to VisibleCount,
// and the window is sized from that.
int fixedToolCount()
{
    int n = appState->configItem ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        n += fixedToolWindow(i) ? 1 : 0;
    return n;
}

// Only the top left corner decides, and a negative coordinate counts as 0. On a 1024 x 768 screen
// a window at (600, 100) gives 8 | 0x40: it keeps its right and top edges and grows to the left
// and downwards.
int screenSideOf(const RECT &window, int screenWidth, int screenHeight)
{
    const int left = std::max(0, int(window.left));
    const int top = std::max(0, int(window.top));
    int side = left > screenWidth / 2 ? 8 : 16;
    side |= top > screenHeight / 2 ? 0x20 : 0x40;
    return side;
}

int ScreenSide(BarWindow *bar)
{
    RECT r;
    bar->GetWindowRect(&r);
    return screenSideOf(r, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

// Both cell sizes must be above zero. With 60-pixel cells, a width of 250 and 10 visible items,
// vertical sizing takes 250 / 60 = 4 columns and 3 rows. Any autoSize other than 0 or 1 only
// rounds down to whole cells, and at least one row and column remain even with nothing visible.
void snapToCells(int &w, int &h, int cellW, int cellH, int autoSize, int visibleCount)
{
    int cols = std::max(1, w / cellW);
    int rows = std::max(1, h / cellH);
    if (autoSize == 0)
        rows = std::max(1, ceilDiv(visibleCount, cols));
    else if (autoSize == 1)
        cols = std::max(1, ceilDiv(visibleCount, rows));
    w = cols * cellW;
    h = rows * cellH;
}

void InvalidateTabs(BarWindow *bar)
{
    if (!bar || bar->PopupGroup != 0)
        return;
    RECT client;
    bar->GetClientRect(&client);
    RECT strip;
    if (bar->FolderTabs == 2)
        strip = RECT{0, 0, bar->TabColumnWidth * bar->TabRows, client.bottom};
    else
        strip = RECT{0, 0, client.right, bar->TabRows * bar->TabRowHeight + 5};
    bar->InvalidateRect(&strip, TRUE);
}

void UpdateTabMetrics()
{
    BarWindow *bar = appState->barWindow;
    if (!bar)
        return;
    const int oldColumn = bar->TabColumnWidth;
    const int oldRow = bar->TabRowHeight;

    // Tenths of a degree: tabs on the left have their text turned by 90 degrees, reading upwards.
    const int escapement = bar->FolderTabs == 2 ? 900 : 0;
    appState->tabFont.lfEscapement = escapement;
    appState->tabFont.lfOrientation = escapement;
    auto font = std::make_unique<Font>();
    font->CreateFontIndirect(appState->tabFont);
    appState->tabFontObj = std::move(font);

    int strip = appState->tabFontObj->lineHeight() + 8;
    if (appState->tabIcons && strip < 28)
        strip = 28;
    bar->TabColumnWidth = bar->FolderTabs == 2 ? strip : 0;
    bar->TabRowHeight = bar->FolderTabs == 1 ? strip : 0;

    // The left edge and the bottom edge take up the difference. Changing from a 24-pixel strip on
    // top to one on the left moves the left edge out by 24 and the bottom edge up by 24.
    if ((oldColumn != bar->TabColumnWidth || oldRow != bar->TabRowHeight) && bar->Ready) {
        RECT r;
        bar->GetWindowRect(&r);
        r.left += oldColumn - bar->TabColumnWidth;
        r.bottom += bar->TabRowHeight - oldRow;
        bar->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
    }
}

BarWindow *BarWindow::FindPopupBar(int group)
{
    for (BarWindow *bar : appState->bars)
        if (bar->PopupGroup == group)
            return bar;
    return nullptr;
}

void BarWindow::ShowGroup(int group)
{
    VisibleCount = 0;
    // The current item is shared by all bars, so it may belong to another one; its own owner is
    // told to repaint it.
    if (BarItem *current = appState->currentItem) {
        current->Selected = 0;
        if (current->Owner)
            current->Owner->InvalidateRect(&current->ItemRect, TRUE);
        appState->currentItem = nullptr;
    }
    for (BarItem *item : Items)
        if (item->Shown == 1)
            setShown(item, 0);
    CurrentGroup = group;
    for (BarItem *item : Items) {
        if (item->BelongsTo != CurrentGroup && !item->ShowAlways)
            continue;
        if (item->Group != 0 && appState->hideGroups)
            continue;
        setShown(item, 1);
        ++VisibleCount;
    }
    // In list mode the window keeps its size, so the items are only placed again.
    if (ListMode) {
        PlaceItems();
        Invalidate(FALSE);
        return;
    }
    if (PopupGroup == 0)
        VisibleCount += fixedToolCount();

    RECT r;
    GetWindowRect(&r);
    int cx = r.Width(), cy = r.Height();
    // With autoSize 2 the window is not resized here; FitToCells is called for its recount of
    // TabRows, which PlaceItems needs to find the first cell.
    if (appState->autoSize == 2) {
        FitToCells(cx, cy);
        Relayout(0, 0);
    } else {
        FitToCells(cx, cy);
        // Differences of up to 5 pixels do not move the window. No WM_SIZE comes then, so the
        // items have to be placed directly.
        if (std::abs(cx - r.Width()) > 5 || std::abs(cy - r.Height()) > 5) {
            const int side = ScreenSide(this);
            RECT n = r;
            if (side & 16)
                n.right = n.left + cx;
            if (side & 8)
                n.left = n.right - cx;
            if (side & 0x40)
                n.bottom = n.top + cy;
            if (side & 0x20)
                n.top = n.bottom - cy;
            ProgrammaticMove = 1;
            MoveWindow(n.left, n.top, n.Width(), n.Height(), TRUE);
            ProgrammaticMove = 0;
        } else {
            Relayout(0, 0);
        }
    }
    // OnMove ignored the programmatic move, so the final rectangle is read here.
    GetWindowRect(&LastRect);
    InvalidateTabs(this);
}

void BarWindow::FitToCells(int &cx, int &cy)
{
    const bool mainBar = PopupGroup == 0;
    const int frameX = 2 * GetSystemMetrics(SM_CXFRAME);
    const int frameY = 2 * GetSystemMetrics(SM_CYFRAME);
    // These read TabRows when called: the first use takes off the strip for the old row count, the
    // second adds the strip for the new one. Going from one to two rows of 24 pixels makes the
    // outer size 24 larger.
    auto stripX = [&] { return mainBar ? TabColumnWidth * TabRows : 0; };
    auto stripY = [&] { return mainBar ? TabRowHeight * TabRows : 0; };
    cx -= stripX() + frameX;
    cy -= stripY() + frameY + CaptionHeight;

    snapToCells(cx, cy, gridCellWidth(ListMode), gridCellHeight(ListMode), appState->autoSize,
                VisibleCount);

    if (FolderTabs == 0) {
        TabRows = 1;
    } else {
        DeviceContext dc;
        dc.CreateCompatibleDC(nullptr);
        if (appState->tabFontObj)
            dc.SelectObject(appState->tabFontObj.get());
        const int pad = tabPad(dc);
        std::vector<int> advances;
        for (const GroupTab &tab : groupTabSequence(this))
            advances.push_back(tabAdvance(int(dc.GetTextExtent(tab.label).cx), pad, FolderTabs,
                                          appState->tabIcons));
        TabRows = countTabRows(advances, FolderTabs == 2 ? cy : cx);
    }

    cx += stripX() + frameX;
    cy += stripY() + frameY + CaptionHeight;
}

void BarWindow::PlaceItems()
{
    const bool mainBar = PopupGroup == 0;
    const int x0 = mainBar ? TabRows * TabColumnWidth : 0;
    const int y0 = mainBar ? TabRows * TabRowHeight + 1 : 0;
    const int cellW = gridCellWidth(ListMode);
    const int cellH = gridCellHeight(ListMode);
    RECT client;
    GetClientRect(&client);
    RECT cell{x0, y0, x0 + cellW, y0 + cellH};

    // Moves on one cell and wraps to the start of the next row when the cell's right edge passes
    // the client area by more than 5 pixels.
    auto advance = [&](bool used) {
        if (used)
            cell.Offset(cellW, 0);
        if (cell.right > client.right + 5)
            cell = RECT{x0, cell.top + cellH, x0 + cellW, cell.bottom + cellH};
    };

    if (mainBar) {
        for (int i = 0; i < 3; ++i) {
            platform::Window *tool = fixedToolWindow(i);
            if (tool)
                tool->MoveWindow(cell.left, cell.top, cell.Width(), cell.Height(), FALSE);
            advance(tool != nullptr);
        }
        BarItem *config = appState->configItem;
        if (config) {
            RECT r = cell;
            const int h = r.Height();
            // The preferences tool takes only the middle of its cell. The bottom is computed from
            // the top already moved: a cell from 0 to 40 gives 10 to 33.
            r.top += h / 4;
            r.bottom += (r.top - r.bottom) / 4;
            config->ItemRect = r;
            InvalidateRect(&cell, TRUE);
        }
        advance(config != nullptr);
    }
    for (BarItem *item : Items) {
        if (item->Shown)
            setItemRect(item, cell);
        advance(item->Shown != 0);
    }
}

void BarWindow::Relayout(int cx, int cy)
{
    // The cells follow the client area, which already has the size asked for.
    (void)cx;
    (void)cy;
    PlaceItems();
}

// Changes the proposed size to whole cells before the window takes it. A pure move has the width
// and height of LastRect and passes unchanged.
void BarWindow::OnWindowPosChanging(WINDOWPOS *pos)
{
    if (ProgrammaticMove || IsIconic() || !Ready || ListMode || pos->cx == 0 || pos->cy == 0 ||
        (pos->flags & SWP_NOSIZE))
        return;
    // OnMove also stores the parked position of a minimised bar. There is then no earlier
    // rectangle to compare with, so the size is fitted without moving an edge or the cursor.
    const bool known = LastRect.left != kMinimised && LastRect.top != kMinimised;
    bool widthChanged = true, heightChanged = true, leftMoved = false, topMoved = false;
    if (known) {
        widthChanged = pos->cx != LastRect.Width();
        heightChanged = pos->cy != LastRect.Height();
        leftMoved = pos->x != LastRect.left && LastRect.left < GetSystemMetrics(SM_CXSCREEN);
        topMoved = pos->y != LastRect.top && LastRect.top < GetSystemMetrics(SM_CYSCREEN);
        if (!widthChanged && !heightChanged)
            return;
    }
    int w = pos->cx, h = pos->cy;
    FitToCells(w, h);

    POINT cursor{};
    Window::GetCursorPos(&cursor);
    if (known) {
        // When the left edge moved, the right edge stays put. With LastRect from 100 to 340, a
        // fitted width of 300 gives x = 40; a fitted width still 240 puts x back to 100, so the
        // bar does not creep sideways. The cursor follows an edge that was snapped. The top edge
        // works the same way below.
        if (leftMoved) {
            if (w != LastRect.Width()) {
                pos->x = LastRect.right - w;
                cursor.x = pos->x;
                Window::SetCursorPos(cursor.x, cursor.y);
            } else {
                pos->x = LastRect.left;
            }
        } else if (widthChanged) {
            cursor.x = pos->x + w;
            Window::SetCursorPos(cursor.x, cursor.y);
        }
        if (topMoved) {
            if (h != LastRect.Height()) {
                pos->y = LastRect.bottom - h;
                cursor.y = pos->y;
                Window::SetCursorPos(cursor.x, cursor.y);
            } else {
                pos->y = LastRect.top;
            }
        } else if (heightChanged) {
            cursor.y = pos->y + h;
            Window::SetCursorPos(cursor.x, cursor.y);
        }
    }
    pos->cx = w;
    pos->cy = h;
    // Stores the snapped rectangle, so the next message of the same drag is compared with what the
    // window really gets.
    if (pos->x != kMinimised) {
        LastRect = RECT{pos->x, pos->y, pos->x + w, pos->y + h};
        copyToPopupRect(this);
    }
}

void BarWindow::OnSize(UINT, int, int)
{
    if (!Ready)
        return;
    PlaceItems();
    InvalidateTabs(this);
    // PlaceItems moves the tool windows without repainting them, so they are invalidated here.
    if (PopupGroup == 0)
        for (int i = 0; i < 3; ++i)
            if (platform::Window *tool = fixedToolWindow(i))
                tool->Invalidate(TRUE);
    rememberRect(this);
}

void BarWindow::OnGetMinMaxInfo(MINMAXINFO *info)
{
    if (appState->itemsCreated <= 0)
        return;
    // The smallest window holds one button cell; the 6 is the same margin that gridCellWidth and
    // gridCellHeight add.
    info->ptMinTrackSize.x = TabRows * TabColumnWidth + 2 * GetSystemMetrics(SM_CXFRAME) + 6 +
                             appState->cellWidth;
    info->ptMinTrackSize.y = 2 * GetSystemMetrics(SM_CYFRAME) + 6 + appState->cellHeight +
                             appState->titleHeight + CaptionHeight + TabRowHeight;
}

void BarWindow::OnMove(int, int)
{
    if (ProgrammaticMove)
        return;
    GetWindowRect(&LastRect);
    // A popup bar that is only moved gets no WM_SIZE, yet its group item keeps its place.
    if (Ready && LastRect.left != kMinimised && !IsIconic())
        copyToPopupRect(this);
}

void BarWindow::OnDisplayChange(int bitsPerPixel, int, int)
{
    // This display has one plane; only the depth can change.
    if (bitsPerPixel == appState->screenBitsPixel)
        return;
    appState->screenBitsPixel = bitsPerPixel;
    for (BarWindow *bar : appState->bars)
        for (BarItem *item : bar->Items)
            bar->InvalidateRect(&item->ItemRect, TRUE);
}

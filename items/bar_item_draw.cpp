/*
 * Paints one bar item into the bar's device context. Draw moves the origin into the item's cell,
 * so everything after that uses cell-local coordinates, and layers the icon, bevel, selection
 * frame, title, note count, running marker and outline in that order; later steps may paint over
 * earlier ones. The context is saved first and restored last, so nothing set here reaches the next
 * item. DrawTransparent supplies the running marker by building the masked result off screen.
 */
#include "items/bar_item.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "launch/item_icon.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"
#include "platform/gdi/sys_colors.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

using namespace platform;

namespace {

Pen *stockPen(int index)
{
    return static_cast<Pen *>(GetStockObject(index));
}

// Tries the one-pass IconBlt first and falls back to two stretched blits through a memory context
// when it returns false. Nothing is drawn unless both the colour and the mask bitmap exist.
void drawIcon(DeviceContext *dc, const BarItem *item, int edge)
{
    const ItemBitmaps &bitmaps = DrawingBitmaps(item);
    if (!bitmaps.colour || !bitmaps.mask)
        return;
    int srcHeight = 32, destWidth = edge, destHeight = edge;
    // The Config image is twice as wide as it is high: 32 by 16 in the source, and with iconPixels
    // 32 also 32 by 16 on the bar. It ignores edge, so list mode does not shrink it.
    if (item->Kind == ToolKind::Config) {
        srcHeight = 16;
        destWidth = appState->iconPixels;
        destHeight = appState->iconPixels / 2;
    }
    // Every paint draws every item: unstretched, the two blits below are one pass.
    if (dc->IconBlt(2, 2, destWidth, destHeight, *bitmaps.mask, *bitmaps.colour, 32, srcHeight))
        return;
    DeviceContext mem;
    if (!mem.CreateCompatibleDC(dc)) {
        MessageBox(item->Owner, QStringLiteral("Error creating bitmap DC"), QStringLiteral("Icon"),
                   MB_OK);
        return;
    }
    Bitmap *old = mem.SelectObject(bitmaps.mask.get());
    // The mask must go first: AND keeps the background where the mask is white and blackens it
    // where the mask is black. The XOR below then puts the colours into the blackened area, and
    // black colour pixels leave the background alone.
    dc->StretchBlt(2, 2, destWidth, destHeight, &mem, 0, 0, 32, srcHeight, SRCAND);
    mem.SelectObject(bitmaps.colour.get());
    dc->StretchBlt(2, 2, destWidth, destHeight, &mem, 0, 0, 32, srcHeight, SRCINVERT);
    if (old)
        mem.SelectObject(old);
    if (!mem.DeleteDC())
        MessageBox(item->Owner, QStringLiteral("Error deleting bitmap DC"), QStringLiteral("Icon"),
                   MB_OK);
}

}  // namespace

void BarItem::Draw(DeviceContext *dc)
{
    if (Shown != 1 || !dc)
        return;
    // One pixel on each side is kept for the black outline. A cell 40 wide gives w = 38: the
    // contents use 0 to 37 and the outline falls on -1 and 38.
    const int w = ItemRect.Width() - 2;
    const int h = ItemRect.Height() - 2;
    const bool listMode = Owner && Owner->ListMode;
    const int edge = listMode ? 16 : appState->iconPixels;
    const bool running = RunningCount > 0 && appState->trackApps;

    // Every cell sets its own origin; the bar's context goes back to its state afterwards.
    const int saved = dc->SaveDC();
    dc->SetViewportOrg(ItemRect.left + 1, ItemRect.top + 1);
    dc->SetTextAlign(TA_LEFT);

    drawIcon(dc, this, edge);

    Pen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    Pen *white = stockPen(WHITE_PEN);
    // Light on the top and left edges looks raised. Swapping the two pens makes the cell look
    // sunken, which marks a pressed item and also a running one.
    Pen *light = white, *dark = &shadow;
    if (Pressed || running) {
        light = &shadow;
        dark = white;
    }
    Pen *oldPen = dc->SelectObject(stockPen(BLACK_PEN));
    dc->MoveTo(0, h - 1);
    dc->LineTo(w, h - 1);
    dc->LineTo(w, 0);
    dc->SelectObject(light);
    dc->MoveTo(0, 0);
    dc->LineTo(w, 0);
    dc->MoveTo(0, 0);
    dc->LineTo(0, h - 1);
    dc->MoveTo(1, 1);
    dc->LineTo(w - 1, 1);
    dc->MoveTo(1, 1);
    dc->LineTo(1, h - 2);
    dc->SelectObject(dark);
    dc->MoveTo(0, h - 1);
    dc->LineTo(w - 1, h - 1);
    // LineTo leaves out its end point, so the line runs to -1 to include row 0. This also turns
    // the top right corner dark, over the light line drawn before.
    dc->LineTo(w - 1, -1);
    dc->MoveTo(1, h - 2);
    dc->LineTo(w - 2, h - 2);
    dc->LineTo(w - 2, 0);

    // The frame starts at 2 because the bevel takes up pixels 0 and 1.
    if (Selected) {
        Brush red(RGB(255, 0, 0));
        dc->FrameRect(RECT{2, 2, w - 2, h - 2}, &red);
    }

    if (appState->showTitles == 1 || appState->showTitles == 3 || listMode) {
        dc->SetBkMode(TRANSPARENT);
        Font *oldFont = appState->titleFontObj ? dc->SelectObject(appState->titleFontObj.get())
                                               : nullptr;
        dc->SetTextColor(appState->tFontColor);
        // The clip keeps a long title inside its own cell; list mode widens it to 3000 below,
        // because there the title runs on to the right of the icon.
        RECT clip{1, 0, appState->cellWidth - 2, 300};
        if (!listMode) {
            dc->SetTextAlign(TA_CENTER);
            // With TA_CENTER the x value is the middle of the text: a cellWidth of 40 centres it
            // on 21.
            dc->ExtTextOut(appState->cellWidth / 2 + 1, appState->cellHeight + 4, ETO_CLIPPED,
                           &clip, Name);
        } else {
            clip.right = 3000;
            dc->SetTextAlign(TA_LEFT);
            dc->ExtTextOut(appState->iconPixels + 6, 2, ETO_CLIPPED, &clip, Name);
        }
        dc->SetTextColor(RGB(0, 0, 0));
        if (oldFont)
            dc->SelectObject(oldFont);
    }

    if (TheApp.contains(QLatin1String("QORNOTE"))) {
        Font *oldFont = appState->largeFontObj ? dc->SelectObject(appState->largeFontObj.get())
                                               : nullptr;
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(0, 0, 255));
        dc->SetTextAlign(TA_LEFT);
        const QString count = QString::number(qsizetype(appState->noteWindows.size()));
        const SIZE extent = dc->GetTextExtent(count);
        // Centres the number over the icon. With w = 38 and text 10 wide it starts at 14; a number
        // wider than the cell starts at 1 instead of going negative.
        dc->TextOut(std::max(1, int((w - extent.cx) / 2)),
                    std::max(1, int((appState->iconPixels - extent.cy + 4) / 2)), count);
        dc->SetBkMode(OPAQUE);
        dc->SetTextColor(RGB(0, 0, 0));
        if (oldFont)
            dc->SelectObject(oldFont);
    }

    // shadow is local to this call, so it must not stay selected when it is destroyed.
    dc->SelectObject(oldPen);

    if (running && pageBitmap && !pageBitmap->isNull())
        DrawTransparent(dc, pageBitmap, 2, h - 2 - 16, RGB(255, 0, 0));

    dc->FrameRect(RECT{-1, -1, w + 1, h + 1}, static_cast<Brush *>(GetStockObject(BLACK_BRUSH)));
    dc->RestoreDC(saved);
}

// Copies bitmap to x, y but leaves the destination visible wherever the bitmap has the transparent
// colour. The caller's bitmap is altered on the way and put back at the end, so it must not be
// selected into another context; in that case nothing is drawn.
void DrawTransparent(DeviceContext *dc, Bitmap *bitmap, int x, int y, COLORREF transparent)
{
    if (!dc || !bitmap || bitmap->isNull())
        return;
    BITMAP info;
    if (!bitmap->GetBitmap(&info))
        return;
    POINT size{info.bmWidth, info.bmHeight};
    dc->DPtoLP(&size);
    const int cx = size.x, cy = size.y;

    DeviceContext source, save, back, object, work;
    if (!source.CreateCompatibleDC(dc) || !save.CreateCompatibleDC(dc) ||
        !back.CreateCompatibleDC(dc) || !object.CreateCompatibleDC(dc) ||
        !work.CreateCompatibleDC(dc))
        return;
    // A bitmap sits in one context at a time.
    if (bitmap->selectedInto())
        return;
    Bitmap *sourceOld = source.SelectObject(bitmap);
    if (!sourceOld)
        return;
    source.SetMapMode(dc->GetMapMode());

    Bitmap backBits, objectBits, workBits, saveBits;
    // One bit per pixel: these two hold the mask and its inverse.
    backBits.CreateBitmap(cx, cy, 1, 1, nullptr);
    objectBits.CreateBitmap(cx, cy, 1, 1, nullptr);
    workBits.CreateCompatibleBitmap(dc, cx, cy);
    saveBits.CreateCompatibleBitmap(dc, cx, cy);
    Bitmap *backOld = back.SelectObject(&backBits);
    Bitmap *objectOld = object.SelectObject(&objectBits);
    Bitmap *workOld = work.SelectObject(&workBits);
    Bitmap *saveOld = save.SelectObject(&saveBits);

    // Keeps the original pixels, because the AND into source below blackens part of the caller's
    // bitmap.
    save.BitBlt(0, 0, cx, cy, &source, 0, 0, SRCCOPY);
    const COLORREF oldBk = source.SetBkColor(transparent);
    object.BitBlt(0, 0, cx, cy, &source, 0, 0, SRCCOPY);   // transparent pixels white
    // GDI expands a one-bit bitmap with the target's text and background colours. Left at the
    // transparent colour, the background would tint the AND into source below.
    source.SetBkColor(oldBk);
    back.BitBlt(0, 0, cx, cy, &object, 0, 0, NOTSRCCOPY);
    work.BitBlt(0, 0, cx, cy, dc, x, y, SRCCOPY);
    // work now holds the destination under the transparent pixels and black elsewhere; the next
    // step makes source the opposite, so that OR can join the two without mixing colours.
    work.BitBlt(0, 0, cx, cy, &object, 0, 0, SRCAND);
    source.BitBlt(0, 0, cx, cy, &back, 0, 0, SRCAND);
    work.BitBlt(0, 0, cx, cy, &source, 0, 0, SRCPAINT);
    dc->BitBlt(x, y, cx, cy, &work, 0, 0, SRCCOPY);
    source.BitBlt(0, 0, cx, cy, &save, 0, 0, SRCCOPY);

    // The bitmaps were declared after the contexts and are destroyed before them, so they have to
    // be deselected first.
    if (backOld) back.SelectObject(backOld);
    if (objectOld) object.SelectObject(objectOld);
    if (workOld) work.SelectObject(workOld);
    if (saveOld) save.SelectObject(saveOld);
    source.SelectObject(sourceOld);
}

/*
 * Paints a bar and loads its background picture. OnEraseBkgnd tiles the main bar's bitmap over
 * whichever bar is being erased; OnPaint then draws the tab strip, the config item and the items
 * of the current group. drawGroupTabs measures and wraps the tabs, records where each one ends and
 * has DrawTab draw the outlines. SetBackground loads a file through LoadBitmapFile, and
 * bitmapFromFileBytes checks its header before anything is decoded. The picture and its size are
 * kept on the main bar alone, so a change ends with RepaintAllBars.
 */
#include "bar/bar_paint.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "bar/bar_layout.h"
#include "bar/group_tabs.h"
#include "items/bar_item.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/raster_op.h"
#include "platform/gdi/stock_objects.h"
#include "platform/gdi/sys_colors.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>

using namespace platform;

namespace {

// Pictures beyond these are not backgrounds of a bar; refusing them keeps a damaged or hostile
// header from asking for gigabytes.
constexpr qint64 kMaxFileBytes = 256ll << 20;
// Each side may pass and the area still fail: 32767 x 512 is just within 16 << 20 = 16777216
// pixels, 32767 x 513 is over.
constexpr qint64 kMaxSide = 32767;
constexpr qint64 kMaxPixels = 16ll << 20;

uint32_t u32(const QByteArray &b, int at)
{
    // Copied bytewise because fields such as the one at offset 10 are not aligned to 4 bytes.
    // There is no bounds check here, so the caller must have made sure that at + 4 lies within the
    // data.
    uint32_t v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}
uint16_t u16(const QByteArray &b, int at)
{
    uint16_t v;
    std::memcpy(&v, b.constData() + at, 2);
    return v;
}

void polyline(DeviceContext *dc, std::initializer_list<POINT> points)
{
    // The list must hold at least one point. LineTo leaves the pen position at its end, from where
    // DrawTab goes on with lineTo in another colour.
    auto it = points.begin();
    dc->MoveTo(*it);
    for (++it; it != points.end(); ++it)
        dc->LineTo(*it);
}
void lineTo(DeviceContext *dc, std::initializer_list<POINT> points)
{
    for (const POINT &p : points)
        dc->LineTo(p);
}

// The 32 x 32 colour image and monochrome mask of the program icon, as an item keeps its own.
void iconBitsOf(const QImage &icon, std::vector<BYTE> &colour, std::vector<BYTE> &mask)
{
    const QImage image = icon.isNull()
                             ? QImage()
                             : icon.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
    // Starts out fully transparent, with no colour and each mask bit set, so a null icon draws
    // nothing. The mask has 32 rows of 4 bytes.
    colour.assign(32 * 32 * 4, 0);
    mask.assign(128, 0xFF);
    if (image.isNull())
        return;
    for (int y = 0; y < 32; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < 32; ++x) {
            // The mask knows only on and off, so pixels less than half opaque are left out. Their
            // colour stays 0, which the XOR in drawTabIcon needs to leave the background alone.
            if (qAlpha(line[x]) < 128)
                continue;
            // A cleared bit marks an opaque pixel, the leftmost pixel being the highest bit. For x
            // = 10, y = 2 it is bit 0x20 of byte 9.
            mask[y * 4 + x / 8] &= BYTE(~(0x80 >> (x % 8)));
            BYTE *p = &colour[(y * 32 + x) * 4];
            p[0] = BYTE(qBlue(line[x]));
            p[1] = BYTE(qGreen(line[x]));
            p[2] = BYTE(qRed(line[x]));
            p[3] = 0xFF;
        }
    }
}

void drawTabIcon(DeviceContext *dc, BarItem *groupItem, int x, int y)
{
    std::vector<BYTE> colourBits, maskBits;
    int bitsPixel = 32;
    if (groupItem) {
        colourBits = groupItem->IconBits;
        maskBits = groupItem->MaskBits;
        bitsPixel = groupItem->IconBitsPixel;
        // A 32 x 32 image takes 128 bytes per bit of depth, so 32 bits in one plane need 4096.
        // CreateBitmap reads that much regardless of the vector's length, so shorter data must not
        // reach it.
        if (maskBits.size() < 128 || bitsPixel <= 0 ||
            colourBits.size() < size_t(groupItem->IconPlanes) * bitsPixel * 128)
            return;
    } else {
        iconBitsOf(barIcon, colourBits, maskBits);
    }
    Bitmap mask, colour;
    if (!mask.CreateBitmap(32, 32, 1, 1, maskBits.data()) ||
        !colour.CreateBitmap(32, 32, 1, UINT(bitsPixel), colourBits.data()))
        return;
    DeviceContext mem;
    if (!mem.CreateCompatibleDC(dc))
        return;
    // A monochrome bitmap is drawn with the text colour for 0 bits and the background colour for 1
    // bits. Black and white make the AND below clear the icon's shape and keep the rest, ready for
    // the XOR with the colours.
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
    // Halving the icon then drops rows and columns instead of combining them, which would mix
    // neighbouring colours.
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    Bitmap *old = mem.SelectObject(&mask);
    dc->StretchBlt(x, y, 16, 16, &mem, 0, 0, 32, 32, SRCAND);
    mem.SelectObject(&colour);
    dc->StretchBlt(x, y, 16, 16, &mem, 0, 0, 32, 32, SRCINVERT);
    // The bitmaps are destroyed before this function is left, so neither may still be selected.
    mem.SelectObject(old);
    dc->SetStretchBltMode(oldMode);
    dc->SetBkColor(oldBk);
    dc->SetTextColor(oldText);
}

}  // namespace

void DrawTab(DeviceContext *dc, const SIZE *label, int end, int start, Pen *shadowPen,
             BarItem *groupItem, int row, int state)
{
    BarWindow *bar = appState->barWindow;
    if (!bar || !dc)
        return;
    const bool left = bar->FolderTabs == 2;
    const int H = label ? int(label->cy) : 0;
    // Rows count from 1, so row 1 starts at 0. T applies to tabs at the top and L to tabs at the
    // left.
    const int T = (row - 1) * bar->TabRowHeight;
    const int L = (row - 1) * bar->TabColumnWidth;
    int E = end, S = start;
    auto *black = GetStockObject(BLACK_PEN);
    auto *white = GetStockObject(WHITE_PEN);
    Pen *oldPen = dc->currentPen();

    // States 0 and 1 draw the tab itself, states 1 and 3 the base line. The selected tab gets
    // both; 3 is for a row without it.
    if (state == 0 || state == 1) {
        if (appState->tabIcons) {
            if (left)
                drawTabIcon(dc, groupItem, L + 5, E - 16);
            else
                drawTabIcon(dc, groupItem, S - 4, T + 5);
        }
        if (!left) {
            dc->SelectObject(black);
            // With S = 10, E = 80, T = 0 and H = 16 the outline rises from (69, 19) to (69, 5),
            // slants to (64, 0), crosses to (5, 0), slants to (0, 5) and falls to (0, 19). The
            // grey and white lines follow one and two pixels inside it.
            polyline(dc, {{E - 11, T + H + 3}, {E - 11, T + 5}, {E - 16, T}, {S - 5, T},
                          {S - 10, T + 5}, {S - 10, T + H + 3}});
            dc->SelectObject(shadowPen);
            polyline(dc, {{E - 12, T + H + 2}, {E - 12, T + 5}, {E - 16, T + 1}});
            dc->SelectObject(white);
            // Goes on from (E - 16, T + 1), where the grey line ended, so the highlight along the
            // top needs no starting point.
            lineTo(dc, {{S - 5, T + 1}, {S - 9, T + 5}, {S - 9, T + H + 3}});
            dc->SelectObject(shadowPen);
            polyline(dc, {{E - 13, T + H + 2}, {E - 13, T + 5}, {E - 16, T + 2}});
            dc->SelectObject(white);
            polyline(dc, {{E - 17, T + 2}, {S - 5, T + 2}, {S - 8, T + 5}, {S - 8, T + H + 3}});
        } else {
            dc->SelectObject(black);
            // The same shape with the axes exchanged: the tab is open to the right and runs from S
            // + 4 down to E + 4.
            polyline(dc, {{L + H + 2, E + 4}, {L + 5, E + 4}, {L, E - 1}, {L, S + 9},
                          {L + 5, S + 4}, {L + H, S + 4}});
            dc->SelectObject(shadowPen);
            polyline(dc, {{L + H + 2, E + 3}, {L + 5, E + 3}, {L + 1, E - 1}});
            dc->SelectObject(white);
            lineTo(dc, {{L + 1, S + 9}, {L + 5, S + 5}, {L + H + 3, S + 5}});
            dc->SelectObject(shadowPen);
            polyline(dc, {{L + H + 2, E + 2}, {L + 5, E + 2}, {L + 2, E - 1}});
            dc->SelectObject(white);
            polyline(dc, {{L + 2, E}, {L + 2, S + 9}, {L + 5, S + 6}, {L + H + 3, S + 6}});
        }
    }

    if (state == 1 || state == 3) {
        // Moves the gap for the tab off the strip. The two pieces of the base line then meet
        // outside the visible area and it runs unbroken from end to end.
        if (state == 3)
            E = S = -10;
        // Drawn in the button colour over the base line below the selected tab, which opens the
        // tab towards the items. The base line reaches to 3000 and is clipped at the window's
        // edge.
        Pen face(PS_SOLID, 3, GetSysColor(COLOR_BTNFACE));
        if (!left) {
            const int y = T + H + 3;
            dc->SelectObject(black);
            polyline(dc, {{S - 10, y}, {0, y}});
            polyline(dc, {{E - 11, y}, {3000, y}});
            dc->SelectObject(white);
            for (int yy : {y + 1, y + 2}) {
                polyline(dc, {{S - 10, yy}, {0, yy}});
                polyline(dc, {{E - 10, yy}, {3000, yy}});
            }
            dc->SelectObject(&face);
            polyline(dc, {{S - 9, y + 2}, {E - 11, y + 2}});
            polyline(dc, {{S - 9, y + 1}, {E - 11, y + 1}});
        } else {
            const int x = L + H + 3;
            dc->SelectObject(black);
            polyline(dc, {{x, S + 4}, {x, 0}});
            polyline(dc, {{x, E + 4}, {x, 3000}});
            dc->SelectObject(white);
            for (int xx : {x + 1, x + 2}) {
                polyline(dc, {{xx, S + 6}, {xx, 0}});
                polyline(dc, {{xx, E + 4}, {xx, 3000}});
            }
            dc->SelectObject(&face);
            polyline(dc, {{x + 1, S + 6}, {x + 1, E + 2}});
        }
        dc->SelectObject(oldPen);   // before the face pen goes
    }
    dc->SelectObject(oldPen);
}

void drawGroupTabs(BarWindow *bar, DeviceContext &dc)
{
    // Rebuilt with each painting. The three lists run in parallel: entry i of each describes the
    // same tab, so they must be filled together.
    bar->TabEnds.clear();
    bar->TabGroups.clear();
    bar->TabRowOf.clear();
    Font *oldFont = appState->tabFontObj ? dc.SelectObject(appState->tabFontObj.get()) : nullptr;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    Pen shadow(PS_SOLID, 1, RGB(140, 140, 140));
    const bool left = bar->FolderTabs == 2;
    const bool icons = appState->tabIcons;
    RECT client;
    bar->GetClientRect(&client);

    // Measured after the tab font has been selected, as the text extents below are.
    const int pad = tabPad(dc);
    int pos = 10, start = 10, row = 1, onRow = 0;
    bool needBase = true;
    SIZE size{};
    BarItem *lastItem = nullptr;
    const std::vector<GroupTab> tabs = groupTabSequence(bar);
    for (size_t i = 0; i < tabs.size(); ++i) {
        const GroupTab &tab = tabs[i];
        size = dc.GetTextExtent(tab.label);
        // Makes room for the 16-pixel icon, and DrawTab takes its H from here: 16-pixel text
        // counts as 20.
        if (icons)
            size.cy = std::max<LONG>(size.cy, 20);
        pos += tabAdvance(int(size.cx), pad, bar->FolderTabs, icons);
        const int rowLength = left ? int(client.bottom) : int(client.right);
        // A row takes at least one tab, so a label longer than the strip cannot wrap for ever.
        // Once the rows found by FitToCells are used up, the remaining tabs stay in the last one.
        if (rowLength < pos && onRow > 0 && row < bar->TabRows) {
            if (needBase)
                DrawTab(&dc, &size, pos, start, &shadow, lastItem, row, 3);
            pos = 10;
            start = 10;
            ++row;
            onRow = 0;
            needBase = true;
            // The tab has not been placed yet, so the loop has to meet it again in the new row. At
            // least one tab came before it, so i is not 0 here.
            --i;
            continue;
        }
        ++onRow;
        // At the top the right edge is drawn at pos - 11, so pos - 10 is the first pixel after the
        // tab.
        bar->TabEnds.push_back(WORD(left ? pos : pos - 10));
        bar->TabRowOf.push_back(WORD(row));
        bar->TabGroups.push_back(WORD(tab.group));
        const bool selected = tab.group == bar->CurrentGroup;
        if (selected)
            needBase = false;
        DrawTab(&dc, &size, pos, start, &shadow, tab.item, row, selected ? 1 : 0);

        dc.SetTextColor(appState->tabFontColor);
        // Labels at the left read upwards, so their text starts from the lower end; pos - 20
        // leaves room for the icon below it.
        if (!left)
            dc.TextOut(icons ? start + 16 : start - 4, (row - 1) * bar->TabRowHeight + 3,
                       tab.label);
        else
            dc.TextOut((row - 1) * bar->TabColumnWidth + 3, icons ? pos - 20 : pos - 2, tab.label);
        dc.SetTextColor(RGB(0, 0, 0));
        start = pos;
        lastItem = tab.item;
    }
    // The last row has no wrap to complete it. A strip without tabs also gets its base line here,
    // with a size of 0.
    if (needBase)
        DrawTab(&dc, &size, pos, start, &shadow, lastItem, row, 3);
    dc.SetBkMode(oldMode);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void BarWindow::OnPaint()
{
    // Only the main bar takes the lock. It is declared before the paint context and so is released
    // after it.
    std::unique_lock<std::recursive_mutex> lock(stateLock, std::defer_lock);
    const bool mainBar = PopupGroup == 0;
    if (mainBar)
        lock.lock();
    // Created even for a minimised bar, because it is what validates the window; without it
    // Windows would go on sending paint messages.
    PaintDC dc(this);
    if (IsIconic())
        return;
    if (mainBar && (FolderTabs == 1 || FolderTabs == 2))
        drawGroupTabs(this, dc);
    if (mainBar && appState->configItem)
        appState->configItem->Draw(&dc);
    for (BarItem *item : Items)
        if (item->BelongsTo == CurrentGroup || item->ShowAlways == 1)
            item->Draw(&dc);
}

BOOL BarWindow::OnEraseBkgnd(DeviceContext &dc)
{
    BarWindow *main = appState->barWindow;
    // The loops below step by the picture's size, so a width or height of 0 would keep them from
    // ending.
    if (main && main->BackgroundBitmap && main->BackgroundWidth > 0 &&
        main->BackgroundHeight > 0) {
        DeviceContext mem;
        if (mem.CreateCompatibleDC(&dc)) {
            Bitmap *old = mem.SelectObject(main->BackgroundBitmap);
            if (old) {
                RECT client;
                GetClientRect(&client);
                // A picture 200 wide in a client area of 500 is drawn at 0, 200 and 400, the last
                // copy being clipped.
                for (int y = 0; y < client.bottom; y += main->BackgroundHeight)
                    for (int x = 0; x < client.right; x += main->BackgroundWidth)
                        dc.BitBlt(x, y, main->BackgroundWidth, main->BackgroundHeight, &mem, 0,
                                  0, SRCCOPY);
                mem.SelectObject(old);
                return 1;
            }
        }
    }
    return Window::OnEraseBkgnd(dc);
}

void RepaintAllBars()
{
    for (BarWindow *bar : appState->bars)
        bar->Invalidate(TRUE);
    // The tools are windows of their own and are invalidated separately.
    for (int i = 0; i < 3; ++i)
        if (platform::Window *tool = fixedToolWindow(i))
            tool->Invalidate(TRUE);
}

void SetBackground(const QString &path)
{
    BarWindow *bar = appState->barWindow;
    if (!bar)
        return;
    delete bar->BackgroundBitmap;
    bar->BackgroundBitmap = nullptr;
    // The path is kept even if loading fails. The picture then has size 0, and the bars are erased
    // in the default way.
    bar->Background = path;
    int width = 0, height = 0;
    bar->BackgroundBitmap = LoadBitmapFile(nullptr, path, &width, &height);
    bar->BackgroundWidth = bar->BackgroundBitmap ? width : 0;
    bar->BackgroundHeight = bar->BackgroundBitmap ? height : 0;
    RepaintAllBars();
}

void ClearBackground()
{
    BarWindow *bar = appState->barWindow;
    if (!bar)
        return;
    delete bar->BackgroundBitmap;
    bar->BackgroundBitmap = nullptr;
    bar->BackgroundWidth = 0;
    bar->BackgroundHeight = 0;
    bar->Background.clear();
    RepaintAllBars();
}

std::unique_ptr<Bitmap> bitmapFromFileBytes(const QByteArray &fileBytes, int *width, int *height)
{
    // Cleared first, so that each early return leaves 0 x 0 behind.
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    const qint64 size = fileBytes.size();
    // The file header of 14 bytes and the smallest info header of 12 must be there before any
    // field is read.
    if (size < 14 + 12)
        return nullptr;
    const qint64 offset = u32(fileBytes, 10);
    const qint64 headerSize = u32(fileBytes, 14);
    // The pixels must start behind both headers and within the file; a 40-byte header needs an
    // offset of at least 54. The values are held in 64 bits, so a huge header size cannot wrap
    // round.
    if (headerSize < 12 || 14 + headerSize > offset || offset > size)
        return nullptr;
    qint64 w = 0, h = 0;
    int bitCount = 0;
    uint32_t compression = 0;
    // The 12-byte header stores its sizes as unsigned 16-bit numbers, the longer ones as signed
    // 32-bit numbers.
    if (headerSize == 12) {
        w = u16(fileBytes, 18);
        h = u16(fileBytes, 20);
        bitCount = u16(fileBytes, 24);
    } else {
        if (headerSize < 40)
            return nullptr;
        w = int32_t(u32(fileBytes, 18));
        h = int32_t(u32(fileBytes, 22));
        bitCount = u16(fileBytes, 28);
        compression = u32(fileBytes, 30);
    }
    // A negative height means that the rows are stored from the top down. Only its magnitude
    // matters for the checks, and 64 bits can negate even the lowest 32-bit value.
    h = h < 0 ? -h : h;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
        return nullptr;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return nullptr;
    // Uncompressed rows must all be there.
    if (compression == 0 || compression == 3) {
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 =
        // 16 bytes, so 10 rows need 160.
        const qint64 rowBytes = (w * bitCount + 31) / 32 * 4;
        if (rowBytes * h > size - offset)
            return nullptr;
    }
    // The type mark is not required of the file; the decoder wants it.
    QByteArray bytes = fileBytes;
    bytes[0] = 'B';
    bytes[1] = 'M';
    const QImage image = QImage::fromData(bytes, "BMP");
    // The limits were applied to the header's numbers, so a decoded image of another size is
    // refused.
    if (image.isNull() || image.width() != w || image.height() != h)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    if (!bitmap->CreateFromImage(image))
        return nullptr;
    if (width)
        *width = image.width();
    if (height)
        *height = image.height();
    return bitmap;
}

Bitmap *LoadBitmapFile(DeviceContext *, const QString &path, int *width, int *height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    QFile file(path);
    // The size is tested before readAll, so a file above 256 MB is never brought into memory.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return nullptr;
    const QByteArray bytes = file.readAll();
    // The caller becomes the owner; SetBackground keeps the bitmap on the main bar and deletes it
    // before the next one is loaded.
    return bitmapFromFileBytes(bytes, width, height).release();
}

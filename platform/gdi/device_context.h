#pragma once
// A device context over a raster image with the drawing rules of the classic GDI: lines leave
// out their end point, rectangles exclude their right and bottom edges, logical coordinates map
// to pixels through a window/viewport pair with integer arithmetic that truncates toward zero,
// and blits combine source, destination and brush by ternary raster operation.
//
// Pixels are 32-bit words (0xAARRGGBB in memory order B, G, R, A); drawing works on the colour
// bits and leaves every touched pixel opaque. Pens, brushes, fonts and bitmaps belong to the
// caller; the context only points at the ones selected into it, as GDI does.
#include "platform/gdi/gdi_constants.h"
#include "platform/win_types.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

namespace platform {

class Bitmap;
class Brush;
class Font;
class GdiObject;
class Pen;
struct TEXTMETRIC;

class DeviceContext {
public:
    // A context that draws on target. Targets of another pixel format are converted to
    // Format_ARGB32_Premultiplied first.
    explicit DeviceContext(QImage &target);
    // A context with no surface yet: CreateCompatibleDC and then SelectObject of a Bitmap.
    DeviceContext();
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext &) = delete;
    DeviceContext &operator=(const DeviceContext &) = delete;

    // A memory context for bitmaps; like GDI it starts on a 1 x 1 monochrome bitmap until a
    // bitmap is selected. reference may be null.
    bool CreateCompatibleDC(DeviceContext *reference);
    bool DeleteDC();
    bool isValid() const;
    // A memory context on a monochrome bitmap (its default bitmap is one).
    bool isMonochrome() const;
    // The image drawn on (null for a context without a surface).
    QImage *target() const { return m_target; }

    // ---------------------------------------------------------------- objects
    // Each returns the object selected before (never null for a valid context).
    Pen *SelectObject(Pen *pen);
    Brush *SelectObject(Brush *brush);
    Font *SelectObject(Font *font);
    // Memory contexts only; returns null when the bitmap cannot be selected.
    Bitmap *SelectObject(Bitmap *bitmap);
    GdiObject *SelectObject(GdiObject *object);
    GdiObject *SelectStockObject(int index);
    Pen *currentPen() const { return m_state.pen; }
    Brush *currentBrush() const { return m_state.brush; }
    Font *currentFont() const { return m_state.font; }
    Bitmap *currentBitmap() const { return m_bitmap; }

    // ---------------------------------------------------------------- attributes
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int mode);   // TRANSPARENT or OPAQUE
    int GetBkMode() const { return m_state.bkMode; }
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const { return m_state.textAlign; }
    int SetROP2(int mode);
    int GetROP2() const { return m_state.rop2; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_state.stretchMode; }
    int SetPolyFillMode(int mode);
    POINT SetBrushOrg(int x, int y);   // device coordinates, as GDI
    int GetDeviceCaps(int index) const;

    // ---------------------------------------------------------------- mapping
    int SetMapMode(int mode);
    int GetMapMode() const { return m_state.mapMode; }
    POINT SetViewportOrg(int x, int y);
    POINT OffsetViewportOrg(int dx, int dy);
    POINT GetViewportOrg() const { return m_state.viewportOrg; }
    POINT SetWindowOrg(int x, int y);
    POINT GetWindowOrg() const { return m_state.windowOrg; }
    // Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC; isotropic mode shrinks the
    // viewport extent on one axis so that a logical unit is as wide as it is high.
    SIZE SetWindowExt(int cx, int cy);
    SIZE GetWindowExt() const { return m_state.windowExt; }
    SIZE SetViewportExt(int cx, int cy);
    SIZE GetViewportExt() const { return m_state.viewportExt; }
    void LPtoDP(POINT *points, int count = 1) const;
    void DPtoLP(POINT *points, int count = 1) const;
    void LPtoDP(RECT *rect) const;
    void DPtoLP(RECT *rect) const;
    void LPtoDP(SIZE *size) const;
    void DPtoLP(SIZE *size) const;

    // ---------------------------------------------------------------- clipping and state
    // Logical coordinates; the result is the region type (NULLREGION when nothing is left).
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT &rect) { return IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom); }
    // Removes the clipping added by IntersectClipRect (back to the context's own bounds).
    int SelectClipRgn(std::nullptr_t);
    int GetClipBox(RECT *rect) const;   // logical coordinates
    int SaveDC();   // returns the level (1, 2, ...), 0 on failure
    // level > 0 restores that saved level, level < 0 goes back that many levels.
    bool RestoreDC(int level);

    // ---------------------------------------------------------------- lines and shapes
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    POINT GetCurrentPosition() const { return m_state.position; }
    // Draws from the current position up to but excluding (x, y), which becomes the position.
    bool LineTo(int x, int y);
    bool LineTo(POINT p) { return LineTo(p.x, p.y); }
    bool Polyline(const POINT *points, int count);
    bool Polygon(const POINT *points, int count);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const RECT &r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const RECT &r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    COLORREF SetPixel(int x, int y, COLORREF color);   // CLR_INVALID outside the clip
    COLORREF GetPixel(int x, int y) const;            // CLR_INVALID outside the surface

    // ---------------------------------------------------------------- rectangles
    bool FillRect(const RECT &rect, Brush *brush);
    bool FrameRect(const RECT &rect, Brush *brush);
    bool InvertRect(const RECT &rect);
    // The dotted focus outline, drawn by inverting: drawing it twice removes it.
    void DrawFocusRect(const RECT &rect);
    // Fills with a colour; as in the classic class library this leaves the colour as the
    // background colour of the context.
    void FillSolidRect(const RECT &rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // Top and left edges in topLeft, right and bottom edges in bottomRight, one pixel wide.
    void Draw3dRect(const RECT &rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    bool PatBlt(int x, int y, int width, int height, DWORD rop);

    // ---------------------------------------------------------------- blits
    bool BitBlt(int x, int y, int width, int height, const DeviceContext *source, int xSrc,
                int ySrc, DWORD rop);
    bool StretchBlt(int x, int y, int width, int height, const DeviceContext *source, int xSrc,
                    int ySrc, int srcWidth, int srcHeight, DWORD rop);
    // An icon's two blits in one pass: the pixels of StretchBlt SRCAND from a fresh memory
    // context holding mask (monochrome), then SRCINVERT from one holding colour, both from
    // (0, 0). Only where neither is stretched or flipped, onto a colour surface; otherwise (or
    // with the shortcuts off) it draws nothing and returns false, and the two blits are to be
    // made.
    bool IconBlt(int x, int y, int width, int height, const Bitmap &mask, const Bitmap &colour,
                 int srcWidth, int srcHeight);

    // ---------------------------------------------------------------- text
    bool TextOut(int x, int y, const QString &text);
    bool ExtTextOut(int x, int y, UINT options, const RECT *rect, const QString &text);
    // Returns the height of the text drawn (or measured with DT_CALCRECT), 0 on failure.
    int DrawText(const QString &text, RECT *rect, UINT format);
    SIZE GetTextExtent(const QString &text) const;
    bool GetTextMetrics(TEXTMETRIC *metrics) const;

    // Solid runs, unstretched blits and the like take shortcuts that give the same pixels as
    // the general per-pixel routines; off, every context uses the general routines (so that
    // the two can be compared).
    static void useFastPaths(bool on);

protected:
    // Starts drawing on target (for contexts made on a window's surface).
    void attachSurface(QImage *target) { attach(target); }
    // Clip of the context itself, in device coordinates (a paint context's invalid rectangle).
    void setBaseClip(const RECT &deviceRect);
    // Device rectangle covering everything drawn so far.
    RECT touchedBounds() const { return m_touched; }

private:
    struct State {
        Pen *pen = nullptr;
        Brush *brush = nullptr;
        Font *font = nullptr;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        UINT textAlign = TA_LEFT | TA_TOP;
        int rop2 = R2_COPYPEN;
        int stretchMode = BLACKONWHITE;
        int polyFillMode = ALTERNATE;
        POINT brushOrg;
        int mapMode = MM_TEXT;
        POINT windowOrg;
        POINT viewportOrg;
        SIZE windowExt{1, 1};
        SIZE viewportExt{1, 1};
        POINT position;
        RECT clip;   // device coordinates, within the base clip
    };

    friend class Bitmap;
    void attach(QImage *target);
    void releaseBitmap(Bitmap *bitmap);
    void adjustIsotropic();
    bool scaled() const { return m_state.mapMode != MM_TEXT; }
    RECT deviceRect(int left, int top, int right, int bottom) const;
    RECT normalizedDeviceRect(int left, int top, int right, int bottom) const;
    RECT clipped(const RECT &deviceRect) const;
    void markTouched(const RECT &deviceRect);
    uint32_t devicePixel(COLORREF color) const;
    uint32_t brushPixel(const Brush *brush, int x, int y) const;
    void fillDevice(const RECT &deviceRect, const Brush *brush, int rop2);
    void fillDeviceColor(const RECT &deviceRect, COLORREF color);
    void plotPixel(int x, int y, uint32_t color, int rop2);
    void cosmeticLine(POINT from, POINT to, bool includeEnd);
    void penLine(POINT from, POINT to);
    void strokePath(const std::vector<POINT> &devicePoints, bool closed);
    int penWidth() const;
    int deviceLength(int logical) const;
    qreal fontScale() const;
    Font *font() const;
    void quantize(const RECT &deviceRect);
    bool drawText(int x, int y, UINT options, const RECT *rect, const QString &text);
    bool blit(RECT dest, bool flipX, bool flipY, const DeviceContext *source, RECT src, DWORD rop);

    QImage *m_target = nullptr;
    std::unique_ptr<Bitmap> m_defaultBitmap;   // the 1 x 1 monochrome bitmap of a memory context
    Bitmap *m_bitmap = nullptr;
    bool m_valid = false;
    RECT m_baseClip;
    RECT m_touched;
    int m_styleStep = 0;   // position in the dash pattern of a styled pen
    State m_state;
    std::vector<State> m_saved;
};

}  // namespace platform

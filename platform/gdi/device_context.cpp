/*
 * Emulates a GDI drawing context on a QImage of 32-bit pixels. A drawing call takes logical
 * coordinates, the mapping turns them into device pixels, clipped() cuts them to the current clip
 * and the image, and a raster operation mixes the result in place. Wide lines, polygon fills and
 * ellipses go through a coverage mask painted by Qt; text is painted by Qt directly. Selected
 * objects, colours, mapping and clip sit in m_state, which SaveDC copies and RestoreDC puts back.
 * The drawing paths report the area they changed to markTouched. A surface must be attached first;
 * CreateCompatibleDC attaches a one-pixel bitmap.
 */
#include "platform/gdi/device_context.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/raster_op.h"
#include "platform/gdi/stock_objects.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

using raster::kBlack;
using raster::kOpaque;
using raster::kWhite;

namespace {

// Strips the alpha byte, so that two pixels compare equal when their colours do, whatever their
// alpha.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// A COLORREF holds red in its low byte while an image word holds blue there, so the channels
// change ends: RGB(1, 2, 3) is 0x00030201 as a COLORREF and becomes 0xFF010203 here.
uint32_t pixelOf(COLORREF c)
{
    return kOpaque | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
}

// Inverse of pixelOf. The alpha is dropped, so the round trip loses nothing for an opaque pixel.
COLORREF colorOf(uint32_t px)
{
    return RGB(int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF));
}

RECT intersect(const RECT &a, const RECT &b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.IsEmpty())
        r = RECT{};
    return r;
}

// An empty side is ignored rather than joined; otherwise the zero rectangle that stands for
// nothing would stretch the result to the origin.
RECT unite(const RECT &a, const RECT &b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The smallest half-open box around the points, grown by margin on each side. Points (2, 3) and
// (10, 3) with margin 0 give left 2, top 3, right 11, bottom 4; the extra one keeps the last pixel
// inside.
RECT boundsOf(const std::vector<POINT> &pts, int margin)
{
    // The inverted start lets the first point set all four sides. Without points the box stays
    // inverted and so counts as empty.
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const POINT &p : pts) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    const int64_t l = int64_t(r.left) - margin, t = int64_t(r.top) - margin;
    const int64_t rr = int64_t(r.right) + margin + 1, b = int64_t(r.bottom) + margin + 1;
    // Half the 32-bit range is the limit because callers subtract left from right: the widest box
    // is then 2147483647 across, which still fits a 32-bit integer.
    auto clamp32 = [](int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    return RECT{clamp32(l), clamp32(t), clamp32(rr), clamp32(b)};
}

// Truncating integer scaling with a 64-bit intermediate, as the mapping of GDI.
LONG scaleTrunc(int64_t v, int64_t num, int64_t den)
{
    // A zero divisor hands the value back unscaled instead of dividing by it.
    if (den == 0)
        return LONG(v);
    // Division rounds toward zero on both sides of the origin: with 96 over 254, 100 gives 37 and
    // -100 gives -37.
    const int64_t r = v * num / den;
    return LONG(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// The cosmetic dash patterns in pixels: on, off, on, off ...
struct DashPattern {
    // How many entries of lengths are in use. Entries at even positions are drawn, those at odd
    // positions are gaps.
    int count;
    int lengths[6];
};

// Returns null for the styles without dashes, which cosmeticLine takes as a solid line. The tables
// are static, so the pointer stays good after the call.
const DashPattern *patternFor(int style)
{
    static const DashPattern dash{2, {18, 6}};
    static const DashPattern dot{2, {3, 3}};
    static const DashPattern dashDot{4, {9, 6, 3, 6}};
    static const DashPattern dashDotDot{6, {9, 3, 3, 3, 3, 3}};
    switch (style) {
    case PS_DASH: return &dash;
    case PS_DOT: return &dot;
    case PS_DASHDOT: return &dashDot;
    case PS_DASHDOTDOT: return &dashDotDot;
    default: return nullptr;
    }
}

// Tells whether the pixel at this step along the line belongs to a dash. For PS_DASH step 20 lies
// past the 18 drawn pixels, two into the gap, so it is off; step 24 starts the next dash.
bool dashOn(const DashPattern *pattern, int step)
{
    int period = 0;
    for (int i = 0; i < pattern->count; ++i)
        period += pattern->lengths[i];
    // The second modulo brings a negative step into range, since the remainder in C++ takes the
    // sign of the dividend: -1 with a period of 24 becomes 23.
    int pos = ((step % period) + period) % period;
    for (int i = 0; i < pattern->count; ++i) {
        if (pos < pattern->lengths[i])
            return (i % 2) == 0;
        pos -= pattern->lengths[i];
    }
    return true;
}

// Renders a shape into a coverage mask over bounds (device coordinates): non-zero where drawn.
template <typename Draw>
QImage coverage(const RECT &bounds, Draw draw)
{
    // The mask covers just the clipped bounds, so its size follows the visible area and not the
    // size of the shape. If the image cannot be allocated, the null mask goes back and nothing is
    // plotted from it.
    QImage mask(bounds.Width(), bounds.Height(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return mask;
    mask.fill(0u);
    QPainter painter(&mask);
    // With smoothing off a pixel is either covered or not. Soft edges would leave faint non-zero
    // values that callers would draw at full strength.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Moves the device point at the top left of bounds to mask pixel (0, 0), so draw can work in
    // device coordinates and callers add bounds.left and bounds.top back.
    painter.translate(-bounds.left, -bounds.top);
    draw(painter);
    painter.end();
    return mask;
}

// Solid runs of pixels. Long rows are filled once and copied, which the C library does far
// faster than a loop of stores.
// Four pixels at a time for fills and the blits icons are drawn with; the compiler's vectors
// work with GCC and Clang alike.
typedef uint32_t Pixels4 __attribute__((vector_size(16)));

void fillRun(uint32_t *line, int count, uint32_t px)
{
    const Pixels4 four = {px, px, px, px};
    int i = 0;
    // memcpy is used for the store because a run may start at any pixel, and writing through a
    // Pixels4 pointer would demand 16-byte alignment.
    for (; i + 4 <= count; i += 4)
        std::memcpy(line + i, &four, sizeof four);
    for (; i < count; ++i)
        line[i] = px;
}

// Writes px over r with no clipping and no raster operation. The rectangle must be non-empty and
// inside the image, as the first row is written before any loop test.
void fillRows(uchar *bits, qsizetype stride, const RECT &r, uint32_t px)
{
    auto *first = reinterpret_cast<uint32_t *>(bits + r.top * stride) + r.left;
    const int width = r.right - r.left;
    // A vertical line is one pixel wide on each row, so stepping a pointer by the stride avoids a
    // fill or copy call per row.
    if (width == 1) {
        for (int y = r.top; y < r.bottom; ++y, first = reinterpret_cast<uint32_t *>(reinterpret_cast<uchar *>(first) + stride))
            *first = px;
        return;
    }
    fillRun(first, width, px);
    // The first row is already filled and serves as the source for the others. Below 16 pixels a
    // row is refilled instead of copied.
    for (int y = r.top + 1; y < r.bottom; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(bits + y * stride) + r.left;
        if (width >= 16)
            std::memcpy(line, first, size_t(width) * sizeof(uint32_t));
        else
            fillRun(line, width, px);
    }
}

// One switch for all contexts, not a member of each. Turning it off sends fills, lines and blits
// through their plain loops, and makes IconBlt refuse.
bool fastPathsOn = true;


template <typename Mask>
Pixels4 select(Mask mask, uint32_t yes, uint32_t no)
{
    // Comparing two vectors gives a lane of all ones where it holds and all zeros where it does
    // not, so the lane can serve directly as a bit mask: yes survives in the first case, no in the
    // second.
    const Pixels4 m = reinterpret_cast<Pixels4>(mask);
    return (m & yes) | (~m & no);
}

// dest[i] = op(conv(source[i] without alpha), dest[i]), made opaque.
template <typename Conv, typename ConvVec, typename Op>
void blitRow(uint32_t *dest, const uint32_t *source, int count, Conv conv, ConvVec convVec, Op op)
{
    // Groups of four go through the vectors and the rest one at a time: a count of 10 is two
    // groups and two single pixels. conv and convVec must compute the same thing, or the last
    // pixels of a row would differ from the others.
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Pixels4 s, d;
        std::memcpy(&s, source + i, sizeof s);
        std::memcpy(&d, dest + i, sizeof d);
        // The operation also works on the alpha byte, and XOR of two opaque pixels would clear it,
        // so the alpha is set again afterwards.
        const Pixels4 r = op(convVec(s & kRgbMask), d) | kOpaque;
        std::memcpy(dest + i, &r, sizeof r);
    }
    for (; i < count; ++i)
        dest[i] = op(conv(source[i] & kRgbMask), dest[i]) | kOpaque;
}

}  // namespace

void DeviceContext::useFastPaths(bool on)
{
    fastPathsOn = on;
}

// ============================================================================ set-up

DeviceContext::DeviceContext(QImage &target)
{
    attach(&target);
}

DeviceContext::DeviceContext() = default;

// A bitmap selected by the caller is told that it is free again. Otherwise its back pointer would
// name a dead context and SelectObject in another context would refuse it.
DeviceContext::~DeviceContext()
{
    if (m_bitmap && m_bitmap != m_defaultBitmap.get())
        m_bitmap->m_selectedInto = nullptr;
}

// Makes target the drawing surface and resets the clip and the pen, brush and font. The other
// attributes stay as they are. The image is held by pointer, so it must outlive its use here.
void DeviceContext::attach(QImage *target)
{
    m_target = target;
    if (target && !target->isNull()) {
        const QImage::Format f = target->format();
        // The pixel code reads and writes rows as 32-bit words, so an image of another format is
        // converted first. This replaces the caller's own image, not a copy of it.
        if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32)
            *target = target->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The base clip is the whole surface at first; setBaseClip can narrow it, and SelectClipRgn
    // returns to it.
    m_baseClip = target ? RECT{0, 0, target->width(), target->height()} : RECT{};
    m_state.clip = m_baseClip;
    m_state.pen = static_cast<Pen *>(GetStockObject(BLACK_PEN));
    m_state.brush = static_cast<Brush *>(GetStockObject(WHITE_BRUSH));
    m_state.font = static_cast<Font *>(GetStockObject(SYSTEM_FONT));
    // m_valid follows the pointer alone. A null QImage still gives a valid context, but its clip
    // is empty and so nothing is drawn.
    m_valid = target != nullptr;
}

bool DeviceContext::CreateCompatibleDC(DeviceContext *reference)
{
    // A context that already has a surface is left alone, so its surface cannot be swapped
    // underneath its state and saved levels.
    if (m_valid)
        return false;
    // Every memory context starts on a black pixel of its own; they share one image until one
    // of them draws on it, as contexts are made for every icon of every paint.
    static const QImage blackPixel = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(kBlack);
        return image;
    }();
    if (blackPixel.isNull())
        return false;
    m_defaultBitmap = std::make_unique<Bitmap>();
    m_defaultBitmap->m_image = blackPixel;
    // Until a bitmap is selected, the context therefore reports itself as monochrome, with one bit
    // per pixel and two colours.
    m_defaultBitmap->m_monochrome = true;
    // m_bitmap points at the owned default bitmap. Having m_defaultBitmap set is also what marks
    // this as a memory context, which SelectObject for bitmaps requires.
    m_bitmap = m_defaultBitmap.get();
    attach(&m_bitmap->m_image);
    return true;
}

// Releases the caller's bitmap before the pointer to it is dropped, then frees the default one and
// the saved levels. Afterwards m_valid is false, so CreateCompatibleDC may set the context up
// again.
bool DeviceContext::DeleteDC()
{
    if (!m_valid)
        return false;
    if (m_bitmap && m_bitmap != m_defaultBitmap.get())
        m_bitmap->m_selectedInto = nullptr;
    m_bitmap = nullptr;
    m_defaultBitmap.reset();
    m_target = nullptr;
    m_valid = false;
    m_saved.clear();
    return true;
}

bool DeviceContext::isValid() const
{
    return m_valid;
}

bool DeviceContext::isMonochrome() const
{
    return m_bitmap && m_bitmap->isMonochrome();
}

// Takes a bitmap out of this context and falls back to the default pixel, so that m_target does
// not go on pointing into it. A bitmap that is not the selected one is ignored.
void DeviceContext::releaseBitmap(Bitmap *bitmap)
{
    if (m_bitmap != bitmap)
        return;
    bitmap->m_selectedInto = nullptr;
    m_bitmap = m_defaultBitmap.get();
    // attach() would reset the pen, brush and font, so the state is put back after it. The clip is
    // the exception: it must come from the new surface, as the old one may be larger than a single
    // pixel.
    const State keep = m_state;
    attach(m_bitmap ? &m_bitmap->m_image : nullptr);
    const RECT clip = m_state.clip;
    m_state = keep;
    m_state.clip = clip;
}

// Limits drawing to a part of the surface, given in device pixels. The requested area is cut to
// the image, and the current clip is replaced too, so any narrower clip set before is lost.
void DeviceContext::setBaseClip(const RECT &deviceRect)
{
    const RECT bounds = m_target ? RECT{0, 0, m_target->width(), m_target->height()} : RECT{};
    m_baseClip = intersect(deviceRect, bounds);
    m_state.clip = m_baseClip;
}

// ============================================================================ objects

Pen *DeviceContext::SelectObject(Pen *pen)
{
    Pen *old = m_state.pen;
    // Null leaves the selection alone and returns the current pen. The context keeps a bare
    // pointer, also in saved levels, so a selected object must stay alive while either may still
    // use it.
    if (pen)
        m_state.pen = pen;
    return old;
}

Brush *DeviceContext::SelectObject(Brush *brush)
{
    Brush *old = m_state.brush;
    if (brush)
        m_state.brush = brush;
    return old;
}

Font *DeviceContext::SelectObject(Font *font)
{
    Font *old = m_state.font;
    if (font)
        m_state.font = font;
    return old;
}

// Swaps the drawing surface of a memory context and returns the old bitmap, so the caller can
// select it back later. Null means that the request was refused and nothing changed.
Bitmap *DeviceContext::SelectObject(Bitmap *bitmap)
{
    // A context on a window or a given image has no default bitmap and therefore cannot take
    // another surface.
    if (!m_defaultBitmap || !bitmap || bitmap->isNull())
        return nullptr;
    if (bitmap == m_bitmap)
        return bitmap;
    // A bitmap can be selected into one context at a time, which lets m_selectedInto be a single
    // pointer.
    if (bitmap->m_selectedInto && bitmap->m_selectedInto != this)
        return nullptr;
    Bitmap *old = m_bitmap;
    // The default bitmap is left out of this bookkeeping, because it belongs to this context and
    // its m_selectedInto is not maintained.
    if (old && old != m_defaultBitmap.get())
        old->m_selectedInto = nullptr;
    m_bitmap = bitmap;
    if (bitmap != m_defaultBitmap.get())
        bitmap->m_selectedInto = this;
    // The state (objects, colours, mapping) stays; only the surface and its bounds change.
    const State keep = m_state;
    // The bitmap's own image is drawn on, so results appear in the bitmap directly. attach() may
    // convert the image to a 32-bit format at this point.
    attach(&bitmap->m_image);
    const RECT clip = m_state.clip;
    m_state = keep;
    m_state.clip = clip;
    return old;
}

GdiObject *DeviceContext::SelectObject(GdiObject *object)
{
    if (!object)
        return nullptr;
    // kind() decides the downcast, so an object must carry the kind of its real class. The result
    // comes from the matching overload, with its rules for refusal.
    switch (object->kind()) {
    case GdiObject::Kind::Pen: return SelectObject(static_cast<Pen *>(object));
    case GdiObject::Kind::Brush: return SelectObject(static_cast<Brush *>(object));
    case GdiObject::Kind::Font: return SelectObject(static_cast<Font *>(object));
    case GdiObject::Kind::Bitmap: return SelectObject(static_cast<Bitmap *>(object));
    }
    return nullptr;
}

GdiObject *DeviceContext::SelectStockObject(int index)
{
    return SelectObject(GetStockObject(index));
}

// Falls back to the system font when none is set, so the text methods can use the result without a
// null check.
Font *DeviceContext::font() const
{
    return m_state.font ? m_state.font : static_cast<Font *>(GetStockObject(SYSTEM_FONT));
}

// ============================================================================ attributes

COLORREF DeviceContext::SetTextColor(COLORREF color)
{
    const COLORREF old = m_state.textColor;
    // The high byte is dropped, leaving a plain colour that can be compared and given back as it
    // is.
    m_state.textColor = color & kRgbMask;
    return old;
}

COLORREF DeviceContext::SetBkColor(COLORREF color)
{
    const COLORREF old = m_state.bkColor;
    m_state.bkColor = color & kRgbMask;
    return old;
}

int DeviceContext::SetBkMode(int mode)
{
    // An unknown mode changes nothing and returns 0, which is how callers tell a refusal from the
    // former mode.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int old = m_state.bkMode;
    m_state.bkMode = mode;
    return old;
}

UINT DeviceContext::SetTextAlign(UINT flags)
{
    const UINT old = m_state.textAlign;
    m_state.textAlign = flags;
    return old;
}

int DeviceContext::SetROP2(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    const int old = m_state.rop2;
    m_state.rop2 = mode;
    return old;
}

int DeviceContext::SetStretchBltMode(int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const int old = m_state.stretchMode;
    m_state.stretchMode = mode;
    return old;
}

int DeviceContext::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    const int old = m_state.polyFillMode;
    m_state.polyFillMode = mode;
    return old;
}

POINT DeviceContext::SetBrushOrg(int x, int y)
{
    const POINT old = m_state.brushOrg;
    // Kept in device pixels, as brushPixel subtracts it from device coordinates; a later change of
    // the mapping does not move it.
    m_state.brushOrg = POINT{x, y};
    return old;
}

int DeviceContext::GetDeviceCaps(int index) const
{
    // The surface's size stands in for the screen when no GUI application or primary screen is
    // there to ask.
    QSize screen(m_target ? m_target->size() : QSize());
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()); app && app->primaryScreen())
        screen = app->primaryScreen()->geometry().size();
    switch (index) {
    case HORZRES: return screen.width();
    case VERTRES: return screen.height();
    // Millimetres at 96 pixels per inch, since 25.4 / 96 equals 254 / 960: 1920 pixels give 508,
    // and 1080 give 285 after truncation.
    case HORZSIZE: return int(screen.width() * 254 / 960);
    case VERTSIZE: return int(screen.height() * 254 / 960);
    case BITSPIXEL: return isMonochrome() ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return isMonochrome() ? 2 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

// ============================================================================ mapping

int DeviceContext::SetMapMode(int mode)
{
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int old = m_state.mapMode;
    m_state.mapMode = mode;
    // The metric modes at 96 pixels per inch, y growing upward.
    switch (mode) {
    case MM_TEXT: m_state.windowExt = {1, 1}; m_state.viewportExt = {1, 1}; break;
    // The extents form a ratio: 254 units of a tenth of a millimetre are one inch, hence 96
    // pixels. The negative height turns the y axis over, so logical y 254 lands 96 pixels above
    // the origin.
    case MM_LOMETRIC: m_state.windowExt = {254, 254}; m_state.viewportExt = {96, -96}; break;
    case MM_HIMETRIC: m_state.windowExt = {2540, 2540}; m_state.viewportExt = {96, -96}; break;
    case MM_LOENGLISH: m_state.windowExt = {100, 100}; m_state.viewportExt = {96, -96}; break;
    case MM_HIENGLISH: m_state.windowExt = {1000, 1000}; m_state.viewportExt = {96, -96}; break;
    case MM_TWIPS: m_state.windowExt = {1440, 1440}; m_state.viewportExt = {96, -96}; break;
    // Both free modes keep the extents in force as their starting point. The isotropic one has to
    // even out the scales at once.
    case MM_ISOTROPIC: adjustIsotropic(); break;
    default: break;
    }
    return old;
}

POINT DeviceContext::SetViewportOrg(int x, int y)
{
    const POINT old = m_state.viewportOrg;
    m_state.viewportOrg = POINT{x, y};
    return old;
}

POINT DeviceContext::OffsetViewportOrg(int dx, int dy)
{
    const POINT old = m_state.viewportOrg;
    // Moves the origin by a distance relative to where it is, so successive calls add up, unlike
    // SetViewportOrg.
    m_state.viewportOrg = POINT{old.x + dx, old.y + dy};
    return old;
}

POINT DeviceContext::SetWindowOrg(int x, int y)
{
    const POINT old = m_state.windowOrg;
    m_state.windowOrg = POINT{x, y};
    return old;
}

// Extents can be changed in the isotropic and anisotropic modes alone, since the others fix their
// scale in SetMapMode. The previous extent is returned even on refusal, so the result does not
// tell whether the change was made.
SIZE DeviceContext::SetWindowExt(int cx, int cy)
{
    const SIZE old = m_state.windowExt;
    if (m_state.mapMode != MM_ISOTROPIC && m_state.mapMode != MM_ANISOTROPIC)
        return old;
    // A zero extent is refused because the extents serve as divisors in LPtoDP and DPtoLP.
    if (cx == 0 || cy == 0)
        return old;
    m_state.windowExt = SIZE{cx, cy};
    // In isotropic mode this may shrink the viewport extent that is already set, and a later
    // window extent does not grow it back. Setting the window first and the viewport afterwards
    // keeps the full size asked for.
    adjustIsotropic();
    return old;
}

SIZE DeviceContext::SetViewportExt(int cx, int cy)
{
    const SIZE old = m_state.viewportExt;
    if (m_state.mapMode != MM_ISOTROPIC && m_state.mapMode != MM_ANISOTROPIC)
        return old;
    if (cx == 0 || cy == 0)
        return old;
    m_state.viewportExt = SIZE{cx, cy};
    adjustIsotropic();
    return old;
}

// Square pixels: the axis that would get the larger scale is shrunk to the other one's scale,
// keeping the signs, so the logical square stays square and centred on the origin.
void DeviceContext::adjustIsotropic()
{
    if (m_state.mapMode != MM_ISOTROPIC)
        return;
    SIZE &w = m_state.windowExt;
    SIZE &v = m_state.viewportExt;
    if (w.cx == 0 || w.cy == 0 || v.cx == 0 || v.cy == 0)
        return;
    // Multiplying crosswise compares the two scales without fractions. Window 100 by 100 with
    // viewport 200 by 100 gives ax 20000 and ay 10000, so x has the larger scale.
    const int64_t ax = std::abs(int64_t(v.cx)) * std::abs(int64_t(w.cy));   // |vx/wx| * |wx*wy|
    const int64_t ay = std::abs(int64_t(v.cy)) * std::abs(int64_t(w.cx));   // |vy/wy| * |wx*wy|
    if (ax > ay) {
        // The new width is |vy| * |wx| / |wy| rounded to nearest, by adding half the divisor with
        // everything doubled. In the example (2 * 100 * 100 + 100) / 200 is 100, so the viewport
        // becomes 100 by 100.
        const int64_t mag = (2 * std::abs(int64_t(v.cy)) * std::abs(int64_t(w.cx)) + std::abs(int64_t(w.cy))) /
                            (2 * std::abs(int64_t(w.cy)));
        // At least one pixel remains, because a zero extent would divide by zero in DPtoLP. The
        // sign is kept so a mirrored axis stays mirrored.
        v.cx = LONG((v.cx < 0 ? -1 : 1) * std::max<int64_t>(1, mag));
    } else if (ay > ax) {
        const int64_t mag = (2 * std::abs(int64_t(v.cx)) * std::abs(int64_t(w.cy)) + std::abs(int64_t(w.cx))) /
                            (2 * std::abs(int64_t(w.cx)));
        v.cy = LONG((v.cy < 0 ? -1 : 1) * std::max<int64_t>(1, mag));
    }
}

// Converts in place: take off the window origin, scale, then add the viewport origin. The order
// matters, since the window origin is in logical units and the viewport origin in device pixels.
void DeviceContext::LPtoDP(POINT *points, int count) const
{
    const State &s = m_state;
    for (int i = 0; i < count; ++i) {
        POINT &p = points[i];
        if (scaled()) {
            // The sums run in 64 bits and are clamped, so far-away coordinates stop at the end of
            // the range instead of wrapping to the other side.
            p.x = LONG(std::clamp<int64_t>(int64_t(scaleTrunc(int64_t(p.x) - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx)) + s.viewportOrg.x, INT32_MIN, INT32_MAX));
            p.y = LONG(std::clamp<int64_t>(int64_t(scaleTrunc(int64_t(p.y) - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy)) + s.viewportOrg.y, INT32_MIN, INT32_MAX));
        } else {
            p.x = LONG(std::clamp<int64_t>(int64_t(p.x) - s.windowOrg.x + s.viewportOrg.x, INT32_MIN, INT32_MAX));
            p.y = LONG(std::clamp<int64_t>(int64_t(p.y) - s.windowOrg.y + s.viewportOrg.y, INT32_MIN, INT32_MAX));
        }
    }
}

// Undoes LPtoDP in the reverse order. With truncation on both ways a round trip can lose units: in
// MM_LOMETRIC, x 100 maps to 37 and comes back as 97.
void DeviceContext::DPtoLP(POINT *points, int count) const
{
    const State &s = m_state;
    for (int i = 0; i < count; ++i) {
        POINT &p = points[i];
        if (scaled()) {
            p.x = LONG(std::clamp<int64_t>(int64_t(scaleTrunc(int64_t(p.x) - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx)) + s.windowOrg.x, INT32_MIN, INT32_MAX));
            p.y = LONG(std::clamp<int64_t>(int64_t(scaleTrunc(int64_t(p.y) - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy)) + s.windowOrg.y, INT32_MIN, INT32_MAX));
        } else {
            p.x = LONG(std::clamp<int64_t>(int64_t(p.x) - s.viewportOrg.x + s.windowOrg.x, INT32_MIN, INT32_MAX));
            p.y = LONG(std::clamp<int64_t>(int64_t(p.y) - s.viewportOrg.y + s.windowOrg.y, INT32_MIN, INT32_MAX));
        }
    }
}

void DeviceContext::LPtoDP(RECT *rect) const
{
    // Just the two corners are mapped, so under a mapping that flips an axis the result has left
    // beyond right or top below bottom.
    POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    LPtoDP(p, 2);
    *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

void DeviceContext::DPtoLP(RECT *rect) const
{
    POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    DPtoLP(p, 2);
    *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// A size has no position, so the origins play no part. The sign does follow the axis: a positive
// height turns negative in the metric modes.
void DeviceContext::LPtoDP(SIZE *size) const
{
    if (!scaled())
        return;
    size->cx = scaleTrunc(size->cx, m_state.viewportExt.cx, m_state.windowExt.cx);
    size->cy = scaleTrunc(size->cy, m_state.viewportExt.cy, m_state.windowExt.cy);
}

void DeviceContext::DPtoLP(SIZE *size) const
{
    if (!scaled())
        return;
    size->cx = scaleTrunc(size->cx, m_state.windowExt.cx, m_state.viewportExt.cx);
    size->cy = scaleTrunc(size->cy, m_state.windowExt.cy, m_state.viewportExt.cy);
}

RECT DeviceContext::deviceRect(int left, int top, int right, int bottom) const
{
    POINT p[2] = {{left, top}, {right, bottom}};
    LPtoDP(p, 2);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// A logical rectangle in device coordinates, turned over on an axis the mapping flips, so that
// an empty logical rectangle stays empty.
RECT DeviceContext::normalizedDeviceRect(int left, int top, int right, int bottom) const
{
    RECT r = deviceRect(left, top, right, bottom);
    if (scaled()) {
        // An axis is flipped when its two extents differ in sign. In MM_LOMETRIC the logical range
        // 0..254 in y maps to 0 and -96, and the swap makes it -96..0, so the rectangle counts as
        // non-empty.
        if ((m_state.viewportExt.cx < 0) != (m_state.windowExt.cx < 0))
            std::swap(r.left, r.right);
        if ((m_state.viewportExt.cy < 0) != (m_state.windowExt.cy < 0))
            std::swap(r.top, r.bottom);
    }
    return r;
}

// Measured by the horizontal scale, whatever the direction of the line it is used for, and
// returned without a sign.
int DeviceContext::deviceLength(int logical) const
{
    if (!scaled())
        return std::abs(logical);
    return std::abs(scaleTrunc(logical, m_state.viewportExt.cx, m_state.windowExt.cx));
}

// Fonts follow the vertical scale, without its sign, so text stays upright where y grows upward.
// In MM_LOMETRIC the factor is 96 / 254, about 0.38.
qreal DeviceContext::fontScale() const
{
    if (!scaled() || m_state.windowExt.cy == 0)
        return 1.0;
    return std::abs(qreal(m_state.viewportExt.cy) / qreal(m_state.windowExt.cy));
}

// ============================================================================ clipping, state

RECT DeviceContext::clipped(const RECT &r) const
{
    RECT c = intersect(r, m_state.clip);
    // The image bounds are applied again because the stored clip can be larger than the surface:
    // RestoreDC may bring back a clip saved while a bigger bitmap was selected. The pixel loops
    // rely on this cut.
    if (m_target)
        c = intersect(c, RECT{0, 0, m_target->width(), m_target->height()});
    return c;
}

int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom)
{
    RECT r = deviceRect(left, top, right, bottom);
    // The clip has no notion of direction, so corners turned over by the mapping or given in
    // reverse are put in order here.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    // The clip can just shrink this way. Widening it again takes SelectClipRgn or RestoreDC.
    m_state.clip = intersect(m_state.clip, r);
    return m_state.clip.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

// Removes the clip set by the caller, but not the base clip, so drawing stays within what
// setBaseClip allowed.
int DeviceContext::SelectClipRgn(std::nullptr_t)
{
    m_state.clip = m_baseClip;
    return m_state.clip.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

int DeviceContext::GetClipBox(RECT *rect) const
{
    if (!rect)
        return ERROR;
    RECT r = m_state.clip;
    DPtoLP(&r);
    // The clip is stored in device pixels and handed out in logical units; under a flipped axis
    // the conversion reverses the corners.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    *rect = r;
    return m_state.clip.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

// Returns the depth after the push, counted from 1, which is the number RestoreDC takes to get
// back to this state. The selected bitmap and the dash position are not part of it.
int DeviceContext::SaveDC()
{
    if (!m_valid)
        return 0;
    m_saved.push_back(m_state);
    return int(m_saved.size());
}

bool DeviceContext::RestoreDC(int level)
{
    const int count = int(m_saved.size());
    // Negative levels count back from the newest, positive ones up from the oldest. With three
    // saved states, -1 gives index 2 and 1 gives index 0.
    const int index = level < 0 ? count + level : level - 1;
    if (level == 0 || index < 0 || index >= count)
        return false;
    m_state = m_saved[size_t(index)];
    // The restored level is used up, along with those saved after it: restoring level 1 of three
    // leaves none.
    m_saved.resize(size_t(index));
    return true;
}

// ============================================================================ pixels

void DeviceContext::markTouched(const RECT &r)
{
    if (r.IsEmpty())
        return;
    // One rectangle collects the whole history, so two far corners also take in the untouched
    // space between them.
    m_touched = unite(m_touched, r);
}

uint32_t DeviceContext::devicePixel(COLORREF color) const
{
    // The three channels add up to at most 765, and 384 is the first value that counts as white: a
    // grey of 128 becomes white and one of 127, with the sum 381, black.
    if (isMonochrome())
        return GetRValue(color) + GetGValue(color) + GetBValue(color) >= 384 ? kWhite : kBlack;
    return pixelOf(color);
}

// The colour of a brush at one device pixel, ready for mixing. Callers that must paint nothing for
// a null brush check that beforehand, as black comes back here.
uint32_t DeviceContext::brushPixel(const Brush *brush, int x, int y) const
{
    if (!brush || brush->style() == BS_NULL)
        return kBlack;
    if (brush->style() == BS_SOLID)
        return devicePixel(brush->color());
    const QImage &pattern = brush->pattern();
    const int w = pattern.width(), h = pattern.height();
    if (w <= 0 || h <= 0)
        return kBlack;
    // Tiles the pattern from the brush origin, left and above it as well. For x -3, origin 0 and
    // width 8 the remainder is -3, adding 8 gives 5, and column 5 is read.
    const int px = int(((int64_t(x) - m_state.brushOrg.x) % w + w) % w);
    const int py = int(((int64_t(y) - m_state.brushOrg.y) % h + h) % h);
    const uint32_t v = reinterpret_cast<const uint32_t *>(pattern.constScanLine(py))[px];
    // A monochrome pattern holds no colours of its own: black pixels take the text colour and
    // others the background colour in force at the moment of drawing.
    if (brush->monochromePattern())
        return devicePixel((v & kRgbMask) ? m_state.bkColor : m_state.textColor);
    return isMonochrome() ? devicePixel(colorOf(v)) : (v | kOpaque);
}

// Writes without a bounds check, so callers must pass coordinates that have been through
// clipped().
void DeviceContext::plotPixel(int x, int y, uint32_t color, int rop2)
{
    auto *line = reinterpret_cast<uint32_t *>(m_target->scanLine(y));
    line[x] = raster::mix2(color, line[x], rop2);
}

// Shared by the filled shapes. A missing or null brush leaves the pixels and the touched area
// alone. The raster operation is a parameter because FillRect and its relatives ignore the
// selected one.
void DeviceContext::fillDevice(const RECT &deviceRect, const Brush *brush, int rop2)
{
    const RECT r = clipped(deviceRect);
    if (r.IsEmpty() || !brush || brush->style() == BS_NULL)
        return;
    const bool solid = brush->style() == BS_SOLID;
    const uint32_t color = solid ? devicePixel(brush->color()) : 0;
    // bits() gives the image its own pixels if it still shares them with another, so writing here
    // cannot alter the black pixel common to new memory contexts.
    uchar *bits = m_target->bits();
    const qsizetype stride = m_target->bytesPerLine();
    // The block fill overwrites, so it suits a plain copy of one colour. Other operations need the
    // old pixel, and a pattern needs the position.
    if (solid && rop2 == R2_COPYPEN && fastPathsOn) {
        fillRows(bits, stride, r, color);
    } else {
        for (int y = r.top; y < r.bottom; ++y) {
            auto *line = reinterpret_cast<uint32_t *>(bits + y * stride);
            for (int x = r.left; x < r.right; ++x)
                line[x] = raster::mix2(solid ? color : brushPixel(brush, x, y), line[x], rop2);
        }
    }
    markTouched(r);
}

// Fills without a Brush object and always overwrites, whatever the selected raster operation.
void DeviceContext::fillDeviceColor(const RECT &deviceRect, COLORREF color)
{
    const RECT r = clipped(deviceRect);
    if (r.IsEmpty())
        return;
    const uint32_t px = devicePixel(color);
    uchar *bits = m_target->bits();
    const qsizetype stride = m_target->bytesPerLine();
    if (fastPathsOn) {
        fillRows(bits, stride, r, px);
    } else {
        for (int y = r.top; y < r.bottom; ++y) {
            auto *line = reinterpret_cast<uint32_t *>(bits + y * stride);
            std::fill(line + r.left, line + r.right, px);
        }
    }
    markTouched(r);
}

// Text is drawn by Qt with smooth edges; on a monochrome bitmap every pixel is black or white.
void DeviceContext::quantize(const RECT &deviceRect)
{
    // Colour surfaces keep their smooth edges. On a monochrome one each pixel in the area is
    // pushed to black or white by the same threshold as drawn colours.
    if (!isMonochrome())
        return;
    const RECT r = clipped(deviceRect);
    for (int y = r.top; y < r.bottom; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(m_target->scanLine(y));
        for (int x = r.left; x < r.right; ++x)
            line[x] = devicePixel(colorOf(line[x]));
    }
}

COLORREF DeviceContext::SetPixel(int x, int y, COLORREF color)
{
    if (!m_valid)
        return CLR_INVALID;
    POINT p{x, y};
    LPtoDP(&p);
    // A one-pixel rectangle puts the point through the usual clipping; outside it nothing is
    // written and CLR_INVALID is returned.
    const RECT r = clipped(RECT{p.x, p.y, p.x + 1, p.y + 1});
    if (r.IsEmpty())
        return CLR_INVALID;
    const uint32_t px = devicePixel(color);
    reinterpret_cast<uint32_t *>(m_target->scanLine(p.y))[p.x] = px;
    markTouched(r);
    // Reports what was stored, not what was asked for, so a monochrome surface answers black or
    // white.
    return colorOf(px);
}

COLORREF DeviceContext::GetPixel(int x, int y) const
{
    if (!m_valid || !m_target)
        return CLR_INVALID;
    POINT p{x, y};
    LPtoDP(&p);
    // Reading is bound by the surface alone; pixels outside the clip can still be read.
    if (p.x < 0 || p.y < 0 || p.x >= m_target->width() || p.y >= m_target->height())
        return CLR_INVALID;
    return colorOf(reinterpret_cast<const uint32_t *>(m_target->constScanLine(p.y))[p.x]);
}

// ============================================================================ lines

int DeviceContext::penWidth() const
{
    const Pen *pen = m_state.pen;
    // Widths of 0 and 1 mean one device pixel under any mapping; wider pens are scaled but do not
    // fall below one.
    if (!pen || pen->width() <= 1)
        return 1;
    return std::max(1, deviceLength(pen->width()));
}

// A one-pixel line by the midpoint rule; the end point is left out unless includeEnd. Only
// the steps inside the clip are visited, so far-away end points cost nothing.
void DeviceContext::cosmeticLine(POINT from, POINT to, bool includeEnd)
{
    const Pen *pen = m_state.pen;
    if (!pen || pen->style() == PS_NULL)
        return;
    const DashPattern *pattern = patternFor(pen->style());
    const uint32_t color = devicePixel(pen->color());
    const uint32_t gap = devicePixel(m_state.bkColor);
    // Gaps are painted in the background colour in OPAQUE mode and left untouched in TRANSPARENT
    // mode.
    const bool fillGaps = pattern && m_state.bkMode == OPAQUE;
    const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    const int64_t adx = std::abs(dx), ady = std::abs(dy);
    const bool xMajor = adx >= ady;
    // One step is one pixel along the longer axis. From (0, 0) to (10, 4) there are 10 steps, x 0
    // to 9, and an eleventh when the end is wanted.
    const int64_t steps = (xMajor ? adx : ady) + (includeEnd ? 1 : 0);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int stepBase = m_styleStep;
    // The dash position moves on by the full length before any clipping, so the next segment
    // continues the pattern as if this one had been seen whole. A PS_DASH line of 30 steps leaves
    // the next one 6 pixels into a dash.
    m_styleStep += int(std::min<int64_t>(steps, INT32_MAX / 4));
    const RECT clip = clipped(m_state.clip);
    if (steps <= 0 || clip.IsEmpty())
        return;

    // The range of steps whose major coordinate lies inside the clip.
    const int64_t major0 = xMajor ? from.x : from.y;
    const int s = xMajor ? sx : sy;
    const int64_t lo = xMajor ? clip.left : clip.top, hi = (xMajor ? clip.right : clip.bottom) - 1;
    // Solves for the steps that land between lo and hi. Going left from x 50 with a clip of
    // 10..19, the line enters at step 50 - 19 = 31 and leaves after step 50 - 10 = 40.
    int64_t k0 = s > 0 ? lo - major0 : major0 - hi;
    int64_t k1 = s > 0 ? hi - major0 : major0 - lo;
    k0 = std::max<int64_t>(k0, 0);
    // Limits the range to the line itself; k0 ends up above k1 when the line misses the clip along
    // this axis.
    k1 = std::min<int64_t>(k1, steps - 1);

    const int64_t len = xMajor ? adx : ady;
    const int64_t minorLen = xMajor ? ady : adx;
    const int sm = xMajor ? sy : sx;
    // The surface is detached once, not at every pixel.
    uchar *bits = m_target->bits();
    const qsizetype stride = m_target->bytesPerLine();
    const int rop2 = m_state.rop2;
    // A solid horizontal or vertical line is one run of pixels: the steps k0..k1 inside the clip.
    if (minorLen == 0 && !pattern && fastPathsOn) {
        if (k0 > k1)
            return;
        // For a line drawn leftward or upward a is the larger end, so the two are put in order
        // before making the half-open run.
        const int64_t a = major0 + s * k0, b = major0 + s * k1;
        const LONG lo = LONG(std::min(a, b)), hi = LONG(std::max(a, b)) + 1;
        const int64_t fixed = xMajor ? from.y : from.x;
        const LONG flo = xMajor ? clip.top : clip.left, fhi = xMajor ? clip.bottom : clip.right;
        // k0 and k1 limit the long axis alone; the fixed coordinate still has to be checked
        // against the clip.
        if (fixed < flo || fixed >= fhi)
            return;
        const RECT run = xMajor ? RECT{lo, LONG(fixed), hi, LONG(fixed + 1)} : RECT{LONG(fixed), lo, LONG(fixed + 1), hi};
        if (rop2 == R2_COPYPEN) {
            fillRows(bits, stride, run, color | kOpaque);
        } else {
            for (LONG y = run.top; y < run.bottom; ++y) {
                auto *line = reinterpret_cast<uint32_t *>(bits + y * stride);
                for (LONG x = run.left; x < run.right; ++x)
                    line[x] = raster::mix2(color, line[x], rop2);
            }
        }
        markTouched(run);
        return;
    }
    // Starts inverted and grows with the drawn pixels, so that gaps and clipped steps do not count
    // as touched.
    LONG left = clip.right, top = clip.bottom, right = clip.left, bottom = clip.top;
    for (int64_t k = k0; k <= k1; ++k) {
        // Minor offset rounded to the nearest pixel, computed from k alone, so clipping the start
        // does not shift the line. For (0, 0) to (10, 4), step 2 gives (16 + 10) / 20 = 1 and step
        // 5 gives (40 + 10) / 20 = 2.
        const int64_t minorOff = minorLen == 0 ? 0 : (2 * k * minorLen + len) / (2 * len);
        const int64_t x = xMajor ? from.x + sx * k : from.x + sm * minorOff;
        const int64_t y = xMajor ? from.y + sm * minorOff : from.y + sy * k;
        // The minor coordinate can leave the clip although the step range keeps the major one
        // inside.
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
            continue;
        const bool on = !pattern || dashOn(pattern, stepBase + int(k));
        if (!on && !fillGaps)
            continue;
        auto *pixel = reinterpret_cast<uint32_t *>(bits + y * stride) + x;
        *pixel = raster::mix2(on ? color : gap, *pixel, rop2);
        left = std::min<LONG>(left, LONG(x));
        right = std::max<LONG>(right, LONG(x + 1));
        top = std::min<LONG>(top, LONG(y));
        bottom = std::max<LONG>(bottom, LONG(y + 1));
    }
    if (left < right && top < bottom)
        markTouched(RECT{left, top, right, bottom});
}

// A path with a wide pen: round ends and joins, solid.
void DeviceContext::strokePath(const std::vector<POINT> &pts, bool closed)
{
    const Pen *pen = m_state.pen;
    if (!pen || pen->style() == PS_NULL || pts.empty())
        return;
    const int width = penWidth();
    // The pen reaches half its width beyond the points, so a margin of the full width leaves room
    // to spare.
    const RECT bounds = clipped(boundsOf(pts, width));
    if (bounds.IsEmpty())
        return;
    const QImage mask = coverage(bounds, [&](QPainter &p) {
        QPen qpen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(qpen);
        // Half a pixel is added because Qt counts coordinates from pixel corners, while a device
        // point here means the middle of its pixel.
        QPainterPath path(QPointF(pts[0].x + 0.5, pts[0].y + 0.5));
        for (size_t i = 1; i < pts.size(); ++i)
            path.lineTo(pts[i].x + 0.5, pts[i].y + 0.5);
        if (closed)
            path.closeSubpath();
        if (pts.size() == 1)
            p.drawPoint(QPointF(pts[0].x + 0.5, pts[0].y + 0.5));
        else
            p.drawPath(path);
    });
    if (mask.isNull())
        return;
    const uint32_t color = devicePixel(pen->color());
    // The whole path is one mask, so where segments overlap a pixel is mixed once. Drawn one by
    // one, an XOR pen would cancel itself at the joins.
    for (int y = 0; y < mask.height(); ++y) {
        const auto *m = reinterpret_cast<const uint32_t *>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            if (m[x])
                plotPixel(bounds.left + x, bounds.top + y, color, m_state.rop2);
    }
    markTouched(bounds);
}

// A thin line leaves out its end point, so joined segments share no pixel; a wide one is rounded
// off at both ends. Dash styles apply to the thin kind alone.
void DeviceContext::penLine(POINT from, POINT to)
{
    if (penWidth() <= 1)
        cosmeticLine(from, to, false);
    else
        strokePath({from, to}, false);
}

POINT DeviceContext::MoveTo(int x, int y)
{
    const POINT old = m_state.position;
    m_state.position = POINT{x, y};
    // A new starting point begins a new dash pattern, which the LineTo calls that follow then
    // carry on.
    m_styleStep = 0;
    return old;
}

bool DeviceContext::LineTo(int x, int y)
{
    if (!m_valid)
        return false;
    // The current position is stored in logical units and mapped at each use, so a change of
    // mapping between two calls moves the start of the next line.
    POINT p[2] = {m_state.position, {x, y}};
    LPtoDP(p, 2);
    penLine(p[0], p[1]);
    // The position advances even if the pen is null or the line lies outside the clip.
    m_state.position = POINT{x, y};
    return true;
}

bool DeviceContext::Polyline(const POINT *points, int count)
{
    if (!m_valid || !points || count < 2)
        return false;
    std::vector<POINT> pts(points, points + count);
    LPtoDP(pts.data(), count);
    // The figure starts its own dash pattern, which runs on around the corners, and then gives
    // back the phase that an unfinished series of LineTo calls depends on. The current position is
    // not moved.
    const int saved = m_styleStep;
    m_styleStep = 0;
    if (penWidth() <= 1) {
        for (int i = 1; i < count; ++i)
            cosmeticLine(pts[size_t(i - 1)], pts[size_t(i)], false);
    } else {
        strokePath(pts, false);
    }
    m_styleStep = saved;
    return true;
}

bool DeviceContext::Polygon(const POINT *points, int count)
{
    if (!m_valid || !points || count < 2)
        return false;
    std::vector<POINT> pts(points, points + count);
    LPtoDP(pts.data(), count);
    const Brush *brush = m_state.brush;
    // The interior comes first so that the outline lies on top of it. A null brush skips this step
    // and leaves the outline.
    if (brush && brush->style() != BS_NULL) {
        const RECT bounds = clipped(boundsOf(pts, 0));
        if (!bounds.IsEmpty()) {
            // ALTERNATE leaves areas crossed an even number of times open, such as the middle of a
            // five-pointed star; WINDING fills them when the edges run round in one direction.
            const Qt::FillRule rule = m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
            const QImage mask = coverage(bounds, [&](QPainter &p) {
                QPolygon poly;
                for (const POINT &pt : pts)
                    poly << QPoint(pt.x, pt.y);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawPolygon(poly, rule);
            });
            for (int y = 0; y < mask.height(); ++y) {
                const auto *m = reinterpret_cast<const uint32_t *>(mask.constScanLine(y));
                for (int x = 0; x < mask.width(); ++x)
                    if (m[x])
                        plotPixel(bounds.left + x, bounds.top + y,
                                  brushPixel(brush, bounds.left + x, bounds.top + y), m_state.rop2);
            }
            markTouched(bounds);
        }
    }
    const int saved = m_styleStep;
    m_styleStep = 0;
    if (penWidth() <= 1) {
        // The modulo closes the figure: with three points the last edge runs from point 2 to point
        // 0. Each edge omits its end, which the next edge draws as its start.
        for (int i = 0; i < count; ++i)
            cosmeticLine(pts[size_t(i)], pts[size_t((i + 1) % count)], false);
    } else {
        strokePath(pts, true);
    }
    m_styleStep = saved;
    return true;
}

// ============================================================================ shapes

bool DeviceContext::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_valid)
        return false;
    RECT r = normalizedDeviceRect(left, top, right, bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    const Pen *pen = m_state.pen;
    const bool noPen = !pen || pen->style() == PS_NULL;
    if (noPen) {
        // Without an outline the interior keeps GDI's size: one pixel less to the right and below.
        fillDevice(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, m_state.brush, m_state.rop2);
        return true;
    }
    // With an outline, outer is the area that includes the border and inner what remains for the
    // brush. The two do not overlap, so a raster operation such as XOR hits each pixel once.
    const int w = penWidth();
    RECT outer = r;
    // A wide pen is centred on the edge pixels. For 10..20 and width 3, half is 1 and outer
    // becomes 9..21, which puts the borders on 9..11 and 18..20. PS_INSIDEFRAME keeps the border
    // within the given rectangle instead.
    if (w > 1 && pen->style() != PS_INSIDEFRAME) {
        const int half = (w - 1) / 2;
        outer = RECT{r.left - half, r.top - half, r.right - 1 + (w - half), r.bottom - 1 + (w - half)};
    }
    const RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    fillDevice(inner, m_state.brush, m_state.rop2);
    if (outer.IsEmpty())
        return true;
    if (w <= 1) {
        const int saved = m_styleStep;
        m_styleStep = 0;
        const POINT c[4] = {{outer.left, outer.top}, {outer.right - 1, outer.top},
                            {outer.right - 1, outer.bottom - 1}, {outer.left, outer.bottom - 1}};
        // With a single row or column the sides would run over the same pixels twice. One line
        // from corner to corner, its end included, draws them once, even for a single pixel.
        if (outer.Width() == 1 || outer.Height() == 1) {
            cosmeticLine(c[0], c[2], true);
        } else {
            for (int i = 0; i < 4; ++i)
                cosmeticLine(c[i], c[(i + 1) % 4], false);
        }
        m_styleStep = saved;
        return true;
    }
    Brush band(pen->color());
    const int rop = m_state.rop2;
    // The limits are taken against outer and the previous band, so in a rectangle thinner than two
    // pens the bands shrink instead of overlapping.
    const RECT topBand{outer.left, outer.top, outer.right, std::min(outer.bottom, outer.top + w)};
    const RECT bottomBand{outer.left, std::max(topBand.bottom, outer.bottom - w), outer.right, outer.bottom};
    fillDevice(topBand, &band, rop);
    if (bottomBand.top < bottomBand.bottom)
        fillDevice(bottomBand, &band, rop);
    // The side bands run between the top and bottom ones, leaving the corners to those.
    const RECT leftBand{outer.left, topBand.bottom, std::min(outer.right, outer.left + w), bottomBand.top};
    const RECT rightBand{std::max(leftBand.right, outer.right - w), topBand.bottom, outer.right, bottomBand.top};
    fillDevice(leftBand, &band, rop);
    fillDevice(rightBand, &band, rop);
    return true;
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_valid)
        return false;
    RECT r = normalizedDeviceRect(left, top, right, bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    // An area without pixels is a success with nothing to draw, not an error.
    if (r.Width() < 1 || r.Height() < 1)
        return true;
    // The curve runs through the centres of the edge pixels: the range 0..10 covers pixels 0 to 9,
    // so it goes from 0.5 to 9.5, a width of 9.
    const QRectF shape(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
    const Brush *brush = m_state.brush;
    const Pen *pen = m_state.pen;
    const int w = penWidth();
    const RECT bounds = clipped(RECT{r.left - w, r.top - w, r.right + w, r.bottom + w});
    if (bounds.IsEmpty())
        return true;
    if (brush && brush->style() != BS_NULL) {
        const QImage mask = coverage(bounds, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(shape);
        });
        for (int y = 0; y < mask.height(); ++y) {
            const auto *m = reinterpret_cast<const uint32_t *>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                if (m[x])
                    plotPixel(bounds.left + x, bounds.top + y, brushPixel(brush, bounds.left + x, bounds.top + y), m_state.rop2);
        }
    }
    if (pen && pen->style() != PS_NULL) {
        const QImage mask = coverage(bounds, [&](QPainter &p) {
            // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
            p.setPen(QPen(Qt::white, w <= 1 ? 0 : w));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(shape);
        });
        const uint32_t color = devicePixel(pen->color());
        for (int y = 0; y < mask.height(); ++y) {
            const auto *m = reinterpret_cast<const uint32_t *>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                if (m[x])
                    plotPixel(bounds.left + x, bounds.top + y, color, m_state.rop2);
        }
    }
    markTouched(bounds);
    return true;
}

// ============================================================================ rectangles

bool DeviceContext::FillRect(const RECT &rect, Brush *brush)
{
    if (!m_valid || !brush)
        return false;
    // A rectangle given with its corners reversed counts as empty and is not turned round, unlike
    // in Rectangle.
    const RECT r = normalizedDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (r.IsEmpty())
        return true;
    fillDevice(r, brush, R2_COPYPEN);
    return true;
}

bool DeviceContext::FrameRect(const RECT &rect, Brush *brush)
{
    if (!m_valid || !brush)
        return false;
    const RECT r = normalizedDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (r.IsEmpty())
        return true;
    const int wx = std::max(1, deviceLength(1));
    // The border is one logical unit thick, measured separately on each axis, and at least one
    // pixel where the mapping shrinks.
    const int wy = std::max(1, scaled() ? std::abs(scaleTrunc(1, m_state.viewportExt.cy, m_state.windowExt.cy)) : 1);
    const LONG topEnd = std::min(r.bottom, r.top + wy);
    // The top band has priority: at a height of one pixel bottomStart meets the bottom edge, so
    // the lower band and the sides come out empty.
    const LONG bottomStart = std::max(topEnd, r.bottom - wy);
    fillDevice(RECT{r.left, r.top, r.right, topEnd}, brush, R2_COPYPEN);
    fillDevice(RECT{r.left, bottomStart, r.right, r.bottom}, brush, R2_COPYPEN);
    const LONG leftEnd = std::min(r.right, r.left + wx);
    fillDevice(RECT{r.left, topEnd, leftEnd, bottomStart}, brush, R2_COPYPEN);
    fillDevice(RECT{std::max(leftEnd, r.right - wx), topEnd, r.right, bottomStart}, brush, R2_COPYPEN);
    return true;
}

bool DeviceContext::InvertRect(const RECT &rect)
{
    if (!m_valid)
        return false;
    const RECT r = normalizedDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (r.IsEmpty())
        return true;
    // R2_NOT looks at the destination alone. The brush merely has to exist and not be a null
    // brush, as fillDevice would return at once.
    fillDevice(r, static_cast<Brush *>(GetStockObject(BLACK_BRUSH)), R2_NOT);
    return true;
}

void DeviceContext::DrawFocusRect(const RECT &rect)
{
    if (!m_valid)
        return;
    const RECT r = normalizedDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (r.IsEmpty())
        return;
    const RECT c = clipped(r);
    // XOR with white flips the pixel, so drawing the same rectangle a second time removes it. The
    // choice of x + y even depends on device position, which makes both passes hit the same
    // pixels.
    auto dot = [&](int x, int y) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom && ((x + y) & 1) == 0)
            plotPixel(x, y, kWhite, R2_XORPEN);
    };
    for (int x = std::max(r.left, c.left); x < std::min(r.right, c.right); ++x) {
        dot(x, r.top);
        // In a frame one pixel high the bottom row is the top row, and a second XOR would wipe out
        // the first.
        if (r.bottom - 1 != r.top)
            dot(x, r.bottom - 1);
    }
    // Starts below the top row and stops above the bottom one, because the corners have been
    // visited already and must not be flipped back.
    for (int y = std::max(r.top + 1, c.top); y < std::min(r.bottom - 1, c.bottom); ++y) {
        dot(r.left, y);
        if (r.right - 1 != r.left)
            dot(r.right - 1, y);
    }
    markTouched(c);
}

void DeviceContext::FillSolidRect(const RECT &rect, COLORREF color)
{
    // The background colour stays changed after the call, and it is set even when the context is
    // not valid, as this comes before the check.
    SetBkColor(color);
    if (!m_valid)
        return;
    const RECT r = normalizedDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (r.IsEmpty())
        return;
    fillDeviceColor(r, color);
}

void DeviceContext::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    FillSolidRect(RECT{x, y, x + cx, y + cy}, color);
}

void DeviceContext::Draw3dRect(const RECT &rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect.left, rect.top, rect.Width(), rect.Height(), topLeft, bottomRight);
}

void DeviceContext::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The top and left edges stop one pixel short, so the top right and bottom left corners take
    // the second colour. At 10 by 10 the top row covers x 0 to 8 and the right column is x 9.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

bool DeviceContext::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (!m_valid)
        return false;
    const unsigned t = raster::table(rop);
    // An operation that needs a source cannot be carried out here, and is refused before anything
    // is drawn.
    if (raster::usesSource(t))
        return false;
    RECT r = deviceRect(x, y, x + width, y + height);
    // A negative width or height extends the other way: x 10 with width -5 covers pixels 5 to 9.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    r = clipped(r);
    if (r.IsEmpty())
        return true;
    const Brush *brush = m_state.brush;
    for (int yy = r.top; yy < r.bottom; ++yy) {
        auto *line = reinterpret_cast<uint32_t *>(m_target->scanLine(yy));
        for (int xx = r.left; xx < r.right; ++xx)
            line[xx] = raster::mix3(brushPixel(brush, xx, yy), 0, line[xx], t);
    }
    markTouched(r);
    return true;
}

// ============================================================================ blits

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext *source,
                           int xSrc, int ySrc, DWORD rop)
{
    // Operations without a source go to PatBlt, so source may be null for them.
    if (!raster::usesSource(raster::table(rop)))
        return PatBlt(x, y, width, height, rop);
    // Equal logical sizes can still mean stretching, because each context applies its own mapping.
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool DeviceContext::StretchBlt(int x, int y, int width, int height, const DeviceContext *source,
                               int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop)
{
    if (!m_valid)
        return false;
    const unsigned t = raster::table(rop);
    if (!raster::usesSource(t))
        return PatBlt(x, y, width, height, rop);
    if (!source || !source->m_valid || !source->m_target)
        return false;
    RECT dest = deviceRect(x, y, x + width, y + height);
    // The source rectangle goes through the source's mapping and the destination through this
    // context's.
    RECT src = source->deviceRect(xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight);
    // Each reversed edge toggles the flag, so an axis turned over on both sides comes out
    // unmirrored. blit() then receives rectangles with their corners in order.
    bool flipX = false, flipY = false;
    if (dest.left > dest.right) { std::swap(dest.left, dest.right); flipX = !flipX; }
    if (dest.top > dest.bottom) { std::swap(dest.top, dest.bottom); flipY = !flipY; }
    if (src.left > src.right) { std::swap(src.left, src.right); flipX = !flipX; }
    if (src.top > src.bottom) { std::swap(src.top, src.bottom); flipY = !flipY; }
    if (dest.IsEmpty() || src.IsEmpty())
        return true;
    return blit(dest, flipX, flipY, source, src, rop);
}

// Draws an icon in one pass, in place of an AND with the mask and an XOR with the colours. False
// means that nothing was drawn because the case is not covered, and the caller has to use ordinary
// blits.
bool DeviceContext::IconBlt(int x, int y, int width, int height, const Bitmap &mask,
                            const Bitmap &colour, int srcWidth, int srcHeight)
{
    if (!m_valid || !m_target || !fastPathsOn || isMonochrome() || !mask.isMonochrome() ||
        colour.isMonochrome())
        return false;
    const QImage &maskImage = mask.image(), &colourImage = colour.image();
    // Both images are read while the target is written, so neither may share its pixels; and they
    // must match in size, as one set of limits serves both.
    if (maskImage.isNull() || colourImage.size() != maskImage.size() ||
        maskImage.constBits() == m_target->constBits() || colourImage.constBits() == m_target->constBits())
        return false;
    const RECT dest = deviceRect(x, y, x + width, y + height);
    // The size must come out unscaled and unflipped; a mirrored destination has a negative width
    // or height here and is turned down.
    if (srcWidth <= 0 || srcHeight <= 0 || dest.Width() != srcWidth || dest.Height() != srcHeight)
        return false;
    const RECT r = clipped(dest);
    // The limits take in the clip and the size of the mask image, so neither side is accessed
    // outside its rows.
    const int x0 = std::max<int>(r.left, dest.left), x1 = std::min<int>(r.right, dest.left + maskImage.width());
    const int y0 = std::max<int>(r.top, dest.top), y1 = std::min<int>(r.bottom, dest.top + maskImage.height());
    if (x0 >= x1 || y0 >= y1)
        return true;
    // The mask is coloured like any monochrome source. With a white background and black text, a
    // white mask pixel keeps the destination and a black one clears it to receive the icon's
    // colour.
    const uint32_t monoOne = devicePixel(m_state.bkColor), monoZero = devicePixel(m_state.textColor);
    uchar *bits = m_target->bits();
    const qsizetype stride = m_target->bytesPerLine();
    const int count = x1 - x0;
    for (int yy = y0; yy < y1; ++yy) {
        auto *line = reinterpret_cast<uint32_t *>(bits + yy * stride) + x0;
        const auto *m = reinterpret_cast<const uint32_t *>(maskImage.constScanLine(yy - dest.top)) + (x0 - dest.left);
        const auto *c = reinterpret_cast<const uint32_t *>(colourImage.constScanLine(yy - dest.top)) + (x0 - dest.left);
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            Pixels4 mv, cv, dv;
            std::memcpy(&mv, m + i, sizeof mv);
            std::memcpy(&cv, c + i, sizeof cv);
            std::memcpy(&dv, line + i, sizeof dv);
            const Pixels4 masked = (select((mv & kRgbMask) != 0, monoOne, monoZero) & dv) | kOpaque;
            // XOR of two opaque pixels clears the alpha, so it is set once more. With a
            // destination of 0x112233, a black mask pixel and colour 0x445566 leave 0x445566; a
            // white one with black colour leaves 0x112233.
            const Pixels4 out = (((cv & kRgbMask) | kOpaque) ^ masked) | kOpaque;
            std::memcpy(line + i, &out, sizeof out);
        }
        for (; i < count; ++i) {
            const uint32_t masked = ((m[i] & kRgbMask ? monoOne : monoZero) & line[i]) | kOpaque;
            line[i] = (((c[i] & kRgbMask) | kOpaque) ^ masked) | kOpaque;
        }
    }
    markTouched(RECT{LONG(x0), LONG(y0), LONG(x1), LONG(y1)});
    return true;
}

// Expects rectangles in device pixels with ordered corners, the mirroring told by the flags.
// Unstretched copies take a row path, all others look up the source pixels behind each destination
// pixel.
bool DeviceContext::blit(RECT dest, bool flipX, bool flipY, const DeviceContext *source, RECT src, DWORD rop)
{
    const unsigned t = raster::table(rop);
    const RECT r = clipped(dest);
    if (r.IsEmpty())
        return true;
    const int64_t dw = dest.Width(), dh = dest.Height();
    const int64_t sw = src.Width(), sh = src.Height();

    // A blit within one surface reads from a copy, so overlapping areas come out right.
    const QImage *srcImage = source->m_target;
    QImage copy;
    // The pixel addresses are compared too, since two QImage objects may share one buffer.
    if (srcImage == m_target || srcImage->constBits() == m_target->constBits()) {
        copy = srcImage->copy();
        srcImage = &copy;
    }
    const int srcW = srcImage->width(), srcH = srcImage->height();
    const bool srcMono = source->isMonochrome();
    const bool dstMono = isMonochrome();
    const uint32_t monoZero = devicePixel(m_state.textColor);   // black bits of a monochrome source
    const uint32_t monoOne = devicePixel(m_state.bkColor);      // white bits
    // When colour goes to monochrome, pixels equal to the source's background colour turn white
    // and the others black. This is taken from the source's state, while the opposite direction
    // uses the colours of the destination.
    const uint32_t srcBk = pixelOf(source->m_state.bkColor) & kRgbMask;
    // Shrinking a monochrome source combines the dropped pixels (AND keeps black, OR keeps
    // white); colour sources and COLORONCOLOR drop them.
    const int mode = m_state.stretchMode;
    const bool combine = srcMono && (mode == BLACKONWHITE || mode == WHITEONBLACK) && (sw > dw || sh > dh);
    const bool andScans = mode == BLACKONWHITE;

    // The source pixels behind destination pixel i of d, out of s: one by truncation, or all
    // that fall onto it when combining.
    auto sourceRange = [combine](int64_t i, int64_t d, int64_t s, bool flip, int64_t &a, int64_t &b) {
        // Shrinking 10 pixels to 4, destination pixel 1 starts at 10 / 4 = 2 and, when combining,
        // ends before 20 / 4 = 5, so it covers 2, 3 and 4. Without combining it is pixel 2 alone.
        const int64_t lo = i * s / d;
        // The maximum matters when one axis shrinks while the other grows: 4 pixels on 10 would
        // give pixel 0 the empty range 0..0.
        const int64_t hi = combine ? std::max(lo + 1, (i + 1) * s / d) : lo + 1;
        // Mirroring counts the same range from the far end: 2..5 out of 10 becomes 5..8.
        a = flip ? s - hi : lo;
        b = flip ? s - lo : hi;
    };

    // Unstretched and unflipped, the common case (icons, double buffers): one source pixel per
    // destination pixel, read along the row.
    if (sw == dw && sh == dh && !flipX && !flipY) {
        const auto convert = [&](uint32_t v) {
            if (srcMono && !dstMono)
                return v ? monoOne : monoZero;
            if (!srcMono && dstMono)
                return v == srcBk ? kWhite : kBlack;
            return v | kOpaque;
        };
        const bool pattern = raster::usesPattern(t);
        const int64_t dx = src.left - dest.left, dy = src.top - dest.top;
        // Destination pixels whose source lies outside its image are left as they are. With
        // dest.left 5 and src.left -3, dx is -8, and column 8 is the first one, reading source
        // column 0.
        const int x0 = int(std::max<int64_t>(r.left, -dx)), x1 = int(std::min<int64_t>(r.right, srcW - dx));
        const int y0 = int(std::max<int64_t>(r.top, -dy)), y1 = int(std::min<int64_t>(r.bottom, srcH - dy));
        if (x0 >= x1 || y0 >= y1)
            return true;
        uchar *bits = m_target->bits();
        const qsizetype stride = m_target->bytesPerLine();
        // The operations icons and buffers are drawn with, without a switch per pixel.
        const auto rows = [&](auto conv, auto convVec) {
            const uchar *srcBits = srcImage->constBits();
            const qsizetype srcStride = srcImage->bytesPerLine();
            // Each operation gets its own copy of the row loop, with op working on single pixels
            // and on vectors alike, which is why the lambdas take auto.
            const auto run = [=](auto op) {
                uint32_t *line = reinterpret_cast<uint32_t *>(bits + y0 * stride) + x0;
                const uint32_t *sline = reinterpret_cast<const uint32_t *>(srcBits + (y0 + dy) * srcStride) + (x0 + dx);
                for (int y = y0; y < y1; ++y) {
                    blitRow(line, sline, x1 - x0, conv, convVec, op);
                    line = reinterpret_cast<uint32_t *>(reinterpret_cast<uchar *>(line) + stride);
                    sline = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uchar *>(sline) + srcStride);
                }
            };
            switch (t) {
            case raster::table(SRCCOPY): run([](auto sp, auto) { return sp; }); break;
            case raster::table(SRCAND): run([](auto sp, auto d) { return sp & d; }); break;
            case raster::table(SRCINVERT): run([](auto sp, auto d) { return sp ^ d; }); break;
            case raster::table(SRCPAINT): run([](auto sp, auto d) { return sp | d; }); break;
            // Less common operations go through mix3 pixel by pixel. The pattern argument can be
            // 0, since operations with a pattern do not come this way.
            default:
                for (int y = y0; y < y1; ++y) {
                    auto *line = reinterpret_cast<uint32_t *>(bits + y * stride);
                    const auto *sline = reinterpret_cast<const uint32_t *>(srcImage->constScanLine(int(y + dy)));
                    for (int x = x0; x < x1; ++x)
                        line[x] = raster::mix3(0, conv(sline[x + dx] & kRgbMask), line[x], t);
                }
                break;
            }
        };
        // The three choices match convert above: monochrome to colour, colour to monochrome, and a
        // plain copy between surfaces of the same kind. They have to stay in step with it.
        if (!pattern && fastPathsOn) {
            if (srcMono && !dstMono)
                rows([monoOne, monoZero](uint32_t v) { return v ? monoOne : monoZero; },
                     [monoOne, monoZero](Pixels4 v) { return select(v != 0, monoOne, monoZero); });
            else if (!srcMono && dstMono)
                rows([srcBk](uint32_t v) { return v == srcBk ? kWhite : kBlack; },
                     [srcBk](Pixels4 v) { return select(v == srcBk, kWhite, kBlack); });
            else
                rows([](uint32_t v) { return v | kOpaque; }, [](Pixels4 v) { return v | kOpaque; });
        } else {
            // A brush pixel depends on its position, so operations with a pattern use this loop
            // even when the fast paths are on.
            for (int y = y0; y < y1; ++y) {
                auto *line = reinterpret_cast<uint32_t *>(bits + y * stride);
                const auto *sline = reinterpret_cast<const uint32_t *>(srcImage->constScanLine(int(y + dy)));
                for (int x = x0; x < x1; ++x) {
                    const uint32_t sp = convert(sline[x + dx] & kRgbMask);
                    const uint32_t pp = pattern ? brushPixel(m_state.brush, x, y) : 0;
                    line[x] = raster::mix3(pp, sp, line[x], t);
                }
            }
        }
        markTouched(RECT{LONG(x0), LONG(y0), LONG(x1), LONG(y1)});
        return true;
    }

    // The columns' source ranges are the same on every row.
    const int width = r.right - r.left;
    // Indexed from the clipped left edge, but computed from the distance to dest.left, so clipping
    // does not shift the picture.
    std::vector<int64_t> columnA(static_cast<size_t>(width)), columnB(static_cast<size_t>(width));
    for (int x = r.left; x < r.right; ++x)
        sourceRange(x - dest.left, dw, sw, flipX, columnA[size_t(x - r.left)], columnB[size_t(x - r.left)]);
    const bool pattern = raster::usesPattern(t);

    LONG drawnLeft = r.right, drawnTop = r.bottom, drawnRight = r.left, drawnBottom = r.top;
    for (int y = r.top; y < r.bottom; ++y) {
        int64_t ya, yb;
        sourceRange(y - dest.top, dh, sh, flipY, ya, yb);
        auto *line = reinterpret_cast<uint32_t *>(m_target->scanLine(y));
        bool rowDrawn = false;
        for (int x = r.left; x < r.right; ++x) {
            const int64_t xa = columnA[size_t(x - r.left)], xb = columnB[size_t(x - r.left)];
            bool inside = false;
            uint32_t s = andScans ? kRgbMask : 0;
            for (int64_t sy = ya; sy < yb; ++sy) {
                const int64_t py = src.top + sy;
                // Rows and columns outside the source image are skipped, so a pixel on its border
                // combines just the part that exists.
                if (py < 0 || py >= srcH)
                    continue;
                const auto *sline = reinterpret_cast<const uint32_t *>(srcImage->constScanLine(int(py)));
                for (int64_t sx = xa; sx < xb; ++sx) {
                    const int64_t px = src.left + sx;
                    if (px < 0 || px >= srcW)
                        continue;
                    const uint32_t v = sline[px] & kRgbMask;
                    if (!inside)
                        s = v;
                    else
                        s = andScans ? (s & v) : (s | v);
                    inside = true;
                }
            }
            // No source pixel lies behind this one, so the destination keeps its colour and does
            // not count as drawn.
            if (!inside)
                continue;
            uint32_t sp;
            if (srcMono && !dstMono)
                sp = s ? monoOne : monoZero;
            else if (!srcMono && dstMono)
                sp = s == srcBk ? kWhite : kBlack;
            else
                sp = s | kOpaque;
            const uint32_t pp = pattern ? brushPixel(m_state.brush, x, y) : 0;
            line[x] = raster::mix3(pp, sp, line[x], t);
            drawnLeft = std::min<LONG>(drawnLeft, x);
            drawnRight = std::max<LONG>(drawnRight, x + 1);
            rowDrawn = true;
        }
        if (rowDrawn) {
            drawnTop = std::min<LONG>(drawnTop, y);
            drawnBottom = std::max<LONG>(drawnBottom, y + 1);
        }
    }
    if (drawnLeft < drawnRight && drawnTop < drawnBottom)
        markTouched(RECT{drawnLeft, drawnTop, drawnRight, drawnBottom});
    return true;
}

// ============================================================================ text

SIZE DeviceContext::GetTextExtent(const QString &text) const
{
    // Measures with the font at device size and converts the result back, so that it agrees with
    // what drawText puts on the surface.
    const QFontMetrics fm(font()->qfont(fontScale()));
    SIZE size{fm.horizontalAdvance(text), fm.ascent() + fm.descent()};
    if (scaled())
        DPtoLP(&size);
    // A flipped axis gives a negative extent, while callers expect a plain size.
    size.cx = std::abs(size.cx);
    size.cy = std::abs(size.cy);
    return size;
}

bool DeviceContext::GetTextMetrics(TEXTMETRIC *metrics) const
{
    if (!metrics)
        return false;
    *metrics = font()->textMetrics(fontScale());
    if (scaled()) {
        const qreal s = fontScale();
        // Converts from device pixels to logical units by undoing the font scale: at 96 / 254 a
        // height of 16 pixels becomes 42. Just the fields below are converted.
        auto back = [s](LONG v) { return LONG(v / s); };
        metrics->tmHeight = back(metrics->tmHeight);
        metrics->tmAscent = back(metrics->tmAscent);
        metrics->tmDescent = back(metrics->tmDescent);
        metrics->tmInternalLeading = back(metrics->tmInternalLeading);
        metrics->tmExternalLeading = back(metrics->tmExternalLeading);
        metrics->tmAveCharWidth = back(metrics->tmAveCharWidth);
        metrics->tmMaxCharWidth = back(metrics->tmMaxCharWidth);
    }
    return true;
}

bool DeviceContext::TextOut(int x, int y, const QString &text)
{
    return drawText(x, y, 0, nullptr, text);
}

bool DeviceContext::ExtTextOut(int x, int y, UINT options, const RECT *rect, const QString &text)
{
    return drawText(x, y, options, rect, text);
}

// Serves TextOut and ExtTextOut. Fills the optional rectangle, finds the text's place from the
// alignment flags, moves the current position if asked to, and lets Qt paint around a transformed
// origin.
bool DeviceContext::drawText(int x, int y, UINT options, const RECT *rect, const QString &text)
{
    if (!m_valid || !m_target)
        return false;
    RECT optRect{};
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        optRect = normalizedDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
        if (optRect.left > optRect.right)
            std::swap(optRect.left, optRect.right);
        if (optRect.top > optRect.bottom)
            std::swap(optRect.top, optRect.bottom);
        if (options & ETO_OPAQUE)
            fillDeviceColor(optRect, m_state.bkColor);
    }
    if (text.isEmpty())
        return true;

    const UINT align = m_state.textAlign;
    const bool updateCp = (align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the text starts at the current position, and x and y are ignored.
    POINT ref = updateCp ? m_state.position : POINT{x, y};
    POINT dref = ref;
    LPtoDP(&dref);

    const Font *f = font();
    const QFont qf = f->qfont(fontScale());
    const QFontMetrics fm(qf);
    const int width = fm.horizontalAdvance(text);
    const int ascent = fm.ascent(), descent = fm.descent();

    qreal left = 0;
    // TA_CENTER contains the bit of TA_RIGHT, so all its bits are compared and it is tested first;
    // otherwise centred text would pass for right-aligned. TA_BASELINE and TA_BOTTOM are related
    // in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left = -(width / 2);
    else if (align & TA_RIGHT)
        left = -width;
    // The offset from the reference point down to the baseline. By default the point is the top of
    // the cell; with TA_BOTTOM it is the bottom, so the baseline lies one descent above it.
    qreal baseline = ascent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (align & TA_BOTTOM)
        baseline = -descent;

    RECT clip = m_state.clip;
    if (rect && (options & ETO_CLIPPED))
        clip = intersect(clip, optRect);
    clip = clipped(clip);

    // Done before the clip test, so that a chain of calls keeps its spacing even where the text is
    // out of view. Right-aligned text moves the position back, and centred text leaves it.
    if (updateCp) {
        SIZE adv{width, 0};
        DPtoLP(&adv);
        if ((align & TA_CENTER) != TA_CENTER)
            m_state.position.x += (align & TA_RIGHT) ? -std::abs(adv.cx) : std::abs(adv.cx);
    }
    if (clip.IsEmpty())
        return true;

    QTransform transform;
    transform.translate(dref.x, dref.y);
    const int escapement = f->escapement();
    // Escapement counts tenths of a degree counter-clockwise, while Qt turns clockwise for
    // positive angles: 900 becomes a rotation by -90 degrees. Whole turns are skipped.
    if (escapement % 3600 != 0)
        transform.rotate(-escapement / 10.0);
    const QRectF cell(left, baseline - ascent, width, ascent + descent);
    // The upright box around the turned cell, one pixel larger on each side as an allowance for
    // rounding and smooth edges.
    const QRect box = transform.mapRect(cell).toAlignedRect().adjusted(-1, -1, 1, 1);
    const RECT touchedRect = intersect(RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1}, clip);

    QPainter painter(m_target);
    if (!painter.isActive())
        return false;
    painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
    painter.setTransform(transform);
    painter.setRenderHint(QPainter::TextAntialiasing, f->logFont().lfQuality != NONANTIALIASED_QUALITY);
    // ETO_OPAQUE takes the place of this fill, which covers the cell of the text and turns along
    // with it.
    if (m_state.bkMode == OPAQUE && !(options & ETO_OPAQUE))
        painter.fillRect(cell, QColor::fromRgb(pixelOf(m_state.bkColor)));
    painter.setFont(qf);
    painter.setPen(QColor::fromRgb(pixelOf(m_state.textColor)));
    painter.drawText(QPointF(left, baseline), text);
    // The painter has to finish first, as quantize works on the pixels of the same image directly.
    painter.end();
    quantize(touchedRect);
    markTouched(touchedRect);
    return true;
}

namespace {

// One output line with its prefix marks already removed. The index counts within text and is -1
// when nothing is underlined.
struct TextLine {
    QString text;
    int prefixIndex = -1;   // the character underlined by an '&' prefix
};

TextLine stripPrefix(const QString &line, bool prefixes)
{
    TextLine out;
    if (!prefixes) {
        out.text = line;
        return out;
    }
    for (int i = 0; i < line.size(); ++i) {
        // The character after '&' is taken whatever it is: "Save &As" becomes "Save As" with index
        // 5, and "a&&b" becomes "a&b" without one. The first prefix sets the index; later ones
        // just lose their mark.
        if (line[i] == QLatin1Char('&') && i + 1 < line.size()) {
            ++i;
            if (line[i] != QLatin1Char('&') && out.prefixIndex < 0)
                out.prefixIndex = int(out.text.size());
        } else if (line[i] == QLatin1Char('&')) {
            // A lone '&' at the end has nothing to underline and is dropped.
            continue;
        }
        out.text += line[i];
    }
    return out;
}

// Returns the text itself when it fits, which lets the caller see by comparison whether it was
// cut.
QString ellipsize(const QString &text, const QFontMetrics &fm, int width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    // Characters go one by one until the rest fits together with the dots. If nothing fits, the
    // dots alone come back, even when they are wider than the space.
    while (!cut.isEmpty() && fm.horizontalAdvance(cut + dots) > width)
        cut.chop(1);
    return cut + dots;
}

// Greedy breaking at spaces; a word wider than the line stays whole on its own line.
QStringList wrap(const QString &paragraph, const QFontMetrics &fm, int width)
{
    QStringList lines;
    // Several spaces in a row yield empty words, so joining them again restores the text exactly.
    // DrawText relies on this when it counts offsets.
    const QStringList words = paragraph.split(QLatin1Char(' '));
    QString current;
    bool started = false;
    for (const QString &word : words) {
        const QString candidate = started ? current + QLatin1Char(' ') + word : word;
        // started tells the first word from an empty current line, so a long first word does not
        // leave an empty line in front of it.
        if (started && fm.horizontalAdvance(candidate) > width) {
            lines << current;
            current = word;
        } else {
            current = candidate;
        }
        started = true;
    }
    lines << current;
    return lines;
}

}  // namespace

// Lays out the text in device pixels as a list of lines, then either reports the size or paints.
// The result is the height in logical units, or 0 on failure.
int DeviceContext::DrawText(const QString &input, RECT *rect, UINT format)
{
    if (!m_valid || !rect)
        return 0;
    const RECT d0 = normalizedDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    const Font *f = font();
    const QFont qf = f->qfont(fontScale());
    const QFontMetrics fm(qf);
    const int lineHeight = fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const int boxWidth = d0.Width();

    QString text = input;
    // Each tab becomes eight spaces wherever it stands; there are no tab stops to align to.
    if (format & DT_EXPANDTABS)
        text.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
    QStringList paragraphs;
    if (format & DT_SINGLELINE) {
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        paragraphs << text;
    } else {
        text.remove(QLatin1Char('\r'));
        paragraphs = text.split(QLatin1Char('\n'));
    }
    std::vector<TextLine> lines;
    for (const QString &para : paragraphs) {
        // Prefixes are removed before measuring, so the marks take no room when deciding where to
        // break.
        TextLine stripped = stripPrefix(para, !(format & DT_NOPREFIX));
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && fm.horizontalAdvance(stripped.text) > boxWidth) {
            // The lines are the paragraph cut at single spaces, so offsets carry over.
            int offset = 0;
            for (const QString &l : wrap(stripped.text, fm, boxWidth)) {
                // Turns the index in the paragraph into one in this line; a line that does not
                // hold the character gets -1. "Save As" with index 5, broken after "Save", gives
                // the second line index 0.
                const int local = stripped.prefixIndex - offset;
                lines.push_back(TextLine{l, local >= 0 && local < l.size() ? local : -1});
                // The added one stands for the space that was dropped at the break.
                offset += int(l.size()) + 1;
            }
        } else {
            lines.push_back(stripped);
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (TextLine &l : lines) {
            // All three ellipsis flags shorten a line at its end, and each line is treated
            // separately.
            const QString e = ellipsize(l.text, fm, boxWidth);
            if (e != l.text) {
                l.text = e;
                // The underlined character was cut off or replaced by a dot. "Docu..." has 7
                // characters, so an index of 4 or more is cleared.
                if (l.prefixIndex >= int(e.size()) - 3)
                    l.prefixIndex = -1;
            }
        }
    }
    int maxWidth = 0;
    for (const TextLine &l : lines)
        maxWidth = std::max(maxWidth, fm.horizontalAdvance(l.text));
    const int textHeight = lineHeight * int(lines.size());

    int top = d0.top;
    if (format & DT_SINGLELINE) {
        // Vertical placement applies to single lines alone. In a box 20 high, text 16 high starts
        // 2 pixels down; text taller than the box starts above it.
        if (format & DT_VCENTER)
            top = d0.top + (d0.Height() - textHeight) / 2;
        else if (format & DT_BOTTOM)
            top = d0.bottom - textHeight;
    }

    auto toLogical = [this](int v) {
        SIZE s{0, v};
        DPtoLP(&s);
        return int(std::abs(s.cy));
    };
    // Measures without drawing. Left and top stay, and the other two corners move, so the
    // rectangle may become wider than the one passed in.
    if (format & DT_CALCRECT) {
        SIZE ext{maxWidth, textHeight};
        DPtoLP(&ext);
        rect->right = rect->left + std::abs(ext.cx);
        rect->bottom = rect->top + std::abs(ext.cy);
        return toLogical(textHeight);
    }

    // DT_NOCLIP lifts the limit of the rectangle, not that of the context's own clip.
    RECT clip = (format & DT_NOCLIP) ? m_state.clip : intersect(m_state.clip, d0);
    clip = clipped(clip);
    if (!clip.IsEmpty() && !lines.empty()) {
        QPainter painter(m_target);
        if (!painter.isActive())
            return 0;
        painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
        painter.setRenderHint(QPainter::TextAntialiasing, f->logFont().lfQuality != NONANTIALIASED_QUALITY);
        painter.setFont(qf);
        const QColor ink = QColor::fromRgb(pixelOf(m_state.textColor));
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine &l = lines[i];
            const int w = fm.horizontalAdvance(l.text);
            int x = d0.left;
            if (format & DT_CENTER)
                x = d0.left + (boxWidth - w) / 2;
            else if (format & DT_RIGHT)
                x = d0.right - w;
            const int y = top + int(i) * lineHeight;
            if (m_state.bkMode == OPAQUE)
                painter.fillRect(QRect(x, y, w, lineHeight), QColor::fromRgb(pixelOf(m_state.bkColor)));
            painter.setPen(ink);
            painter.drawText(QPoint(x, y + fm.ascent()), l.text);
            if (l.prefixIndex >= 0 && l.prefixIndex < l.text.size()) {
                // The underline starts where the text before the character ends and sits one pixel
                // below the baseline.
                const int ux = x + fm.horizontalAdvance(l.text.left(l.prefixIndex));
                const int uw = fm.horizontalAdvance(l.text.mid(l.prefixIndex, 1));
                painter.fillRect(QRect(ux, y + fm.ascent() + 1, std::max(1, uw), 1), ink);
            }
        }
        painter.end();
        const RECT drawnRect = intersect(clip, RECT{d0.left - boxWidth, top, d0.right + maxWidth, top + textHeight});
        // Follows painter.end(), because it rewrites pixels that Qt must have finished.
        quantize(drawnRect);
        markTouched(drawnRect);
    }
    // For these two the height counts from the top of the rectangle to the bottom of the text: 2 +
    // 16 = 18 in the centred example.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return toLogical(top + textHeight - d0.top);
    return toLogical(textHeight);
}

}  // namespace platform

/*
 * Checks how logical coordinates become device pixels and how clipping and saved state act on
 * drawing. Tests set a mapping mode, extents and origins, then convert points directly or draw and
 * look at the pixels that result. The conversion subtracts the window origin, scales by viewport
 * extent over window extent where the mode allows it, and adds the viewport origin. Tests in
 * MM_ISOTROPIC set the mode first, then the window extent, then the viewport extent, because the
 * last is adjusted to the others.
 */
#include "gdi_test_support.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"

#include <gtest/gtest.h>

using namespace platform;
using gditest::at;
using gditest::inkBounds;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// For a 200 x 100 window the smaller scale, 100 / 1000, applies to both axes. Logical (500, 500)
// is then 50 pixels right of and 50 above the centre (100, 50), which is (150, 0).
struct IsoCase {
    int width, height;
    SIZE viewportExt;    // after the isotropic adjustment
    POINT topRight;      // logical (500, 500)
    POINT bottomLeft;    // logical (-500, -500)
};

class Isotropic : public testing::TestWithParam<IsoCase> {};

// The clock's dial: a 1000 x 1000 logical square, y growing upward, origin in the middle.
TEST_P(Isotropic, KeepsTheSquareSquareAndCentred)
{
    const IsoCase c = GetParam();
    QImage image = gditest::surface(c.width, c.height);
    DeviceContext dc(image);
    EXPECT_EQ(dc.SetMapMode(MM_ISOTROPIC), MM_TEXT);
    dc.SetWindowExt(1000, 1000);
    // The negative height turns the y axis upward; the adjustment to a square keeps that sign.
    dc.SetViewportExt(c.width, -c.height);
    dc.SetViewportOrg(c.width / 2, c.height / 2);
    EXPECT_EQ(dc.GetViewportExt(), c.viewportExt);
    POINT pts[3] = {{0, 0}, {500, 500}, {-500, -500}};
    dc.LPtoDP(pts, 3);
    EXPECT_EQ(pts[0], (POINT{c.width / 2, c.height / 2}));
    EXPECT_EQ(pts[1], c.topRight);
    EXPECT_EQ(pts[2], c.bottomLeft);
    POINT back = c.topRight;
    dc.DPtoLP(&back);
    EXPECT_EQ(back, (POINT{500, 500}));

    // The hour mark at twelve: a hollow 40-unit square around (0, 450).
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(-20, 470, 20, 430);
    // In the 120-pixel window the scale is 0.12, so x runs from 58 to 62 but y from 4 to 9: 470
    // gives 56.4 and 430 gives 51.6, both cut down. The mark is 4 wide and 5 high, hence the
    // tolerance of one.
    const RECT ink = inkBounds(image, kWhite);
    // Equal up to the truncation of each corner.
    EXPECT_LE(std::abs(ink.Width() - ink.Height()), 1);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, c.width / 2.0, 1.0);
    EXPECT_LT(ink.bottom, c.height / 2);   // above the centre
}

INSTANTIATE_TEST_SUITE_P(Windows, Isotropic,
                         testing::Values(IsoCase{200, 100, {100, -100}, {150, 0}, {50, 100}},
                                         IsoCase{100, 200, {100, -100}, {100, 50}, {0, 150}},
                                         IsoCase{120, 120, {120, -120}, {120, 0}, {0, 120}}));

TEST(Mapping, ConversionsTruncateTowardZero)
{
    QImage image = gditest::surface(200, 100);
    DeviceContext dc(image);
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(200, -100);
    dc.SetViewportOrg(100, 50);
    // 7 units are 0.7 pixels either way: both land on the origin (flooring would give 99 / 51).
    POINT pts[2] = {{7, 7}, {-7, -7}};
    dc.LPtoDP(pts, 2);
    EXPECT_EQ(pts[0], (POINT{100, 50}));
    EXPECT_EQ(pts[1], (POINT{100, 50}));
    POINT d{99, 51};
    dc.DPtoLP(&d);
    // Going back, one pixel is ten units: (99 - 100) * 10 = -10, and one pixel below the origin is
    // -10 with y upward.
    EXPECT_EQ(d, (POINT{-10, -10}));
}

TEST(Mapping, ExtentsCountOnlyInScaledModes)
{
    QImage image = gditest::surface(10, 10);
    DeviceContext dc(image);
    // Still in MM_TEXT, where one unit is one pixel; the extents are accepted but do not scale, so
    // (5, 5) stays put.
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(10, 10);
    POINT p{5, 5};
    dc.LPtoDP(&p);
    EXPECT_EQ(p, (POINT{5, 5}));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 10);
    dc.SetViewportExt(10, 10);   // no squaring in the anisotropic mode
    EXPECT_EQ(dc.GetViewportExt(), (SIZE{10, 10}));
    // The axes scale separately: 50 * 10 / 100 = 5 across and 5 * 10 / 10 = 5 down.
    p = POINT{50, 5};
    dc.LPtoDP(&p);
    EXPECT_EQ(p, (POINT{5, 5}));
}

TEST(Mapping, ViewportAndWindowOriginsMoveTheDrawing)
{
    QImage image = gditest::surface(12, 12);
    DeviceContext dc(image);
    Brush red(kRed);
    EXPECT_EQ(dc.SetViewportOrg(3, 4), (POINT{0, 0}));
    dc.FillRect(RECT{0, 0, 2, 2}, &red);
    EXPECT_EQ(inkBounds(image, kWhite), (RECT{3, 4, 5, 6}));
    // The window origin is the logical point that lands on the viewport origin, so (1, 1) now maps
    // to device (3, 4).
    dc.SetWindowOrg(1, 1);
    dc.SetPixel(1, 1, RGB(0, 0, 255));
    EXPECT_EQ(at(image, 3, 4), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 255));
    dc.MoveTo(-1, 7);   // device (1, 10)
    // The end maps to column 3 - 1 + 3 = 5, which is excluded, leaving columns 1 to 4.
    dc.LineTo(3, 7);
    EXPECT_EQ(gditest::row(image, 10, RGB(0, 0, 0)), ".####.......");
}

TEST(Mapping, ClipRectangleLimitsEveryOperation)
{
    QImage image = gditest::surface(10, 10);
    DeviceContext dc(image);
    EXPECT_EQ(dc.IntersectClipRect(2, 2, 6, 6), SIMPLEREGION);
    Brush red(kRed);
    dc.FillRect(RECT{0, 0, 10, 10}, &red);
    EXPECT_EQ(inkBounds(image, kWhite), (RECT{2, 2, 6, 6}));
    // A pixel outside the clip is not set, and the return value says so.
    EXPECT_EQ(dc.SetPixel(8, 8, kRed), CLR_INVALID);
    RECT box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 2, 6, 6}));
    // Intersecting can only shrink the clip. Nothing is common to 2..6 and 7..9, so it becomes
    // empty, and passing a null region is what removes it again.
    EXPECT_EQ(dc.IntersectClipRect(7, 7, 9, 9), NULLREGION);
    dc.SelectClipRgn(nullptr);
    dc.FillRect(RECT{8, 8, 9, 9}, &red);
    EXPECT_EQ(at(image, 8, 8), kRed);
}

TEST(Mapping, SaveAndRestoreBringBackTheState)
{
    QImage image = gditest::surface(10, 10);
    DeviceContext dc(image);
    Pen red(PS_SOLID, 1, kRed);
    Pen *original = dc.currentPen();
    // The returned level names this state for a later RestoreDC.
    const int level1 = dc.SaveDC();
    EXPECT_EQ(level1, 1);
    dc.SelectObject(&red);
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetViewportOrg(5, 5);
    dc.IntersectClipRect(0, 0, 2, 2);
    const int level2 = dc.SaveDC();
    EXPECT_EQ(level2, 2);
    dc.SetBkMode(TRANSPARENT);
    dc.SetMapMode(MM_ISOTROPIC);

    // A negative number counts back from the latest save, so this undoes the two changes made
    // after level 2 and keeps the pen and origin set before it.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.currentPen(), &red);
    EXPECT_EQ(dc.GetViewportOrg(), (POINT{5, 5}));

    EXPECT_TRUE(dc.RestoreDC(level1));
    EXPECT_EQ(dc.currentPen(), original);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetViewportOrg(), (POINT{0, 0}));
    Brush blue(RGB(0, 0, 255));
    // All 100 pixels turn blue only if both the shifted origin and the 2 x 2 clip have been
    // undone.
    dc.FillRect(RECT{0, 0, 10, 10}, &blue);
    EXPECT_EQ(gditest::countColor(image, RGB(0, 0, 255)), 100);   // the clip is gone too

    // Restoring a level also removes it from the stack, so it cannot be used twice. Zero names no
    // level at all.
    EXPECT_FALSE(dc.RestoreDC(1));   // nothing saved any more
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(0));
}

TEST(Mapping, WidePenScalesWithTheMapping)
{
    QImage image = gditest::surface(100, 100);
    DeviceContext dc(image);
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(100, -100);
    dc.SetViewportOrg(50, 50);
    Pen hand(PS_SOLID, 60, RGB(0, 0, 0));   // 6 pixels here
    dc.SelectObject(&hand);
    dc.MoveTo(0, 0);
    dc.LineTo(0, 400);
    // The hand runs from device row 50 up to row 10, so row 30 cuts it well away from its ends.
    const std::string band = gditest::row(image, 30, RGB(0, 0, 0));
    const size_t first = band.find('#');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(band.find_first_not_of('#', first) - first, 6u);
    // Half of the six pixels past the first is the middle of the band, which should lie near 50.5,
    // the centre of pixel column 50.
    EXPECT_NEAR(double(first) + 3, 50.5, 1.0);
}

}  // namespace

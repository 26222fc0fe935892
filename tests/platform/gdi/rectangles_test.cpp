/*
 * Checks which pixels the filled and outlined shapes cover: rectangles, frames, ellipses,
 * polygons, inversions and pattern fills. Each test draws on a small image through a DeviceContext
 * and compares bounding boxes, rows, columns or colour counts. Rectangles run from left and top up
 * to, but not including, right and bottom. Calls such as FillRect and FrameRect are given their
 * brush, while Rectangle, Ellipse, Polygon and PATCOPY use what is selected, so selecting must
 * come first.
 */
#include "gdi_test_support.h"
#include "platform/gdi/bitmap.h"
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
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

struct FillCase {
    RECT rect;
    RECT expected;   // empty: nothing drawn
};

class FillRectEdges : public testing::TestWithParam<FillCase> {};

// FillRect returns true even when the rectangle is empty and nothing is painted.
TEST_P(FillRectEdges, CoversLeftTopUpToRightBottomExclusive)
{
    QImage image = gditest::surface(16, 16);
    DeviceContext dc(image);
    Brush red(kRed);
    EXPECT_TRUE(dc.FillRect(GetParam().rect, &red));
    EXPECT_EQ(inkBounds(image, kWhite), GetParam().expected);
    if (!GetParam().expected.IsEmpty()) {
        const RECT e = GetParam().expected;
        // The bounding box alone would not notice holes; counting proves the area is solid, for
        // example 4 * 5 = 20 pixels for the first case.
        EXPECT_EQ(gditest::countColor(image, kRed), e.Width() * e.Height());
    }
}

// A turned over rectangle is not put right, it just paints nothing. Rectangles reaching past the
// image are cut to it: (-5,-5,3,2) leaves (0,0,3,2).
INSTANTIATE_TEST_SUITE_P(Rects, FillRectEdges,
                         testing::Values(FillCase{{2, 3, 6, 8}, {2, 3, 6, 8}},
                                         FillCase{{0, 0, 1, 1}, {0, 0, 1, 1}},
                                         FillCase{{5, 5, 5, 9}, {}},      // no width
                                         FillCase{{5, 5, 9, 5}, {}},      // no height
                                         FillCase{{9, 9, 4, 4}, {}},      // turned over
                                         FillCase{{-5, -5, 3, 2}, {0, 0, 3, 2}},
                                         FillCase{{12, 12, 40, 40}, {12, 12, 16, 16}}));

TEST(Rectangles, RectangleOutlineWithPenAndInteriorWithBrush)
{
    QImage image = gditest::surface(12, 10);
    DeviceContext dc(image);
    Brush blue(kBlue);
    dc.SelectObject(&blue);
    // The outline takes columns 1 to 6 and rows 2 to 5, which leaves the brush columns 2 to 5 and
    // rows 3 and 4.
    EXPECT_TRUE(dc.Rectangle(1, 2, 7, 6));
    EXPECT_EQ(inkBounds(image, kWhite), (RECT{1, 2, 7, 6}));
    EXPECT_EQ(gditest::row(image, 2, kBlack, 0, 8), ".######.");
    EXPECT_EQ(gditest::row(image, 5, kBlack, 0, 8), ".######.");
    EXPECT_EQ(gditest::row(image, 3, kBlack, 0, 8), ".#....#.");
    EXPECT_EQ(gditest::row(image, 3, kBlue, 0, 8), "..####..");
    EXPECT_EQ(gditest::countColor(image, kBlue), 4 * 2);
}

TEST(Rectangles, WidePenIsCentredOnTheOutlineUnlessInsideFrame)
{
    QImage image = gditest::surface(20, 20);
    DeviceContext dc(image);
    Pen wide(PS_SOLID, 3, kBlack);
    dc.SelectObject(&wide);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(5, 5, 15, 15);   // the one-pixel outline would be columns 5 and 14
    // Three pixels centred on columns 5 and 14 cover 4 to 6 and 13 to 15, so the shape grows by
    // one pixel on every side.
    EXPECT_EQ(gditest::row(image, 10, kBlack), "....###......###....");
    EXPECT_EQ(inkBounds(image, kWhite), (RECT{4, 4, 16, 16}));

    QImage inside = gditest::surface(20, 20);
    DeviceContext di(inside);
    Pen frame(PS_INSIDEFRAME, 3, kBlack);
    di.SelectObject(&frame);
    di.SelectStockObject(NULL_BRUSH);
    di.Rectangle(5, 5, 15, 15);
    // With PS_INSIDEFRAME the full width is moved inward, to columns 5 to 7 and 12 to 14, and the
    // bounds stay those of the rectangle.
    EXPECT_EQ(gditest::row(inside, 10, kBlack), ".....###....###.....");
    EXPECT_EQ(inkBounds(inside, kWhite), (RECT{5, 5, 15, 15}));
}

TEST(Rectangles, NullPenInteriorIsOnePixelSmallerRightAndBelow)
{
    QImage image = gditest::surface(12, 10);
    DeviceContext dc(image);
    Brush blue(kBlue);
    dc.SelectObject(&blue);
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(1, 2, 7, 6);
    // The column and row where the outline would have run, 6 and 5, stay unpainted, so adjoining
    // shapes drawn without a pen leave a gap unless they are made one larger.
    EXPECT_EQ(inkBounds(image, kWhite), (RECT{1, 2, 6, 5}));
}

TEST(Rectangles, NullBrushLeavesTheInside)
{
    QImage image = gditest::surface(8, 8, kRed);
    DeviceContext dc(image);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(0, 0, 8, 8);
    // Of 64 pixels the outline takes 28, which leaves 6 * 6 = 36 untouched.
    EXPECT_EQ(gditest::countColor(image, kRed), 36);
    EXPECT_EQ(gditest::countColor(image, kBlack), 28);
}

TEST(Rectangles, FrameRectIsOnePixelInsideTheRectangle)
{
    QImage image = gditest::surface(10, 10);
    DeviceContext dc(image);
    Brush red(kRed);
    dc.FrameRect(RECT{2, 2, 7, 6}, &red);
    EXPECT_EQ(inkBounds(image, kWhite), (RECT{2, 2, 7, 6}));
    EXPECT_EQ(gditest::row(image, 2, kRed), "..#####...");
    EXPECT_EQ(gditest::row(image, 3, kRed), "..#...#...");
    EXPECT_EQ(gditest::row(image, 5, kRed), "..#####...");
    dc.FrameRect(RECT{7, 7, 7, 9}, &red);
    // The count is that of the first frame, two rows of 5 and two sides of 2, so the rectangle
    // without width added nothing.
    EXPECT_EQ(gditest::countColor(image, kRed), 14);
}

TEST(Rectangles, Draw3dRectPutsTheCornersWhereTheClassLibraryDoes)
{
    QImage image = gditest::surface(6, 5);
    DeviceContext dc(image);
    dc.Draw3dRect(RECT{0, 0, 5, 4}, kRed, kBlue);
    // The top and left edges stop one pixel short: the top right and bottom left corners belong to
    // the second colour. Drawing all four edges at full length would make those corners depend on
    // the order.
    EXPECT_EQ(gditest::row(image, 0, kRed), "####..");
    EXPECT_EQ(gditest::row(image, 0, kBlue), "....#.");
    EXPECT_EQ(gditest::column(image, 0, kRed), "###..");
    EXPECT_EQ(gditest::row(image, 3, kBlue), "#####.");
    EXPECT_EQ(gditest::column(image, 4, kBlue), "####.");
}

TEST(Rectangles, FillSolidRectLeavesItsColourAsBackground)
{
    QImage image = gditest::surface(4, 4);
    DeviceContext dc(image);
    dc.FillSolidRect(RECT{1, 1, 3, 3}, kRed);
    EXPECT_EQ(gditest::countColor(image, kRed), 4);
    // The fill changes the background colour of the context and does not put it back, so later
    // opaque text or dashed lines would use it.
    EXPECT_EQ(dc.GetBkColor(), kRed);
    dc.FillSolidRect(0, 0, 1, 4, kBlue);
    EXPECT_EQ(gditest::column(image, 0, kBlue), "####");
}

// Each operation gets two columns of its own, so one row shows all of them side by side.
TEST(Rectangles, InvertAndPatBltOperations)
{
    QImage image = gditest::surface(8, 4, RGB(16, 32, 64));
    DeviceContext dc(image);
    EXPECT_TRUE(dc.InvertRect(RECT{0, 0, 2, 4}));
    // Inverting takes each channel from 255: 239, 223 and 191.
    EXPECT_EQ(at(image, 1, 1), RGB(239, 223, 191));
    EXPECT_TRUE(dc.PatBlt(2, 0, 2, 4, BLACKNESS));
    EXPECT_TRUE(dc.PatBlt(4, 0, 2, 4, WHITENESS));
    Brush red(kRed);
    dc.SelectObject(&red);
    // Starting at 8 and running two to the left covers columns 6 and 7.
    EXPECT_TRUE(dc.PatBlt(8, 0, -2, 4, PATCOPY));   // a negative width runs leftward
    EXPECT_EQ(gditest::row(image, 2, kBlack), "..##....");
    EXPECT_EQ(gditest::row(image, 2, kWhite), "....##..");
    EXPECT_EQ(gditest::row(image, 2, kRed), "......##");
    EXPECT_FALSE(dc.PatBlt(0, 0, 2, 2, SRCCOPY));   // needs a source
}

TEST(Rectangles, PatternBrushTilesFromTheBrushOrigin)
{
    Bitmap tile;
    // A 2 x 2 checkerboard at 32 bits per pixel, so eight bytes make one row.
    const uint8_t bits[] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF,   // blue, red
                            0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF};  // red, blue
    ASSERT_TRUE(tile.CreateBitmap(2, 2, 1, 32, bits));
    Brush pattern(&tile);
    ASSERT_EQ(pattern.style(), BS_PATTERN);
    QImage image = gditest::surface(5, 3);
    DeviceContext dc(image);
    dc.FillRect(RECT{0, 0, 5, 3}, &pattern);
    // The tile repeats from the image corner, not from the rectangle, which is why row 2 would
    // match row 0 if the origin had not moved.
    EXPECT_EQ(gditest::row(image, 0, kBlue), "#.#.#");
    EXPECT_EQ(gditest::row(image, 1, kBlue), ".#.#.");
    // The brush origin is read when filling, so it must be set before the call it should affect.
    dc.SetBrushOrg(1, 0);
    dc.FillRect(RECT{0, 2, 5, 3}, &pattern);
    EXPECT_EQ(gditest::row(image, 2, kBlue), ".#.#.");   // the pattern moved one pixel right
}

TEST(Rectangles, EllipseStaysInsideItsBoundingBox)
{
    QImage image = gditest::surface(30, 20);
    DeviceContext dc(image);
    Brush blue(kBlue);
    dc.SelectObject(&blue);
    dc.Ellipse(5, 4, 25, 16);
    // The curve touches all four sides of its box, with right and bottom exclusive as for
    // Rectangle.
    EXPECT_EQ(inkBounds(image, kWhite), (RECT{5, 4, 25, 16}));
    EXPECT_EQ(at(image, 15, 10), kBlue);
    EXPECT_EQ(at(image, 5, 4), kWhite);   // corners stay clear
    EXPECT_EQ(at(image, 24, 15), kWhite);
}

TEST(Rectangles, PolygonFillsInsideAndOutlinesEveryEdge)
{
    QImage image = gditest::surface(12, 12);
    DeviceContext dc(image);
    Brush red(kRed);
    dc.SelectObject(&red);
    // The closing edge from (2, 8) back to (2, 2) is not listed; Polygon adds it.
    const POINT square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    EXPECT_TRUE(dc.Polygon(square, 4));
    // Points are pixels on the outline, so column 8 and row 8 are drawn and the exclusive bounds
    // are 9. Rectangle with the same corners would stop at 7.
    EXPECT_EQ(inkBounds(image, kWhite), (RECT{2, 2, 9, 9}));
    EXPECT_EQ(gditest::row(image, 5, kBlack), "..#.....#...");
    EXPECT_EQ(gditest::row(image, 5, kRed), "...#####....");
}

}  // namespace

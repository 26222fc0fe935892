/*
 * Checks which pixels lines and polylines set, how pens and raster operations colour them, and
 * where the current position ends up. Each test draws on a small image through a DeviceContext and
 * compares the pixels with a literal set or pattern. The rule behind most expected values is that
 * a line includes its start and excludes its end point. Unless a test selects something else,
 * lines come out in the default black pen on white.
 */
#include "gdi_test_support.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>

using namespace platform;
using gditest::at;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A set makes the comparison independent of drawing order, so a leftward line can be listed in the
// order it is drawn.
std::set<std::pair<int, int>> inkPixels(const QImage &image, COLORREF background)
{
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != background)
                s.insert({x, y});
    return s;
}

// The pixels are listed in full, so a missing pixel fails just as an extra one does.
struct LineCase {
    const char *name;
    POINT from, to;
    std::set<std::pair<int, int>> pixels;
};

class LineEndPoint : public testing::TestWithParam<LineCase> {};

TEST_P(LineEndPoint, SetsEveryPixelButTheLast)
{
    const LineCase &c = GetParam();
    QImage image = gditest::surface(12, 12);
    DeviceContext dc(image);
    dc.MoveTo(c.from);
    EXPECT_TRUE(dc.LineTo(c.to));
    EXPECT_EQ(inkPixels(image, kWhite), c.pixels);
    // The position moves to the end point although that pixel is not drawn. This lets a following
    // LineTo continue there without painting the joint twice, which matters when mixing with XOR.
    EXPECT_EQ(dc.GetCurrentPosition(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineEndPoint,
    testing::Values(
        LineCase{"horizontal", {0, 0}, {5, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        LineCase{"leftward", {5, 2}, {1, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        LineCase{"vertical", {3, 1}, {3, 5}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        LineCase{"upward", {3, 5}, {3, 2}, {{3, 5}, {3, 4}, {3, 3}}},
        LineCase{"diagonal", {1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        LineCase{"antidiagonal", {6, 0}, {2, 4}, {{6, 0}, {5, 1}, {4, 2}, {3, 3}}},
        LineCase{"zero length", {4, 4}, {4, 4}, {}},
        LineCase{"one step", {4, 4}, {5, 4}, {{4, 4}}}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "zero length"
        // becomes zero_length.
        std::string n = info.param.name;
        for (char &ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(Lines, ShallowSlopeStepsOnceAndStaysConnected)
{
    QImage image = gditest::surface(12, 4);
    DeviceContext dc(image);
    dc.MoveTo(0, 0);
    dc.LineTo(10, 2);
    const auto ink = inkPixels(image, kWhite);
    // Ten pixels in total, together with the loop finding one in each of ten columns, prove that
    // no column holds two.
    ASSERT_EQ(ink.size(), 10u);   // one pixel per column 0..9, none at the end column
    int lastY = 0;
    for (int x = 0; x < 10; ++x) {
        int found = -1;
        for (int y = 0; y < 4; ++y)
            if (ink.count({x, y}))
                found = y;
        ASSERT_GE(found, 0) << "column " << x;
        // Going down by at most one row per column keeps neighbouring pixels touching, and never
        // going back up keeps the line monotonic.
        EXPECT_LE(found - lastY, 1);
        EXPECT_GE(found, lastY);
        lastY = found;
    }
    EXPECT_EQ(ink.count({0, 0}), 1u);
    // At column 9 the exact height is 9 * 2 / 10 = 1.8, which rounds to row 2.
    EXPECT_EQ(ink.count({9, 2}), 1u);
}

// The two ends are four billion pixels apart, more than a 32-bit signed difference can hold, so
// clipping arithmetic needs a wider type. Stepping through every pixel would also make the test
// crawl.
TEST(Lines, FarEndPointsAreClippedNotWalked)
{
    QImage image = gditest::surface(20, 3);
    DeviceContext dc(image);
    dc.MoveTo(-2000000000, 1);
    dc.LineTo(2000000000, 1);
    EXPECT_EQ(gditest::row(image, 1, kBlack), std::string(20, '#'));
    EXPECT_EQ(gditest::row(image, 0, kBlack), std::string(20, '.'));
}

TEST(Lines, PolylineDrawsTheCornersAndLeavesOutOnlyTheLastPoint)
{
    QImage image = gditest::surface(8, 8);
    DeviceContext dc(image);
    dc.MoveTo(7, 7);
    // The corner (5, 1) is where one segment ends and the next starts, so it must be drawn; (5, 5)
    // is the very last point and stays white.
    const POINT pts[] = {{1, 1}, {5, 1}, {5, 5}};
    EXPECT_TRUE(dc.Polyline(pts, 3));
    EXPECT_EQ(gditest::row(image, 1, kBlack), ".#####..");
    EXPECT_EQ(gditest::column(image, 5, kBlack), ".####...");
    EXPECT_EQ(dc.GetCurrentPosition(), (POINT{7, 7}));   // Polyline leaves the position alone
}

// Each pen draws on a row of its own, so earlier strokes cannot disturb later checks.
TEST(Lines, PenStylesColourAndNull)
{
    QImage image = gditest::surface(24, 5);
    DeviceContext dc(image);
    Pen red(PS_SOLID, 1, RGB(255, 0, 0));
    // Selecting returns the pen that was in use, here the default black one.
    Pen *old = dc.SelectObject(&red);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    dc.MoveTo(0, 0);
    dc.LineTo(24, 0);
    EXPECT_EQ(gditest::row(image, 0, RGB(255, 0, 0)), std::string(24, '#'));

    Pen dotted(PS_DOT, 1, kBlack);
    dc.SelectObject(&dotted);
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(0, 2);
    dc.LineTo(24, 2);
    // A dot is three pixels on and three off, starting with ink at the first pixel. In transparent
    // mode the gaps keep what was there.
    EXPECT_EQ(gditest::row(image, 2, kBlack), "###...###...###...###...");

    // In opaque mode the gaps are painted in the background colour, so the blue pattern is the
    // exact reverse of the dots.
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 255));
    dc.MoveTo(0, 3);
    dc.LineTo(12, 3);
    EXPECT_EQ(gditest::row(image, 3, RGB(0, 0, 255), 0, 12), "...###...###");

    EXPECT_EQ(dc.SelectStockObject(NULL_PEN), &dotted);
    // A null pen leaves the row white.
    dc.MoveTo(0, 4);
    dc.LineTo(24, 4);
    EXPECT_EQ(gditest::row(image, 4, kWhite), std::string(24, '#'));
}

TEST(Lines, WidePenCoversItsWidthAcrossTheLine)
{
    QImage image = gditest::surface(20, 11);
    DeviceContext dc(image);
    Pen wide(PS_SOLID, 3, kBlack);
    dc.SelectObject(&wide);
    dc.MoveTo(4, 5);
    dc.LineTo(15, 5);
    // Three pixels centred on row 5 are rows 4 to 6. Column 10 is far from both ends, so the shape
    // of the line caps has no effect.
    EXPECT_EQ(gditest::column(image, 10, kBlack), "....###....");
}

TEST(Lines, XorMixDrawsAndUndraws)
{
    QImage image = gditest::surface(10, 3, RGB(10, 200, 30));
    DeviceContext dc(image);
    dc.SelectStockObject(WHITE_PEN);
    dc.SetROP2(R2_XORPEN);
    dc.MoveTo(0, 1);
    dc.LineTo(10, 1);
    // XOR with white flips each channel: 255 - 10 = 245, 255 - 200 = 55, 255 - 30 = 225. The same
    // line drawn again flips them back.
    EXPECT_EQ(at(image, 4, 1), RGB(245, 55, 225));
    dc.MoveTo(0, 1);
    dc.LineTo(10, 1);
    EXPECT_EQ(at(image, 4, 1), RGB(10, 200, 30));
}

}  // namespace

/*
 * Draws small gauges on an in-memory image and checks them pixel by pixel. A gauge is split at a
 * column: the free share lies to its left with a raised edge, the used share to its right with a
 * sunken one. The fixture puts the brushes and the grid pen into appState, draw() makes a fresh
 * surface and paints one gauge, and the tests then probe single points or count a colour over the
 * whole image. The selected pen carries over between gauges on the same context.
 */
#include "tools/draw_gauge.h"

#include "app/app_state.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/stock_objects.h"
#include "tests/tools/tools_test_support.h"

#include <QImage>
#include <vector>

using namespace platform;

namespace {

// Differs from the gauge's four colours, so a pixel that was never painted can be told from one
// that was.
constexpr COLORREF kBack = RGB(0, 128, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(127, 127, 127);
constexpr COLORREF kFree = RGB(0, 0, 255);
constexpr COLORREF kUsed = RGB(255, 0, 0);

struct Pixel {
    int x, y;
    COLORREF colour;
};

class DrawGaugeTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        appState->graphBrush = std::make_unique<Brush>(kFree);
        appState->graphAlertBrush = std::make_unique<Brush>(kUsed);
        appState->gridPen = std::make_unique<Pen>(PS_SOLID, 1, kGrey);
    }

    // A 24 x 12 surface with the gauge (0, 0, 20, 8) drawn on it.
    void draw(int split, int bevel, bool drawUsed)
    {
        image = QImage(24, 12, QImage::Format_ARGB32_Premultiplied);
        dc = std::make_unique<DeviceContext>(image);
        dc->FillSolidRect(RECT{0, 0, 24, 12}, kBack);
        dc->SelectStockObject(WHITE_PEN);
        drawGauge(*dc, 0, 0, 20, 8, split, bevel, drawUsed);
    }

    // Uses non-fatal checks, so one run reports every wrong pixel with its position.
    void expectPixels(const std::vector<Pixel> &pixels)
    {
        for (const Pixel &p : pixels)
            EXPECT_EQ(dc->GetPixel(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
    }

    // Scans the surface beyond the gauge too, so a fill that spills over its share changes the
    // count even where no single point is probed.
    int count(COLORREF colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += dc->GetPixel(x, y) == colour;
        return n;
    }

    // Declared before dc and so destroyed after it: the context paints on this image.
    QImage image;
    std::unique_ptr<DeviceContext> dc;
};

TEST_F(DrawGaugeTest, FreeShareRaisedAndUsedShareSunken)
{
    draw(10, 1, true);
    expectPixels({
        // free share: white top and left, grey bottom and right edge at the split
        {0, 0, kWhite}, {10, 0, kWhite}, {0, 6, kWhite}, {0, 7, kBack},
        {1, 1, kFree}, {5, 3, kFree}, {9, 6, kFree},
        {1, 7, kGrey}, {10, 7, kGrey}, {10, 1, kGrey}, {10, 6, kGrey},
        // used share: grey top, white bottom and right
        {11, 0, kGrey}, {19, 0, kGrey}, {11, 3, kUsed}, {18, 6, kUsed},
        {11, 7, kWhite}, {18, 7, kWhite}, {19, 7, kWhite}, {19, 1, kWhite},
        // nothing outside the gauge
        {20, 0, kBack}, {20, 7, kBack}, {5, 8, kBack}, {15, 8, kBack},
    });
    // The fill lies inside the edges: columns 1 to 9 and rows 1 to 6 for the free share, columns
    // 11 to 18 and the same rows for the used one.
    EXPECT_EQ(count(kFree), 9 * 6);
    EXPECT_EQ(count(kUsed), 8 * 6);
    EXPECT_EQ(dc->currentPen(), appState->gridPen.get());
}

TEST_F(DrawGaugeTest, WideBevelAddsASecondEdge)
{
    // The second edge takes one more pixel on each side, so the free fill shrinks to columns 2 to
    // 8 and rows 2 to 5.
    draw(10, 2, true);
    expectPixels({
        {1, 1, kWhite}, {8, 1, kWhite}, {1, 6, kWhite}, {2, 2, kFree}, {8, 5, kFree},
        {2, 6, kGrey}, {9, 1, kGrey}, {9, 5, kGrey}, {10, 1, kGrey},
        {11, 1, kGrey}, {19, 1, kGrey}, {12, 2, kUsed}, {17, 5, kUsed},
        // the used share's second white edge lies on the bottom row and left of the right edge
        {12, 8, kWhite}, {17, 8, kWhite}, {11, 8, kBack}, {18, 8, kWhite}, {18, 2, kWhite},
        {18, 1, kGrey},
    });
}

TEST_F(DrawGaugeTest, UsedShareLeftUndrawnOnRequest)
{
    draw(10, 1, false);
    // The grey edge at column 10 belongs to the free share and stays; from column 11 on the
    // background shows.
    expectPixels({{10, 0, kWhite}, {10, 3, kGrey}, {5, 3, kFree}, {11, 0, kBack},
                  {15, 3, kBack}, {19, 7, kBack}});
    EXPECT_EQ(count(kUsed), 0);
}

TEST_F(DrawGaugeTest, NoFreeSpaceFillsNothingButKeepsTheEdges)
{
    draw(0, 1, true);
    EXPECT_EQ(count(kFree), 0);
    // With the split at 0 the free share's grey right edge falls on column 0 and covers its white
    // left edge, except for the top pixel.
    expectPixels({{0, 0, kWhite}, {0, 1, kGrey}, {0, 6, kGrey}, {1, 3, kUsed}, {1, 0, kGrey}});
}

TEST_F(DrawGaugeTest, SecondGaugeStartsWhiteAfterTheFirst)
{
    draw(10, 1, true);
    // The first gauge left the grid pen selected.
    drawGauge(*dc, 0, 0, 20, 8, 5, 1, true);
    // Pixel (6, 7) was grey in the first gauge, whose free share ended at column 10. With the
    // split at 5 it belongs to the used share's bottom edge and must turn white.
    expectPixels({{19, 7, kWhite}, {6, 7, kWhite}, {5, 0, kWhite}, {6, 0, kGrey}});
}

}  // namespace

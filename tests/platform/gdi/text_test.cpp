/*
 * Draws text into small in-memory images and judges the result by the pixels left behind: where
 * the ink lies, how far it reaches and how many pixels have a given colour. Each test selects a
 * font into a device context over a fresh white surface, draws, and compares the ink's bounding
 * box with the reference point, the rectangle or the context's own text metrics. Limits are taken
 * from those metrics where possible, and small tolerances absorb side bearings and rounding, so
 * the tests do not depend on exact glyph shapes.
 */
#include "gdi_test_support.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"

#include <QFontInfo>
#include <gtest/gtest.h>
#include <cstring>

using namespace platform;
using gditest::inkBounds;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A negative height asks for the character height instead of the cell height, so -16 gives
// 16-pixel characters in a somewhat taller cell. Escapement is in tenths of a degree,
// counterclockwise; orientation gets the same value so that the letters turn together with their
// line.
LOGFONT logFont(LONG height, const char *face, LONG escapement = 0)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

class Text : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test draws with a font that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(font.CreateFontIndirect(logFont(-16, "Arial"))); }
    // Contexts are given this font by pointer. As a fixture member it outlives every context that
    // a test body creates.
    Font font;
};

struct AlignCase {
    const char *name;
    UINT align;
    int expectX;   // -1 ink left of x, 0 centred on x, 1 right of x
    int expectY;   // 1 below y (top), -1 above y (bottom / baseline)
};

class TextAlignment : public Text, public testing::WithParamInterface<AlignCase> {};

// H has no descender, so its ink ends at the baseline. That lets TA_BASELINE and TA_BOTTOM share
// one check, ink.bottom <= y. For x, the ink must start or end within 3 pixels of 100, which
// leaves room for the side bearing of the outer letter.
TEST_P(TextAlignment, InkLiesOnTheRightSideOfTheReferencePoint)
{
    const AlignCase c = GetParam();
    QImage image = gditest::surface(200, 60);
    DeviceContext dc(image);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(c.align);
    const int x = 100, y = 30;
    ASSERT_TRUE(dc.TextOut(x, y, "HHHH"));
    const RECT ink = inkBounds(image, kWhite);
    ASSERT_FALSE(ink.IsEmpty());
    const SIZE extent = dc.GetTextExtent("HHHH");
    // Ink wider than half the measured extent shows that more than a stray letter was drawn before
    // its position is judged.
    EXPECT_GT(ink.Width(), extent.cx / 2);
    switch (c.expectX) {
    case 1: EXPECT_GE(ink.left, x); EXPECT_LE(ink.left, x + 3); break;
    case -1: EXPECT_LE(ink.right, x); EXPECT_GE(ink.right, x - 3); break;
    // Dividing by 2.0 keeps the half pixel: ink from 80 to 121 has its centre at 100.5.
    default: EXPECT_NEAR((ink.left + ink.right) / 2.0, x, 2.0); break;
    }
    if (c.expectY > 0) {
        EXPECT_GE(ink.top, y);
        EXPECT_LE(ink.top, y + extent.cy / 2);
    } else {
        EXPECT_LE(ink.bottom, y);
    }
}

// The last argument names each case after its flags, so a failure reads LeftTop or CenterBottom
// instead of an index. gtest requires these names to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Flags, TextAlignment,
    testing::Values(AlignCase{"LeftTop", TA_LEFT | TA_TOP, 1, 1},
                    AlignCase{"CenterTop", TA_CENTER | TA_TOP, 0, 1},
                    AlignCase{"RightTop", TA_RIGHT | TA_TOP, -1, 1},
                    AlignCase{"CenterBottom", TA_CENTER | TA_BOTTOM, 0, -1},
                    AlignCase{"LeftBaseline", TA_LEFT | TA_BASELINE, 1, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// Both strings use y = 40. With TA_BASELINE the foot of the H stands on 40; with TA_BOTTOM the
// cell ends there and the H stands higher by the descent. With a descent of 3 the ink ends at 40
// and 37, and the difference is 3.
TEST_F(Text, BaselineAndBottomDifferByTheDescent)
{
    QImage a = gditest::surface(100, 60), b = gditest::surface(100, 60);
    DeviceContext da(a), db(b);
    for (DeviceContext *dc : {&da, &db}) {
        dc->SelectObject(&font);
        dc->SetBkMode(TRANSPARENT);
    }
    da.SetTextAlign(TA_BASELINE);
    db.SetTextAlign(TA_BOTTOM);
    da.TextOut(10, 40, "H");
    db.TextOut(10, 40, "H");
    TEXTMETRIC tm;
    ASSERT_TRUE(da.GetTextMetrics(&tm));
    EXPECT_EQ(inkBounds(a, kWhite).bottom - inkBounds(b, kWhite).bottom, tm.tmDescent);
    EXPECT_LE(std::abs(inkBounds(a, kWhite).bottom - 40), 1);
}

TEST_F(Text, ClippedOutputStaysInItsRectangle)
{
    QImage image = gditest::surface(200, 40);
    DeviceContext dc(image);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    const RECT clip{5, 0, 30, 40};
    ASSERT_TRUE(dc.ExtTextOut(5, 5, ETO_CLIPPED, &clip, "Clipped text that runs on"));
    const RECT ink = inkBounds(image, kWhite);
    EXPECT_FALSE(ink.IsEmpty());
    EXPECT_LE(ink.right, 30);
    EXPECT_GE(ink.right, 25);   // the text was cut, not left out

    // The same rectangle without ETO_CLIPPED must have no effect, which shows that the flag did
    // the cutting above and that the string really is longer than the rectangle.
    QImage unclipped = gditest::surface(200, 40);
    DeviceContext du(unclipped);
    du.SelectObject(&font);
    du.SetBkMode(TRANSPARENT);
    du.ExtTextOut(5, 5, 0, &clip, "Clipped text that runs on");
    EXPECT_GT(inkBounds(unclipped, kWhite).right, 100);
}

TEST_F(Text, OpaqueBackgroundFillsTheCellAndEtoOpaqueTheRectangle)
{
    QImage image = gditest::surface(100, 60);
    DeviceContext dc(image);
    dc.SelectObject(&font);
    dc.SetBkColor(kBlue);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    dc.TextOut(10, 10, "ab");
    const SIZE ext = dc.GetTextExtent("ab");
    // The letters cover part of the cell, so only more than half of its area is required to be
    // background blue.
    EXPECT_EQ(gditest::countColor(image, kBlue) > ext.cx * ext.cy / 2, true);
    EXPECT_EQ(gditest::at(image, 10, 10), kBlue);
    EXPECT_EQ(gditest::at(image, 10 + ext.cx + 1, 10), kWhite);

    QImage transparent = gditest::surface(100, 60);
    DeviceContext dt(transparent);
    dt.SelectObject(&font);
    dt.SetBkColor(kBlue);
    dt.SetBkMode(TRANSPARENT);
    dt.TextOut(10, 10, "ab");
    EXPECT_EQ(gditest::countColor(transparent, kBlue), 0);
    // Right and bottom edges are exclusive, so the box holds 10 * 10 = 100 pixels. ETO_OPAQUE
    // fills it although the mode is TRANSPARENT, and the zero count just before makes the total
    // exact.
    const RECT box{50, 40, 60, 50};
    dt.ExtTextOut(50, 40, ETO_OPAQUE, &box, "");
    EXPECT_EQ(gditest::countColor(transparent, kBlue), 100);
}

TEST(TextRotation, EscapementNineHundredRunsUpwardFromThePoint)
{
    Font up;
    // 900 tenths are 90 degrees, so the line runs up the image and its cell extends to the right
    // of x by about one line height.
    ASSERT_TRUE(up.CreateFontIndirect(logFont(-14, "Arial", 900)));
    QImage image = gditest::surface(60, 200);
    DeviceContext dc(image);
    dc.SelectObject(&up);
    dc.SetBkMode(TRANSPARENT);
    const int x = 20, y = 150;
    dc.TextOut(x, y, "Group tab");
    const RECT ink = inkBounds(image, kWhite);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GT(ink.Height(), 2 * ink.Width());   // it runs along y
    EXPECT_LE(ink.bottom, y + 1);                // upward from the point, not downward
    EXPECT_GE(ink.bottom, y - 4);
    EXPECT_GE(ink.left, x);                      // the top of the letters faces left
    EXPECT_LE(ink.right, x + 16);

    // The same text unrotated is as long as the rotated one is high.
    Font flat;
    ASSERT_TRUE(flat.CreateFontIndirect(logFont(-14, "Arial")));
    QImage image2 = gditest::surface(200, 60);
    DeviceContext d2(image2);
    d2.SelectObject(&flat);
    d2.SetBkMode(TRANSPARENT);
    d2.TextOut(20, 20, "Group tab");
    EXPECT_NEAR(inkBounds(image2, kWhite).Width(), ink.Height(), 2);
}

TEST_F(Text, DrawTextAlignsWithinTheRectangle)
{
    QImage image = gditest::surface(200, 60);
    DeviceContext dc(image);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    RECT r{0, 0, 200, 60};
    const int h = dc.DrawText("Mid", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_GT(h, 0);
    const RECT ink = inkBounds(image, kWhite);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2.0);
    // The cell is centred, not the ink. "Mid" has no descender, so its ink sits off the cell's
    // middle, hence the wider tolerance than for x.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4.0);

    QImage right = gditest::surface(200, 60);
    DeviceContext dr(right);
    dr.SelectObject(&font);
    dr.SetBkMode(TRANSPARENT);
    dr.DrawText("End", &r, DT_RIGHT | DT_SINGLELINE);
    EXPECT_GE(inkBounds(right, kWhite).right, 196);
}

TEST_F(Text, DrawTextMeasuresWrapsAndShortens)
{
    QImage image = gditest::surface(300, 200);
    DeviceContext dc(image);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);

    // DT_CALCRECT keeps the left and top edges and moves the right and bottom ones, so the
    // starting size of 10 by 10 does not limit the result.
    RECT single{10, 10, 20, 20};
    const int h1 = dc.DrawText("One line", &single, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h1, tm.tmHeight);
    EXPECT_EQ(single.right - single.left, dc.GetTextExtent("One line").cx);
    EXPECT_EQ(single.bottom - single.top, tm.tmHeight);
    EXPECT_EQ(gditest::countColor(image, RGB(0, 0, 0)), 0);   // measuring draws nothing

    const QString words = "several words that will not fit on one narrow line";
    RECT wrapped{0, 0, 80, 0};
    const int h2 = dc.DrawText(words, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(h2, 3 * tm.tmHeight);
    EXPECT_EQ(h2 % tm.tmHeight, 0);
    // A word is not split, so one wider than 80 may widen the rectangle; the limit allows for
    // that.
    EXPECT_LE(wrapped.right, 80 + dc.GetTextExtent("narrow").cx);

    RECT lines{0, 0, 300, 0};
    // "\r\n" has to count as one break. Counted as two it would give four lines.
    EXPECT_EQ(dc.DrawText("a\nb\r\nc", &lines, DT_CALCRECT), 3 * tm.tmHeight);

    RECT narrow{0, 100, 60, 130};
    dc.SetBkMode(TRANSPARENT);
    // Every earlier call on this image only measured, so the ink found here belongs to the title
    // alone. DT_NOCLIP rules out clipping as the reason it ends by 60; only the shortening can do
    // that.
    dc.DrawText("A title much too long", &narrow, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOCLIP);
    EXPECT_LE(inkBounds(image, kWhite).right, 60);
}

TEST_F(Text, PrefixCharacterIsHiddenUnlessNoPrefix)
{
    QImage image = gditest::surface(200, 40);
    DeviceContext dc(image);
    dc.SelectObject(&font);
    RECT a{0, 0, 200, 40}, b{0, 0, 200, 40};
    dc.DrawText("&File", &a, DT_CALCRECT | DT_SINGLELINE);
    dc.DrawText("&File", &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(a.right, dc.GetTextExtent("File").cx);
    EXPECT_EQ(b.right, dc.GetTextExtent("&File").cx);
    RECT c{0, 0, 200, 40};
    // A doubled ampersand stands for one literal "&", so the measured width is that of "A&B".
    dc.DrawText("A&&B", &c, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(c.right, dc.GetTextExtent("A&B").cx);

    // The underline under F adds ink below the baseline that plain "File" does not have.
    QImage plain = gditest::surface(200, 40), marked = gditest::surface(200, 40);
    DeviceContext dp(plain), dm(marked);
    for (DeviceContext *d : {&dp, &dm}) {
        d->SelectObject(&font);
        d->SetBkMode(TRANSPARENT);
    }
    RECT r1{0, 0, 200, 40}, r2{0, 0, 200, 40};
    dp.DrawText("File", &r1, DT_SINGLELINE);
    dm.DrawText("&File", &r2, DT_SINGLELINE);
    EXPECT_GT(inkBounds(marked, kWhite).bottom, inkBounds(plain, kWhite).bottom);

    // In wrapped text the mark stays with its letter on the second line.
    QImage plain2 = gditest::surface(200, 80), marked2 = gditest::surface(200, 80);
    DeviceContext dp2(plain2), dm2(marked2);
    for (DeviceContext *d : {&dp2, &dm2}) {
        d->SelectObject(&font);
        d->SetBkMode(TRANSPARENT);
    }
    // Wide enough for "Open" with 4 pixels to spare but not for "Open File", so the break falls at
    // the space.
    const int narrow = dp2.GetTextExtent("Open").cx + 4;
    RECT w1{0, 0, narrow, 80}, w2{0, 0, narrow, 80};
    // Equal heights show that the hidden "&" takes no part in the wrapping.
    EXPECT_EQ(dp2.DrawText("Open File", &w1, DT_WORDBREAK), dm2.DrawText("Open &File", &w2, DT_WORDBREAK));
    TEXTMETRIC tm;
    dp2.GetTextMetrics(&tm);
    EXPECT_GT(inkBounds(marked2, kWhite).bottom, inkBounds(plain2, kWhite).bottom);
    EXPECT_GT(inkBounds(plain2, kWhite).bottom, tm.tmHeight);   // two lines
}

}  // namespace

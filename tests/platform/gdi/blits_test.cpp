#include "gdi_test_support.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/device_context.h"

#include <gtest/gtest.h>
#include <array>
#include <vector>

using namespace platform;
using gditest::at;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBackground = RGB(0, 128, 128);

// A 32 x 32 icon in its two halves: a mask whose set bits are transparent, and colour bits
// that are black wherever the mask is set. The picture is a filled square from (8, 8) to
// (24, 24) with a red left half and a green right half.
struct Icon {
    std::array<uint8_t, 128> mask{};
    std::vector<uint8_t> colour = std::vector<uint8_t>(32 * 32 * 4, 0);
    static bool opaque(int x, int y) { return x >= 8 && x < 24 && y >= 8 && y < 24; }
    static COLORREF colourAt(int x, int y) { return x < 16 ? RGB(255, 0, 0) : RGB(0, 255, 0); }
    Icon()
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (!opaque(x, y)) {
                    mask[size_t(y * 4 + x / 8)] |= uint8_t(0x80 >> (x % 8));
                    continue;
                }
                const COLORREF c = colourAt(x, y);
                uint8_t *p = &colour[size_t((y * 32 + x) * 4)];
                p[0] = uint8_t(GetBValue(c));
                p[1] = uint8_t(GetGValue(c));
                p[2] = uint8_t(GetRValue(c));
                p[3] = 0;
            }
    }
};

// Draws the icon the classic way: mask with SRCAND, then colour with SRCINVERT.
void drawIcon(DeviceContext &dc, const Icon &icon, int x, int y, int size)
{
    Bitmap colour, mask;
    const BITMAP colourInfo{0, 32, 32, 128, 1, 32, icon.colour.data()};
    const BITMAP maskInfo{0, 32, 32, 4, 1, 1, icon.mask.data()};
    ASSERT_TRUE(colour.CreateBitmapIndirect(&colourInfo));
    ASSERT_TRUE(mask.CreateBitmapIndirect(&maskInfo));
    DeviceContext mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
    Bitmap *old = mem.SelectObject(&mask);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(dc.StretchBlt(x, y, size, size, &mem, 0, 0, 32, 32, SRCAND));
    mem.SelectObject(&colour);
    EXPECT_TRUE(dc.StretchBlt(x, y, size, size, &mem, 0, 0, 32, 32, SRCINVERT));
    mem.SelectObject(old);
    EXPECT_TRUE(mem.DeleteDC());
}

TEST(Blits, MaskAndColourGiveATransparentIconWithExactColours)
{
    const Icon icon;
    QImage image = gditest::surface(40, 40, kBackground);
    DeviceContext dc(image);
    drawIcon(dc, icon, 2, 2, 32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const int ix = x - 2, iy = y - 2;
            const bool inIcon = ix >= 0 && ix < 32 && iy >= 0 && iy < 32;
            const COLORREF want = inIcon && Icon::opaque(ix, iy) ? Icon::colourAt(ix, iy) : kBackground;
            ASSERT_EQ(at(image, x, y), want) << "at " << x << "," << y;
        }
}

struct StretchCase {
    int size;
    RECT opaque;   // where the square lands on the destination
};

class IconStretch : public testing::TestWithParam<StretchCase> {};

TEST_P(IconStretch, ShrunkIconKeepsItsShapeAndColours)
{
    const Icon icon;
    const StretchCase c = GetParam();
    QImage image = gditest::surface(c.size, c.size, kBackground);
    DeviceContext dc(image);
    dc.SetStretchBltMode(COLORONCOLOR);
    drawIcon(dc, icon, 0, 0, c.size);
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) {
            const bool inside = POINT{x, y}.x >= c.opaque.left && x < c.opaque.right && y >= c.opaque.top &&
                                y < c.opaque.bottom;
            if (!inside) {
                ASSERT_EQ(at(image, x, y), kBackground) << x << "," << y;
                continue;
            }
            const int sx = x * 32 / c.size;   // the source column a deleted-scan shrink keeps
            ASSERT_EQ(at(image, x, y), Icon::colourAt(sx, 0)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconStretch,
                         testing::Values(StretchCase{16, {4, 4, 12, 12}},
                                         StretchCase{24, {6, 6, 18, 18}},
                                         StretchCase{32, {8, 8, 24, 24}}));

TEST(Blits, DefaultStretchModeKeepsTheBlackOfAShrunkMask)
{
    // One row of a mask alternating black and white; shrinking by two pairs the pixels up.
    std::array<uint8_t, 2> bits{0x55, 0x00};   // black, white, black, white ...
    Bitmap mask;
    ASSERT_TRUE(mask.CreateBitmap(8, 1, 1, 1, bits.data()));
    DeviceContext mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    mem.SelectObject(&mask);
    QImage image = gditest::surface(3, 1, RGB(9, 9, 9));
    DeviceContext dc(image);
    EXPECT_EQ(dc.GetStretchBltMode(), BLACKONWHITE);
    // Pairs (1, 2), (3, 4), (5, 6): each holds a black pixel, which the AND keeps.
    dc.StretchBlt(0, 0, 3, 1, &mem, 1, 0, 6, 1, SRCCOPY);
    EXPECT_EQ(gditest::row(image, 0, kBlack), "###");
    dc.SetStretchBltMode(WHITEONBLACK);
    dc.StretchBlt(0, 0, 3, 1, &mem, 1, 0, 6, 1, SRCCOPY);
    EXPECT_EQ(gditest::row(image, 0, kWhite), "###");
    // Deleting scans keeps the first of each pair: 1, 3, 5, all white.
    dc.SetStretchBltMode(COLORONCOLOR);
    dc.StretchBlt(0, 0, 3, 1, &mem, 0, 0, 6, 1, SRCCOPY);
    EXPECT_EQ(gditest::row(image, 0, kBlack), "###");
    dc.StretchBlt(0, 0, 3, 1, &mem, 1, 0, 6, 1, SRCCOPY);
    EXPECT_EQ(gditest::row(image, 0, kWhite), "###");
}

struct RopCase {
    const char *name;
    DWORD rop;
    COLORREF result;
};

class RasterOps : public testing::TestWithParam<RopCase> {};

TEST_P(RasterOps, CombineSourceAndDestinationBitByBit)
{
    const COLORREF src = RGB(0xF0, 0xCC, 0x0F);
    const COLORREF dst = RGB(0x3C, 0xAA, 0xFF);
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(1, 1, 1, 32, nullptr));
    DeviceContext mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    mem.SelectObject(&bitmap);
    mem.SetPixel(0, 0, src);
    QImage image = gditest::surface(1, 1, dst);
    DeviceContext dc(image);
    EXPECT_TRUE(dc.BitBlt(0, 0, 1, 1, &mem, 0, 0, GetParam().rop));
    EXPECT_EQ(at(image, 0, 0), GetParam().result);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Ops, RasterOps,
    testing::Values(RopCase{"SRCCOPY", SRCCOPY, RGB(0xF0, 0xCC, 0x0F)},
                    RopCase{"SRCAND", SRCAND, RGB(0x30, 0x88, 0x0F)},
                    RopCase{"SRCINVERT", SRCINVERT, RGB(0xCC, 0x66, 0xF0)},
                    RopCase{"SRCPAINT", SRCPAINT, RGB(0xFC, 0xEE, 0xFF)},
                    RopCase{"NOTSRCCOPY", NOTSRCCOPY, RGB(0x0F, 0x33, 0xF0)},
                    RopCase{"SRCERASE", SRCERASE, RGB(0xC0, 0x44, 0x00)},
                    RopCase{"MERGEPAINT", MERGEPAINT, RGB(0x3F, 0xBB, 0xFF)},
                    RopCase{"DSTINVERT", DSTINVERT, RGB(0xC3, 0x55, 0x00)},
                    RopCase{"BLACKNESS", BLACKNESS, RGB(0, 0, 0)},
                    RopCase{"WHITENESS", WHITENESS, RGB(255, 255, 255)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Blits, MaskFromColourBitmapByBackgroundColour)
{
    // The classic transparent-colour method: a colour to monochrome copy turns the source's
    // background colour white and everything else black.
    Bitmap picture;
    ASSERT_TRUE(picture.CreateBitmap(4, 1, 1, 32, nullptr));
    DeviceContext src;
    ASSERT_TRUE(src.CreateCompatibleDC(nullptr));
    src.SelectObject(&picture);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), RGB(1, 0, 0)};
    for (int x = 0; x < 4; ++x)
        src.SetPixel(x, 0, colours[x]);
    src.SetBkColor(RGB(255, 0, 0));

    Bitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(4, 1, 1, 1, nullptr));
    DeviceContext maskDc;
    ASSERT_TRUE(maskDc.CreateCompatibleDC(nullptr));
    maskDc.SelectObject(&mono);
    EXPECT_TRUE(maskDc.isMonochrome());
    maskDc.BitBlt(0, 0, 4, 1, &src, 0, 0, SRCCOPY);
    uint8_t bits[2] = {};
    ASSERT_EQ(mono.GetBitmapBits(2, bits), 2u);
    EXPECT_EQ(bits[0], 0xA0);   // pixels 0 and 2 white

    // Back onto colour: black bits take the text colour, white bits the background colour.
    QImage image = gditest::surface(4, 1);
    DeviceContext dc(image);
    dc.SetTextColor(RGB(0, 128, 0));
    dc.SetBkColor(RGB(200, 200, 0));
    dc.BitBlt(0, 0, 4, 1, &maskDc, 0, 0, SRCCOPY);
    EXPECT_EQ(at(image, 0, 0), RGB(200, 200, 0));
    EXPECT_EQ(at(image, 1, 0), RGB(0, 128, 0));
}

// The transparent-colour copy done with masks only: every pixel of the picture except the
// red ones reaches the target.
TEST(Blits, TransparentColourCopyThroughMonochromeMasks)
{
    constexpr COLORREF kRed = RGB(255, 0, 0);
    const COLORREF pixels[] = {kRed, RGB(0, 0, 255), RGB(250, 0, 0), kRed, RGB(255, 255, 255)};
    Bitmap picture;
    ASSERT_TRUE(picture.CreateBitmap(5, 1, 1, 32, nullptr));
    QImage image = gditest::surface(7, 1, kBackground);
    DeviceContext target(image);

    DeviceContext src, maskDc, invDc, workDc;
    for (DeviceContext *d : {&src, &maskDc, &invDc, &workDc})
        ASSERT_TRUE(d->CreateCompatibleDC(&target));
    src.SelectObject(&picture);
    for (int x = 0; x < 5; ++x)
        src.SetPixel(x, 0, pixels[x]);
    Bitmap mask, inverse, work;
    ASSERT_TRUE(mask.CreateBitmap(5, 1, 1, 1, nullptr));
    ASSERT_TRUE(inverse.CreateBitmap(5, 1, 1, 1, nullptr));
    ASSERT_TRUE(work.CreateCompatibleBitmap(&target, 5, 1));
    EXPECT_FALSE(work.isMonochrome());
    maskDc.SelectObject(&mask);
    invDc.SelectObject(&inverse);
    workDc.SelectObject(&work);

    const COLORREF oldBk = src.SetBkColor(kRed);
    maskDc.BitBlt(0, 0, 5, 1, &src, 0, 0, SRCCOPY);      // white where transparent
    src.SetBkColor(oldBk);   // monochrome sources take the target's colours: white again
    invDc.BitBlt(0, 0, 5, 1, &maskDc, 0, 0, NOTSRCCOPY);
    workDc.BitBlt(0, 0, 5, 1, &target, 1, 0, SRCCOPY);
    workDc.BitBlt(0, 0, 5, 1, &maskDc, 0, 0, SRCAND);    // keeps the target where transparent
    src.BitBlt(0, 0, 5, 1, &invDc, 0, 0, SRCAND);        // keeps the picture where opaque
    workDc.BitBlt(0, 0, 5, 1, &src, 0, 0, SRCPAINT);
    target.BitBlt(1, 0, 5, 1, &workDc, 0, 0, SRCCOPY);

    const COLORREF want[] = {kBackground, kBackground, RGB(0, 0, 255), RGB(250, 0, 0),
                             kBackground, RGB(255, 255, 255), kBackground};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(at(image, x, 0), want[x]) << x;
}

TEST(Blits, MirroredAndOverlappingCopies)
{
    QImage image = gditest::surface(6, 1);
    DeviceContext dc(image);
    const COLORREF c[] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)};
    for (int x = 0; x < 3; ++x)
        dc.SetPixel(x, 0, c[x]);
    // Negative destination width mirrors.
    dc.StretchBlt(6, 0, -3, 1, &dc, 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(at(image, 3, 0), RGB(3, 0, 0));
    EXPECT_EQ(at(image, 5, 0), RGB(1, 0, 0));
    // A copy onto itself, shifted by one, reads the pixels as they were.
    dc.BitBlt(1, 0, 3, 1, &dc, 0, 0, SRCCOPY);
    EXPECT_EQ(at(image, 1, 0), RGB(1, 0, 0));
    EXPECT_EQ(at(image, 2, 0), RGB(2, 0, 0));
    EXPECT_EQ(at(image, 3, 0), RGB(3, 0, 0));
}

TEST(Blits, MemoryContextSelection)
{
    DeviceContext mem;
    EXPECT_FALSE(mem.isValid());
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    EXPECT_TRUE(mem.isMonochrome());   // its default bitmap, as in GDI
    Bitmap a, b;
    ASSERT_TRUE(a.CreateBitmap(3, 3, 1, 32, nullptr));
    ASSERT_TRUE(b.CreateCompatibleBitmap(&mem, 3, 3));
    EXPECT_TRUE(b.isMonochrome());
    Bitmap *original = mem.SelectObject(&a);
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(mem.isMonochrome());
    EXPECT_FALSE(a.DeleteObject());   // still selected

    DeviceContext other;
    ASSERT_TRUE(other.CreateCompatibleDC(nullptr));
    EXPECT_EQ(other.SelectObject(&a), nullptr);   // one context at a time

    EXPECT_EQ(mem.SelectObject(original), &a);
    EXPECT_TRUE(a.DeleteObject());
    {
        Bitmap temporary;
        ASSERT_TRUE(temporary.CreateBitmap(2, 2, 1, 32, nullptr));
        mem.SelectObject(&temporary);
    }
    // The context falls back to its default bitmap when the selected one is destroyed.
    EXPECT_TRUE(mem.isMonochrome());
    EXPECT_NE(mem.GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(mem.GetPixel(1, 1), CLR_INVALID);

    QImage image = gditest::surface(2, 2);
    DeviceContext window(image);
    EXPECT_EQ(window.SelectObject(&b), nullptr);   // not a memory context
    EXPECT_FALSE(window.CreateCompatibleDC(nullptr));
}

TEST(Blits, EachMemoryContextHasItsOwnDefaultPixel)
{
    DeviceContext first, second;
    ASSERT_TRUE(first.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(second.CreateCompatibleDC(nullptr));
    EXPECT_EQ(first.GetPixel(0, 0), kBlack);
    first.SetPixel(0, 0, kWhite);
    EXPECT_EQ(first.GetPixel(0, 0), kWhite);
    EXPECT_EQ(second.GetPixel(0, 0), kBlack);
    DeviceContext third;
    ASSERT_TRUE(third.CreateCompatibleDC(&first));
    EXPECT_EQ(third.GetPixel(0, 0), kBlack);
    EXPECT_TRUE(third.isMonochrome());
}

}  // namespace

// The shortcuts for solid runs and unstretched blits must leave exactly the pixels of the
// general per-pixel routines: each case draws on two equal surfaces, once each way.
#include "gdi_test_support.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/stock_objects.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace platform;

namespace {

// Every pixel different, so that AND, XOR and OR with the destination all show.
QImage busySurface(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Depends on x and y alone, so every call with the same size gives an equal image. The
    // unsigned products wrap and their low 24 bits become the colour: (1, 0) is FF3779B1 and (0,
    // 1) is FF009E37.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | (((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) & 0xFFFFFFu));
    return image;
}

// A source bitmap of w x h: monochrome stripes or colour noise.
void fillSource(Bitmap &bitmap, int w, int h, bool monochrome)
{
    // ASSERT_TRUE returns from this helper alone; the caller carries on after a failure.
    if (monochrome) {
        // Rows are padded to 16 bits: 7 pixels take 2 bytes and 25 take 4.
        std::vector<uint8_t> bits(size_t((w + 15) / 16 * 2 * h), 0);
        // Sets two pixels in every five, shifted from row to row; row 0 has x = 0, 3, 5, 8 and so
        // on. The leftmost pixel is the high bit of its byte, so x = 3 sets 0x10.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x * 7 + y * 3) % 5 < 2)
                    bits[size_t(y * ((w + 15) / 16 * 2) + x / 8)] |= uint8_t(0x80 >> (x % 8));
        ASSERT_TRUE(bitmap.CreateBitmap(w, h, 1, 1, bits.data()));
    } else {
        std::vector<uint8_t> bits(size_t(w * h * 4));
        // In a 32-pixel row of 128 bytes, i >> 7 is the row number. Without that term every second
        // row would repeat, since 256 * 37 is 0 modulo 256. The fourth byte of a pixel is noise
        // too, not a fixed alpha.
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = uint8_t(i * 37 + (i >> 7) * 11);
        ASSERT_TRUE(bitmap.CreateBitmap(w, h, 1, 32, bits.data()));
    }
}

// One drawing to be made both ways. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct Case {
    const char *name;
    std::function<void(DeviceContext &)> draw;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// otherwise a failure would print the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

void lines(DeviceContext &dc, std::initializer_list<std::pair<POINT, POINT>> segments)
{
    for (const auto &[from, to] : segments) {
        dc.MoveTo(from);
        dc.LineTo(to);
    }
}

// A closed rectangle drawn right, down, left and up, then a line of no length and a step of one
// pixel, where an error in a run's end point shows most easily.
const std::vector<POINT> kSpans = {{2, 3}, {30, 3}, {30, 25}, {2, 25}, {2, 3}, {2, 3}, {3, 3}};

void allDirections(DeviceContext &dc)
{
    dc.MoveTo(kSpans[0]);
    for (size_t i = 1; i < kSpans.size(); ++i)
        dc.LineTo(kSpans[i]);
    // These run left, up, down and right, each leaving the 45 x 33 surface at one end or both.
    lines(dc, {{{35, 1}, {-5, 1}}, {{1, 40}, {1, -8}}, {{20, -3}, {20, 50}}, {{-9, 28}, {60, 28}}});
}

// Blits a made-up source either straight onto dc or through a monochrome bitmap that is then shown
// on dc, since the test compares only dc's pixels.
void blitCase(DeviceContext &dc, bool monoSource, bool monoTarget, DWORD rop, int w, int h,
              int xSrc = 0, int ySrc = 0)
{
    Bitmap source;
    // Larger by the source offset, so that the w x h area read from (xSrc, ySrc) ends exactly at
    // the bitmap's edge.
    fillSource(source, w + xSrc, h + ySrc, monoSource);
    DeviceContext mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
    Bitmap *old = mem.SelectObject(&source);
    ASSERT_NE(old, nullptr);
    mem.SetBkColor(RGB(0, 0, 0));   // the colour a colour-to-monochrome copy turns white
    if (monoTarget) {
        Bitmap target;
        // Declared before monoDc, so the context is destroyed first, while its bitmap still
        // exists.
        ASSERT_TRUE(target.CreateBitmap(40, 30, 1, 1, nullptr));
        DeviceContext monoDc;
        ASSERT_TRUE(monoDc.CreateCompatibleDC(&dc));
        monoDc.SelectObject(&target);
        monoDc.PatBlt(0, 0, 40, 30, WHITENESS);
        // Gives the target mixed bits before the operation under test. A plain copy is preceded by
        // the inverted picture, as the same picture would hide pixels the copy failed to write.
        monoDc.BitBlt(3, 2, 20, 20, &mem, 0, 0, rop == SRCCOPY ? NOTSRCCOPY : SRCCOPY);
        monoDc.BitBlt(1, 1, w, h, &mem, xSrc, ySrc, rop);
        // Shows the monochrome result on the colour surface.
        dc.SetTextColor(RGB(10, 20, 30));
        dc.SetBkColor(RGB(200, 210, 220));
        dc.BitBlt(0, 0, 40, 30, &monoDc, 0, 0, SRCCOPY);
    } else {
        // A monochrome source takes these colours for its black and white bits; unusual ones
        // reveal a shortcut that assumes black and white.
        dc.SetTextColor(RGB(200, 0, 100));
        dc.SetBkColor(RGB(0, 150, 250));
        // The first blit loses its three left columns and the second its four top rows, so the
        // source start has to move with the clipped edge.
        dc.BitBlt(-3, 5, w, h, &mem, xSrc, ySrc, rop);
        dc.BitBlt(20, -4, w, h, &mem, xSrc, ySrc, rop);
    }
    mem.SelectObject(old);
}

// An icon drawn as a bar item draws it: one pass when IconBlt can, else its mask ANDed and
// its colour XORed by two blits.
bool iconAt(DeviceContext &dc, int x, int y, int width, int height, int srcHeight = 32)
{
    Bitmap mask, colour;
    // The colour bits are not black where the mask is set, unlike a normal icon: pixel (0, 0) is
    // masked yet holds RGB(74, 37, 0). The one-pass way must therefore really AND and then XOR,
    // not just skip masked pixels.
    fillSource(mask, 32, 32, true);
    fillSource(colour, 32, 32, false);
    // The result tells the caller which way was taken; true means nothing is left to draw.
    if (dc.IconBlt(x, y, width, height, mask, colour, 32, srcHeight))
        return true;
    DeviceContext mem;
    // EXPECT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(mem.CreateCompatibleDC(&dc));
    Bitmap *old = mem.SelectObject(&mask);
    dc.StretchBlt(x, y, width, height, &mem, 0, 0, 32, srcHeight, SRCAND);
    mem.SelectObject(&colour);
    dc.StretchBlt(x, y, width, height, &mem, 0, 0, 32, srcHeight, SRCINVERT);
    mem.SelectObject(old);
    return false;
}

TEST(IconBlt, TakesOnlyUnstretchedIconsOntoColourSurfaces)
{
    QImage surface = busySurface(45, 33);
    DeviceContext dc(surface);
    EXPECT_TRUE(iconAt(dc, 2, 2, 32, 32));
    EXPECT_TRUE(iconAt(dc, 2, 2, 32, 16, 16));
    EXPECT_FALSE(iconAt(dc, 2, 2, 16, 16));     // shrunk
    // The negative width runs left from x = 34, covering the same columns 2 to 33 but mirrored.
    EXPECT_FALSE(iconAt(dc, 34, 2, -32, 32));   // turned over
    Bitmap monoTarget;
    ASSERT_TRUE(monoTarget.CreateBitmap(40, 30, 1, 1, nullptr));
    DeviceContext monoDc;
    ASSERT_TRUE(monoDc.CreateCompatibleDC(&dc));
    monoDc.SelectObject(&monoTarget);
    EXPECT_FALSE(iconAt(monoDc, 2, 2, 32, 32));
    // The switch is static and shared by all contexts. This test has no fixture to reset it, so it
    // must be turned on again below or later tests would run without the shortcuts.
    DeviceContext::useFastPaths(false);
    EXPECT_FALSE(iconAt(dc, 2, 2, 32, 32));
    DeviceContext::useFastPaths(true);
}

class FastPaths : public testing::TestWithParam<Case> {
protected:
    // The test body ends with the shortcuts off.
    void TearDown() override { DeviceContext::useFastPaths(true); }
};

TEST_P(FastPaths, GiveThePixelsOfTheGeneralRoutines)
{
    const Case &c = GetParam();
    // Both start from the same pixels, so any difference comes from the drawing.
    QImage fast = busySurface(45, 33), general = fast;
    {
        DeviceContext::useFastPaths(true);
        DeviceContext dc(fast);
        c.draw(dc);
    }
    {
        DeviceContext::useFastPaths(false);
        DeviceContext dc(general);
        c.draw(dc);
    }
    // Guards against a case that passes because neither way drew anything. It relies on
    // busySurface() giving the same image each time.
    ASSERT_NE(fast, busySurface(45, 33)) << "the case draws nothing";
    for (int y = 0; y < fast.height(); ++y)
        for (int x = 0; x < fast.width(); ++x)
            ASSERT_EQ(fast.pixel(x, y), general.pixel(x, y)) << c.name << " at " << x << "," << y;
}

// At namespace scope because the case lambdas capture nothing, and so that they outlive each
// context they are selected into.
Pen gPen(PS_SOLID, 1, RGB(12, 200, 99));
Pen gDotted(PS_DOT, 1, RGB(250, 0, 0));
Brush gBrush(RGB(90, 80, 70));

INSTANTIATE_TEST_SUITE_P(
    Cases, FastPaths,
    testing::Values(
        Case{"solid_lines_every_direction", [](DeviceContext &dc) {
                 dc.SelectObject(&gPen);
                 allDirections(dc);
             }},
        Case{"lines_clipped_and_offset", [](DeviceContext &dc) {
                 dc.SelectObject(&gPen);
                 dc.SetViewportOrg(4, 2);
                 // Of the lines in allDirections() only the vertical one at x = 20 crosses this
                 // rectangle. It is cut at both ends, and the others must leave no pixel.
                 dc.IntersectClipRect(5, 4, 22, 19);
                 allDirections(dc);
             }},
        Case{"lines_mixed_with_the_destination", [](DeviceContext &dc) {
                 dc.SelectObject(&gPen);
                 // XOR undoes itself, so a pixel painted twice by one method and once by the other
                 // shows up.
                 dc.SetROP2(R2_XORPEN);
                 allDirections(dc);
                 // Pen AND NOT destination, which depends on both operands.
                 dc.SetROP2(R2_MASKPENNOT);
                 lines(dc, {{{0, 7}, {44, 7}}, {{9, 32}, {9, 0}}});
             }},
        Case{"dotted_opaque_lines", [](DeviceContext &dc) {
                 dc.SelectObject(&gDotted);
                 // In GDI's default opaque mode the gaps between dots take the background colour,
                 // so a dotted line is not a single solid run.
                 dc.SetBkColor(RGB(0, 0, 255));
                 allDirections(dc);
             }},
        Case{"isotropic_lines_and_rectangles", [](DeviceContext &dc) {
                 dc.SetMapMode(MM_ISOTROPIC);
                 dc.SetWindowExt(100, 100);
                 // As in GDI, the smaller ratio serves both axes, here 30/100, and the negative
                 // height turns y upwards: (40, 10) lands at (20 + 12, 16 - 3) = (32, 13).
                 dc.SetViewportExt(40, -30);
                 dc.SetViewportOrg(20, 16);
                 dc.SelectObject(&gPen);
                 lines(dc, {{{-40, 10}, {40, 10}}, {{10, -40}, {10, 40}}});
                 dc.SelectObject(&gBrush);
                 // With y turned over, the top given here lies below the bottom on the surface, so
                 // the corners arrive swapped.
                 dc.Rectangle(-30, -30, 20, 25);
                 dc.FrameRect(RECT{-45, -45, 45, 45}, &gBrush);
             }},
        Case{"rectangles_and_one_pixel_outlines", [](DeviceContext &dc) {
                 dc.SelectObject(&gPen);
                 dc.SelectObject(&gBrush);
                 dc.Rectangle(2, 2, 40, 30);
                 // One pixel wide, and the next one pixel high: opposite edges coincide and there
                 // is no interior to fill.
                 dc.Rectangle(5, 5, 6, 20);
                 dc.Rectangle(8, 5, 30, 6);
             }},
        Case{"fills_of_every_width", [](DeviceContext &dc) {
                 // Varies position and height with the width: 15 gives (1, 0) to (16, 6), while 60
                 // starts at x = 4 and runs off the right side.
                 for (int w : {1, 2, 15, 16, 17, 60})
                     dc.FillRect(RECT{w % 7, w % 5, w % 7 + w, w % 5 + 3 + w % 4}, &gBrush);
                 // The one-pixel frame lies entirely outside the 45 x 33 surface, in columns -1
                 // and 45 and rows -1 and 33, so it must paint nothing.
                 dc.FrameRect(RECT{-1, -1, 46, 34}, &gBrush);
                 dc.FrameRect(RECT{3, 20, 20, 21}, static_cast<Brush *>(GetStockObject(BLACK_BRUSH)));
                 dc.FillSolidRect(10, 10, 30, 18, RGB(1, 2, 3));
                 dc.Draw3dRect(4, 4, 30, 20, RGB(255, 255, 255), RGB(128, 128, 128));
                 // The fill that follows is larger than the surface, so this clip alone limits it.
                 dc.IntersectClipRect(0, 0, 20, 12);
                 dc.FillRect(RECT{-10, -10, 60, 60}, static_cast<Brush *>(GetStockObject(WHITE_BRUSH)));
             }},
        Case{"mono_mask_onto_colour_and", [](DeviceContext &dc) { blitCase(dc, true, false, SRCAND, 32, 32); }},
        Case{"mono_onto_colour_copy_odd_width", [](DeviceContext &dc) { blitCase(dc, true, false, SRCCOPY, 7, 13, 3, 2); }},
        Case{"colour_invert", [](DeviceContext &dc) { blitCase(dc, false, false, SRCINVERT, 32, 32); }},
        Case{"colour_paint_offset_source", [](DeviceContext &dc) { blitCase(dc, false, false, SRCPAINT, 30, 17, 5, 1); }},
        Case{"colour_copy", [](DeviceContext &dc) { blitCase(dc, false, false, SRCCOPY, 22, 9); }},
        Case{"colour_other_operation", [](DeviceContext &dc) { blitCase(dc, false, false, NOTSRCERASE, 18, 18); }},
        Case{"mono_onto_colour_invert", [](DeviceContext &dc) { blitCase(dc, true, false, SRCINVERT, 21, 11); }},
        Case{"colour_onto_mono", [](DeviceContext &dc) { blitCase(dc, false, true, SRCCOPY, 25, 20); }},
        Case{"mono_onto_mono_and", [](DeviceContext &dc) { blitCase(dc, true, true, SRCAND, 25, 20); }},
        Case{"overlapping_copy_within_one_surface", [](DeviceContext &dc) {
                 // Source and destination overlap, moving down and right here and up and left in
                 // the next call. No single order of rows suits both unless the source is read
                 // before it is overwritten.
                 dc.BitBlt(3, 4, 30, 20, &dc, 0, 0, SRCCOPY);
                 dc.BitBlt(0, 0, 30, 20, &dc, 5, 6, SRCINVERT);
             }},
        Case{"icons_in_one_pass", [](DeviceContext &dc) {
                 // The mask is monochrome, so its AND uses these two colours rather than black and
                 // white, and the single pass has to do the same.
                 dc.SetTextColor(RGB(200, 0, 100));
                 dc.SetBkColor(RGB(0, 150, 250));
                 // With the shortcuts off IconBlt() refuses, so the same call falls back to two
                 // blits, which is the general way compared here.
                 iconAt(dc, 3, 1, 32, 32);
                 iconAt(dc, -7, 12, 32, 32);          // partly off the surface
                 iconAt(dc, 30, -20, 32, 32, 16);     // the configuration button's half icon
                 dc.SetViewportOrg(5, 3);
                 // Cuts the last icon, which spans (1, 1) to (33, 33), on all four sides.
                 dc.IntersectClipRect(4, 2, 29, 21);
                 iconAt(dc, 1, 1, 32, 32);
             }},
        Case{"pattern_operation_keeps_the_brush", [](DeviceContext &dc) {
                 Bitmap source;
                 fillSource(source, 20, 20, false);
                 DeviceContext mem;
                 mem.CreateCompatibleDC(&dc);
                 Bitmap *old = mem.SelectObject(&source);
                 dc.SelectObject(&gBrush);
                 // MERGECOPY ANDs the source with the selected brush, so a shortcut that combines
                 // just source and destination would give wrong pixels.
                 dc.BitBlt(2, 2, 20, 20, &mem, 0, 0, MERGECOPY);
                 mem.SelectObject(old);
             }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

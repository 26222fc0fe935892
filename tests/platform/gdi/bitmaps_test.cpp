/*
 * Checks how platform::Bitmap stores pixels and which formats it accepts. Pixels go in through a
 * selected memory context, raw bits, a BITMAP description or picture data, and come out through
 * GetBitmapBits() or the QImage behind image(). Expected values are written out byte by byte, so a
 * change in channel order, row padding or alpha shows up at once. Refused formats and unreadable
 * data must fail, and where the bitmap is examined afterwards it is still null.
 */
#include "gdi_test_support.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <array>
#include <vector>

using namespace platform;

namespace {

TEST(Bitmaps, BitsAreBgraRowsInTheDisplayFormat)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, nullptr));
    DeviceContext mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    // Once the bitmap is selected, SetPixel() on the context writes into it.
    mem.SelectObject(&bitmap);
    mem.SetPixel(0, 0, RGB(0x11, 0x22, 0x33));
    mem.SetPixel(1, 0, RGB(0x44, 0x55, 0x66));
    mem.SetPixel(0, 1, RGB(0x77, 0x88, 0x99));
    mem.SetPixel(1, 1, RGB(0xAA, 0xBB, 0xCC));
    std::array<uint8_t, 16> bits{};
    ASSERT_EQ(bitmap.GetBitmapBits(16, bits.data()), 16u);
    // Each pixel is stored blue first with an opaque fourth byte: RGB(0x11, 0x22, 0x33) becomes 33
    // 22 11 FF.
    const std::array<uint8_t, 16> want{0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0xFF,
                                       0x99, 0x88, 0x77, 0xFF, 0xCC, 0xBB, 0xAA, 0xFF};
    EXPECT_EQ(bits, want);

    BITMAP info;
    EXPECT_EQ(bitmap.GetBitmap(&info), int(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    // Two pixels of 4 bytes each.
    EXPECT_EQ(info.bmWidthBytes, 8);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 32);
}

TEST(Bitmaps, SetBitmapBitsRoundTripsAndStopsAtTheGivenCount)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(32, 32, 1, 32, nullptr));
    std::vector<uint8_t> in(4096);
    // Every fourth byte is 0xFF, the opaque alpha the bitmap reports, so that the bytes read back
    // can equal those written.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i % 4 == 3) ? 0xFF : uint8_t(i * 7);
    EXPECT_EQ(bitmap.SetBitmapBits(DWORD(in.size()), in.data()), 4096u);
    // The filler shows whether anything is written past the 4096 bytes (32 x 32 x 4) of the
    // bitmap.
    std::vector<uint8_t> out(5000, 0xEE);
    EXPECT_EQ(bitmap.GetBitmapBits(5000, out.data()), 4096u);   // no more than the bitmap has
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    EXPECT_EQ(out[4096], 0xEE);

    // Two pixels, blue first: 1, 2, 3 reads back as RGB(3, 2, 1).
    std::array<uint8_t, 8> part{1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(bitmap.SetBitmapBits(8, part.data()), 8u);
    EXPECT_EQ(gditest::at(bitmap.image(), 0, 0), RGB(3, 2, 1));
    EXPECT_EQ(gditest::at(bitmap.image(), 1, 0), RGB(6, 5, 4));
    // Pixel 2 starts at byte 8, just past the count given, and keeps 56, 63, 70 from the first
    // fill, that is RGB(70, 63, 56).
    EXPECT_EQ(gditest::at(bitmap.image(), 2, 0), RGB(in[10], in[9], in[8]));   // untouched
}

TEST(Bitmaps, MonochromeRowsArePaddedToSixteenBits)
{
    Bitmap mask;
    // Ten pixels fill one byte and the top two bits of the next. In row 0, A0 7F is 10100000 01
    // followed by six pad bits.
    const std::array<uint8_t, 4> bits{0xA0, 0x7F, 0x00, 0xFF};   // 10 pixels a row
    ASSERT_TRUE(mask.CreateBitmap(10, 2, 1, 1, bits.data()));
    EXPECT_TRUE(mask.isMonochrome());
    EXPECT_EQ(mask.widthBytes(), 2);
    const COLORREF w = RGB(255, 255, 255), b = RGB(0, 0, 0);
    EXPECT_EQ(gditest::row(mask.image(), 0, w), "#.#......#");
    EXPECT_EQ(gditest::row(mask.image(), 1, b), "########..");   // the pad bits are not pixels
    std::array<uint8_t, 4> out{};
    ASSERT_EQ(mask.GetBitmapBits(4, out.data()), 4u);
    // Pad bits come back as zero: 7F keeps its top two bits as 40, and FF becomes C0.
    EXPECT_EQ(out, (std::array<uint8_t, 4>{0xA0, 0x40, 0x00, 0xC0}));
}

TEST(Bitmaps, IndirectCreationHonoursTheRowLength)
{
    // 24 bits per pixel with rows of 8 bytes (2 pixels and 2 bytes of padding).
    const std::array<uint8_t, 16> bits{0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0xEE, 0xEE,
                                       0x09, 0x08, 0x07, 0x0C, 0x0B, 0x0A, 0xEE, 0xEE};
    // The fourth field is the row length. If rows were taken as 6 packed bytes, pixel (0, 1) would
    // start in the EE padding instead of at 09 08 07.
    const BITMAP info{0, 2, 2, 8, 1, 24, bits.data()};
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmapIndirect(&info));
    EXPECT_EQ(gditest::at(bitmap.image(), 1, 0), RGB(4, 5, 6));
    EXPECT_EQ(gditest::at(bitmap.image(), 0, 1), RGB(7, 8, 9));

    // Little-endian words F800 and 07E0: a full 5-bit red and a full 6-bit green, each widened to
    // 255.
    const std::array<uint8_t, 4> rgb565{0x00, 0xF8, 0xE0, 0x07};   // red, green
    Bitmap sixteen;
    ASSERT_TRUE(sixteen.CreateBitmap(2, 1, 1, 16, rgb565.data()));
    EXPECT_EQ(gditest::at(sixteen.image(), 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(gditest::at(sixteen.image(), 1, 0), RGB(0, 255, 0));
}

struct BadFormat {
    int width, height;
    UINT planes, bits;
};

class RefusedBitmaps : public testing::TestWithParam<BadFormat> {};

TEST_P(RefusedBitmaps, AreNotCreated)
{
    const BadFormat f = GetParam();
    Bitmap bitmap;
    // No bits are passed, so the refusal can come only from the format or the size.
    EXPECT_FALSE(bitmap.CreateBitmap(f.width, f.height, f.planes, f.bits, nullptr));
    EXPECT_TRUE(bitmap.isNull());
}

// Two planes, unsupported depths, a zero and a negative side, and a size whose 40,000,000,000
// bytes do not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(Formats, RefusedBitmaps,
                         testing::Values(BadFormat{32, 32, 2, 32}, BadFormat{32, 32, 1, 8},
                                         BadFormat{32, 32, 1, 4}, BadFormat{0, 32, 1, 32},
                                         BadFormat{32, -1, 1, 32}, BadFormat{100000, 100000, 1, 32}));

TEST(Bitmaps, IndirectCreationRefusesAShortRowLength)
{
    const std::array<uint8_t, 8> bits{};
    // The array holds just the 8 bytes claimed, so accepting the description would mean reading
    // past its end.
    const BITMAP info{0, 4, 1, 8, 1, 32, bits.data()};   // 4 pixels need 16 bytes a row
    Bitmap bitmap;
    EXPECT_FALSE(bitmap.CreateBitmapIndirect(&info));
}

TEST(Bitmaps, LoadedPicturesAreOpaqueOverBlack)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(10, 20, 30, 255));
    // Fully transparent but with a light colour underneath, which must not show through: the
    // result is black.
    picture.setPixel(1, 0, qRgba(200, 200, 200, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless and keeps alpha, so both pixels reach the loader unchanged.
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmapFromData(png));
    EXPECT_EQ(gditest::at(bitmap.image(), 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(gditest::at(bitmap.image(), 1, 0), RGB(0, 0, 0));
    // at() is compared with plain colours, so the alpha needs its own check.
    EXPECT_EQ(qAlpha(bitmap.image().pixel(1, 0)), 255);
    EXPECT_FALSE(bitmap.isMonochrome());

    Bitmap broken;
    // Starts like a BMP file but has no valid header after it.
    EXPECT_FALSE(broken.LoadBitmapFromData(QByteArray("BM not really a bitmap")));
    EXPECT_FALSE(broken.LoadBitmap(QStringLiteral("/nonexistent/picture.bmp")));
    EXPECT_TRUE(broken.isNull());
}

}  // namespace

/*
 * Checks the conversion of pictures into fixed 32 x 32 icon bits and back, and how an Icon chooses
 * among its images. fromImage scales a picture to that size and splits it into 4096 bytes of
 * colour and 128 bytes of mask; toImage joins the two again. The tests compare single bytes
 * because the layout itself is what must stay fixed.
 */
#include "platform/shell/icon_bits.h"

#include <QImage>
#include <gtest/gtest.h>

using platform::Icon;
using platform::IconBits;

namespace {

// Assembles 0xAARRGGBB from single bytes, so host byte order and alignment play no part. For (9,
// 2) the offset is (2 * 32 + 9) * 4 = 292, and the bytes 32 64 C8 FF give 0xFFC86432. Both
// coordinates must lie in 0 to 31.
uint32_t colourAt(const IconBits &bits, int x, int y)
{
    const auto *p = reinterpret_cast<const uchar *>(bits.colour.constData()) + (y * 32 + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

TEST(IconBits, LayoutIsBgraTopDownWithMsbFirstMask)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
    image.setPixel(31, 31, qRgb(0x44, 0x55, 0x66));
    image.setPixel(1, 0, qRgba(255, 255, 255, 0));      // transparent
    image.setPixel(8, 2, qRgba(200, 100, 50, 127));     // just below half: transparent
    image.setPixel(9, 2, qRgba(200, 100, 50, 128));     // half: opaque
    image.setPixel(31, 5, qRgba(0, 0, 0, 0));

    const IconBits bits = IconBits::fromImage(image);
    ASSERT_EQ(bits.colour.size(), 4096);
    ASSERT_EQ(bits.mask.size(), 128);
    // Bytes B, G, R, A at (y * 32 + x) * 4, row 0 first.
    EXPECT_EQ(uchar(bits.colour[0]), 0x33);
    EXPECT_EQ(uchar(bits.colour[1]), 0x22);
    EXPECT_EQ(uchar(bits.colour[2]), 0x11);
    EXPECT_EQ(uchar(bits.colour[3]), 0xFF);
    EXPECT_EQ(colourAt(bits, 31, 31), 0xFF445566u);
    // Byte 4092 is (31 * 32 + 31) * 4, the blue byte of the last pixel.
    EXPECT_EQ(uchar(bits.colour[4095 - 3]), 0x66);
    // Alpha 128 went in and 255 comes out: a pixel that counts as opaque becomes fully opaque.
    EXPECT_EQ(colourAt(bits, 9, 2), 0xFFC86432u);
    // Transparent pixels: mask bit set, colour zero.
    EXPECT_EQ(colourAt(bits, 1, 0), 0u);
    EXPECT_EQ(colourAt(bits, 8, 2), 0u);
    EXPECT_EQ(uchar(bits.mask[0]), 0x40);             // x = 1 is the second bit from the top
    EXPECT_EQ(uchar(bits.mask[2 * 4 + 1]), 0x80);     // x = 8 leads the second byte of row 2
    EXPECT_EQ(uchar(bits.mask[5 * 4 + 3]), 0x01);     // x = 31 is the last bit of row 5
    // Counting the whole mask shows that only the three transparent pixels set a bit.
    int setBits = 0;
    for (char c : bits.mask)
        setBits += __builtin_popcount(uchar(c));
    EXPECT_EQ(setBits, 3);
    EXPECT_TRUE(bits.maskBit(8, 2));
    EXPECT_FALSE(bits.maskBit(9, 2));
}

TEST(IconBits, BackToImageIsTransparentWhereMaskIsSet)
{
    // Every pixel is either fully opaque or transparent black, the values that survive the
    // conversion unchanged, so an exact comparison is possible.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 4; y < 12; ++y)
        for (int x = 3; x < 20; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 10, 7));
    const QImage back = IconBits::fromImage(image).toImage();
    ASSERT_EQ(back.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST(IconBits, OtherSizesAreScaledAndANullIconIsAllTransparent)
{
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(qRgb(0, 0, 255));
    const IconBits scaled = IconBits::fromImage(small);
    EXPECT_EQ(colourAt(scaled, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(colourAt(scaled, 31, 31), 0xFF0000FFu);
    EXPECT_FALSE(scaled.maskBit(31, 31));

    // A wide picture keeps its aspect: the bands above and below stay transparent.
    QImage wide(64, 32, QImage::Format_ARGB32);
    wide.fill(qRgb(255, 0, 0));
    // The 64 x 32 picture shrinks to 32 x 16 and sits in rows 8 to 23, so rows 0 and 31 are
    // transparent and row 16 is not.
    const IconBits w = IconBits::fromImage(wide);
    EXPECT_TRUE(w.maskBit(16, 0));
    EXPECT_FALSE(w.maskBit(16, 16));
    EXPECT_TRUE(w.maskBit(16, 31));

    const IconBits empty = IconBits::fromIcon(Icon());
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty.mask, QByteArray(128, char(0xFF)));
    EXPECT_EQ(empty.colour, QByteArray(4096, '\0'));
}

TEST(IconBits, ShortBuffersGiveNoImage)
{
    IconBits bits;
    // One byte too few in the colour buffer is enough for toImage to give a null image.
    bits.colour = QByteArray(4095, '\0');
    bits.mask = QByteArray(128, '\0');
    EXPECT_TRUE(bits.toImage().isNull());
    EXPECT_FALSE(bits.maskBit(0, 0));
}

TEST(Icon, RenderPicksTheNearestImage)
{
    QImage a(16, 16, QImage::Format_ARGB32);
    a.fill(qRgb(255, 0, 0));
    QImage b(48, 48, QImage::Format_ARGB32);
    b.fill(qRgb(0, 255, 0));
    QImage c(32, 32, QImage::Format_ARGB32);
    c.fill(qRgb(0, 0, 255));
    const Icon icon(std::vector<QImage>{a, b, c});
    EXPECT_EQ(icon.render(32).pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(icon.render(16).pixel(5, 5), qRgb(255, 0, 0));
    // Size 40 is 8 away from both 32 and 48, so this is a tie as well and the larger image wins.
    EXPECT_EQ(icon.render(40).pixel(5, 5), qRgb(0, 255, 0));
    // Equally near: the larger one, scaled down.
    const Icon two(std::vector<QImage>{a, b});
    // bestImage returns the source unscaled, hence 48 and not 32.
    EXPECT_EQ(two.bestImage(32).width(), 48);
}

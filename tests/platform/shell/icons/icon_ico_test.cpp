/*
 * Builds icon files and the bitmap and PNG images inside them in memory, then checks them at three
 * levels: decodeIconImage for one image, IcoFile for the directory, and ExtractIcon for a file on
 * disk. The tests for malformed input first assert that the undamaged bytes are accepted, then
 * spoil a copy, so a refusal comes from the damage alone. A bad directory header makes the whole
 * file fail, while a bad entry or image costs only that image.
 */
#include "icon_builders.h"
#include "platform/shell/icon_bits.h"
#include "platform/shell/icon_extract.h"
#include "platform/shell/icon_ico_file.h"
#include "platform/shell/icon_image_decoder.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

using namespace icon_test;
using platform::ExtractIcon;
using platform::IconBits;
using platform::IcoFile;

namespace {

// 16 x 16, 24 bits: red left half, green right half, the top-left 4 x 4 corner masked out.
DibSpec smallBmp()
{
    DibSpec s;
    s.width = 16;
    s.height = 16;
    s.bitCount = 24;
    // A 24-bit pixel stores no alpha, so the corner can become transparent only through the mask
    // that the next function describes.
    s.colour = [](int x, int) { return x < 8 ? qRgb(255, 0, 0) : qRgb(0, 255, 0); };
    s.transparent = [](int x, int y) { return x < 4 && y < 4; };
    return s;
}

// 32 x 32 PNG: blue with a transparent bottom row and one yellow pixel at (5, 7).
QImage bigPicture()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(qRgb(0, 0, 255));
    for (int x = 0; x < 32; ++x)
        image.setPixel(x, 31, qRgba(0, 0, 0, 0));
    // Off the diagonal and off centre, so a flipped or transposed picture would put the yellow
    // pixel elsewhere.
    image.setPixel(5, 7, qRgb(255, 255, 0));
    return image;
}

// The order sets the icon index: the bitmap is 0 and the PNG is 1. Tests below that write at
// offset 6 + 32 rely on the bitmap being first and on there being exactly two entries.
QByteArray twoImageIco()
{
    return icoFile({dibImage(smallBmp()), pngImage(bigPicture())});
}

}  // namespace

TEST(IcoFile, TwoImagesAreTwoIconsWithTheirPixels)
{
    TempEnv env;
    const QString path = env.writeFile("icons/two.ico", twoImageIco());
    const platform::ExtractedIcon count = ExtractIcon(path, -1);
    EXPECT_EQ(count.status, platform::ExtractedIcon::Status::Ok);
    EXPECT_EQ(count.count, 2);

    const platform::ExtractedIcon first = ExtractIcon(path, 0);
    ASSERT_TRUE(first.found());
    // Each image in the directory is an icon of its own, so asking for 32 here returns the 16 x 16
    // bitmap unscaled and not the PNG next to it.
    const QImage small = first.icon.bestImage(32);
    ASSERT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(small.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(small.pixel(3, 3), qRgba(0, 0, 0, 0));
    EXPECT_EQ(small.pixel(4, 3), qRgb(255, 0, 0));
    EXPECT_EQ(small.pixel(7, 15), qRgb(255, 0, 0));   // bottom row: rows are stored bottom-up
    EXPECT_EQ(small.pixel(8, 0), qRgb(0, 255, 0));
    // Rendered at 32 x 32 each source pixel covers two: the mask covers the top-left 8 x 8.
    const IconBits bits = IconBits::fromIcon(first.icon);
    // (6, 6) comes from source pixel (3, 3), the last masked one, and (9, 9) from (4, 4), the
    // first one outside the corner.
    EXPECT_TRUE(bits.maskBit(0, 0));
    EXPECT_TRUE(bits.maskBit(6, 6));
    EXPECT_FALSE(bits.maskBit(9, 9));
    EXPECT_FALSE(bits.maskBit(31, 31));

    const platform::ExtractedIcon second = ExtractIcon(path, 1);
    ASSERT_TRUE(second.found());
    const QImage big = second.icon.render(32);
    EXPECT_EQ(big.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(big.pixel(5, 7), qRgb(255, 255, 0));
    EXPECT_EQ(qAlpha(big.pixel(10, 31)), 0);
    const IconBits bigBits = IconBits::fromIcon(second.icon);
    // The PNG has no mask of its own; its alpha becomes the mask bits, so only row 31 is set and
    // row 30 is not.
    EXPECT_TRUE(bigBits.maskBit(10, 31));
    EXPECT_FALSE(bigBits.maskBit(10, 30));

    const platform::ExtractedIcon third = ExtractIcon(path, 2);
    EXPECT_FALSE(third.found());
    EXPECT_EQ(third.status, platform::ExtractedIcon::Status::NoIcon);
}

TEST(IconImageDecoder, EveryBitCountWithItsPalette)
{
    struct Case {
        int bitCount;
        std::vector<QRgb> palette;
    };
    const std::vector<QRgb> four = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 128, 0),
                                    qRgb(10, 20, 30)};
    for (const Case &c : {Case{1, {qRgb(0, 0, 0), qRgb(255, 255, 255)}}, Case{4, four},
                          Case{8, four}, Case{24, {}}, Case{32, {}}}) {
        SCOPED_TRACE(c.bitCount);
        DibSpec s;
        // Stored rows are filled up to 4 bytes: at 24 bits five pixels take 15 bytes and are
        // stored as 16, and a mask row of 5 bits takes 1 byte and is stored as 4.
        s.width = 5;   // rows need padding at every bit count
        s.height = 3;
        s.bitCount = c.bitCount;
        s.palette = c.palette;
        const int colours = c.bitCount == 1 ? 2 : 4;
        // Neighbouring pixels differ in both directions, so a slip of one pixel or one row changes
        // the colour. At 8 bits (4, 2) has index 6 % 4 = 2, which is (0, 128, 0). The palette has
        // four colours there, far fewer than 8 bits could address.
        s.index = [colours](int x, int y) { return (x + y) % colours; };
        // At 32 bits the alpha bytes say what is transparent, the AND mask is not used.
        s.colour = [](int x, int y) { return qRgba(x * 40, y * 80, 99, x == 4 && y == 0 ? 0 : 255); };
        // Names the same pixel as the zero alpha above, so one expectation serves the bit counts
        // that use the mask and the one that uses alpha.
        s.transparent = [](int x, int y) { return x == 4 && y == 0; };
        const std::optional<QImage> image = platform::decodeIconImage(dibImage(s));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size(), QSize(5, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                if (x == 4 && y == 0) {
                    // Only alpha is compared here, since the colour beneath a transparent pixel
                    // does not matter.
                    EXPECT_EQ(qAlpha(image->pixel(x, y)), 0);
                    continue;
                }
                const QRgb expected =
                    c.bitCount <= 8 ? c.palette[size_t((x + y) % colours)] : s.colour(x, y);
                EXPECT_EQ(image->pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(IconImageDecoder, ThirtyTwoBitAlphaWinsOverTheMask)
{
    DibSpec s;
    s.width = 2;
    s.height = 1;
    s.bitCount = 32;
    s.colour = [](int x, int) { return x == 0 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 0, 0); };
    // The mask calls both pixels opaque, so the transparency of pixel 1 can come only from its
    // alpha byte.
    s.transparent = [](int, int) { return false; };
    std::optional<QImage> image = platform::decodeIconImage(dibImage(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image->pixel(1, 0)), 0);

    // All alpha bytes zero: an old icon whose AND mask decides.
    s.colour = [](int, int) { return qRgba(0, 0, 255, 0); };
    s.transparent = [](int x, int) { return x == 1; };
    image = platform::decodeIconImage(dibImage(s));
    ASSERT_TRUE(image);
    // The stored alpha is 0, yet the pixel must come out with alpha 255: once the mask decides,
    // the alpha bytes are dropped.
    EXPECT_EQ(image->pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(image->pixel(1, 0)), 0);

    // Without AND rows a 32-bit image is still read; other bit counts are not.
    s.withMask = false;
    EXPECT_TRUE(platform::decodeIconImage(dibImage(s)));
    // Without alpha bytes the mask is the only source of transparency at 24 bits, so its absence
    // makes the image incomplete.
    DibSpec rgb = smallBmp();
    rgb.withMask = false;
    EXPECT_FALSE(platform::decodeIconImage(dibImage(rgb)));
}

TEST(IconImageDecoder, MalformedHeadersGiveNothing)
{
    const QByteArray good = dibImage(smallBmp());
    ASSERT_TRUE(platform::decodeIconImage(good));
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> spoil;
    };
    // The good image has a 40-byte header, 16 colour rows of 48 bytes and 16 mask rows of 4 bytes,
    // 872 bytes in all. The cut at 40 + 16 * 48 / 2 = 424 leaves 8 colour rows, and losing the
    // last byte already damages the mask. As signed numbers 0xFFFFFFF0 is -16 and 0xFFFFFFE0 is
    // -32.
    const std::vector<Case> cases = {
        {"empty", [](QByteArray &b) { b.clear(); }},
        {"short header", [](QByteArray &b) { b.truncate(39); }},
        {"cut in the colour rows", [](QByteArray &b) { b.truncate(40 + 16 * 48 / 2); }},
        {"cut in the mask", [](QByteArray &b) { b.chop(1); }},
        {"header size past the end", [](QByteArray &b) { put32(b, 0, 0x7FFFFFFF); }},
        {"header size too small", [](QByteArray &b) { put32(b, 0, 12); }},
        {"zero width", [](QByteArray &b) { put32(b, kDibWidthAt, 0); }},
        {"negative width", [](QByteArray &b) { put32(b, kDibWidthAt, 0xFFFFFFF0u); }},
        {"zero height", [](QByteArray &b) { put32(b, kDibHeightAt, 0); }},
        {"negative height", [](QByteArray &b) { put32(b, kDibHeightAt, 0xFFFFFFE0u); }},
        {"huge width", [](QByteArray &b) { put32(b, kDibWidthAt, 0x40000000u); }},
        {"huge height", [](QByteArray &b) { put32(b, kDibHeightAt, 0x7FFFFFFEu); }},
        {"two planes", [](QByteArray &b) { put16(b, kDibPlanesAt, 2); }},
        {"bit count 0", [](QByteArray &b) { put16(b, kDibBitCountAt, 0); }},
        {"bit count 16", [](QByteArray &b) { put16(b, kDibBitCountAt, 16); }},
        {"bit count 64", [](QByteArray &b) { put16(b, kDibBitCountAt, 64); }},
        {"compressed", [](QByteArray &b) { put32(b, kDibCompressionAt, 1); }},
        {"png signature only", [](QByteArray &b) { b = QByteArray("\x89PNG\r\n\x1a\n", 8); }},
    };
    for (const Case &c : cases) {
        QByteArray b = good;
        c.spoil(b);
        EXPECT_FALSE(platform::decodeIconImage(b)) << c.what;
    }

    // A palette larger than the bit count allows, and one that runs past the end.
    DibSpec s;
    s.width = 4;
    s.height = 4;
    s.bitCount = 1;
    s.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QByteArray b = dibImage(s);
    ASSERT_TRUE(platform::decodeIconImage(b));
    // One bit can address two colours, so a count of three contradicts the bit count even if the
    // bytes were there.
    put32(b, kDibColorsUsedAt, 3);
    EXPECT_FALSE(platform::decodeIconImage(b)) << "three colours at one bit";
    s.bitCount = 8;
    b = dibImage(s);
    // Eight bits allow 256 colours, so the count itself is valid. At 4 bytes each they need 1024
    // bytes, more than this 4 x 4 image with two colours holds.
    put32(b, kDibColorsUsedAt, 256);
    EXPECT_FALSE(platform::decodeIconImage(b)) << "palette past the end";
}

TEST(IconImageDecoder, PngLargerThanTheLimitIsNotDecoded)
{
    // The limit concerns the edge length, not the area: this picture has 16384 pixels and is
    // refused, while the 256 x 256 one below has 65536 and is accepted.
    QImage huge(2048, 8, QImage::Format_ARGB32);
    huge.fill(Qt::red);
    EXPECT_FALSE(platform::decodeIconImage(pngImage(huge)));
    QImage fine(256, 256, QImage::Format_ARGB32);
    fine.fill(Qt::red);
    EXPECT_TRUE(platform::decodeIconImage(pngImage(fine)));
}

TEST(IcoFile, CorruptedDirectoriesGiveNoIconAndNoCrash)
{
    const QByteArray good = twoImageIco();
    ASSERT_TRUE(IcoFile::fromBytes(good));
    // Whole file refused (not read as an icon directory at all).
    struct Refused {
        const char *what;
        std::function<void(QByteArray &)> spoil;
    };
    // The header is three 16-bit fields, the entry count being at offset 4. 5000 entries of 16
    // bytes would need 80006 bytes with the header, and 20 bytes end before the first entry does
    // at 22.
    for (const Refused &c : std::vector<Refused>{
             {"reserved field set", [](QByteArray &b) { put16(b, 0, 1); }},
             {"type 3", [](QByteArray &b) { put16(b, 2, 3); }},
             {"no entries", [](QByteArray &b) { put16(b, 4, 0); }},
             {"directory past the end", [](QByteArray &b) { put16(b, 4, 5000); }},
             {"cut inside the directory", [](QByteArray &b) { b.truncate(20); }},
         }) {
        QByteArray b = good;
        c.spoil(b);
        EXPECT_FALSE(IcoFile::fromBytes(b)) << c.what;
    }
    EXPECT_FALSE(IcoFile::fromBytes(QByteArray(IcoFile::kMaxFileSize + 1, '\0')));

    // The directory stands; the entry's image is unusable.
    struct Spoilt {
        const char *what;
        std::function<void(QByteArray &)> spoil;
    };
    // The first image starts at 6 + 2 * 16 = 38, right behind the header and two entries, which is
    // where the last two cases write into its bitmap header.
    for (const Spoilt &c : std::vector<Spoilt>{
             {"size past the end", [](QByteArray &b) { put32(b, icoEntryAt(0) + kIcoEntrySizeAt, 0xFFFFFFF0u); }},
             {"offset past the end", [](QByteArray &b) { put32(b, icoEntryAt(0) + kIcoEntryOffsetAt, 0xFFFFFF00u); }},
             {"offset plus size wraps", [](QByteArray &b) {
                  // The two values add up to 2^32, which is 0 in 32 bits. A bounds check on such a
                  // sum would wrongly accept the entry.
                  put32(b, icoEntryAt(0) + kIcoEntryOffsetAt, 0x80000000u);
                  put32(b, icoEntryAt(0) + kIcoEntrySizeAt, 0x80000000u);
              }},
             {"zero size", [](QByteArray &b) { put32(b, icoEntryAt(0) + kIcoEntrySizeAt, 0); }},
             {"offset into the directory", [](QByteArray &b) { put32(b, icoEntryAt(0) + kIcoEntryOffsetAt, 0); }},
             {"bad bit count", [](QByteArray &b) { put16(b, 6 + 32 + kDibBitCountAt, 7); }},
             {"huge dimensions", [](QByteArray &b) { put32(b, 6 + 32 + kDibWidthAt, 70000); }},
         }) {
        QByteArray b = good;
        c.spoil(b);
        const std::optional<IcoFile> ico = IcoFile::fromBytes(b);
        ASSERT_TRUE(ico) << c.what;
        EXPECT_EQ(ico->count(), 2) << c.what;
        EXPECT_FALSE(ico->image(0)) << c.what;
        EXPECT_TRUE(ico->image(1)) << c.what;   // the other entry is untouched
    }

    TempEnv env;
    QByteArray cut = good;
    // Sixty bytes keep the whole 38-byte directory and 22 bytes of the first image, less than its
    // header. The count comes from the directory and stays 2, though neither image can be read.
    cut.truncate(60);
    const QString path = env.writeFile("cut.ico", cut);
    EXPECT_EQ(ExtractIcon(path, -1).count, 2);
    EXPECT_FALSE(ExtractIcon(path, 0).found());
    EXPECT_FALSE(ExtractIcon(path, 1).found());
}

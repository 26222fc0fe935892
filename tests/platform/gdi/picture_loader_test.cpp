/*
 * Feeds encoded bytes to a PictureLoader and checks the size and image it reports, for a raster
 * picture, a vector picture with text, and input that is no picture.
 */
#include "platform/gdi/picture_loader.h"

#include <QBuffer>
#include <QColor>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Encodes in memory, so the test needs no picture file. The buffer writes straight into bytes and
// must be open before saving.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST(PictureLoader, GivesTheSizeAndThePixelsOfWhatItDecodes)
{
    QImage red(7, 5, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                           "<rect width=\"30\" height=\"20\" fill=\"#0000ff\"/>"
                           "<text x=\"2\" y=\"15\" font-size=\"12\" fill=\"#ffffff\">Qor</text></svg>";
    // An invalid QSize marks input that cannot be decoded; its corner value is never looked at.
    struct Case {
        const char *what;
        QByteArray bytes;
        QSize size;
        QRgb corner;
    } cases[] = {
        {"png", pngOf(red), QSize(7, 5), qRgb(255, 0, 0)},
        {"svg with text", svg, QSize(30, 20), qRgb(0, 0, 255)},
        {"no picture", "not a picture at all", QSize(), 0},
        {"nothing", QByteArray(), QSize(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PictureLoader loader(c.bytes);
        EXPECT_EQ(loader.size(), c.size);
        const QImage image = loader.image();
        EXPECT_EQ(image.isNull(), !c.size.isValid());
        if (!image.isNull()) {
            EXPECT_EQ(image.size(), c.size);
            // The mask drops alpha, leaving the colours to compare.
            EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, c.corner & 0xFFFFFFu);
        }
        // Asking for the image must not change the size given before.
        EXPECT_EQ(loader.size(), c.size);   // asked again
    }
}

// Passes if the loader can be destroyed without size or image having been called.
TEST(PictureLoader, EndsCleanlyWhenNothingWasAsked)
{
    PictureLoader loader("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
}

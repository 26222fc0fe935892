#include "platform/gdi/picture_loader.h"

#include <QBuffer>
#include <QColor>
#include <gtest/gtest.h>

using namespace platform;

namespace {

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
            EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, c.corner & 0xFFFFFFu);
        }
        EXPECT_EQ(loader.size(), c.size);   // asked again
    }
}

TEST(PictureLoader, EndsCleanlyWhenNothingWasAsked)
{
    PictureLoader loader("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
}

// Several pictures decoded on one thread come back each as itself, whichever is asked first, a
// bad one among them included; asking past the last gives nothing.
TEST(PictureBatch, GivesEachPictureAsItselfInAnyOrderAsked)
{
    QImage red(7, 5, QImage::Format_ARGB32), green(3, 9, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    green.fill(QColor(0, 255, 0));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                           "<rect width=\"30\" height=\"20\" fill=\"#0000ff\"/></svg>";
    const struct {
        QSize size;
        QRgb corner;
    } expected[] = {{QSize(7, 5), qRgb(255, 0, 0)}, {QSize(), 0}, {QSize(30, 20), qRgb(0, 0, 255)},
                    {QSize(3, 9), qRgb(0, 255, 0)}};
    for (const std::vector<size_t> &order : std::vector<std::vector<size_t>>{{0, 1, 2, 3}, {3, 0, 2, 1, 3}}) {
        PictureBatch batch({pngOf(red), "not a picture", svg, pngOf(green)});
        for (size_t i : order) {
            SCOPED_TRACE(i);
            const QImage image = batch.image(i);
            EXPECT_EQ(image.isNull(), !expected[i].size.isValid());
            if (!image.isNull()) {
                EXPECT_EQ(image.size(), expected[i].size);
                EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, expected[i].corner & 0xFFFFFFu);
            }
        }
        EXPECT_TRUE(batch.image(4).isNull());
    }
    PictureBatch untouched({pngOf(red), svg});   // ends cleanly when nothing was asked
}

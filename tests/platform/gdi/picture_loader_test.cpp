/*
 * Checks that encoded pictures, PNG or SVG, come back with the right size and pixels, whether
 * decoded singly by PictureLoader or together by PictureBatch. The pictures are built in memory,
 * and bytes that hold no picture must give a null image and an invalid size. declaredSvgSize is
 * tested by itself against QImageReader, because it gives a size from the SVG root element without
 * drawing anything.
 */
#include "platform/gdi/picture_loader.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The buffer writes into bytes through its pointer, so bytes holds the encoded file once save
// returns. PNG loses nothing, which lets the tests compare exact colours.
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
    // The sides differ, so a swapped width and height would be noticed.
    QImage red(7, 5, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    // The text starts at x = 2 with its baseline at y = 15, which leaves pixel (0, 0) in the blue
    // of the rectangle.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                           "<rect width=\"30\" height=\"20\" fill=\"#0000ff\"/>"
                           "<text x=\"2\" y=\"15\" font-size=\"12\" fill=\"#ffffff\">Qor</text></svg>";
    // An invalid size marks bytes that cannot be decoded, and the corner colour is then not looked
    // at.
    struct Case {
        const char *what;
        QByteArray bytes;
        QSize size;
        QRgb corner;
    } cases[] = {
        {"png", pngOf(red), QSize(7, 5), qRgb(255, 0, 0)},
        {"svg with text", svg, QSize(30, 20), qRgb(0, 0, 255)},
        {"svg sized in px", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9px\" height=\"6px\" "
                            "viewBox=\"0 0 3 2\"><rect width=\"3\" height=\"2\" fill=\"#00ff00\"/></svg>",
         QSize(9, 6), qRgb(0, 255, 0)},
        {"svg sized by its view box", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 3\">"
                                      "<rect width=\"8\" height=\"3\" fill=\"#ff0000\"/></svg>",
         QSize(8, 3), qRgb(255, 0, 0)},
        {"no picture", "not a picture at all", QSize(), 0},
        {"nothing", QByteArray(), QSize(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PictureLoader loader(c.bytes);
        // The size is asked before the image here and once more after it, so taking the image must
        // not lose the size.
        EXPECT_EQ(loader.size(), c.size);
        const QImage image = loader.image();
        // QSize() is -1 by -1 and therefore not valid, so a single table column says both which
        // size is expected and whether there is an image at all.
        EXPECT_EQ(image.isNull(), !c.size.isValid());
        if (!image.isNull()) {
            EXPECT_EQ(image.size(), c.size);
            // The mask drops the alpha byte and compares only the colour: 0xFFFF0000 becomes
            // 0xFF0000 whatever the decoded format keeps in its top byte.
            EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, c.corner & 0xFFFFFFu);
        }
        EXPECT_EQ(loader.size(), c.size);   // asked again
    }
}

// The size read from the root element alone is the one the picture library gives for the whole
// picture; any form it does not read exactly is left to the library.
TEST(PictureLoader, ReadsTheSizeAnSvgDeclaresAsThePictureLibraryDoes)
{
    // Starts with the bracket that closes the root tag, so each case can put its attributes
    // between ns and body.
    const QByteArray body = "><rect width=\"4\" height=\"4\"/></svg>";
    const QByteArray ns = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    // An empty declared size means that the short reading declines and the size has to come from
    // decoding. It does not mean that the picture is bad: the view box and millimetre cases are
    // proper SVG.
    struct Case {
        const char *what;
        QByteArray bytes;
        std::optional<QSize> declared;
    } cases[] = {
        {"whole numbers", ns + " width=\"278\" height=\"188\"" + body, QSize(278, 188)},
        {"pixels, spaced, with a view box", ns + " width=\" 30px\" height=\"20px \" viewBox=\"0 0 3 2\"" + body,
         QSize(30, 20)},
        {"after a declaration, a doctype and a comment",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n<!-- start -->\n" + ns + " width=\"7\" height=\"5\"" + body,
         QSize(7, 5)},
        {"view box only", ns + " viewBox=\"0 0 12 9\"" + body, std::nullopt},
        {"fractions", ns + " width=\"30.5\" height=\"20\"" + body, std::nullopt},
        {"percentages", ns + " width=\"100%\" height=\"100%\" viewBox=\"0 0 6 6\"" + body, std::nullopt},
        {"millimetres", ns + " width=\"10mm\" height=\"10mm\"" + body, std::nullopt},
        {"no height", ns + " width=\"10\"" + body, std::nullopt},
        {"zero", ns + " width=\"0\" height=\"10\"" + body, std::nullopt},
        {"another root", "<html><svg width=\"4\" height=\"4\"/></html>", std::nullopt},
        {"a png", pngOf(QImage(3, 3, QImage::Format_ARGB32)), std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(declaredSvgSize(c.bytes), c.declared);
        if (c.declared) {
            // QBuffer needs a pointer to a byte array it may change, and the case is const, so it
            // works on a copy.
            QByteArray bytes = c.bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // There is no file name to suggest a format, so the reader has to recognise it from
            // the bytes.
            reader.setDecideFormatFromContent(true);
            EXPECT_EQ(reader.read().size(), *c.declared);
        }
    }

    // The declared size is given even when the rest does not draw.
    PictureLoader broken(ns + " width=\"9\" height=\"4\"><rect width=");
    // The markup stops in the middle of an attribute. A valid size therefore does not promise a
    // picture, and callers still have to test the image for null.
    EXPECT_EQ(broken.size(), QSize(9, 4));
    EXPECT_TRUE(broken.image().isNull());
}

TEST(PictureLoader, EndsCleanlyWhenNothingWasAsked)
{
    // Neither size nor image is called, so the destructor has to finish with a result that nobody
    // fetched.
    PictureLoader loader("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
}

// Several pictures decoded on one thread come back each as itself, whichever is asked first, a
// bad one among them included; asking past the last gives nothing.
TEST(PictureBatch, GivesEachPictureAsItselfInAnyOrderAsked)
{
    // The good pictures differ in both size and colour, so one handed out under another's index
    // fails the checks.
    QImage red(7, 5, QImage::Format_ARGB32), green(3, 9, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    green.fill(QColor(0, 255, 0));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                           "<rect width=\"30\" height=\"20\" fill=\"#0000ff\"/></svg>";
    // Indexed like the list given to the batch; the invalid size at 1 stands for the text that is
    // no picture.
    const struct {
        QSize size;
        QRgb corner;
    } expected[] = {{QSize(7, 5), qRgb(255, 0, 0)}, {QSize(), 0}, {QSize(30, 20), qRgb(0, 0, 255)},
                    {QSize(3, 9), qRgb(0, 255, 0)}};
    // The second order begins with the last picture and ends by asking for it again, so an image
    // can be fetched twice.
    for (const std::vector<size_t> &order : std::vector<std::vector<size_t>>{{0, 1, 2, 3}, {3, 0, 2, 1, 3}}) {
        // Each order gets a new batch, so its first request meets one from which nothing has been
        // taken.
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
        // The batch holds indices 0 to 3, so 4 is the first one past the end.
        EXPECT_TRUE(batch.image(4).isNull());
    }
    PictureBatch untouched({pngOf(red), svg});   // ends cleanly when nothing was asked
}

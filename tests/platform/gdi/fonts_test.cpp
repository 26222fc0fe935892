/*
 * Checks how Font turns a LOGFONT record into a Qt font and a Qt font back into a record. The
 * tests mostly build a record with logFont, create a Font from it and compare its QFont, text
 * metrics or line height with what Qt measures or a DeviceContext reports. Two of them first make
 * some of the fonts on another thread and join it, so results that were kept from there are
 * compared with ones made here. The face tests expect the Liberation and DejaVu Serif families to
 * be installed.
 */
#include "gdi_test_support.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using gditest::inkBounds;

namespace {

// A negative height asks for a character height and a positive one for a cell height, so the sign
// chosen by the caller decides which rule a test exercises.
LOGFONT logFont(LONG height, const char *face, BYTE pitchAndFamily = 0, BYTE charSet = ANSI_CHARSET)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Measures the rows that drawing the text really changed on a white surface, so two fonts can be
// compared by their glyphs and not only by the metrics they report.
int inkHeight(const Font &font, const QString &text)
{
    QImage image = gditest::surface(200, 100);
    DeviceContext dc(image);
    // SelectObject takes a pointer to a non-const Font, while the callers here hold the font as a
    // const reference.
    dc.SelectObject(const_cast<Font *>(&font));
    // With an opaque background the text's box would be filled too, and a box in another colour
    // than white would count as ink.
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(5, 5, text);
    return inkBounds(image, RGB(255, 255, 255)).Height();
}

TEST(Fonts, NegativeHeightIsTheCharacterHeightPositiveTheCell)
{
    Font character, cell;
    ASSERT_TRUE(character.CreateFontIndirect(logFont(-30, "Arial")));
    ASSERT_TRUE(cell.CreateFontIndirect(logFont(30, "Arial")));
    const TEXTMETRIC a = character.textMetrics();
    const TEXTMETRIC b = cell.textMetrics();
    // Taking the internal leading off the cell leaves the character height, which has to be
    // exactly the 30 asked for.
    EXPECT_EQ(a.tmHeight - a.tmInternalLeading, 30);
    EXPECT_LE(b.tmHeight, 30);
    // Pixel sizes are whole numbers, so the largest face that fits may fall a pixel or two short
    // of the 30 pixel cell.
    EXPECT_GE(b.tmHeight, 28);
    EXPECT_GT(a.tmHeight, b.tmHeight);
    EXPECT_LT(inkHeight(cell, "H"), inkHeight(character, "H"));
}

// A cell height gives the largest face that fits in it, for every face, weight and cell, whether
// the same font was made before, here or on another thread, or a font differing only in face,
// weight, slant or cell.
TEST(Fonts, ACellHeightGivesTheLargestFaceThatFitsHoweverOftenAndWhereverItIsMade)
{
    // 3 faces, 7 cells, 2 weights and 2 slants give 84 records. The slant varies fastest, so each
    // upright font is followed by its italic twin, and neighbours differ in nothing else.
    std::vector<LOGFONT> fonts;
    for (const char *face : {"Arial", "Times New Roman", "Courier New"})
        for (LONG cell : {9, 12, 13, 18, 31, 60, 100})
            for (LONG weight : {LONG(FW_NORMAL), LONG(FW_BOLD)})
                for (BYTE italic : {BYTE(0), BYTE(1)}) {
                    LOGFONT lf = logFont(cell, face);
                    lf.lfWeight = weight;
                    lf.lfItalic = italic;
                    fonts.push_back(lf);
                }
    // The cell is ascent plus descent; the leading between lines is not part of it.
    const auto fits = [](const QFont &font, int cell) {
        const QFontMetrics fm(font);
        return fm.ascent() + fm.descent() <= cell;
    };
    const auto check = [&](const LOGFONT &lf) {
        Font font;
        ASSERT_TRUE(font.CreateFontIndirect(lf));
        QFont resolved = font.qfont();
        SCOPED_TRACE(std::string(lf.lfFaceName) + " " + std::to_string(lf.lfHeight) + " " +
                     std::to_string(lf.lfWeight) + (lf.lfItalic ? " italic" : ""));
        EXPECT_TRUE(fits(resolved, int(lf.lfHeight)));
        // One pixel more must overflow the cell, which proves that the size chosen is the largest.
        // If 26 pixels were chosen for a cell of 30, then 26 must fit and 27 must not.
        resolved.setPixelSize(resolved.pixelSize() + 1);
        EXPECT_FALSE(fits(resolved, int(lf.lfHeight)));
    };
    // Half of them made first on another thread, every one then made here twice.
    std::thread ahead([&] {
        // The even entries are the upright ones, so each italic is first made on the main thread,
        // after its upright twin was made on the other.
        for (size_t i = 0; i < fonts.size(); i += 2) {
            Font font;
            font.CreateFontIndirect(fonts[i]);
            font.qfont();
        }
    });
    // Joining before the checks means they look at what the other thread left behind, not at two
    // threads working at once.
    ahead.join();
    // The second round asks for fonts that were all made in the first, so a repeated request is
    // checked against the same limits.
    for (int round = 0; round < 2; ++round)
        for (const LOGFONT &lf : fonts)
            check(lf);
}

// The kept line height is the height text is measured at, for every face, size and style, at
// any scale, whichever thread took it first.
TEST(Fonts, ALineHeightIsTheHeightTextIsMeasuredAtWhereverItWasFirstTaken)
{
    std::vector<LOGFONT> fonts;
    for (const char *face : {"Arial", "Times New Roman", "Courier New"})
        for (LONG height : {LONG(12), LONG(31), LONG(-16), LONG(-40), LONG(0)})
            for (LONG weight : {LONG(FW_NORMAL), LONG(FW_BOLD)}) {
                LOGFONT lf = logFont(height, face);
                lf.lfWeight = weight;
                // Only the records of height 31 are slanted, so slant is covered while the list
                // stays at 3 x 5 x 2 = 30.
                lf.lfItalic = height == 31;
                fonts.push_back(lf);
            }
    std::thread ahead([&] {
        // The weight varies fastest here, so the even entries are the normal ones and the bold
        // ones are first measured on the main thread.
        for (size_t i = 0; i < fonts.size(); i += 2) {
            Font font;
            font.CreateFontIndirect(fonts[i]);
            font.lineHeight();
            font.lineHeight(2.0);
        }
    });
    ahead.join();
    for (int round = 0; round < 2; ++round)
        for (const LOGFONT &lf : fonts) {
            SCOPED_TRACE(std::string(lf.lfFaceName) + " " + std::to_string(lf.lfHeight) + " " +
                         std::to_string(lf.lfWeight));
            Font font;
            ASSERT_TRUE(font.CreateFontIndirect(lf));
            QImage image = gditest::surface(4, 4);
            DeviceContext dc(image);
            dc.SelectObject(&font);
            EXPECT_EQ(font.lineHeight(), dc.GetTextExtent(QStringLiteral("Wy")).cy);
            // The expected value comes from the font made at double size. Doubling the height at
            // scale 1 could differ by a pixel, because ascent and descent are rounded after
            // scaling.
            const QFontMetrics doubled(font.qfont(2.0));
            EXPECT_EQ(font.lineHeight(2.0), doubled.ascent() + doubled.descent());
        }
}

TEST(Fonts, MetricsAreConsistent)
{
    Font font;
    ASSERT_TRUE(font.CreateFontIndirect(logFont(-16, "MS Sans Serif")));
    QImage image = gditest::surface(4, 4);
    DeviceContext dc(image);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAscent, tm.tmDescent);
    EXPECT_GT(tm.tmDescent, 0);
    EXPECT_GT(tm.tmAveCharWidth, 3);
    EXPECT_LT(tm.tmAveCharWidth, 16);
    EXPECT_GE(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // The height of an extent belongs to the font and not to the letters: "x" has no descender and
    // still gets the full cell.
    EXPECT_EQ(dc.GetTextExtent("x").cy, tm.tmHeight);
    // Holds only while advances are whole pixels that simply add up, without kerning between the
    // two letters.
    EXPECT_EQ(dc.GetTextExtent("xx").cx, 2 * dc.GetTextExtent("x").cx);
}

// A height of 0 leaves the size to the font code, so only a readable range is required here and no
// exact number.
TEST(Fonts, ZeroHeightGivesAUsableDefault)
{
    Font font;
    ASSERT_TRUE(font.CreateFontIndirect(logFont(0, "Arial")));
    const TEXTMETRIC tm = font.textMetrics();
    EXPECT_GE(tm.tmHeight, 10);
    EXPECT_LE(tm.tmHeight, 20);
}

// One request, as face name, pitch and family bits and character set, with the installed family
// that has to answer it.
struct FaceCase {
    const char *face;
    BYTE pitchAndFamily;
    BYTE charSet;
    const char *family;
};

class FaceResolution : public testing::TestWithParam<FaceCase> {};

TEST_P(FaceResolution, ClassicNamesMapToInstalledFaces)
{
    const FaceCase c = GetParam();
    const LOGFONT lf = logFont(-12, c.face, c.pitchAndFamily, c.charSet);
    // resolveFamily only gives a name. The QFontInfo check below asks which face Qt really uses,
    // so a family that is not installed fails there.
    EXPECT_EQ(Font::resolveFamily(lf), QString::fromLatin1(c.family));
    Font font;
    ASSERT_TRUE(font.CreateFontIndirect(lf));
    EXPECT_EQ(QFontInfo(font.qfont()).family(), QString::fromLatin1(c.family));
}

// The rows also fix which field wins: the OEM character set turns even Arial into the fixed-pitch
// face, an unknown or empty name falls back on the pitch and family bits, case does not matter,
// and an installed face such as DejaVu Serif keeps its own name.
INSTANTIATE_TEST_SUITE_P(
    Faces, FaceResolution,
    testing::Values(FaceCase{"Times New Roman", 0, ANSI_CHARSET, "Liberation Serif"},
                    FaceCase{"Arial", 0, ANSI_CHARSET, "Liberation Sans"},
                    FaceCase{"Courier New", 0, ANSI_CHARSET, "Liberation Mono"},
                    FaceCase{"MS Sans Serif", 0, ANSI_CHARSET, "Liberation Sans"},
                    FaceCase{"System", 0, ANSI_CHARSET, "Liberation Sans"},
                    FaceCase{"ms sans serif", 0, ANSI_CHARSET, "Liberation Sans"},
                    FaceCase{"Arial", 0, OEM_CHARSET, "Liberation Mono"},
                    FaceCase{"No Such Face", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET, "Liberation Serif"},
                    FaceCase{"No Such Face", FIXED_PITCH, ANSI_CHARSET, "Liberation Mono"},
                    FaceCase{"No Such Face", FF_MODERN, ANSI_CHARSET, "Liberation Mono"},
                    FaceCase{"", FF_SWISS, ANSI_CHARSET, "Liberation Sans"},
                    FaceCase{"DejaVu Serif", 0, ANSI_CHARSET, "DejaVu Serif"}));

TEST(Fonts, StyleBitsReachTheQtFont)
{
    LOGFONT lf = logFont(-20, "Arial");
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    Font font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    const QFont q = font.qfont();
    EXPECT_EQ(q.weight(), QFont::Bold);
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_TRUE(q.strikeOut());
    EXPECT_EQ(q.pixelSize(), 20);
    // The scale multiplies the pixel size, 20 x 2.0 = 40, for drawing at a higher resolution from
    // the same record.
    EXPECT_EQ(font.qfont(2.0).pixelSize(), 40);
}

TEST(Fonts, LogFontFromQtFontRoundTrips)
{
    QFont q(QStringLiteral("Liberation Serif"));
    q.setPixelSize(17);
    q.setWeight(QFont::Bold);
    q.setItalic(true);
    const LOGFONT lf = Font::logFontFromQFont(q);
    // A Qt pixel size is a character height, so it comes back negative; a positive 17 would be
    // read as a cell and give a smaller face.
    EXPECT_EQ(lf.lfHeight, -17);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
    Font font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    EXPECT_EQ(font.qfont().pixelSize(), 17);
    EXPECT_EQ(font.qfont().family(), QStringLiteral("Liberation Serif"));

    QFont points(QStringLiteral("Liberation Sans"), 9);   // 9 points at 96 dpi are 12 pixels
    // A QFont made from points has a pixelSize of -1, so the height has to be worked out from the
    // point size: 9 x 96 / 72 = 12.
    EXPECT_EQ(Font::logFontFromQFont(points).lfHeight, -12);
}

TEST(Fonts, FaceNamesAreCutToTheRecordAtACharacterBoundary)
{
    LOGFONT lf;
    // The record has room for 31 bytes and a terminator. Thirty letters and one two-byte letter
    // would need 32, so the cut falls after the thirtieth.
    Font::setFaceName(&lf, QString(30, QLatin1Char('a')) + QString::fromUtf8("\xC3\xA9\xC3\xA9"));
    EXPECT_EQ(std::strlen(lf.lfFaceName), 30u);   // the two-byte letter would not fit whole
    Font::setFaceName(&lf, QString(40, QLatin1Char('b')));
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
    EXPECT_EQ(lf.lfFaceName[31], '\0');
}

TEST(Fonts, CreateFontAndPointFont)
{
    Font heading;
    // The seventh argument is the underline flag, the only style set in this call.
    ASSERT_TRUE(heading.CreateFont(24, 0, 0, 0, 0, 0, 1, 0, ANSI_CHARSET, OUT_CHARACTER_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "Times New Roman"));
    LOGFONT lf;
    EXPECT_EQ(heading.GetLogFont(&lf), int(sizeof(LOGFONT)));
    EXPECT_EQ(lf.lfHeight, 24);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
    EXPECT_TRUE(heading.qfont().underline());

    Font points;
    // The size is in tenths of a point: 80 x 96 / 720 = 10.67, which rounds to 11 and is stored
    // negative as a character height.
    ASSERT_TRUE(points.CreatePointFont(80, "MS Sans Serif"));
    EXPECT_EQ(points.logFont().lfHeight, -11);   // 8 points at 96 dpi, rounded
    EXPECT_TRUE(points.DeleteObject());
    // GetLogFont returns the size of the record for a live font and 0 once the font has been
    // deleted.
    EXPECT_EQ(points.GetLogFont(&lf), 0);
}

}  // namespace

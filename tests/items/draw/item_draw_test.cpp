// What an item paints into its cell: icon, frame, selection, title, notes count and marker.
#include "tests/items/bar_fixture.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/res/resource_script.h"

#include <QImage>
#include <functional>
#include <memory>

using namespace platform;

namespace {

// The constants carry full alpha because at() forces it on what it reads, so comparisons depend on
// colour alone.
constexpr QRgb kFace = 0xFFC0C0C0;
constexpr QRgb kShadow = 0xFF808080;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// 32 x 32 icon in the display format: each pixel from colourAt, fully opaque (mask all 0).
void giveIcon(BarItem *item, const std::function<QRgb(int x, int y)> &colourAt)
{
    item->IconPlanes = 1;
    item->IconBitsPixel = 32;
    item->IconBits.assign(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb c = colourAt(x, y);
            // Pixels lie row by row with 4 bytes each, in the order blue, green, red, alpha. Pixel
            // (7, 7) starts at (7 * 32 + 7) * 4 = 924.
            BYTE *p = &item->IconBits[size_t(y * 32 + x) * 4];
            p[0] = BYTE(qBlue(c));
            p[1] = BYTE(qGreen(c));
            p[2] = BYTE(qRed(c));
            p[3] = 0xFF;
        }
    // One bit for each pixel makes 4 bytes a row and 128 bytes for 32 rows.
    item->MaskBits.assign(128, 0);
}

QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000;
}

class ItemDrawTest : public BarFixture {
protected:
    void SetUp() override
    {
        // The base creates the appState and the main bar that the settings below and the helpers
        // rely on.
        BarFixture::SetUp();
        appState->iconPixels = 32;
        appState->cellWidth = 34;
        appState->cellHeight = 34;
        appState->showTitles = 0;
        canvas = QImage(120, 80, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(kFace);
    }

    void TearDown() override
    {
        // The bitmap is a global that one test fills. Setting it to null afterwards keeps later
        // tests from drawing with a deleted object; where it was never filled, the delete does
        // nothing.
        delete pageBitmap;
        pageBitmap = nullptr;
        BarFixture::TearDown();
    }

    BarItem *cell(const QString &theApp, RECT rect = RECT{0, 0, 34, 34})
    {
        BarItem *item = program(theApp);
        item->ItemRect = rect;
        // No layout runs in these tests, so rectangle and visibility are set by hand; without this
        // line Draw would paint nothing.
        item->Shown = 1;
        return item;
    }

    void paint(BarItem *item)
    {
        // The context lives only for this call, so it is gone before a test reads the canvas.
        DeviceContext dc(canvas);
        item->Draw(&dc);
    }

    QImage canvas;
};

TEST_F(ItemDrawTest, HiddenItemPaintsNothing)
{
    BarItem *item = cell("/bin/true");
    giveIcon(item, [](int, int) { return qRgb(0, 0, 255); });
    item->Selected = 1;
    item->Shown = 0;
    // A deep copy, so that painting into the canvas cannot change the picture it is compared with.
    const QImage before = canvas.copy();
    paint(item);
    EXPECT_EQ(canvas, before);
}

TEST_F(ItemDrawTest, IconStretchedToTheIconEdgeAndEveryCellOutlined)
{
    struct Case {
        BOOL listMode;
        int inside;    // offset from the icon's corner that the icon covers
        int outside;   // offset just past the icon's edge
    };
    // A 32 pixel icon covers offsets 0 to 31, so 30 is inside and 33 outside. In list mode it
    // shrinks to 16 pixels, so 15 is its last offset and 17 lies outside.
    for (const Case &c : {Case{FALSE, 30, 33}, Case{TRUE, 15, 17}}) {
        SCOPED_TRACE(c.listMode);
        canvas.fill(kFace);
        mainBar->ListMode = c.listMode;
        // The rectangle is larger than the 34 pixel cell size, so black at (39, 39) shows that the
        // outline follows ItemRect.
        BarItem *item = cell("/bin/true", RECT{0, 0, 40, 40});
        giveIcon(item, [](int, int) { return qRgb(0, 0, 255); });
        paint(item);
        // The icon starts 3 pixels in: the viewport origin one in, then (2, 2).
        EXPECT_EQ(at(canvas, 3, 3), qRgb(0, 0, 255));
        EXPECT_EQ(at(canvas, 3 + c.inside, 3 + c.inside), qRgb(0, 0, 255));
        EXPECT_NE(at(canvas, 3 + c.outside, 3 + c.outside), qRgb(0, 0, 255));
        EXPECT_EQ(at(canvas, 0, 0), kBlack);
        EXPECT_EQ(at(canvas, 39, 39), kBlack);
        // Takes the item off the bar so that the next round starts with an empty one.
        DeleteFromBar(item, FALSE, FALSE);
    }
}

TEST_F(ItemDrawTest, MaskKeepsTheBackgroundWhereTheIconIsTransparent)
{
    BarItem *item = cell("/bin/true");
    // The transparent half needs black colour bits as well: the mask keeps the background there
    // and the colour is then combined with it, so other bits would tint it.
    giveIcon(item, [](int x, int) { return x < 16 ? qRgb(0, 0, 255) : qRgb(0, 0, 0); });
    // Right half transparent: mask bits 1 there, colour bits 0.
    for (int row = 0; row < 32; ++row) {
        // Each mask row has 4 bytes of 8 pixels, so bytes 2 and 3 are columns 16 to 31.
        item->MaskBits[size_t(row) * 4 + 2] = 0xFF;
        item->MaskBits[size_t(row) * 4 + 3] = 0xFF;
    }
    paint(item);
    EXPECT_EQ(at(canvas, 3 + 5, 3 + 10), qRgb(0, 0, 255));
    EXPECT_EQ(at(canvas, 3 + 25, 3 + 10), kFace);
}

TEST_F(ItemDrawTest, PreferencesToolShowsTheUpperHalfSqueezed)
{
    BarItem *config = cell("QORCONFIG");
    ASSERT_EQ(config->Kind, ToolKind::Config);
    giveIcon(config, [](int, int y) { return y < 16 ? qRgb(255, 0, 0) : qRgb(0, 255, 0); });
    paint(config);
    for (int y = 3; y < 3 + 16; ++y)
        EXPECT_EQ(at(canvas, 3 + 16, y), qRgb(255, 0, 0)) << y;
    // Not one green pixel may appear in the 34 x 34 cell, since the lower half of the icon must
    // not be drawn at all.
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 34; ++x)
            ASSERT_NE(at(canvas, x, y), qRgb(0, 255, 0)) << x << "," << y;
    // Row 20 of the icon area lies below the red picture, which ends after 16 rows, and shows the
    // plain background.
    EXPECT_EQ(at(canvas, 3 + 16, 3 + 20), kFace);
}

TEST_F(ItemDrawTest, FrameAndMarkerFollowPressedRunningAndTracking)
{
    // The marker is drawn from this global bitmap, so it must be loaded before the first paint;
    // TearDown deletes it.
    pageBitmap = new Bitmap;
    ASSERT_TRUE(pageBitmap->LoadBitmapFromData(pictureBytes("BITMAP", ResId::of("PAGE"))));
    struct Case {
        BOOL pressed;
        int running;
        BOOL trackApps;
        bool sunken;
        bool marker;
    };
    // The third case has running programs but tracking switched off, and must look exactly like an
    // idle item. Only the fourth gets the sunken frame and the marker together.
    const Case cases[] = {
        {0, 0, 1, false, false},
        {1, 0, 1, true, false},
        {0, 2, 0, false, false},
        {0, 2, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressed << c.running << c.trackApps);
        canvas.fill(kFace);
        appState->trackApps = c.trackApps;
        BarItem *item = cell("/bin/true");
        // A fully transparent icon: the cell shows only frame and marker.
        giveIcon(item, [](int, int) { return qRgb(0, 0, 0); });
        item->MaskBits.assign(128, 0xFF);
        item->Pressed = c.pressed;
        item->RunningCount = c.running;
        paint(item);
        // w = h = 32 from the origin (1, 1): light edge on the left, dark edge on the right.
        EXPECT_EQ(at(canvas, 1, 10), c.sunken ? kShadow : kWhite);
        EXPECT_EQ(at(canvas, 2, 10), c.sunken ? kShadow : kWhite);
        EXPECT_EQ(at(canvas, 1 + 31, 10), c.sunken ? kWhite : kShadow);
        EXPECT_EQ(at(canvas, 1 + 32, 10), kBlack);
        EXPECT_EQ(at(canvas, 10, 1 + 31), c.sunken ? kWhite : kShadow);
        EXPECT_EQ(at(canvas, 10, 1 + 32), kBlack);
        EXPECT_EQ(at(canvas, 10, 0), kBlack);
        // The marker at (2, h - 18): its red corner is left out, its page outline drawn.
        EXPECT_EQ(at(canvas, 3, 15), kFace);
        // With h = 32 the marker starts at (2, 14), and the origin (1, 1) moves it to (3, 15) on
        // the canvas. The offsets added here are pixels within the marker.
        EXPECT_EQ(at(canvas, 3 + 3, 15 + 1), c.marker ? kBlack : kFace);
        EXPECT_EQ(at(canvas, 3 + 4, 15 + 2), c.marker ? kWhite : kFace);
        DeleteFromBar(item, FALSE, FALSE);
    }
}

TEST_F(ItemDrawTest, SelectionFrameIsRedInsideTheBevel)
{
    BarItem *item = cell("/bin/true");
    paint(item);
    // Shows that the pixel is background without selection, so the red found there later comes
    // from the selection frame.
    EXPECT_EQ(at(canvas, 3, 12), kFace);
    item->Selected = 1;
    paint(item);
    // FrameRect (2, 2, w - 2, h - 2) from the origin (1, 1).
    EXPECT_EQ(at(canvas, 3, 12), qRgb(255, 0, 0));
    EXPECT_EQ(at(canvas, 12, 3), qRgb(255, 0, 0));
    // The right edge w - 2 = 30 is itself excluded, so the last red column is 29 from the origin,
    // or 30 on the canvas.
    EXPECT_EQ(at(canvas, 1 + 29, 12), qRgb(255, 0, 0));
    // One pixel further in is still background, so the frame is a single pixel wide.
    EXPECT_EQ(at(canvas, 4, 12), kFace);
}

// Bounding box of the pixels close to colour.
QRect inkBox(const QImage &image, QRgb colour)
{
    // Starts as a null rectangle, so the result is empty when no pixel matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The tolerance accepts smoothed glyph edges near the colour but not the grey face:
            // against the green title its red part differs by 192.
            if (std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                std::abs(qBlue(p) - qBlue(colour)) < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(ItemDrawTest, TitleLiesCentredBelowTheIconCell)
{
    appState->showTitles = 1;
    appState->tFontColor = RGB(0, 160, 0);
    appState->titleFontObj = std::make_unique<Font>();
    appState->titleFontObj->CreatePointFont(80, "Liberation Sans");
    // The 15 extra rows below the 34 pixel cell make room for the title.
    BarItem *item = cell("/bin/true", RECT{0, 0, 34, 34 + 15});
    item->Name = "Edit";
    paint(item);
    const QRect box = inkBox(canvas, qRgb(0, 160, 0));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.top(), 1 + 34 + 4);
    EXPECT_NEAR(box.center().x(), 1 + 34 / 2 + 1, 2);

    // Under bubbles only, no title.
    canvas.fill(kFace);
    // 2 is not zero either, so drawing must ask for the value 1 and not merely for a value that is
    // set.
    appState->showTitles = 2;
    paint(item);
    EXPECT_TRUE(inkBox(canvas, qRgb(0, 160, 0)).isEmpty());
}

TEST_F(ItemDrawTest, ListModeTitleStandsRightOfTheSmallIcon)
{
    // showTitles is still 0 from SetUp, so in list mode the title has to appear regardless of that
    // setting.
    mainBar->ListMode = TRUE;
    appState->tFontColor = RGB(0, 160, 0);
    appState->titleFontObj = std::make_unique<Font>();
    appState->titleFontObj->CreatePointFont(80, "Liberation Sans");
    BarItem *item = cell("/bin/true", RECT{0, 0, 110, 20});
    item->Name = "A long program title";
    paint(item);
    const QRect box = inkBox(canvas, qRgb(0, 160, 0));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.left(), 1 + 32 + 6 - 1);
    EXPECT_GT(box.right(), 34);   // not clipped at the cell width
}

TEST_F(ItemDrawTest, NotesCountCentredInBlue)
{
    // The count uses its own font object, separate from the title font, so it has to exist before
    // the notes tool is painted.
    appState->largeFontObj = std::make_unique<Font>();
    appState->largeFontObj->CreatePointFont(140, "Liberation Sans");
    BarItem *notes = cell("QORNOTE");
    paint(notes);
    const QRect box = inkBox(canvas, qRgb(0, 0, 255));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), 1 + 32 / 2, 2);
    // The vertical tolerance is wider because digits do not fill the full height of a text line.
    EXPECT_NEAR(box.center().y(), 1 + 32 / 2, 4);
    EXPECT_GT(box.width(), 3);
}

TEST_F(ItemDrawTest, EachCellDrawsAtItsOwnPlaceInOneContext)
{
    BarItem *first = cell("/bin/true", RECT{0, 0, 34, 34});
    BarItem *second = cell("/bin/false", RECT{40, 0, 74, 34});
    giveIcon(first, [](int, int) { return qRgb(0, 0, 255); });
    giveIcon(second, [](int, int) { return qRgb(255, 0, 255); });
    // Both items share one context, unlike in paint(). An origin left shifted by the first item
    // would move the second one away from its place.
    DeviceContext dc(canvas);
    first->Draw(&dc);
    second->Draw(&dc);
    EXPECT_EQ(at(canvas, 10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(at(canvas, 50, 10), qRgb(255, 0, 255));
    EXPECT_EQ(at(canvas, 40, 0), kBlack);
    // The second cell starts at x = 40, so 0 here means that its shift was undone.
    EXPECT_EQ(dc.GetViewportOrg().x, 0);
}

}  // namespace

// Bars keep what they drew an icon from between paints; a change of the item's bits of any kind
// shows at the next paint.
TEST_F(ItemDrawTest, ChangedBitsShowAtTheNextPaint)
{
    BarItem *item = cell("/bin/true");
    giveIcon(item, [](int, int) { return qRgb(0, 0, 255); });
    paint(item);
    // This first paint lets the bar keep the old bits, which the changes below must then replace.
    ASSERT_EQ(at(canvas, 10, 10), qRgb(0, 0, 255));

    struct Change {
        const char *what;
        std::function<void(BarItem *)> change;
        QRgb expected;   // at (10, 10)
    };
    // The changes build on one another on the same item. Canvas pixel (10, 10) is icon pixel (7,
    // 7), as the icon starts 3 pixels in. The first change adds red to its blue and leaves size
    // and buffer alone, so only a look at the contents can reveal it.
    const Change changes[] = {
        {"colour written in place", [](BarItem *i) { i->IconBits[size_t(7 * 32 + 7) * 4 + 2] = 0xFF; },
         qRgb(255, 0, 255)},
        {"colour buffer replaced", [](BarItem *i) { giveIcon(i, [](int, int) { return qRgb(0, 200, 0); }); },
         qRgb(0, 200, 0)},
        {"colour buffer grown", [](BarItem *i) {
             // The buffer gets 64 bytes more than the icon needs, and only the first 4096 hold
             // pixels. Their fourth byte stays 0, yet red 0x80 must appear as the full 128.
             std::vector<BYTE> bigger(32 * 32 * 4 + 64, 0);
             for (size_t p = 0; p < 32 * 32; ++p)
                 bigger[p * 4 + 2] = 0x80;
             i->IconBits = std::move(bigger);
         },
         qRgb(128, 0, 0)},
        {"mask written in place", [](BarItem *i) {
             // A transparent pixel: mask bit set, colour black.
             i->MaskBits[7 * 4] = 0xFF;
             std::fill_n(&i->IconBits[size_t(7 * 32 + 7) * 4], 4, BYTE(0));
         },
         kFace},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        c.change(item);
        // Wiping the canvas keeps the previous round's pixels from passing for a new result.
        canvas.fill(kFace);
        paint(item);
        EXPECT_EQ(at(canvas, 10, 10), c.expected);
    }
}

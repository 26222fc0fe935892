// What the bar paints: tab outlines and base lines at their coordinates, the tab records of a
// paint, tab icons, and the tiled background picture with its loader's refusals.
#include "tests/bar/layout/bar_layout_fixture.h"

#include "bar/bar_paint.h"
#include "bar/group_tabs.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/sys_colors.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <vector>

using namespace platform;
using namespace bartest;

namespace {

// Paints windows and off-screen images, then reads single pixels back and compares them with
// coordinates worked out from font, strip and tile sizes. The tab tests set the tab options, let
// UpdateTabMetrics and ShowGroup lay out the bar, and call paint, which also leaves the tab
// records that HitTestTab reads. Places where nothing was drawn show the button face colour, so
// that colour stands for an absent line or picture. The last test looks at no pixels, but at the
// order in which items are asked to draw.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Handed to DrawTab as the shadow pen; it differs from black and white, so the shaded edges can be
// told from the outline and the highlight.
constexpr COLORREF kShadow = RGB(140, 140, 140);

// QRgb and COLORREF store their channels in opposite order, so the value has to be repacked: pure
// red is 0xFFFF0000 as a QRgb and 0x000000FF as a COLORREF. Alpha is dropped on the way.
COLORREF colorAt(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

COLORREF face() { return GetSysColor(COLOR_BTNFACE); }

struct Pixel {
    int x, y;
    COLORREF color;
};

class BarPaint : public BarLayoutTest {
protected:
    void SetUp() override
    {
        BarLayoutTest::SetUp();
        appState->tabIcons = 0;
        appState->tabText = 1;
        // barIcon outlives the test and one test replaces it, so it is kept here and put back in
        // TearDown.
        savedIcon = barIcon;
    }
    void TearDown() override
    {
        barIcon = savedIcon;
        BarLayoutTest::TearDown();
    }
    // Invalidate marks the whole client area and UpdateWindow paints it at once, so pixels and tab
    // records are up to date on return. The result is a reference, not a copy: finish with it
    // before the window goes away.
    const QImage &paint(BarWindow *w)
    {
        w->ShowWindow(SW_SHOWNOACTIVATE);
        w->Invalidate(TRUE);
        w->UpdateWindow();
        return w->surface();
    }
    QString writeBmp(const QString &name, const QImage &image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return env.writeFile(name, bytes);
    }
    // Six different colours in a tile whose width and height differ, so swapped axes or a tile
    // shifted by one pixel change what is read.
    static QImage pattern()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                               qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, colors[y * 3 + x]);
        return image;
    }
    QImage savedIcon;
};

TEST_F(BarPaint, TabOutlinesAndBaseLinesAtTheirCoordinates)
{
    struct Case {
        const char *what;
        char folderTabs;
        // row counts from 1. state 0 draws the outline alone, 1 the outline with a base line left
        // open under the tab, and 3 just the base line, which then runs on under the tab.
        int row, state;
        std::vector<Pixel> pixels;
    };
    // Label 30 x 16, tab from 10 to 60 (top) or 10 to 100 (left), strips of 28.
    const Case cases[] = {
        {"top, not selected", 1, 1, 0,
         {{49, 12, kBlack}, {20, 0, kBlack}, {0, 12, kBlack}, {48, 12, kShadow}, {20, 1, kWhite},
          {1, 12, kWhite}, {47, 12, kShadow}, {20, 2, kWhite}, {2, 12, kWhite}, {25, 10, face()},
          {100, 19, face()}, {100, 20, face()}}},
        {"top, selected", 1, 1, 1,
         {{49, 12, kBlack}, {100, 19, kBlack}, {100, 20, kWhite}, {100, 21, kWhite},
          {25, 19, face()}, {25, 20, face()}, {25, 21, face()}, {100, 22, face()}}},
        {"top, base line only", 1, 1, 3,
         {{25, 19, kBlack}, {25, 20, kWhite}, {25, 21, kWhite}, {100, 19, kBlack},
          {49, 12, face()}, {20, 0, face()}}},
        {"top, second row", 1, 2, 0, {{20, 28, kBlack}, {20, 29, kWhite}, {49, 40, kBlack}, {20, 0, face()}}},
        {"left, not selected", 2, 1, 0,
         {{10, 104, kBlack}, {0, 50, kBlack}, {10, 14, kBlack}, {10, 103, kShadow}, {1, 50, kWhite},
          {10, 15, kWhite}, {10, 102, kShadow}, {2, 50, kWhite}, {10, 16, kWhite},
          {19, 200, face()}}},
        {"left, selected", 2, 1, 1,
         {{19, 5, kBlack}, {19, 200, kBlack}, {20, 5, kWhite}, {21, 200, kWhite}, {20, 50, face()},
          {21, 50, face()}, {10, 104, kBlack}}},
        {"left, base line only", 2, 1, 3, {{19, 50, kBlack}, {20, 50, kWhite}, {21, 50, kWhite}, {0, 50, face()}}},
        {"left, second column", 2, 2, 0, {{28, 50, kBlack}, {29, 50, kWhite}, {0, 50, face()}}},
    };
    Pen shadow(PS_SOLID, 1, kShadow);
    for (const Case &c : cases) {
        bar()->FolderTabs = c.folderTabs;
        bar()->TabRowHeight = c.folderTabs == 1 ? 28 : 0;
        bar()->TabColumnWidth = c.folderTabs == 2 ? 28 : 0;
        // Each case gets a fresh image filled with the face colour, so the face() entries prove
        // that nothing was drawn there. Row 2 is row 1 moved by the strip of 28: the edge pixel
        // (49, 12) becomes (49, 40).
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        DeviceContext dc(image);
        dc.FillSolidRect(RECT{0, 0, 300, 300}, face());
        const SIZE label{30, 16};
        DrawTab(&dc, &label, c.folderTabs == 1 ? 60 : 100, 10, &shadow, nullptr, c.row, c.state);
        for (const Pixel &p : c.pixels)
            EXPECT_EQ(colorAt(image, p.x, p.y), p.color) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST_F(BarPaint, WithoutTabTextTheWidthComesFromPadIconsAndTheTopOffset)
{
    appState->tabText = 0;
    addGroup(bar(), 1, "Games");
    addGroup(bar(), 2, "A much longer name");
    // Wide enough for all three tabs to fit in one row, which the TabRowOf check below relies on.
    place(RECT{100, 100, 100 + outerWidth(8) + 40, 100 + outerHeight(2) + 40});
    struct Case {
        char folderTabs;
        BOOL icons;
    };
    const Case cases[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (const Case &c : cases) {
        appState->tabIcons = c.icons;
        bar()->FolderTabs = c.folderTabs;
        UpdateTabMetrics();
        bar()->ShowGroup(0);
        paint(bar());
        DeviceContext dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(appState->tabFontObj.get());
        // With tabText off each label is one space, so the long group name must not widen its tab.
        // The width is measured with the tab font itself, which keeps the expectation right for
        // whatever font is installed.
        const int advance = int(dc.GetTextExtent(" ").cx) + tabPad(dc) + (c.icons ? 18 : 0) +
                            (c.folderTabs == 1 ? 5 : 0);
        // Left tabs start 10 further on, top tabs do not. For an advance of 40 the ends are 40,
        // 80, 120 on top and 50, 90, 130 on the left.
        const int first = c.folderTabs == 1 ? advance : 10 + advance;
        ASSERT_EQ(bar()->TabEnds.size(), 3u) << int(c.folderTabs) << c.icons;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bar()->TabEnds[i], first + i * advance) << int(c.folderTabs) << c.icons << i;
        EXPECT_EQ(bar()->TabGroups, (std::vector<WORD>{0, 1, 2}));
        EXPECT_EQ(bar()->TabRowOf, (std::vector<WORD>{1, 1, 1}));
        // The records answer the hit test: the middle of every tab is that tab.
        for (int i = 0; i < 3; ++i) {
            const int mid = bar()->TabEnds[i] - advance / 2;
            const int across = 5;
            const int group = c.folderTabs == 1 ? bar()->HitTestTab(mid, across)
                                                : bar()->HitTestTab(across, mid);
            EXPECT_EQ(group, i) << int(c.folderTabs) << c.icons;
        }
    }
}

TEST_F(BarPaint, ARowWithoutTheSelectedTabGetsItsBaseLine)
{
    addGroup(bar(), 1, "Games");
    addGroup(bar(), 2, "Office");
    addGroup(bar(), 3, "Utilities");
    bar()->FolderTabs = 1;
    UpdateTabMetrics();
    // Two cells are too narrow for four tabs, which forces them into more than one row.
    place(RECT{100, 100, 100 + outerWidth(2), 100 + outerHeight(4)});
    bar()->ShowGroup(0);
    ASSERT_GE(bar()->TabRows, 2);
    const QImage &shown = paint(bar());
    // TabRowOf is read only after the paint that records it; TabRows was already known from the
    // layout.
    ASSERT_GE(bar()->TabRowOf.back(), 2);

    DeviceContext dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(appState->tabFontObj.get());
    const int h = int(dc.GetTextExtent("Games").cy);
    RECT client;
    bar()->GetClientRect(&client);
    const int x = client.right - 1;   // beyond every tab
    for (int row = 1; row <= bar()->TabRowOf.back(); ++row) {
        // The base line lies 3 below the label's height within its row. With a label height of 16
        // and rows of 28 that is y 19 for row 1 and 47 for row 2, black with white beneath.
        const int y = (row - 1) * bar()->TabRowHeight + h + 3;
        EXPECT_EQ(colorAt(shown, x, y), kBlack) << "row " << row;
        EXPECT_EQ(colorAt(shown, x, y + 1), kWhite) << "row " << row;
    }
    // The selected tab (the main group, first in row 1) opens into the items.
    const int underMain = (10 + bar()->TabEnds[0]) / 2;
    EXPECT_EQ(colorAt(shown, underMain, h + 3), face());
}

TEST_F(BarPaint, TabIconsAreTheProgramIconAndTheGroupItemsIcon)
{
    appState->tabIcons = 1;
    bar()->FolderTabs = 1;
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    barIcon = blue;
    BarItem *group = addGroup(bar(), 1, "Games");
    group->IconPlanes = 1;
    group->IconBitsPixel = 32;
    // 32 x 32 pixels of 4 bytes make 4096, stored blue, green, red, alpha, so offset 2 is red. The
    // mask has one bit per pixel, 1024 / 8 = 128 bytes.
    group->IconBits.assign(4096, 0);
    for (int i = 0; i < 1024; ++i) {
        group->IconBits[i * 4 + 2] = 255;   // red
        group->IconBits[i * 4 + 3] = 255;
    }
    group->MaskBits.assign(128, 0);   // opaque everywhere
    UpdateTabMetrics();
    place(RECT{100, 100, 100 + outerWidth(8), 100 + outerHeight(2)});
    bar()->ShowGroup(0);
    const QImage &shown = paint(bar());
    ASSERT_EQ(bar()->TabEnds.size(), 2u);
    // Icons are 16 x 16 at (start - 4, 5) of each tab.
    const int mainStart = 10, groupStart = bar()->TabEnds[0] + 10;
    // Samples along the diagonal, all inside the 16 x 16 icon. Both icons are a single colour, so
    // shrinking them from 32 x 32 cannot alter the values read.
    for (int d : {1, 8, 14}) {
        EXPECT_EQ(colorAt(shown, mainStart - 4 + d, 5 + d), RGB(0, 0, 255)) << d;
        EXPECT_EQ(colorAt(shown, groupStart - 4 + d, 5 + d), RGB(255, 0, 0)) << d;
    }
}

TEST_F(BarPaint, TheBackgroundIsTiledByItsSizeOnTheMainBarAndOnPopupBars)
{
    const QImage tile = pattern();
    const QString path = writeBmp("pictures/tile.bmp", tile);
    SetBackground(path);
    ASSERT_NE(bar()->BackgroundBitmap, nullptr);
    EXPECT_EQ(bar()->BackgroundWidth, 3);
    EXPECT_EQ(bar()->BackgroundHeight, 2);
    EXPECT_EQ(bar()->Background, path);

    // Created after SetBackground, so the popup bar must pick up a picture that was set before it
    // existed.
    auto *popup = new BarWindow(5, FALSE);
    popup->MoveWindow(300, 300, outerWidth(2), outerHeight(2), TRUE);
    for (BarWindow *w : {bar(), popup}) {
        const QImage &shown = paint(w);
        RECT client;
        w->GetClientRect(&client);
        // The points cover the first tile, the start of the next and the far edge, where a tile
        // may be cut off. x = 7 must show column 7 % 3 = 1. The alpha byte is masked out of the
        // comparison.
        for (int y : {0, 1, 2, 5, int(client.bottom) - 1})
            for (int x : {0, 1, 2, 3, 7, int(client.right) - 1})
                EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, tile.pixel(x % 3, y % 2) & 0xFFFFFF)
                    << (w == popup ? "popup " : "main ") << x << "," << y;
    }

    ClearBackground();
    EXPECT_EQ(bar()->BackgroundBitmap, nullptr);
    EXPECT_EQ(bar()->Background, "");
    EXPECT_EQ(colorAt(paint(popup), 4, 4), face());
    EXPECT_EQ(colorAt(paint(bar()), 4, 4), face());
}

// A 24-bit bitmap file of w x h pixels, bottom-up, all one colour.
QByteArray bmpFile(int w, int h, int headerWidth, int headerHeight, int pixelBytes = -1)
{
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 4 takes 12 bytes, a width of 1
    // takes 3 rounded up to 4. The size written to the header is separate from the real one, so a
    // file can claim more than it holds.
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    const int pixels = pixelBytes >= 0 ? pixelBytes : rowBytes * h;
    QByteArray b(54 + pixels, '\0');
    // Writes little-endian, as the format requires. A negative size arrives as its two's
    // complement, so -4 becomes FC FF FF FF.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(headerWidth));
    put32(22, uint32_t(headerHeight));
    b[26] = 1;
    b[28] = 24;
    // Colour bytes and padding all get the same value, so any pixel of a loaded picture reads
    // RGB(0x40, 0x40, 0x40).
    for (int i = 54; i < b.size(); ++i)
        b[i] = char(0x40);
    return b;
}

TEST_F(BarPaint, UnusablePictureFilesGiveNoPictureAndKeepTheirPath)
{
    const QByteArray good = bmpFile(4, 4, 4, 4);
    QByteArray noMark = good;
    noMark[0] = 'X';
    noMark[1] = 'Y';
    QByteArray offsetPastEnd = good;
    // The pixel offset becomes 0xFFF0, or 65520, in a file of 54 + 48 = 102 bytes.
    offsetPastEnd[10] = char(0xF0);
    offsetPastEnd[11] = char(0xFF);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pattern().save(&buffer, "PNG");
    }
    struct Case {
        const char *what;
        std::optional<QByteArray> contents;   // none: the file does not exist
        bool loads;
    };
    // The two loading cases come first, so the missing file also shows that a refusal drops the
    // picture already in place. The claimed sizes probe the arithmetic: 30000 x 30000 needs 2.7
    // billion bytes, more than a signed 32-bit number holds, and 200000 x 200000 needs 120
    // billion, more than an unsigned one. Cutting at 30 bytes ends inside the header; cutting at
    // 60 leaves 6 of the 48 pixel bytes.
    const Case cases[] = {
        {"a good picture", good, true},
        {"no type mark", noMark, true},
        {"missing", std::nullopt, false},
        {"empty", QByteArray(), false},
        {"truncated header", good.left(30), false},
        {"truncated pixels", good.left(60), false},
        {"not a bitmap", png, false},
        {"text", QByteArray("just some words, not a picture at all, long enough"), false},
        {"huge sizes claimed", bmpFile(1, 1, 200000, 200000, 4), false},
        {"large sizes without their pixels", bmpFile(1, 1, 30000, 30000, 4), false},
        {"zero width", bmpFile(4, 4, 0, 4), false},
        {"zero height", bmpFile(4, 4, 4, 0), false},
        {"negative width", bmpFile(4, 4, -4, 4), false},
        {"bits offset past the end", offsetPastEnd, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case has a path of its own, so the missing file cannot be one left by an earlier
        // case.
        const QString path = env.root() + QString("/bad%1.bmp").arg(n++);
        if (c.contents) {
            // The file closes at the end of this block, which flushes the bytes before
            // SetBackground reads them.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.contents);
        }
        SetBackground(path);
        EXPECT_EQ(bar()->Background, path) << c.what;
        EXPECT_EQ(bar()->BackgroundBitmap != nullptr, c.loads) << c.what;
        EXPECT_EQ(bar()->BackgroundWidth, c.loads ? 4 : 0) << c.what;
        EXPECT_EQ(bar()->BackgroundHeight, c.loads ? 4 : 0) << c.what;
        // (3, 3) is the last pixel of the 4 x 4 picture; after a refusal the plain face colour
        // must show there instead.
        const COLORREF shown = colorAt(paint(bar()), 3, 3);
        EXPECT_EQ(shown, c.loads ? RGB(0x40, 0x40, 0x40) : face()) << c.what;
    }
}

// An item that notes when it is asked to draw itself.
class RecordingItem : public BarItem {
public:
    RecordingItem(BarWindow *bar, const QString &theApp, BYTE belongsTo, BYTE group,
                  std::vector<const BarItem *> *log)
        : BarItem(bar, theApp, "", "", "", 0, theApp, 1, belongsTo, group, 0, 0, 0, -1, nullptr,
                  0, 0, 32),
          log_(log)
    {
    }
    void Draw(DeviceContext *dc) override
    {
        // Noted before the base class draws, so an item that puts nothing on the bar is logged as
        // well.
        log_->push_back(this);
        BarItem::Draw(dc);
    }

private:
    // Borrowed from the test, and shared by its items so that one list holds their common order;
    // it must outlive every paint of them.
    std::vector<const BarItem *> *log_;
};

TEST_F(BarPaint, ThePreferencesToolThenTheItemsOfTheGroupDrawThemselvesInOrder)
{
    std::vector<const BarItem *> log;
    auto *a = new RecordingItem(bar(), "C:\\A.EXE", 0, 0, &log);
    auto *elsewhere = new RecordingItem(bar(), "C:\\B.EXE", 4, 0, &log);
    auto *always = new RecordingItem(bar(), "C:\\C.EXE", 4, 0, &log);
    always->ShowAlways = 1;
    auto *group = new RecordingItem(bar(), "QORGROUP", 0, 4, &log);
    auto *config = new RecordingItem(bar(), "QORCONFIG", 0, 0, &log);
    // Constructing an item with this program name is what registers it as the preferences tool.
    ASSERT_EQ(appState->configItem, config);
    appState->hideGroups = 1;   // the group item is not shown, yet asked (it draws nothing)
    bar()->ShowGroup(0);
    paint(bar());
    // The tool comes first although it was added last; the others follow in bar order. elsewhere
    // belongs to group 4 and is left out, while always, of the same group, is asked because of
    // ShowAlways.
    EXPECT_EQ(log, (std::vector<const BarItem *>{config, a, always, group}));

    log.clear();
    bar()->ShowGroup(4);
    paint(bar());
    // The tool belongs to group 0 and is still asked here, unlike a and group, which belong there
    // too.
    EXPECT_EQ(log, (std::vector<const BarItem *>{config, elsewhere, always}));

    // Popup bars have no preferences tool.
    auto *popup = new BarWindow(4, FALSE);
    auto *onPopup = new RecordingItem(popup, "C:\\D.EXE", 4, 0, &log);
    popup->ShowGroup(4);
    // Cleared after the switch of group, so that the log holds the draws of this one paint.
    log.clear();
    paint(popup);
    EXPECT_EQ(log, (std::vector<const BarItem *>{onPopup}));
}

}  // namespace

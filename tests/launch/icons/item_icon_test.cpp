/*
 * Checks which picture ends up in a bar item's colour and mask buffers, and that those buffers
 * turn into bitmaps of the right kind. A typical test writes an icon, program or text file below
 * the test's root, builds an item through the fixture and compares its pixels with a known colour
 * or with bytes read through the platform's own icon functions. The lookup runs while the item is
 * constructed, so files, environment and application state must be in place before itemWith is
 * called. Solid colours make one centre pixel enough to tell the sources apart.
 */
#include "launch/item_icon.h"
#include "platform/gdi/bitmap.h"
#include "platform/shell/icon_bits.h"
#include "platform/shell/icon_extract.h"
#include "platform/shell/icon_resource.h"
#include "platform/shell/pe_resources.h"
#include "tests/launch/icons/icon_fixture.h"
#include "tests/platform/shell/icons/icon_builders.h"

namespace {

// The channel value 200 keeps these three apart from the magenta default, which uses 255. All four
// are opaque, as is the result of centre(), so whole QRgb values can be compared.
const QRgb kRed = qRgb(200, 0, 0);
const QRgb kGreen = qRgb(0, 200, 0);
const QRgb kBlue = qRgb(0, 0, 200);
// Must stay equal to the default icon that the fixture's SetUp installs, because finding this
// colour is how a test recognises the fallback.
const QRgb kMagenta = qRgb(255, 0, 255);

QByteArray dib(QRgb colour, int edge = 32)
{
    icon_test::DibSpec s;
    s.width = s.height = edge;
    s.colour = [colour](int, int) { return colour; };
    return icon_test::dibImage(s);
}

// Goes through the same 32-bit-per-pixel layout as an item's buffer when the display has that
// depth, so the result can be compared byte for byte with colourOf.
QByteArray bitsOf(const platform::Icon &icon)
{
    return platform::IconBits::fromIcon(icon).colour;
}

// Copies the whole buffer, so a comparison also fails on a different length and not just on
// different pixels.
QByteArray colourOf(const BarItem *item)
{
    return QByteArray(reinterpret_cast<const char *>(item->IconBits.data()), qsizetype(item->IconBits.size()));
}

}  // namespace

using ItemIconTest = IconFixture;

TEST_F(ItemIconTest, AnIcoFileGivesTheImageOfTheIndex)
{
    const QString ico = env.writeFile("three.ico", icon_test::icoFile({dib(kRed), dib(kGreen), dib(kBlue)}));
    EXPECT_EQ(platform::ExtractIcon(ico, -1).count, 3);
    // The file holds images 0 to 2. Index 3 is one past the last, and as the program does not
    // exist either, only the default icon is left.
    const std::vector<std::pair<int, QRgb>> cases = {{0, kRed}, {1, kGreen}, {2, kBlue}, {3, kMagenta}};
    for (const auto &[index, colour] : cases) {
        SCOPED_TRACE(index);
        BarItem *item = itemWith("/no/such/program", ico, index);
        EXPECT_EQ(centre(item), colour);
        // At 32 x 32 pixels the colour buffer needs 32 * 32 * 4 = 4096 bytes and the one-bit mask
        // 32 * 32 / 8 = 128. The fallback case has to fill both to the same size.
        EXPECT_EQ(item->IconBits.size(), 4096u);
        EXPECT_EQ(item->MaskBits.size(), 128u);
        EXPECT_EQ(item->IconPlanes, 1);
        EXPECT_EQ(item->IconWidthUnit, 4);
        EXPECT_EQ(item->IconBitsPixel, 32);
    }
}

TEST_F(ItemIconTest, AProgramFileGivesItsIconGroupsInOrder)
{
    using platform::RT_GROUP_ICON;
    using platform::RT_ICON;
    // Group 10 refers to image 2 and group 20 to image 1. Index 0 must therefore give red,
    // although the blue image has the lower number: the index counts groups, not single images.
    const QString exe = env.writeFile("tool.exe", icon_test::buildPe({
                                                      {RT_ICON, 1, dib(kBlue)},
                                                      {RT_ICON, 2, dib(kRed)},
                                                      {RT_GROUP_ICON, 10, icon_test::groupIconDir({2})},
                                                      {RT_GROUP_ICON, 20, icon_test::groupIconDir({1})},
                                                  }).bytes);
    EXPECT_EQ(platform::ExtractIcon(exe, -1).count, 2);
    EXPECT_EQ(centre(itemWith(exe, exe, 0)), kRed);
    EXPECT_EQ(centre(itemWith(exe, exe, 1)), kBlue);
    // No icon path: the program's own first icon.
    EXPECT_EQ(centre(itemWith(exe)), kRed);
}

TEST_F(ItemIconTest, ADocumentShowsTheIconOfItsType)
{
    const QString text = env.writeFile("notes.txt", "just some words\n");
    const QByteArray expected = bitsOf(platform::ExtractAssociatedIcon(text));
    // Without this guard the comparisons below could pass while the item merely showed the default
    // icon.
    ASSERT_NE(expected, bitsOf(platform::Icon(appState->defaultIcon)));
    EXPECT_EQ(colourOf(itemWith(text)), expected);
    // An icon file that holds no icons falls back the same way.
    EXPECT_TRUE(platform::ExtractIcon(text, 0).notIconFile());
    EXPECT_EQ(colourOf(itemWith(text, text, 0)), expected);
}

TEST_F(ItemIconTest, WhatCannotBeFoundShowsTheDefaultIcon)
{
    // An icon file starts with a 6-byte header and a 16-byte entry for its one image. Cutting at
    // 30 keeps those 22 bytes and only 8 bytes of the picture.
    const QString truncated = env.writeFile("cut.ico", icon_test::icoFile({dib(kRed)}).left(30));
    QByteArray hugeCount = icon_test::icoFile({dib(kRed)});
    // Bytes 4 and 5 of the header are the image count, so the file now claims 65535 entries but
    // has data for one.
    icon_test::put16(hugeCount, 4, 0xFFFF);
    const QString huge = env.writeFile("huge.ico", hugeCount);
    QByteArray pastEnd = icon_test::icoFile({dib(kRed)});
    // The offset is just below the signed 32-bit limit: adding 16 or more to it no longer fits in
    // an int, so a range check done in that type would wrap.
    icon_test::put32(pastEnd, icon_test::icoEntryAt(0) + icon_test::kIcoEntryOffsetAt, 0x7FFFFFF0);
    const QString farOffset = env.writeFile("far.ico", pastEnd);
    icon_test::BuiltPe pe = icon_test::buildPe({{platform::RT_ICON, 1, dib(kBlue)},
                                                {platform::RT_GROUP_ICON, 10, icon_test::groupIconDir({1})}});
    // The second field of a PE resource data entry is its size. The icon still starts inside the
    // file but now claims to run far past its end.
    icon_test::put32(pe.bytes, pe.dataEntryAt[{platform::RT_ICON, 1}] + 4, 0x7FFFFFF0);
    const QString badPe = env.writeFile("bad.exe", pe.bytes);

    struct Case {
        const char *what;
        QString theApp;
        QString iconPath;
    };
    const std::vector<Case> cases = {
        {"missing program", "/no/such/program", ""},
        {"missing icon file and program", "/no/such/program", "/no/such/icon.ico"},
        {"truncated ico", "/no/such/program", truncated},
        {"ico with a huge count", "/no/such/program", huge},
        {"ico image past the end", "/no/such/program", farOffset},
        {"program with an icon past the end", "/no/such/program", badPe},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BarItem *item = itemWith(c.theApp, c.iconPath);
        EXPECT_EQ(centre(item), kMagenta);
        EXPECT_EQ(item->IconBits.size(), 4096u);
    }
}

TEST_F(ItemIconTest, BuiltInToolsWithoutAnIconFileShowTheirResourceIcon)
{
    struct Case {
        const char *theApp;
        int resource;   // 0: the default icon
    };
    const std::vector<Case> cases = {
        {"QORRUN", 1090},  {"QORPRINT", 1226},      {"QOREXIT", 1213},   {"QORGROUP", 1001},
        {"QORNOTE", 1433}, {"QORCONFIG", 1500},     {"page.URL", 32534}, {"QORPERF", 0},
        {"QORFONTS", 0},   {"QORCOMPUTER.EXE", 0},
    };
    for (const Case &c : cases) {
        // Both an empty path and a path with no picture behind it must lead to the tool's own
        // resource icon.
        for (const QString &iconPath : {QString(), QStringLiteral("/icons/TOOL")}) {
            SCOPED_TRACE(std::string(c.theApp) + " " + iconPath.toStdString());
            BarItem *item = itemWith(c.theApp, iconPath);
            if (c.resource) {
                const platform::Icon icon = platform::resourceIcon(platform::ResId::of(c.resource));
                // A null icon here would make the expected bytes meaningless, so the test stops
                // before comparing.
                ASSERT_FALSE(icon.isNull());
                EXPECT_EQ(colourOf(item), bitsOf(icon));
            } else {
                EXPECT_EQ(centre(item), kMagenta);
            }
            // The preferences tool is in no item list, so no bar frees it.
            if (item == appState->configItem)
                item->Remove();
        }
    }
    // With an icon file, the file's icon.
    EXPECT_EQ(centre(itemWith("QORRUN", pictureFile("run.png", kGreen))), kGreen);
}

TEST_F(ItemIconTest, DriveItemsGetBuffersOfTheDisplaySizeThatShowNothing)
{
    BarItem *drive = itemWith("QORDRIVE C:", pictureFile("d.png", kRed));
    // Colour bits of 0 together with mask bits of 1 leave the background as it is when an icon is
    // drawn. The red picture given as the icon path must not reach the buffers.
    EXPECT_EQ(drive->IconBits, std::vector<BYTE>(4096, 0));
    EXPECT_EQ(drive->MaskBits, std::vector<BYTE>(128, 0xFF));
}

TEST_F(ItemIconTest, BitsBecomeAColourBitmapAndAMask)
{
    QImage picture = solidImage(kRed);
    // Eight transparent columns fill exactly one mask byte per row: byte 0 covers x = 0 to 7 and
    // becomes 0xFF, byte 1 covers the opaque x = 8 to 15 and becomes 0.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    BarItem *item = itemWith("/usr/bin/x", env.writeFile("p.png", png(picture)));
    EXPECT_EQ(item->MaskBits[0], 0xFF);   // left 8 pixels transparent
    EXPECT_EQ(item->MaskBits[1], 0x00);

    const ItemBitmaps bitmaps = BitsToBitmaps(item);
    ASSERT_TRUE(bitmaps.colour && bitmaps.mask);
    EXPECT_EQ(bitmaps.colour->width(), 32);
    EXPECT_FALSE(bitmaps.colour->isMonochrome());
    EXPECT_TRUE(bitmaps.mask->isMonochrome());
    // Column 20 lies in the opaque part and column 2 in the transparent strip. The strip is black
    // in the colour bitmap and white in the mask; the opaque part is black in the mask.
    EXPECT_EQ(QColor(bitmaps.colour->image().pixel(20, 5)).rgb(), kRed);
    EXPECT_EQ(QColor(bitmaps.colour->image().pixel(2, 5)).rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(QColor(bitmaps.mask->image().pixel(2, 5)).rgb(), qRgb(255, 255, 255));
    EXPECT_EQ(QColor(bitmaps.mask->image().pixel(20, 5)).rgb(), qRgb(0, 0, 0));

    // 100 bytes are far fewer than the 4096 that the item's stated size needs. The conversion must
    // then give neither bitmap instead of reading past the buffer.
    item->IconBits.resize(100);
    const ItemBitmaps none = BitsToBitmaps(item);
    EXPECT_FALSE(none.colour);
    EXPECT_FALSE(none.mask);
}

TEST_F(ItemIconTest, ReloadingReplacesTheBuffersForTheCurrentDisplay)
{
    BarItem *item = itemWith("/usr/bin/x", pictureFile("p.png", kRed));
    // The depth is changed after the item was built, so only the explicit reload can pick it up.
    // Colour data shrinks to 32 * 32 * 2 = 2048 bytes, while the one-bit mask keeps its 128.
    appState->screenBitsPixel = 16;
    item->IconPath = pictureFile("q.png", kGreen);
    LoadItemIcon(item);
    EXPECT_EQ(item->IconBits.size(), 2048u);
    EXPECT_EQ(item->IconBitsPixel, 16);
    EXPECT_EQ(item->MaskBits.size(), 128u);
}

TEST_F(ItemIconTest, ClassicProgramItemsShowTheirInstalledCounterpartOrTheDefaultIcon)
{
    // Only this test's desktop entries, none of the machine's.
    env.set("XDG_DATA_DIRS", env.root() + "/no-system-data");
    const QString fileManagerIcon = pictureFile("pics/files.png", kGreen);
    // The fixture's data folder is "data/" below the root, and this entry goes into its
    // "applications" folder. Its FileManager category is what lets it stand in for EXPLORER.EXE;
    // no entry here offers a paint program, so that case gets the default.
    env.writeFile("data/applications/qdtest-files.desktop",
                  ("[Desktop Entry]\nType=Application\nName=Files\nExec=true\nCategories=System;FileManager;\n"
                   "Icon=" + fileManagerIcon + "\n").toUtf8());
    struct Case {
        const char *what;
        QString theApp, iconPath;
        int iconIndex;
        QRgb colour;
    };
    const std::vector<Case> cases = {
        {"the first-run Explorer", "EXPLORER.EXE", "EXPLORER.EXE", 1, kGreen},
        {"without an icon path", "EXPLORER.EXE", "", 0, kGreen},
        {"no paint program installed", "/Program Files/Accessories/MSPAINT.EXE",
         "/Program Files/Accessories/MSPAINT.EXE", 0, kMagenta},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BarItem *item = itemWith(c.theApp, c.iconPath, c.iconIndex);
        EXPECT_EQ(centre(item), c.colour);
    }
}

/*
 * Builds small Windows program files with icon resources in memory, writes them to disk and reads
 * them back through ExtractIcon. An icon here is a resource group that names images of several
 * sizes, picked by its position in resource order or, with a negative index, by its id. The
 * corruption tests spoil group 100 or its images and use group 7 as the control that must stay
 * readable.
 */
#include "icon_builders.h"
#include "platform/shell/icon_extract.h"
#include "platform/shell/icon_pe_groups.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

using namespace icon_test;
using platform::ExtractedIcon;
using platform::ExtractIcon;

namespace {

// Windows resource type numbers. The corruption test uses them again, paired with an id, as keys
// to find a resource's place in the built file.
constexpr uint16_t RT_ICON = 3, RT_GROUP_ICON = 14, RT_VERSION = 16;

QByteArray solid(int edge, QRgb colour, int bitCount = 32)
{
    DibSpec s;
    s.width = edge;
    s.height = edge;
    s.bitCount = bitCount;
    s.colour = [colour](int, int) { return colour; };
    // Shows only where the mask is used. At 32 bits the opaque colour's alpha bytes win over it,
    // so just the 24-bit image gets a transparent corner.
    s.transparent = [](int x, int y) { return x == 0 && y == 0; };
    return dibImage(s);
}

// Group 100: a 16 x 16 red image (id 1) and a 32 x 32 green one (id 2).
// Group 7: a 32 x 32 PNG blue image (id 3). Resource order puts group 7 first.
BuiltPe twoGroups()
{
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    blue.setPixel(31, 0, qRgba(0, 0, 0, 0));
    // The version resource is there to show that other resource types do not add to the icon
    // count.
    return buildPe({
        {RT_ICON, 1, solid(16, qRgb(255, 0, 0))},
        {RT_ICON, 2, solid(32, qRgb(0, 255, 0), 24)},
        {RT_ICON, 3, pngImage(blue)},
        {RT_GROUP_ICON, 7, groupIconDir({3})},
        {RT_GROUP_ICON, 100, groupIconDir({1, 2})},
        {RT_VERSION, 1, QByteArray(16, '\0')},
    });
}

}  // namespace

TEST(PeIcons, TwoGroupsInResourceOrderWithTheirPixels)
{
    TempEnv env;
    const QString path = env.writeFile("tool.dll", twoGroups().bytes);
    const ExtractedIcon count = ExtractIcon(path, -1);
    EXPECT_EQ(count.status, ExtractedIcon::Status::Ok);
    EXPECT_EQ(count.count, 2);

    const ExtractedIcon first = ExtractIcon(path, 0);
    ASSERT_TRUE(first.found());
    const QImage blue = first.icon.render(32);
    EXPECT_EQ(blue.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(blue.pixel(31, 0)), 0);

    const ExtractedIcon second = ExtractIcon(path, 1);
    ASSERT_TRUE(second.found());
    // The 32 x 32 image is the one rendered at 32, the 16 x 16 one at 16.
    const QImage at32 = second.icon.render(32);
    EXPECT_EQ(at32.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(at32.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(at32.pixel(1, 0)), 255);
    EXPECT_EQ(second.icon.render(16).pixel(5, 5), qRgb(255, 0, 0));

    EXPECT_FALSE(ExtractIcon(path, 2).found());
    // A negative index names the group's resource id.
    const ExtractedIcon byId = ExtractIcon(path, -100);
    ASSERT_TRUE(byId.found());
    EXPECT_EQ(byId.icon.render(32).pixel(5, 5), qRgb(0, 255, 0));
    // No group has id 8, and the nearby group 7 must not be taken for it.
    EXPECT_FALSE(ExtractIcon(path, -8).found());
}

TEST(PeIcons, AnyFileNameStartingWithAPeImageIsRead)
{
    TempEnv env;
    const QString path = env.writeFile("noextension", twoGroups().bytes);
    EXPECT_EQ(ExtractIcon(path, -1).count, 2);
    EXPECT_TRUE(ExtractIcon(path, 1).found());
}

TEST(PeIcons, AProgramWithoutIconsHasNone)
{
    TempEnv env;
    const QString path = env.writeFile("plain.exe", buildPe({{RT_VERSION, 1, QByteArray(16, '\0')}}).bytes);
    const ExtractedIcon count = ExtractIcon(path, -1);
    // A program without groups is still a readable icon source, so the count request succeeds with
    // 0 instead of reporting notIconFile.
    EXPECT_EQ(count.status, ExtractedIcon::Status::Ok);
    EXPECT_EQ(count.count, 0);
    EXPECT_FALSE(ExtractIcon(path, 0).found());
    EXPECT_FALSE(ExtractIcon(path, 0).notIconFile());
}

TEST(PeIcons, CorruptedGroupsAndImagesGiveNoIconAndNoCrash)
{
    const BuiltPe good = twoGroups();
    const qsizetype group = good.dataAt.at({RT_GROUP_ICON, 100});
    const qsizetype image2 = good.dataAt.at({RT_ICON, 2});
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> spoil;
    };
    // Both images of group 100 are spoiled together in the image cases, because one intact image
    // would still give the group an icon.
    const std::vector<Case> cases = {
        {"group type not 1", [&](QByteArray &b) { put16(b, group + 2, 2); }},
        {"group reserved set", [&](QByteArray &b) { put16(b, group, 9); }},
        {"group names missing images", [&](QByteArray &b) {
             // A group has a 6-byte header and 14-byte entries with the image id at offset 12, so
             // the ids lie at 18 and 32. No image has id 77 or 78.
             put16(b, group + 6 + 12, 77);
             put16(b, group + 6 + 14 + 12, 78);
         }},
        {"images with bad bit counts", [&](QByteArray &b) {
             put16(b, good.dataAt.at({RT_ICON, 1}) + kDibBitCountAt, 3);
             put16(b, image2 + kDibBitCountAt, 0);
         }},
        {"images with huge dimensions", [&](QByteArray &b) {
             put32(b, good.dataAt.at({RT_ICON, 1}) + kDibWidthAt, 0x10000000);
             put32(b, image2 + kDibHeightAt, 0x7FFFFFFF);
         }},
        {"images with zero sizes", [&](QByteArray &b) {
             // The size is the second 32-bit field of a resource's data entry, hence + 4; the
             // image bytes themselves stay unchanged.
             put32(b, good.dataEntryAt.at({RT_ICON, 1}) + 4, 0);
             put32(b, good.dataEntryAt.at({RT_ICON, 2}) + 4, 0);
         }},
        {"image data sizes past the end", [&](QByteArray &b) {
             put32(b, good.dataEntryAt.at({RT_ICON, 1}) + 4, 0x7FFFFFF0);
             put32(b, good.dataEntryAt.at({RT_ICON, 2}) + 4, 0x7FFFFFF0);
         }},
    };
    TempEnv env;
    for (const Case &c : cases) {
        QByteArray b = good.bytes;
        c.spoil(b);
        const QString path = env.writeFile("spoilt.exe", b);
        EXPECT_FALSE(ExtractIcon(path, 1).found()) << c.what;
        EXPECT_TRUE(ExtractIcon(path, 0).found()) << c.what;   // group 7 is untouched
    }

    // Cut inside the resource section: no crash, nothing beyond the cut.
    for (qsizetype cut : {qsizetype(0x60), qsizetype(0x200), group + 3, image2 + 20}) {
        QByteArray b = good.bytes.left(cut);
        const QString path = env.writeFile("cut.exe", b);
        const ExtractedIcon r = ExtractIcon(path, 1);
        EXPECT_FALSE(r.found()) << cut;
        // From 0x200 on enough of the headers is left to recognise a program. For the cut at 0x60
        // the test only asks that nothing is found.
        if (cut >= 0x200) {
            EXPECT_FALSE(r.notIconFile()) << cut;   // still a program, only without icons
        }
    }

    // A group claiming more entries than it holds gives the images it does name.
    QByteArray b = good.bytes;
    // The entry count is at offset 4 of the group. 60000 entries would take 840006 bytes, while
    // this group holds 6 + 2 * 14 = 34, so reading has to stop at the end of its data, after two
    // images.
    put16(b, group + 4, 60000);
    const ExtractedIcon r = ExtractIcon(env.writeFile("long.exe", b), 1);
    ASSERT_TRUE(r.found());
    EXPECT_EQ(r.icon.images().size(), 2u);
}

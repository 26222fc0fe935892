/*
 * Exercises icon lookup from a file name: pictures, text files, programs, folders, desktop
 * entries, the stock library and names of classic programs. Tests built on the fixture write their
 * files, theme and desktop entries into a temporary environment first, then call ExtractIcon or
 * ExtractAssociatedIcon and compare pixels. Index -1 asks for the number of icons, and results
 * keep "no icon" apart from "not an icon file". The ResourceIcon tests need no such environment;
 * they draw the icons embedded in the program at several sizes.
 */
#include "icon_builders.h"
#include "platform/shell/icon_bits.h"
#include "platform/shell/icon_extract.h"
#include "platform/shell/icon_resource.h"
#include "platform/shell/icon_stock_library.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace icon_test;
using platform::ExtractAssociatedIcon;
using platform::ExtractedIcon;
using platform::ExtractIcon;
using platform::Icon;
using platform::IconBits;

namespace {

// Colours that identify the theme's pictures when a test finds them in a result. The second must
// stay equal to the fill #009696 in installTheme, as hexadecimal 96 is 150.
const QRgb kThemeTextColour = qRgb(200, 0, 200);
const QRgb kThemeAppColour = qRgb(0, 150, 150);

// Encodes in memory, so a test can write the same picture under different names or cut its bytes
// short.
QByteArray imageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The colours passed in come from qRgb, which sets alpha to 255, so the image is fully opaque.
QImage solidImage(int edge, QRgb colour)
{
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The rectangle is 16 wide but only 8 high in a 16 by 16 view: the upper half is painted and the
// lower half stays transparent.
QByteArray svgSquare(const char *colour)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                      "viewBox=\"0 0 16 16\"><rect x=\"0\" y=\"0\" width=\"16\" height=\"8\" fill=\"") +
           colour + "\"/></svg>";
}

// The machine's MIME database in a data folder of its own, the same for every test (Qt keeps
// the database it found for a while).
QString mimeOnlyDataFolder()
{
    // Statics are initialised once, in this order: the folder has to exist before the link is made
    // in it, and a second attempt to link would fail because the name is taken. The folder lives
    // until the program ends.
    static QTemporaryDir dir;
    static const bool linked = QFile::link("/usr/share/mime", dir.path() + "/mime");
    (void)linked;
    return dir.path();
}

// Each test sees only its own data folders and the MIME database: no machine icon theme, no
// machine desktop entries.
class IconExtractTest : public ::testing::Test {
protected:
    // Runs before the test body, so the variable is already set when a test makes its first
    // lookup. The "share" folder lies under the test's own root.
    IconExtractTest() { env.set("XDG_DATA_DIRS", env.root() + "/share:" + mimeOnlyDataFolder()); }

    // A hicolor theme in XDG_DATA_HOME with "text-plain" and "qdtest-app".
    void installTheme()
    {
        // Only folders named in Directories belong to the theme, so a picture added by a test has
        // to go into one of these two. The first serves size 32 only, the second sizes from 16 to
        // 256.
        env.writeFile("data/icons/hicolor/index.theme",
                      "[Icon Theme]\nName=Hicolor\nDirectories=32x32/mimetypes,scalable/apps\n\n"
                      "[32x32/mimetypes]\nSize=32\nContext=MimeTypes\nType=Fixed\n\n"
                      "[scalable/apps]\nSize=48\nMinSize=16\nMaxSize=256\nType=Scalable\n");
        env.writeFile("data/icons/hicolor/32x32/mimetypes/text-plain.png",
                      imageBytes(solidImage(32, kThemeTextColour), "PNG"));
        env.writeFile("data/icons/hicolor/scalable/apps/qdtest-app.svg",
                      QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                                 "<rect width=\"48\" height=\"48\" fill=\"#009696\"/></svg>"));
    }

    // GoogleTest builds a new fixture object for each test, so files written and variables set
    // through this member belong to one test.
    TempEnv env;
};

// Brings an icon down to the one fixed-size picture that IconBits holds, so icons from different
// sources can be compared pixel by pixel.
QImage at32(const Icon &icon) { return IconBits::fromIcon(icon).toImage(); }

}  // namespace

TEST_F(IconExtractTest, PicturesAreOneIcon)
{
    // One odd pixel off the diagonal reveals a picture that was flipped or transposed. BMP files
    // usually store rows bottom up; read the wrong way round, the pixel from (3, 4) would land at
    // (3, 27).
    QImage picture = solidImage(32, qRgb(10, 200, 30));
    picture.setPixel(3, 4, qRgb(250, 1, 2));
    struct Case {
        const char *name;
        QByteArray bytes;
        bool exact;   // XPM keeps every colour exactly as well
    };
    const std::vector<Case> cases = {
        {"p.png", imageBytes(picture, "PNG"), true},
        {"p.bmp", imageBytes(picture, "BMP"), true},
        {"p.xpm", imageBytes(picture, "XPM"), true},
        {"picture-without-extension", imageBytes(picture, "PNG"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last name has no extension, so that picture can only be recognised by its contents.
        const QString path = env.writeFile(c.name, c.bytes);
        EXPECT_EQ(ExtractIcon(path, -1).count, 1);
        const ExtractedIcon r = ExtractIcon(path, 0);
        ASSERT_TRUE(r.found());
        const QImage image = at32(r.icon);
        EXPECT_EQ(image.pixel(0, 0), qRgb(10, 200, 30));
        EXPECT_EQ(image.pixel(3, 4), qRgb(250, 1, 2));
        EXPECT_FALSE(ExtractIcon(path, 1).found());
    }

    // An SVG is rendered at the size asked for: the upper half red, the lower half transparent.
    const QString svg = env.writeFile("half.svg", svgSquare("#ff0000"));
    EXPECT_EQ(ExtractIcon(svg, -1).count, 1);
    const ExtractedIcon r = ExtractIcon(svg, 0);
    ASSERT_TRUE(r.found());
    // A set mask bit means transparent. The 16 unit drawing is doubled to 32, so its painted part
    // covers rows 0 to 15: (31, 15) is the last painted pixel and (0, 16) the first transparent
    // one.
    const IconBits bits = IconBits::fromIcon(r.icon);
    EXPECT_EQ(bits.toImage().pixel(16, 5), qRgb(255, 0, 0));
    EXPECT_FALSE(bits.maskBit(31, 15));
    EXPECT_TRUE(bits.maskBit(0, 16));
    EXPECT_TRUE(bits.maskBit(31, 31));

    // Damaged pictures: recognised, but no icon.
    const QString broken = env.writeFile("broken.png", imageBytes(picture, "PNG").left(40));
    // The first 40 bytes hold the 8 byte PNG signature, the 25 byte header chunk and 7 bytes of
    // what follows. The type and size can be read, but there is no pixel data.
    EXPECT_FALSE(ExtractIcon(broken, 0).found());
    EXPECT_FALSE(ExtractIcon(broken, 0).notIconFile());
}

TEST_F(IconExtractTest, TextFileIsNotAnIconFileAndGetsItsTypeIconFromTheTheme)
{
    installTheme();
    const QString path = env.writeFile("readme.txt", "just words\n");
    // Asking for the count reports the wrong kind of file in the same way as asking for an icon
    // does.
    const ExtractedIcon count = ExtractIcon(path, -1);
    EXPECT_TRUE(count.notIconFile());
    EXPECT_EQ(count.count, 0);
    EXPECT_TRUE(ExtractIcon(path, 0).notIconFile());
    EXPECT_FALSE(ExtractIcon(path, 0).found());

    // Unlike ExtractIcon, this falls back to an icon for the file's type. Opposite corners are
    // checked to show that the picture fills the whole square.
    const QImage image = at32(ExtractAssociatedIcon(path));
    EXPECT_EQ(image.pixel(0, 0), kThemeTextColour);
    EXPECT_EQ(image.pixel(31, 31), kThemeTextColour);
}

TEST_F(IconExtractTest, WithoutAThemeIconTheStockLibraryStandsIn)
{
    // No theme in any data folder: the document, program and folder icons of the library.
    const QString text = env.writeFile("notes.txt", "words\n");
    const QString program = env.writeFile("bin/tool", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString folder = env.root() + "/bin";

    struct Case {
        QString file;
        int stockIndex;
    };
    // The last case does not exist on disk, yet it gets the document icon just like the existing
    // text file.
    for (const Case &c : {Case{text, 0}, Case{program, 2}, Case{folder, 3},
                          Case{env.root() + "/missing.txt", 0}}) {
        SCOPED_TRACE(c.file.toStdString());
        const Icon icon = ExtractAssociatedIcon(c.file);
        // Stops here on a null icon, so the comparison below never sets one empty picture against
        // another.
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(at32(icon), at32(platform::stockIcon(c.stockIndex)));
    }
    // The three stand-ins are different pictures.
    EXPECT_NE(at32(platform::stockIcon(0)), at32(platform::stockIcon(2)));
    EXPECT_NE(at32(platform::stockIcon(0)), at32(platform::stockIcon(3)));
    EXPECT_TRUE(ExtractIcon(folder, 0).notIconFile());
    EXPECT_TRUE(ExtractIcon(program, 0).notIconFile());   // no desktop entry runs it
}

TEST_F(IconExtractTest, MissingFileHasNoIconButIsNoWrongFile)
{
    // A missing file in an existing folder, one in a missing folder, a bare name found nowhere,
    // and an empty name. They have to be told apart from a file that exists but is of the wrong
    // kind.
    for (const QString &file : {env.root() + "/nothing.ico", env.root() + "/gone/app.exe",
                                QString("no-such-program-qdtest"), QString()}) {
        for (int index : {-1, 0, 3}) {
            const ExtractedIcon r = ExtractIcon(file, index);
            EXPECT_EQ(r.status, ExtractedIcon::Status::NoIcon) << file.toStdString() << index;
            EXPECT_EQ(r.count, 0);
            EXPECT_TRUE(r.icon.isNull());
        }
    }
}

TEST_F(IconExtractTest, StockLibraryByIndex)
{
    // The count is 45, so 44, used below, is the last valid index.
    EXPECT_EQ(ExtractIcon("SHELL32.DLL", -1).count, 45);
    const QImage folder = at32(ExtractIcon("SHELL32.DLL", 3).icon);
    ASSERT_FALSE(folder.isNull());
    // Collects the pictures seen so far, so that each new one is compared with the folder and with
    // those before it. After the loop the last element is picture 44, which the checks on the
    // name's spelling rely on; 44 has to stay last in the list.
    std::vector<QImage> seen = {folder};
    for (int index : {17, 18, 35, 44}) {
        SCOPED_TRACE(index);
        const ExtractedIcon r = ExtractIcon("SHELL32.DLL", index);
        ASSERT_TRUE(r.found());
        const QImage image = at32(r.icon);
        for (const QImage &other : seen)
            EXPECT_NE(image, other);
        seen.push_back(image);
        // Drawn from the named stock picture.
        EXPECT_EQ(image, at32(platform::resourceIcon(platform::ResId::of(QString("SHELL32-%1").arg(index)))));
    }
    // Indices without a picture, below or beyond the count, give the folder.
    for (int index : {1, 20, 200})
        EXPECT_EQ(at32(ExtractIcon("SHELL32.DLL", index).icon), folder) << index;
    // A negative index other than -1 finds nothing, whereas one past the end, such as 200, still
    // gives the folder.
    EXPECT_FALSE(ExtractIcon("SHELL32.DLL", -2).found());
    // Any case, with or without a path, existing or not.
    for (const char *name : {"shell32.dll", "C:\\WINDOWS\\SYSTEM\\Shell32.Dll", "/usr/lib/SHELL32.DLL"})
        EXPECT_EQ(at32(ExtractIcon(name, 44).icon), seen.back()) << name;
    // The file name must match as a whole: neither an added ending nor an added beginning is
    // accepted.
    EXPECT_FALSE(platform::isStockIconLibrary("shell32.dll.bak"));
    EXPECT_FALSE(platform::isStockIconLibrary("myshell32.dll"));
}

TEST_F(IconExtractTest, DesktopEntriesGiveTheirIcon)
{
    installTheme();
    const QString png = env.writeFile("pics/own.png", imageBytes(solidImage(32, qRgb(1, 2, 3)), "PNG"));
    const QString themed = env.writeFile("themed.desktop",
        "[Desktop Entry]\nType=Application\nName=T\nExec=true\nIcon=qdtest-app\n");
    // Covers two things at once: an extension in upper case, and an Icon value that is an absolute
    // path and so needs no theme.
    const QString byPath = env.writeFile("bypath.DESKTOP",
        ("[Desktop Entry]\nType=Application\nName=P\nExec=true\nIcon=" + png + "\n").toUtf8());
    const QString noIcon = env.writeFile("noicon.desktop",
        "[Desktop Entry]\nType=Application\nName=N\nExec=true\n");
    const QString unknown = env.writeFile("unknown.desktop",
        "[Desktop Entry]\nType=Application\nName=U\nExec=true\nIcon=qdtest-not-there\n");

    EXPECT_EQ(ExtractIcon(themed, -1).count, 1);
    EXPECT_EQ(at32(ExtractIcon(themed, 0).icon).pixel(16, 16), kThemeAppColour);
    EXPECT_EQ(at32(ExtractIcon(byPath, 0).icon).pixel(16, 16), qRgb(1, 2, 3));
    // An entry without an Icon line counts as not being an icon file. One whose icon cannot be
    // found is still the right kind of file and just yields no icon. The two checks below depend
    // on that difference.
    EXPECT_TRUE(ExtractIcon(noIcon, 0).notIconFile());
    EXPECT_FALSE(ExtractIcon(unknown, 0).found());
    EXPECT_FALSE(ExtractIcon(unknown, 0).notIconFile());
}

TEST_F(IconExtractTest, AProgramGivesTheIconOfTheEntryThatRunsIt)
{
    const QString png = env.writeFile("pics/tool.png", imageBytes(solidImage(32, qRgb(9, 99, 199)), "PNG"));
    const QString program = env.writeFile("bin/qdtest-tool", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The test's own folder comes first, so the bare name "qdtest-tool" leads to the script
    // written above.
    env.set("PATH", env.root() + "/bin:/usr/bin:/bin");
    // Exec names the program without its folder and with a %F placeholder, yet the entry has to be
    // matched for the full path as well as for the bare name.
    env.writeFile("data/applications/qdtest-tool.desktop",
                  ("[Desktop Entry]\nType=Application\nName=Tool\nExec=qdtest-tool %F\nIcon=" + png +
                   "\n").toUtf8());

    for (const QString &file : {program, QString("qdtest-tool")}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(ExtractIcon(file, -1).count, 1);
        const ExtractedIcon r = ExtractIcon(file, 0);
        ASSERT_TRUE(r.found());
        EXPECT_EQ(at32(r.icon).pixel(0, 0), qRgb(9, 99, 199));
    }
}

TEST(ResourceIcon, TheProgramsIconsAreSharpAtEverySize)
{
    for (const platform::ResId &id :
         {platform::ResId::of("A"), platform::ResId::of("defaulticon"), platform::ResId::of(1090),
          platform::ResId::of(1226), platform::ResId::of(1213), platform::ResId::of(1001),
          platform::ResId::of(1433), platform::ResId::of(1500), platform::ResId::of(32534),
          platform::ResId::of(1434), platform::ResId::of(31234)}) {
        SCOPED_TRACE(id.toString().toStdString());
        const Icon icon = platform::resourceIcon(id);
        ASSERT_FALSE(icon.isNull());
        // bestImage shows which stored picture would be used, and its size must equal the one
        // asked for: a 32 pixel picture standing in for 24 would fail.
        for (int edge : {16, 24, 32}) {
            // Drawn at that size, not scaled from another one.
            EXPECT_EQ(icon.bestImage(edge).size(), QSize(edge, edge));
            const QImage image = icon.render(edge);
            // Counts pixels that are at least half opaque. One is enough to pass; the check
            // catches a picture that has the right size but was drawn empty.
            int opaque = 0;
            for (int y = 0; y < edge; ++y)
                for (int x = 0; x < edge; ++x)
                    opaque += qAlpha(image.pixel(x, y)) >= 128;
            EXPECT_GT(opaque, 0);
        }
    }
    EXPECT_TRUE(platform::resourceIcon(platform::ResId::of(4242)).isNull());
    EXPECT_TRUE(platform::resourceIcon(platform::ResId::of("PAGE")).isNull());   // a bitmap
}

// Drawn at one size alone, every icon of the script gives the very pixels (and item bits) it
// gives at that size among the four; a size beyond the largest picture is held to it.
TEST(ResourceIcon, AnIconDrawnAtOneSizeAloneIsThatSizeOfTheFullIcon)
{
    // Counts the icons that were really compared. Null icons are skipped, so without the check
    // after the loop the test could pass having compared nothing.
    int icons = 0;
    for (const platform::PictureResource &picture : platform::resources().pictures()) {
        if (picture.type.compare(QLatin1String("ICON"), Qt::CaseInsensitive) != 0)
            continue;
        SCOPED_TRACE(picture.id.toString().toStdString());
        const Icon full = platform::resourceIcon(picture.id);
        for (int edge : {16, 24, 32, 48}) {
            const Icon alone = platform::resourceIcon(picture.id, edge);
            // An icon that cannot be drawn must be null both ways. The continue after it only
            // leaves this size; the same test after the loop skips the picture.
            ASSERT_EQ(alone.isNull(), full.isNull());
            if (full.isNull())
                continue;
            EXPECT_EQ(alone.render(edge), full.render(edge)) << edge;
        }
        if (full.isNull())
            continue;
        ++icons;
        // Asked for at the edge IconBits works with, the icon holds a single picture, and its
        // colour and mask bits must equal those taken from the full icon.
        const Icon alone = platform::resourceIcon(picture.id, platform::IconBits::kEdge);
        EXPECT_EQ(alone.images().size(), 1u);
        const platform::IconBits a = platform::IconBits::fromIcon(alone);
        const platform::IconBits b = platform::IconBits::fromIcon(full);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.mask, b.mask);
    }
    EXPECT_GT(icons, 10);
    // The drawing is only 2 units wide but is asked for at 100000 pixels, so the edge has to be
    // cut to kMaxImageEdge before a picture of that size is made.
    const Icon huge = Icon::fromSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2 2\">"
                                    "<rect width=\"2\" height=\"2\"/></svg>",
                                    100000);
    ASSERT_EQ(huge.images().size(), 1u);
    EXPECT_EQ(huge.images()[0].size(), QSize(Icon::kMaxImageEdge, Icon::kMaxImageEdge));
}

namespace {

TEST_F(IconExtractTest, AClassicProgramThatIsNotHereShowsItsInstalledCounterpart)
{
    installTheme();
    // Goes into a folder the theme's index lists, so the theme can find it by name. The fill
    // #0a0b0c is the colour (10, 11, 12) expected for WINHELP.EXE, which has no desktop entry
    // here.
    env.writeFile("data/icons/hicolor/scalable/apps/help-browser.svg",
                  QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
                             "<rect width=\"48\" height=\"48\" fill=\"#0a0b0c\"/></svg>"));
    const QRgb own = qRgb(210, 20, 30);
    const QString png = env.writeFile("pics/files.png", imageBytes(solidImage(32, own), "PNG"));
    // This entry is tied to the file manager by its category alone: neither its name nor its Exec
    // line mentions EXPLORER.
    env.writeFile("data/applications/qdtest-files.desktop",
                  ("[Desktop Entry]\nType=Application\nName=Files\nExec=true\nCategories=System;FileManager;\n"
                   "Icon=" + png + "\n").toUtf8());
    // The only text editor installed, so it answers for NOTEPAD and SYSEDIT, and for WORDPAD and
    // REGEDIT too, which have no closer match here.
    env.writeFile("data/applications/qdtest-edit.desktop",
                  "[Desktop Entry]\nType=Application\nName=Edit\nExec=true\nCategories=Utility;TextEditor;\n"
                  "Icon=qdtest-app\n");
    // The entry matches CALC.EXE, but its icon name leads nowhere, so the result is no icon and
    // not another program's picture.
    env.writeFile("data/applications/qdtest-calc.desktop",
                  "[Desktop Entry]\nType=Application\nName=Calc\nExec=true\nCategories=Utility;Calculator;\n"
                  "Icon=qdtest-not-there\n");
    // NoDisplay takes the entry out of the choice even though its category fits and its icon
    // exists in the theme.
    env.writeFile("data/applications/qdtest-hidden-game.desktop",
                  "[Desktop Entry]\nType=Application\nName=Cards\nExec=true\nCategories=Game;CardGame;\n"
                  "NoDisplay=true\nIcon=qdtest-app\n");

    struct Case {
        const char *file;
        int index;
        std::optional<QRgb> colour;   // nullopt: no icon
    };
    const Case cases[] = {
        {"EXPLORER.EXE", 1, own},                                   // an absolute icon path
        {"explorer", 0, own},
        {"C:\\WINDOWS\\NOTEPAD.EXE", 0, kThemeAppColour},           // a theme name
        {"SYSEDIT.EXE", 0, kThemeAppColour},
        {"/Program Files/Accessories/WORDPAD.EXE", 0, kThemeAppColour},   // no word processor
        {"REGEDIT.EXE", 0, kThemeAppColour},
        {"WINHELP.EXE", 0, qRgb(10, 11, 12)},
        {"CALC.EXE", 0, std::nullopt},                              // its icon is not in the theme
        {"SOL.EXE", 0, std::nullopt},                               // the only card game is hidden
        {"/Program Files/Accessories/MSPAINT.EXE", 0, std::nullopt},   // nothing installed
        {"NOTEPAD.EXE", -2, std::nullopt},                          // a resource id: not a counterpart's
        {"NOTEPAD2.EXE", 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ExtractedIcon r = ExtractIcon(c.file, c.index);
        // Stops on a mismatch, so the pixel check below only runs when an icon was found.
        ASSERT_EQ(r.found(), c.colour.has_value());
        if (c.colour)
            EXPECT_EQ(at32(r.icon).pixel(16, 16), *c.colour);
    }
    // The count is 1 although index 1 also gave an icon in the first case: a counterpart answers
    // with its one icon there too.
    EXPECT_EQ(ExtractIcon("EXPLORER.EXE", -1).count, 1);
}

}  // namespace

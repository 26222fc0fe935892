/*
 * Checks the icon cache file: its byte layout, when it is accepted or refused, and how its entries
 * reach the items of a bar. Most tests write a cache from red and blue pictures, then paint the
 * pictures green, so that the centre colour of a new item tells its source: red or blue came from
 * the cache, green was extracted again. An item finds its entry by ICFIndex, which WriteIconCache
 * hands out. The open file and the mark of a lasting refusal are shared through appState, so tests
 * call CloseIconCache before they put other bytes in place.
 */
#include "app/settings_store.h"
#include "launch/icon_cache.h"
#include "launch/item_icon.h"
#include "platform/shell/paths.h"
#include "tests/launch/icons/icon_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads a 16-bit number, low byte first. The casts to uchar matter where char is signed: 4224 is
// stored as 80 10 in hex, and a sign-extended 80 would set all the high bits.
uint16_t le16(const QByteArray &b, int at)
{
    return uint16_t(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

// Overwrites two bytes in place, low byte first as le16 reads them, so the size of the data stays
// the same.
void put16(QByteArray &b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// A text field of the header: the bytes before the first zero, and whether the rest is zero.
QByteArray field(const QByteArray &b, int at, int size, bool *restZero)
{
    const QByteArray f = b.mid(at, size);
    // For "alice" in 20 bytes, end is 5 and the 15 bytes from there on must all be zero. A field
    // with no zero at all sets restZero to false and is returned whole.
    const qsizetype end = f.indexOf('\0');
    *restZero = end >= 0 && f.mid(end).count('\0') == f.size() - end;
    return end < 0 ? f : f.left(end);
}

// Works on a copy, so the caller's good bytes can serve again. The field is zeroed first, or "bob"
// written over "alice" would read "bobce". The text must fit the field, since a longer one would
// run into what follows.
QByteArray withField(QByteArray b, int at, int size, const QByteArray &text)
{
    b.replace(at, size, QByteArray(size, '\0'));
    b.replace(at, text.size(), text);
    return b;
}

const QRgb kRed = qRgb(200, 0, 0);
const QRgb kBlue = qRgb(0, 0, 200);
const QRgb kGreen = qRgb(0, 200, 0);

}  // namespace

class IconCacheTest : public IconFixture {
protected:
    // Two programs with picture icons (red, blue) around a drive item, written to the cache;
    // afterwards the pictures are painted green so that a cached icon is told from an extracted
    // one.
    void writeCacheOfTwo()
    {
        redFile = pictureFile("red.png", kRed);
        blueFile = pictureFile("blue.png", kBlue);
        itemWith("/usr/bin/red-tool", redFile);
        BarItem *drive = itemWith("QORDRIVE C:");
        // A stale index on an item that gets no entry, so that the write can be seen to reset it.
        drive->ICFIndex = 7;
        itemWith("/usr/bin/blue-tool", blueFile);
        WriteIconCache(mainBar);
        // The repainting has to follow the write, and it reuses the file names, so the stored
        // paths now lead to green pictures.
        pictureFile("red.png", kGreen);
        pictureFile("blue.png", kGreen);
    }

    QString redFile;
    QString blueFile;
};

TEST_F(IconCacheTest, HeaderAndEntriesHaveTheirLayout)
{
    writeCacheOfTwo();
    const QByteArray b = cacheBytes();
    // Three items but two entries, as the drive item has none. An entry is 3 format bytes, 128
    // bytes of mask and 4096 bytes of colour, 4227 in all.
    ASSERT_EQ(b.size(), 296 + 2 * 4227);
    EXPECT_EQ(le16(b, 0), 9);
    EXPECT_EQ(b.mid(2, 8), QByteArray("QORBITM\0", 8));
    bool restZero = false;
    EXPECT_EQ(field(b, 10, 20, &restZero), "alice");
    EXPECT_TRUE(restZero);
    EXPECT_EQ(field(b, 30, 260, &restZero), platform::windowsDirectory().toUtf8());
    EXPECT_TRUE(restZero);
    EXPECT_EQ(le16(b, 290), 32);
    EXPECT_EQ(le16(b, 292), 32);
    // The image size counts mask and colour bits, 128 + 4096, without the 3 format bytes. Its two
    // bytes end the header at 296.
    EXPECT_EQ(le16(b, 294), 4224);

    const std::vector<BarItem *> &items = mainBar->Items;
    // Indexes count entries, not places on the bar: the third item gets entry 1 because the drive
    // item before it is skipped.
    EXPECT_EQ(items[0]->ICFIndex, 0);
    EXPECT_EQ(items[1]->ICFIndex, -1);   // the drive item
    EXPECT_EQ(items[2]->ICFIndex, 1);
    for (BarItem *item : {items[0], items[2]}) {
        // Entry 0 starts at 296, entry 1 at 296 + 4227 = 4523.
        const int at = 296 + item->ICFIndex * 4227;
        EXPECT_EQ(b.mid(at, 3), QByteArray("\x01\x04\x20", 3));
        EXPECT_EQ(b.mid(at + 3, 128),
                  QByteArray(reinterpret_cast<const char *>(item->MaskBits.data()), 128));
        EXPECT_EQ(b.mid(at + 131, 4096),
                  QByteArray(reinterpret_cast<const char *>(item->IconBits.data()), 4096));
    }
    EXPECT_EQ(centre(items[2]), kBlue);
}

TEST_F(IconCacheTest, ItemsReadTheirOwnEntriesAndTheFileIsClosedAfterwards)
{
    writeCacheOfTwo();
    // Entry 1 is asked for before entry 0, so the index and not the order of reading must decide
    // the position.
    BarItem *blue = itemWith("/usr/bin/blue-tool", blueFile, 0, 1);
    BarItem *red = itemWith("/usr/bin/red-tool", redFile, 0, 0);
    EXPECT_EQ(centre(blue), kBlue);
    EXPECT_EQ(centre(red), kRed);
    // The file stays open between items, so that each one need not open and check it again;
    // CloseIconCache ends this.
    EXPECT_NE(appState->iconCacheFile, nullptr);
    CloseIconCache();
    EXPECT_EQ(appState->iconCacheFile, nullptr);
    // No entry, or the cache switched off: the icon is extracted.
    EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, -1)), kGreen);
    appState->disableIconCache = 1;
    EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kGreen);
}

// The display format sets the sizes: S = planes x bits per pixel x 128.
TEST_F(IconCacheTest, SizesFollowTheDisplayFormat)
{
    struct Case {
        int bitsPixel;
        int imageSize;
        int stride;
    };
    // For 8 bits: 1 x 8 x 128 = 1024 bytes of colour, with 128 of mask 1152, with 3 format bytes a
    // stride of 1155.
    for (const Case c : {Case{8, 1152, 1155}, Case{16, 2176, 2179}, Case{32, 4224, 4227}}) {
        SCOPED_TRACE(c.bitsPixel);
        // The format has to be set before the items are made, because their icon bits are already
        // held in it before anything is written.
        appState->screenBitsPixel = c.bitsPixel;
        // The loop runs over a copy, since deleting takes items out of the bar's own list. Items
        // left from the round before would add entries in the old format.
        for (BarItem *item : std::vector<BarItem *>(mainBar->Items))
            DeleteFromBar(item, FALSE, FALSE);
        BarItem *first = itemWith("/usr/bin/a", pictureFile("a.png", kRed));
        itemWith("/usr/bin/b", pictureFile("b.png", kBlue));
        EXPECT_EQ(first->IconBits.size(), size_t(c.imageSize - 128));
        WriteIconCache(mainBar);
        const QByteArray b = cacheBytes();
        EXPECT_EQ(le16(b, 294), c.imageSize);
        EXPECT_EQ(b.size(), 296 + 2 * c.stride);
        EXPECT_EQ(uchar(b[296 + c.stride + 2]), c.bitsPixel);   // entry 1's bits per pixel
        EXPECT_EQ(iconCacheStride(), c.stride);
    }
}

TEST_F(IconCacheTest, QuietRefusalsExtractWithoutAMessage)
{
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> spoil;
    };
    // Each case breaks one condition on the header: 295 bytes is one short of it, and 2176 is the
    // image size of a 16-bit display where 4224 is wanted.
    const std::vector<Case> cases = {
        {"short header", [](QByteArray &b) { b.truncate(295); }},
        {"other display format", [](QByteArray &b) { put16(b, 294, 2176); }},
        {"other icon width", [](QByteArray &b) { put16(b, 290, 16); }},
        {"other icon height", [](QByteArray &b) { put16(b, 292, 48); }},
        {"version 8", [](QByteArray &b) { put16(b, 0, 8); }},
    };
    writeCacheOfTwo();
    const QByteArray good = cacheBytes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts again from the good bytes, so that one fault at a time is tested.
        QByteArray b = good;
        c.spoil(b);
        writeCacheBytes(b);
        ScriptedResponder responder;   // fails the test on any message box
        EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kGreen);
        EXPECT_EQ(appState->iconCacheFile, nullptr);
        // This mark would turn the cache off for the rest of the run and block the rewrite below;
        // a quiet refusal must leave it unset.
        EXPECT_FALSE(appState->iconCacheFailed);
        EXPECT_TRUE(responder.requests().empty());
    }
    // A quiet refusal does not stop the next rewrite.
    WriteIconCache(mainBar);
    EXPECT_EQ(le16(cacheBytes(), 294), 4224);
    EXPECT_GT(cacheBytes().size(), 296);
}

TEST_F(IconCacheTest, AFileWrittenOnAnotherDisplayIsRefusedWithoutAMessage)
{
    appState->screenBitsPixel = 16;
    itemWith("/usr/bin/red-tool", pictureFile("red.png", kRed));
    WriteIconCache(mainBar);
    pictureFile("red.png", kGreen);
    // The file now says 2176 bytes per image while this display needs 4224, so its entry cannot be
    // used although the index is valid.
    appState->screenBitsPixel = 32;
    ScriptedResponder responder;
    BarItem *item = itemWith("/usr/bin/red-tool", env.root() + "/red.png", 0, 0);
    EXPECT_EQ(centre(item), kGreen);
    // The extracted icon has the 4096 colour bytes of the present display, not the 2048 of the
    // file.
    EXPECT_EQ(item->IconBits.size(), 4096u);
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(IconCacheTest, AnotherUsersFileIsRefusedOnceAndLeftAloneUntilRestart)
{
    writeCacheOfTwo();
    const QByteArray theirs = withField(cacheBytes(), 10, 20, "bob");
    writeCacheBytes(theirs);

    ScriptedResponder responder;
    // One answer for two items: a second box would find none and fail the test.
    responder.answerMessageBox(IDOK);
    EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kGreen);
    EXPECT_EQ(centre(itemWith("/usr/bin/blue-tool", blueFile, 0, 1)), kGreen);   // no second warning
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].text,
              "QorDock could not use the cache file because the data\npath you have chosen is "
              "being used by user:\n[bob]\nand you are user:\n[alice]\n\nPlease set a unique data "
              "path in Preferences\nor delete the current QORDOCK.BCF file.");
    EXPECT_EQ(responder.requests()[0].flags & MB_ICONMASK, UINT(MB_ICONHAND));
    // The mark left by the first refusal is what keeps the second item quiet and the write below
    // from replacing the other user's file.
    EXPECT_TRUE(appState->iconCacheFailed);
    EXPECT_EQ(appState->iconCacheFile, nullptr);

    WriteIconCache(mainBar);
    EXPECT_EQ(cacheBytes(), theirs);
}

TEST_F(IconCacheTest, ForeignFilesAreUsedWhenWarningsAreIgnoredOrTheUserIsUnknown)
{
    writeCacheOfTwo();
    const QByteArray good = cacheBytes();
    struct Case {
        const char *what;
        QByteArray bytes;
        QString userName;
        BOOL ignore;
    };
    // With warnings ignored, neither name matters. An empty user name cannot be compared, so "bob"
    // passes. In the last case the stored directory is just a piece of ours, which is accepted
    // even with warnings on.
    const std::vector<Case> cases = {
        {"other user, ignored", withField(good, 10, 20, "bob"), "alice", 1},
        {"other installation, ignored", withField(good, 30, 260, "/etc/0123other"), "alice", 1},
        {"other user, no user name", withField(good, 10, 20, "bob"), "", 0},
        {"installation inside ours", withField(good, 30, 260, "/etc/"), "alice", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A file still open from the case before would go on serving entries, and the new header
        // would not be checked.
        CloseIconCache();
        writeCacheBytes(c.bytes);
        // Set before the item is made, because making it opens the file and compares the names.
        appState->userName = c.userName;
        appState->ignoreCacheWarning = c.ignore;
        ScriptedResponder responder;
        EXPECT_EQ(centre(itemWith("/usr/bin/blue-tool", blueFile, 0, 1)), kBlue);
        EXPECT_FALSE(appState->iconCacheFailed);
    }
}

TEST_F(IconCacheTest, AnotherInstallationsFileIsRefusedWithTheSecondWarning)
{
    writeCacheOfTwo();
    // The user name still matches, so the warning about another user cannot be the one that
    // appears.
    const QByteArray theirs = withField(cacheBytes(), 30, 260, "/etc/0123456789abcdef-other");
    writeCacheBytes(theirs);
    ScriptedResponder responder;
    responder.answerMessageBox(IDOK);
    EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kGreen);
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].text,
              "QorDock could not use the icon cache file currently\nspecified in Preferences.\n\n"
              "The existing icon cache file is being used by another\nversion of Windows installed "
              "in:\n/etc/0123456789abcdef-other\n\nPlease set a unique data path in Preferences\n"
              "or delete the current QORDOCK.BCF file.");
    EXPECT_EQ(responder.requests()[0].flags & MB_ICONMASK, UINT(MB_ICONHAND));
    EXPECT_TRUE(appState->iconCacheFailed);
    // As with another user's file, the refusal lasts and the write must leave the bytes alone.
    WriteIconCache(mainBar);
    EXPECT_EQ(cacheBytes(), theirs);
}

TEST_F(IconCacheTest, OnlyNineteenCharactersOfTheUserNameAreStoredAndCompared)
{
    // The field has 20 bytes and the last one is kept for the terminating zero, so the final "t"
    // is dropped.
    appState->userName = QStringLiteral("abcdefghijklmnopqrst");   // 20 characters
    writeCacheOfTwo();
    const QByteArray b = cacheBytes();
    EXPECT_EQ(b.mid(10, 20), QByteArray("abcdefghijklmnopqrs\0", 20));
    ScriptedResponder responder;
    // The comparison has to cut our name in the same way; 20 characters held against the stored 19
    // would refuse our own file.
    EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kRed);
    EXPECT_FALSE(appState->iconCacheFailed);
}

TEST_F(IconCacheTest, BrokenEntriesMakeThatItemExtractItsIcon)
{
    writeCacheOfTwo();
    const QByteArray good = cacheBytes();
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> spoil;
        int index;
    };
    // The first cut leaves entry 1 with 100 of its 4227 bytes, the second takes just its last
    // colour byte. The two large indexes test the arithmetic: 1000000 x 4227 is already beyond a
    // signed 32-bit number, and a wrapped offset could land inside the file.
    const std::vector<Case> cases = {
        {"entry cut short", [](QByteArray &b) { b.truncate(296 + 4227 + 100); }, 1},
        {"colour bits one byte short", [](QByteArray &b) { b.chop(1); }, 1},
        {"format bytes of another size", [](QByteArray &b) { b[296 + 4227 + 2] = 16; }, 1},
        {"garbage format bytes", [](QByteArray &b) { b.replace(296 + 4227, 3, "\xff\xff\xff"); }, 1},
        {"index past the end", [](QByteArray &) {}, 1000000},
        {"huge index", [](QByteArray &) {}, 0x7fffffff},
    };
    // The same damage is tried on both ways in, straight from the file and through the entries
    // read ahead.
    for (const bool ahead : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ahead ? ", read ahead" : ""));
            CloseIconCache();
            QByteArray b = good;
            c.spoil(b);
            writeCacheBytes(b);
            // An optional lets the read-ahead begin after the spoiled bytes are in place, and end
            // with the case.
            std::optional<IconCacheReadAhead> readAhead;
            if (ahead)
                readAhead.emplace(2);
            // Damage to entry 1 must cost entry 0 nothing: the header is still good and the file
            // remains in use.
            EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kRed);   // entry 0 intact
            BarItem *blue = itemWith("/usr/bin/blue-tool", blueFile, 0, c.index);
            EXPECT_EQ(centre(blue), kGreen);
            // The format must be that of the display again, even where the broken entry claimed 16
            // bits.
            EXPECT_EQ(blue->IconBits.size(), 4096u);
            EXPECT_EQ(blue->IconBitsPixel, 32);
        }
    }
}

// Entries read ahead give each item what the file gives it, in any order and for any
// number of items.
TEST_F(IconCacheTest, EntriesReadAheadAreThoseOfTheFile)
{
    writeCacheOfTwo();
    struct Case {
        const char *what;
        int readAhead;
        std::vector<int> indexes;
        std::vector<QRgb> expected;
    } cases[] = {
        {"in order", 2, {0, 1}, {kRed, kBlue}},
        {"the last first", 2, {1, 0}, {kBlue, kRed}},
        {"one entry for two items", 2, {0, 0, 1, 1}, {kRed, kRed, kBlue, kBlue}},
        {"more than is read ahead", 1, {0, 1}, {kRed, kBlue}},
        {"more wanted than the file holds", 500, {1, 0, 2}, {kBlue, kRed, kGreen}},
        {"nothing read ahead", 0, {1, 0}, {kBlue, kRed}},
    };
    // The file holds entries 0 and 1. Index 2 therefore falls back to the picture, which is green
    // by now, and an entry beyond the number read ahead has to come from the file itself.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CloseIconCache();
        IconCacheReadAhead readAhead(c.readAhead);
        for (size_t i = 0; i < c.indexes.size(); ++i) {
            // An item expected to be green takes the red picture's path, since that file was
            // repainted.
            BarItem *item = itemWith(c.expected[i] == kBlue ? "/usr/bin/blue-tool" : "/usr/bin/red-tool",
                                     c.expected[i] == kBlue ? blueFile : redFile, 0, c.indexes[i]);
            EXPECT_EQ(centre(item), c.expected[i]) << "item " << i;
            EXPECT_EQ(item->IconBits.size(), 4096u);
            EXPECT_EQ(item->MaskBits.size(), 128u);
            EXPECT_EQ(item->IconPlanes, 1);
            EXPECT_EQ(item->IconBitsPixel, 32);
        }
    }
}

// A file closed and written again while a read-ahead lives is read as it is now.
TEST_F(IconCacheTest, ARewrittenFileIsNotAnsweredFromWhatWasReadAhead)
{
    writeCacheOfTwo();
    const QByteArray before = cacheBytes();
    IconCacheReadAhead readAhead(2);
    EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kRed);
    // Closing has to drop what was read ahead as well, or entry 1 would still be blue below.
    CloseIconCache();
    QByteArray after = before;
    // The size stays the same, so the length of the file gives no hint of the change.
    after.replace(296 + 4227, 4227, before.mid(296, 4227));   // entry 1 is now red too
    writeCacheBytes(after);
    // Red can come only from the new bytes: blue would be the old entry and green an extraction.
    EXPECT_EQ(centre(itemWith("/usr/bin/blue-tool", blueFile, 0, 1)), kRed);
}

// Whether a descriptor of this process has the file open.
bool processHasOpen(const QString &path)
{
    // The links under /proc/self/fd name the resolved path, so the path must be resolved too
    // before the two are compared.
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

// Entries read before the settings are loaded are used only when the file the items open is
// the very file that was read, unchanged since.
TEST_F(IconCacheTest, EntriesReadBeforeTheSettingsAreThoseOfTheFileTheItemsOpen)
{
    writeCacheOfTwo();
    const QByteArray twoColours = cacheBytes();
    // Same size and same header as the first file, with entry 1 a copy of entry 0; the colour of
    // the second item then tells which contents were used.
    QByteArray allRed = twoColours;
    allRed.replace(296 + 4227, 4227, twoColours.mid(296, 4227));
    const QString path = cachePath();
    const auto named = [path](int entries) {
        return [path, entries] { return IconCachePrefetch::Location{path, entries}; };
    };
    struct Case {
        const char *what;
        std::function<IconCachePrefetch::Location()> locate;
        bool opensIt;                       // the early read opens the file before `meanwhile`
        std::function<void()> meanwhile;
        // The colour expected from entry 1. It is never green: where the early entries cannot be
        // used, the item must still get its icon from the file.
        QRgb second;
    };
    const std::vector<Case> cases = {
        {"the same file", named(2), true, [] {}, kBlue},
        {"fewer entries than items", named(1), true, [] {}, kBlue},
        {"more entries than the file holds", named(50), true, [] {}, kBlue},
        {"replaced by another file", named(2), true,
         [&] {
             QFile next(path + ".next");
             ASSERT_TRUE(next.open(QIODevice::WriteOnly));
             next.write(allRed);
             next.close();
             // The rename gives the path to a new file, while the descriptor opened early still
             // leads to the old one with its blue entry. Path and size agree, so they cannot be
             // enough to accept the early entries.
             ASSERT_EQ(::rename(QFile::encodeName(next.fileName()).constData(),
                                QFile::encodeName(path).constData()), 0);
         },
         kRed},
        {"written again in place after the cache was closed", named(2), true,
         [&] {
             // Here the path stays and the contents change after the close, so entries read before
             // the close must not be used.
             CloseIconCache();
             writeCacheBytes(allRed);
         },
         kRed},
        {"naming no file", [] { return IconCachePrefetch::Location{}; }, false, [] {}, kBlue},
        {"naming a missing file", [path] { return IconCachePrefetch::Location{path + ".none", 2}; },
         false, [] {}, kBlue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CloseIconCache();
        writeCacheBytes(twoColours);
        IconCachePrefetch early(c.locate);
        if (c.opensIt) {
            // Waits up to 5000 times 1 ms for the early read to open the file. A change made
            // before that would simply be what it reads, and the case would show nothing.
            for (int i = 0; i < 5000 && !processHasOpen(path); ++i)
                QThread::msleep(1);
            ASSERT_TRUE(processHasOpen(path));
        }
        c.meanwhile();
        // Created after the early read and after the change, which makes this the moment when the
        // early entries may be taken over or must be dropped.
        IconCacheReadAhead readAhead(2);
        EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kRed);
        BarItem *second = itemWith("/usr/bin/blue-tool", blueFile, 0, 1);
        EXPECT_EQ(centre(second), c.second);
        EXPECT_EQ(second->IconBits.size(), 4096u);
    }
}

TEST_F(IconCacheTest, AnUnusableDataFolderGivesExtractedIconsAndNoEntries)
{
    writeCacheOfTwo();   // an old file elsewhere must not be pointed into
    appState->dataPath = env.root() + "/no/such/folder/";
    // Stale indexes again: after a failed write they must be reset, or they would point at entries
    // that were not written.
    for (BarItem *item : mainBar->Items)
        item->ICFIndex = 3;
    WriteIconCache(mainBar);
    for (BarItem *item : mainBar->Items)
        EXPECT_EQ(item->ICFIndex, -1);
    // Index 0 exists in the old file, but that file is not in the data folder now set, so the
    // picture is used.
    EXPECT_EQ(centre(itemWith("/usr/bin/red-tool", redFile, 0, 0)), kGreen);
}

TEST_F(IconCacheTest, NoDataFolderYetMeansNoCacheFileAnywhere)
{
    const QString before = QDir::currentPath();
    // With an empty data path the bare file name would be relative to the current directory, so
    // the test moves to its own folder and looks for a stray file there.
    ASSERT_TRUE(QDir::setCurrent(env.root()));
    appState->dataPath.clear();
    for (BarItem *item : mainBar->Items)
        item->ICFIndex = 3;
    WriteIconCache(mainBar);
    OpenIconCache();
    EXPECT_EQ(appState->iconCacheFile, nullptr);
    EXPECT_FALSE(QFile::exists(env.root() + "/QORDOCK.BCF"));
    for (BarItem *item : mainBar->Items)
        EXPECT_EQ(item->ICFIndex, -1);
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);
}

TEST_F(IconCacheTest, HeaderParsesWhatItWrites)
{
    const IconCacheHeader h = IconCacheHeader::current();
    const QByteArray b = h.toBytes();
    ASSERT_EQ(b.size(), 296);
    const std::optional<IconCacheHeader> back = IconCacheHeader::parse(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userName, "alice");
    EXPECT_EQ(back->windowsDir, platform::windowsDirectory().toUtf8());
    EXPECT_EQ(back->imageSize, 4224);
    EXPECT_FALSE(IconCacheHeader::parse(b.left(295)));
    // Text fields without a terminating zero end with their field.
    QByteArray full = b;
    // Twenty bytes without a zero: parsing has to stop at the end of the field and not run on into
    // the directory, which starts at byte 30.
    full.replace(10, 20, QByteArray(20, 'x'));
    EXPECT_EQ(IconCacheHeader::parse(full)->userName, QByteArray(20, 'x'));
}

TEST_F(IconCacheTest, SavingAndLoadingTheBarTakesTheIconsFromTheCache)
{
    redFile = pictureFile("red.png", kRed);
    blueFile = pictureFile("blue.png", kBlue);
    itemWith("/usr/bin/red-tool", redFile);
    itemWith("QORDRIVE C:");
    itemWith("/usr/bin/blue-tool", blueFile);
    saveAll(FALSE, TRUE);
    ASSERT_EQ(cacheBytes().size(), 296 + 2 * 4227);
    pictureFile("red.png", kGreen);
    pictureFile("blue.png", kGreen);

    // Goes over a copy because deleting changes the list. The items made by loading must be new
    // ones, not these with their icons still in memory.
    for (BarItem *item : std::vector<BarItem *>(mainBar->Items))
        DeleteFromBar(item, FALSE, FALSE);
    loadSettings();
    CloseIconCache();
    std::vector<QRgb> colours;
    // The drive item has no entry, so its colour says nothing about the cache.
    for (const BarItem *item : mainBar->Items)
        if (!item->TheApp.contains("QORDRIVE"))
            colours.push_back(centre(item));
    // Neither colour is green, so the indexes came back with the settings, and the drive item
    // between the two did not shift them.
    EXPECT_EQ(colours, (std::vector<QRgb>{kRed, kBlue}));

    // With the cache switched off nothing is rewritten.
    const QByteArray before = cacheBytes();
    appState->disableIconCache = 1;
    // A third item with an icon would make the file 4227 bytes longer if it were written again.
    itemWith("/usr/bin/other", redFile);
    saveAll(FALSE, TRUE);
    EXPECT_EQ(cacheBytes(), before);
}

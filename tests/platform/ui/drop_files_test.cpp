// Drops: what a drag's data gives (files, web pages), the drop-handle queries, and the
// WM_DROPFILES a window that accepts drops receives once the drop is over.
#include "platform/ui/drop_files.h"
#include "tests/platform/ui/window_fixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;
using namespace uitest;

namespace {

// Writes the low byte first whatever the host's byte order, so "h" (0x0068) becomes 68 00. The
// optional mark is FF FE.
QByteArray utf16le(const QString &text, bool bom)
{
    QByteArray out = bom ? QByteArray("\xff\xfe", 2) : QByteArray();
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// One drag: fill puts the formats into empty data, and files and pages are what must come out.
// Whether the result counts as empty is derived from those two and needs no field.
struct ContentCase {
    const char *what;
    std::function<void(QMimeData &)> fill;
    QStringList files;
    std::vector<DroppedPage> pages;
};

TEST(DropContents, WhatADragGives)
{
    // Two of the rows differ by white space alone: an address in plain text may have it around the
    // outside, where it is trimmed, but a space within means the text is no address and gives no
    // page.
    const ContentCase cases[] = {
        {"file manager uri-list, in order",
         [](QMimeData &m) {
             // The order is the drag's own, not sorted, and a folder keeps its trailing slash.
             m.setUrls({QUrl::fromLocalFile("/home/u/b file.txt"), QUrl::fromLocalFile("/home/u/a"),
                        QUrl::fromLocalFile("/home/u/Folder/")});
         },
         {"/home/u/b file.txt", "/home/u/a", "/home/u/Folder/"},
         {}},
        {"browser link: x-moz-url in UTF-16 with its title, uri-list too",
         [](QMimeData &m) {
             // Both formats name the same page. One page must come out, with the title, which the
             // uri-list cannot supply.
             m.setData("text/x-moz-url", utf16le("https://example.org/p?q=1\nExample Page", false));
             m.setUrls({QUrl("https://example.org/p?q=1")});
         },
         {},
         {{"https://example.org/p?q=1", "Example Page"}}},
        {"x-moz-url alone, with a byte-order mark, two links",
         [](QMimeData &m) {
             // Lines alternate between address and title, so four lines make two pages. The
             // byte-order mark must not end up in the first address.
             m.setData("text/x-moz-url",
                       utf16le("http://a.example/\nA\nhttps://b.example/x\nB title", true));
         },
         {},
         {{"http://a.example/", "A"}, {"https://b.example/x", "B title"}}},
        {"x-moz-url in UTF-8 from other programs",
         [](QMimeData &m) { m.setData("text/x-moz-url", "https://example.org/\nTitle"); },
         {},
         {{"https://example.org/", "Title"}}},
        {"_NETSCAPE_URL in UTF-8, with a uri-list",
         [](QMimeData &m) {
             // The bytes C3 A9 are one accented letter in UTF-8. Reading them as Latin-1 would
             // give two characters and a wrong title.
             m.setData("_NETSCAPE_URL", "https://example.org/n\nNetscape \xc3\xa9");
             m.setUrls({QUrl("https://example.org/n")});
         },
         {},
         {{"https://example.org/n", QString::fromUtf8("Netscape \xc3\xa9")}}},
        {"a plain http address as text",
         [](QMimeData &m) { m.setText("  https://example.org/a b  "); },
         {},
         {}},
        {"a plain address without spaces",
         [](QMimeData &m) { m.setText("https://example.org/page\n"); },
         {},
         {{"https://example.org/page", ""}}},
        {"other schemes and plain words are nothing to drop",
         [](QMimeData &m) {
             // Of web addresses, those with http or https appear as pages in this table; these
             // three schemes give neither a file nor a page.
             m.setUrls({QUrl("ftp://example.org/f"), QUrl("javascript:alert(1)"), QUrl("mailto:a@b.c")});
         },
         {},
         {}},
        {"text that is no address", [](QMimeData &m) { m.setText("just words"); }, {}, {}},
        {"files and pages together, the same page once",
         [](QMimeData &m) {
             // The address listed twice gives one page, and its title is empty because a uri-list
             // has none.
             m.setUrls({QUrl::fromLocalFile("/x/y"), QUrl("https://e.example/"), QUrl("https://e.example/")});
         },
         {"/x/y"},
         {{"https://e.example/", ""}}},
    };
    for (const ContentCase &c : cases) {
        QMimeData data;
        c.fill(data);
        const DropContents got = dropContentsOf(data);
        EXPECT_EQ(got.files, c.files) << c.what;
        EXPECT_EQ(got.pages, c.pages) << c.what;
        EXPECT_EQ(got.empty(), c.files.isEmpty() && c.pages.empty()) << c.what;
    }
}

TEST(DropHandle, QueriesAnswerLikeTheShellsDropHandles)
{
    // "/d/" and 600 letters make 603 characters, longer than the 500 used as a buffer size below.
    const QString longName = "/d/" + QString(600, 'n');
    DropFiles drop({{"/a/one", longName}, {{"https://e.example/", "E"}}}, POINT{7, 9}, true, true);
    // The count covers the two files and leaves out the page, which DragQueryPage counts on its
    // own. With a null buffer and a real index, the call gives the full length of the name
    // instead.
    EXPECT_EQ(DragQueryFile(&drop, kDropQueryCount, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(&drop, 1, nullptr, 0), 603u);
    QString name;
    // The result is the number of characters copied, so a result equal to the buffer size tells
    // the caller that the name may be cut. No place is set aside for a terminator: all 500 are
    // text.
    EXPECT_EQ(DragQueryFile(&drop, 1, &name, 500), 500u) << "a cut name says so";
    EXPECT_EQ(name, longName.left(500));
    EXPECT_EQ(DragQueryFile(&drop, 0, &name, 500), 6u);
    EXPECT_EQ(name, "/a/one");
    // Valid indexes are 0 and 1. One past the end gives 0 rather than a failure of its own.
    EXPECT_EQ(DragQueryFile(&drop, 2, &name, 500), 0u);
    POINT p;
    EXPECT_EQ(DragQueryPoint(&drop, &p), TRUE);
    EXPECT_EQ(p, (POINT{7, 9}));
    EXPECT_EQ(DragQueryControl(&drop), TRUE);
    DroppedPage page;
    EXPECT_EQ(DragQueryPage(&drop, kDropQueryCount, nullptr), 1u);
    EXPECT_EQ(DragQueryPage(&drop, 0, &page), 1u);
    EXPECT_EQ(page.title, "E");
    EXPECT_EQ(DragQueryPage(&drop, 1, &page), 0u);

    // Finishing marks the handle, and the count is 0 from then on even though the object and its
    // contents still exist. A null handle answers the same way.
    DragFinish(&drop);
    EXPECT_TRUE(drop.finished);
    EXPECT_EQ(DragQueryFile(&drop, kDropQueryCount, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryFile(nullptr, kDropQueryCount, nullptr, 0), 0u);
}

class DropWindow : public RecordingWindow {
public:
    struct Seen {
        DropContents contents;
        POINT point;
        bool inClient;
        bool control;
    };
    std::vector<Seen> drops;
    LRESULT OnDropFiles(DropFiles *drop) override
    {
        // Everything is copied out before DragFinish, because the handle belongs to this call and
        // its queries give nothing once it is finished.
        drops.push_back({drop->contents, drop->point, drop->inClient, drop->control});
        DragFinish(drop);
        return 1;
    }
};

class WindowDrops : public ::testing::Test {
protected:
    // The window is 200 x 150. A failed assertion here keeps the test body from running on a
    // window that was never made.
    void SetUp() override { ASSERT_TRUE(makeShown(w, RECT{100, 100, 300, 250})); }
    void TearDown() override { w.DestroyWindow(); }

    // A drop at a client point, as Qt hands it to the widget that accepts drops.
    bool dropAt(QPoint client, Qt::DropActions actions, Qt::KeyboardModifiers mods,
                const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // The events go to the outer widget, so the client point has to be moved by the width of
        // the frame and caption first.
        const QPoint at = w.clientWidget()->mapTo(w.widget(), client);
        // Qt announces a drag before it drops, so the window sees the same order here. The answer
        // to this event is not looked at.
        QDragEnterEvent enter(at, actions, &data, Qt::NoButton, mods);
        QApplication::sendEvent(w.widget(), &enter);
        QDropEvent event(QPointF(at), actions, &data, Qt::NoButton, mods);
        // Starts out refused, so the result below is true when the window itself accepted the
        // drop.
        event.ignore();
        QApplication::sendEvent(w.widget(), &event);
        // The data ends with this function while the window's message comes later, so whatever the
        // message needs must have been read during the drop event.
        return event.isAccepted();
    }

    DropWindow w;
};

TEST_F(WindowDrops, AWindowTakesDropsOnlyOnceItAcceptsThem)
{
    EXPECT_FALSE(w.widget()->acceptDrops());
    w.DragAcceptFiles(TRUE);
    EXPECT_TRUE(w.widget()->acceptDrops());
    w.DragAcceptFiles(FALSE);
    EXPECT_FALSE(w.widget()->acceptDrops());
}

TEST_F(WindowDrops, ADropArrivesAfterwardsWithItsClientPointAndControlState)
{
    w.DragAcceptFiles(TRUE);
    ASSERT_TRUE(dropAt(QPoint(10, 20), Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier,
                       {QUrl::fromLocalFile("/tmp/a"), QUrl("https://e.example/")}));
    EXPECT_TRUE(w.drops.empty()) << "not while the drag source waits";
    // The drop was accepted inside sendEvent but its message is still waiting, and running the
    // event loop delivers it.
    ASSERT_TRUE(waitFor([&] { return !w.drops.empty(); }));
    ASSERT_EQ(w.drops.size(), 1u);
    EXPECT_EQ(w.drops[0].contents.files, QStringList{"/tmp/a"});
    ASSERT_EQ(w.drops[0].contents.pages.size(), 1u);
    EXPECT_EQ(w.drops[0].point, (POINT{10, 20}));
    EXPECT_TRUE(w.drops[0].inClient);
    EXPECT_TRUE(w.drops[0].control);

    // Ten pixels above the client area. The point is still given in client coordinates, so y stays
    // negative and inClient tells the two cases apart.
    ASSERT_TRUE(dropAt(QPoint(5, -10), Qt::LinkAction, Qt::NoModifier, {QUrl::fromLocalFile("/tmp/b")}));
    ASSERT_TRUE(waitFor([&] { return w.drops.size() == 2; }));
    EXPECT_EQ(w.drops[1].point, (POINT{5, -10}));
    EXPECT_FALSE(w.drops[1].inClient) << "on the caption";
    EXPECT_FALSE(w.drops[1].control);
}

TEST_F(WindowDrops, MovesAndDataWithNothingToDropAreRefused)
{
    w.DragAcceptFiles(TRUE);
    EXPECT_FALSE(dropAt(QPoint(10, 20), Qt::MoveAction, Qt::NoModifier, {QUrl::fromLocalFile("/tmp/a")}))
        << "a file is never taken away from where it was";
    // Here the action would do, but an ftp address leaves nothing to drop.
    EXPECT_FALSE(dropAt(QPoint(10, 20), Qt::CopyAction, Qt::NoModifier, {QUrl("ftp://e.example/")}));
    // Delivery is delayed, so the loop has to run for a while before an empty list proves
    // anything.
    spin(100);
    EXPECT_TRUE(w.drops.empty());
}

TEST_F(WindowDrops, AWindowGoneBeforeTheDropIsHandledGetsNothing)
{
    w.DragAcceptFiles(TRUE);
    ASSERT_TRUE(dropAt(QPoint(10, 20), Qt::CopyAction, Qt::NoModifier, {QUrl::fromLocalFile("/tmp/a")}));
    // Destroyed between acceptance and delivery: the waiting message must neither reach the window
    // nor keep it alive.
    w.DestroyWindow();
    spin(100);
    EXPECT_TRUE(w.drops.empty());
}

}  // namespace

// Files, folders, shortcuts and pages dropped on a bar: the items they become, where they go,
// Ctrl drops, drops on items, popup bars, and what is saved.
#include "tests/bar/drop/bar_drop_fixture.h"

#include "bar/bar_drop.h"
#include "bar/popup_bars.h"
#include "launch/launch_notice.h"
#include "platform/gdi/bitmap.h"
#include "tests/platform/shell/launch/launch_test_support.h"

#include <QBuffer>
#include <QImage>

using namespace droptest;
using namespace platform;

namespace {

// Delivers drops to the main bar or a popup bar and checks the items that result, or the
// background, launch or message that takes their place. Most tests write real files below the
// temporary root, send them through the fixture's WM_DROPFILES helper and then read the bar's
// items and the saved item count. A drop lands on an empty spot unless a test gives a point.
// Message box answers are queued before the drop that raises the boxes, and the order of the
// recorded requests is part of what is checked.
class BarDrop : public BarDropTest {};

TEST_F(BarDrop, ThreeFilesGoInOrderIntoTheGroupShownWhenTheDropBegan)
{
    BarItem *shownGroup = bartest::addGroup(bar(), 2, "Work");
    bar()->ShowGroup(2);
    const QString first = program("drop/first");
    const QString tools = folder("drop/Tools");
    const QString inTools = program("drop/Tools/runner.sh");
    // Both a.b and xyz have names of exactly three characters, so they fall just short of the
    // length a folder entry needs.
    env.writeFile("drop/Tools/a.b", "three characters: never added");
    program("drop/Tools/xyz");
    const QString nested = program("drop/Tools/Nested/deep-tool");
    const QString last = program("drop/last.EXE");

    EXPECT_EQ(dropFiles({first, tools, last}), 1);

    EXPECT_EQ(bar()->CurrentGroup, 2);
    // The Work item belongs to the main group, so only the dropped entries are in group 2.
    const std::vector<BarItem *> added = itemsOf(bar(), 2);
    ASSERT_EQ(namesOf(added), (QStringList{"first", "Tools", "last"}));
    BarItem *toolsGroup = added[1];
    EXPECT_EQ(toolsGroup->TheApp, "QORGROUP");
    EXPECT_EQ(toolsGroup->Kind, ToolKind::Group);
    // The folder gets a new group number above the 2 already in use.
    ASSERT_GT(toolsGroup->Group, shownGroup->Group);
    // The folder's entries of more than three characters, sub-folders as groups of their own.
    const std::vector<BarItem *> inside = itemsOf(bar(), toolsGroup->Group);
    // The extension is left out of the name, so runner.sh becomes "runner", just as last.EXE
    // became "last" above.
    ASSERT_EQ(namesOf(inside), (QStringList{"Nested", "runner"}));
    EXPECT_EQ(inside[1]->TheApp, inTools);
    const std::vector<BarItem *> deeper = itemsOf(bar(), inside[0]->Group);
    ASSERT_EQ(deeper.size(), 1u);
    EXPECT_EQ(deeper[0]->TheApp, nested);
    // Bar order is drop order, each folder's contents right after its group item.
    EXPECT_EQ(bar()->Items.back(), added[2]);

    // Files dropped directly and a file found inside the folder must get the same field values.
    for (BarItem *item : {added[0], added[2], inside[1]}) {
        SCOPED_TRACE(item->TheApp.toStdString());
        // The start folder is the path up to its last slash, so a file at drop/first starts in
        // drop.
        EXPECT_EQ(item->StartupPath, item->TheApp.left(item->TheApp.lastIndexOf('/')));
        EXPECT_EQ(item->CommandLine, "");
        EXPECT_EQ(item->IconPath, item->TheApp);
        EXPECT_EQ(item->IconIndex, 0);
        EXPECT_EQ(item->ShowState, 1);
        EXPECT_EQ(item->Group, 0);
        EXPECT_EQ(item->Priority, 0x20u);
        EXPECT_EQ(item->ShowAlways, 0);
        EXPECT_EQ(item->PAlways, 0);
        EXPECT_EQ(item->NewVDM, 0);
        EXPECT_EQ(item->Kind, ToolKind::Program);
    }
    // The saved count takes in nested items too: Work, first, Tools, Nested, deep-tool, runner and
    // last make seven.
    EXPECT_EQ(savedItemCount(), int(bar()->Items.size()));
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(BarDrop, AProgramIsNamedByItsDesktopEntry)
{
    const QString tool = program("bin/qd-drop-tool");
    // The fixture points this variable at a folder without entries, so it has to be redirected
    // before the drop for the entry to be found.
    env.set("XDG_DATA_DIRS", env.root() + "/share");
    env.writeFile("share/applications/qd-drop-tool.desktop",
                  ("[Desktop Entry]\nType=Application\nName=Drop Tool\nExec=" + tool + " %F\n").toUtf8());
    dropFiles({tool});
    ASSERT_EQ(bar()->Items.size(), 1u);
    // The name comes from the entry's Name line, not from the file name qd-drop-tool.
    EXPECT_EQ(bar()->Items[0]->Name, "Drop Tool");
}

TEST_F(BarDrop, ControlSetsTheBackgroundOfAllBarsAndAddsNothing)
{
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(qRgb(200, 10, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "BMP");
    // Both pictures hold the same bytes, so only the stored path can tell which of them was taken.
    const QString other = env.writeFile("pictures/other.bmp", bytes);
    const QString picture = env.writeFile("pictures/tile.bmp", bytes);
    // Opening the popup bar adds a group item to the main bar, so this must come before the items
    // are counted.
    BarWindow *popup = addPopupBarFor(4);
    const int before = int(bar()->Items.size());

    EXPECT_EQ(drop(bar(), Drop{{other, picture}, {}, true}), 1);

    EXPECT_EQ(int(bar()->Items.size()), before);
    EXPECT_EQ(bar()->Background, picture) << "the last dropped picture wins";
    ASSERT_NE(bar()->BackgroundBitmap, nullptr);
    EXPECT_EQ(bar()->BackgroundWidth, 2);
    // A popup bar tiles the main bar's picture.
    popup->Invalidate(TRUE);
    popup->UpdateWindow();
    // The mask drops the top byte, so only red, green and blue are compared.
    EXPECT_EQ(popup->surface().pixel(1, 1) & 0xFFFFFF, qRgb(200, 10, 10) & 0xFFFFFF);
    const auto stored = apptest::userValue("Background");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, picture.toUtf8());
}

TEST_F(BarDrop, FilesDroppedOnAnItemGoToItsProgramAndBecomeNoItems)
{
    const QString recorder = launchtest::writeRecorder(env, "bin/viewer", env.root() + "/viewer.out");
    BarItem *viewer = bartest::addItem(bar(), recorder);
    // The group is shown before ItemRect is read, because the drop point is worked out from that
    // rectangle.
    bar()->ShowGroup(0);
    const QString a = env.writeFile("docs/A.TXT", "a");
    const QString b = env.writeFile("docs/B two.TXT", "b");
    // Cleared first, so that finding it set afterwards can be put down to this drop.
    setClockNotice(false);
    const POINT centre{(viewer->ItemRect.left + viewer->ItemRect.right) / 2,
                       (viewer->ItemRect.top + viewer->ItemRect.bottom) / 2};

    EXPECT_EQ(drop(bar(), Drop{{a, b}, {}, false, centre}), 1);

    // The program runs on its own, so the test waits for its record. The space in "B two.TXT" must
    // not split that path into two arguments.
    EXPECT_EQ(launchtest::argsOf(launchtest::waitForRecord(env.root() + "/viewer.out")),
              (QStringList{a, b}));
    EXPECT_TRUE(clockNotice());
    EXPECT_EQ(bar()->Items.size(), 1u);
}

TEST_F(BarDrop, APageLandsInTheMainGroupWhateverGroupIsShown)
{
    bartest::addGroup(bar(), 3, "Other");
    bar()->ShowGroup(3);

    // One drop carries two pages, the second without a title.
    drop(bar(), Drop{{}, {{"https://example.org/a?b=c", "Example page"}, {"http://example.net/", ""}}});

    EXPECT_EQ(bar()->CurrentGroup, 3);
    const std::vector<BarItem *> pages = itemsOf(bar(), 0);
    ASSERT_EQ(pages.size(), 3u);   // the group item, then the two pages
    EXPECT_EQ(pages[1]->TheApp, "QORURL");
    EXPECT_EQ(pages[1]->Kind, ToolKind::Program);
    // TheApp holds only the marker QORURL; the address itself is kept in CommandLine, inside
    // double quotes.
    EXPECT_EQ(pages[1]->CommandLine, "\"https://example.org/a?b=c\"");
    EXPECT_EQ(pages[1]->Name, "Example page");
    EXPECT_EQ(pages[1]->ShowState, 1);
    EXPECT_EQ(pages[1]->Priority, 0x20u);
    EXPECT_EQ(pages[2]->Name, "http://example.net/") << "a page without a title is named by its address";
    EXPECT_EQ(pages[1]->Shown, 0) << "not shown while another group is";
    EXPECT_EQ(savedItemCount(), 3);
}

TEST_F(BarDrop, APageDroppedOnAPopupBarGoesToTheMainBar)
{
    BarWindow *popup = addPopupBarFor(5);
    drop(popup, Drop{{}, {{"https://example.org/", "Example"}}});
    EXPECT_TRUE(popup->Items.empty());
    // The two are the popup's group item and the new page, which is neither placed in group 5 nor
    // shown on the popup bar.
    ASSERT_EQ(itemsOf(bar(), 0).size(), 2u);
    EXPECT_EQ(itemsOf(bar(), 0)[1]->Name, "Example");
}

TEST_F(BarDrop, PageTitlesAreCutToWhatIsKeptAndLongAddressesRefused)
{
    // 450 characters of three bytes make 1350 bytes. The cut falls between characters: 166 of them
    // take 498 bytes, and one more would reach 501.
    const QString longTitle = QString(450, QChar(0x4E2D));   // three bytes each
    BarItem *page = AddPageItem("\"https://example.org/\"", longTitle);
    ASSERT_NE(page, nullptr);
    EXPECT_LE(page->Name.toUtf8().size(), 500);
    EXPECT_TRUE(longTitle.startsWith(page->Name));
    EXPECT_EQ(page->Name.size(), 500 / 3);
    // 401 single-byte characters would fit into 500 bytes, so this cut to 400 comes from a
    // separate limit on the number of characters.
    EXPECT_EQ(AddPageItem("x", QString(401, 'a'))->Name.size(), 400);

    responder.answerMessageBox(IDOK);
    // With its quotes the address is 512 bytes long. Unlike a title it is not shortened: no item
    // is made and a message says why.
    const QString address = "\"https://example.org/" + QString(490, 'p') + "\"";
    EXPECT_EQ(AddPageItem(address, "too long"), nullptr);
    ASSERT_EQ(responder.messageTexts().size(), 1u);
    EXPECT_TRUE(responder.messageTexts()[0].contains("longer than 500 bytes"));
}

// ---------------------------------------------------------------- shortcuts

TEST_F(BarDrop, AProgramShortcutGivesItsFields)
{
    const QString editor = program("bin/editor");
    const QString link = env.writeFile(
        "links/My Editor.desktop",
        ("[Desktop Entry]\nType=Application\nName=Editor\nExec=" + editor
         + " --new \"two words\"\nPath=/srv/work\nIcon=accessories-text-editor\n")
            .toUtf8());
    dropFiles({link});
    ASSERT_EQ(bar()->Items.size(), 1u);
    const BarItem *item = bar()->Items[0];
    EXPECT_EQ(item->TheApp, editor);
    EXPECT_EQ(item->StartupPath, "/srv/work");
    // The arguments are quoted anew: "two words" comes back in single quotes, while --new needs
    // none.
    EXPECT_EQ(item->CommandLine, "--new 'two words'");
    EXPECT_EQ(item->IconPath, "accessories-text-editor");
    // The item is named after the shortcut's file, My Editor.desktop, and not after its Name line.
    EXPECT_EQ(item->Name, "My Editor");
    EXPECT_EQ(savedItemCount(), 1);
}

TEST_F(BarDrop, AShortcutWithoutATargetOrToAFolderIsKeptAsAPrivateCopy)
{
    // There is neither an Exec nor a URL line here, so the entry has nothing to point at.
    const QByteArray noTarget = "[Desktop Entry]\nType=Application\nName=Nothing\nIcon=folder\n";
    const QString folderTarget = folder("some folder");
    const QByteArray toFolder = "[Desktop Entry]\nType=Link\nName=Folder\nURL=file://"
        + folderTarget.toUtf8() + "\n";
    const QString first = env.writeFile("links/Nothing.desktop", noTarget);
    const QString second = env.writeFile("links/Folder.desktop", toFolder);
    // Another shortcut of the same name is kept apart; the same one again shares its copy.
    const QString clash = env.writeFile("other/Nothing.desktop", toFolder);
    const QString again = env.writeFile("again/Nothing.desktop", noTarget);

    // The order matters: first takes the name Nothing.desktop, clash has the same name but other
    // contents and gets the -2 copy, and again matches the first copy byte for byte and shares it.
    dropFiles({first, second, clash, again});

    ASSERT_EQ(bar()->Items.size(), 4u);
    const QString data = appState->dataPath;
    // File names are appended directly, so dataPath has to end in a separator.
    const QString expected[] = {data + "Nothing.desktop", data + "Folder.desktop",
                                data + "Nothing-2.desktop", data + "Nothing.desktop"};
    const QByteArray contents[] = {noTarget, toFolder, toFolder, noTarget};
    for (int i = 0; i < 4; ++i) {
        const BarItem *item = bar()->Items[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(item->TheApp, expected[i]);
        EXPECT_EQ(item->StartupPath, "");
        EXPECT_EQ(item->CommandLine, "");
        QFile copy(item->TheApp);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), contents[i]) << "a complete copy";
    }
    EXPECT_EQ(bar()->Items[0]->IconPath, "folder");
    EXPECT_EQ(bar()->Items[1]->IconPath, folderTarget) << "the folder's own icon";
    EXPECT_EQ(bar()->Items[0]->Name, "Nothing");
    EXPECT_EQ(savedItemCount(), 4);

    // A private copy dropped again is used as it is.
    dropFiles({data + "Folder.desktop"});
    EXPECT_EQ(bar()->Items.back()->TheApp, data + "Folder.desktop");
    // Five items now exist but still only three copies, so neither the shared shortcut nor the
    // repeated drop made another file.
    EXPECT_EQ(QDir(data).entryList({"*.desktop"}, QDir::Files).size(), 3);
}

TEST_F(BarDrop, DanglingShortcuts)
{
    // A link whose file is gone: its attributes cannot be read and no copy can be made.
    const QString gone = env.root() + "/links/Gone.desktop";
    QDir().mkpath(env.root() + "/links");
    ASSERT_TRUE(QFile::link(env.root() + "/nowhere.desktop", gone));
    // Two boxes are expected from this one file, first for its attributes and then for the failed
    // copy.
    responder.answerMessageBox(IDOK).answerMessageBox(IDOK);
    dropFiles({gone});
    EXPECT_TRUE(bar()->Items.empty());
    ASSERT_EQ(responder.requests().size(), 2u);
    EXPECT_EQ(responder.requests()[0].caption, "Error getting attributes");
    EXPECT_EQ(responder.requests()[0].text, gone);
    EXPECT_TRUE(responder.requests()[1].text.contains("could not be copied"));

    // An entry that runs a program which is not there is still the shortcut it says.
    const QString missing = env.writeFile(
        "links/Missing.desktop", "[Desktop Entry]\nType=Application\nName=M\nExec=/no/such/program -x\n");
    dropFiles({missing});
    // The dangling link added nothing, so this is the first item on the bar. No answer was queued
    // for this drop either.
    ASSERT_EQ(bar()->Items.size(), 1u);
    EXPECT_EQ(bar()->Items[0]->TheApp, "/no/such/program");
    EXPECT_EQ(bar()->Items[0]->CommandLine, "-x");
}

// ---------------------------------------------------------------- bad input

TEST_F(BarDrop, ThousandsOfFilesInOneDropAreAllAddedInOrder)
{
    QStringList files;
    // Numbers are padded to four digits, p0000 to p2999, so each path is distinct and its place in
    // the drop can be read from its name.
    for (int i = 0; i < 3000; ++i)
        files << program(QStringLiteral("many/p%1").arg(i, 4, 10, QChar('0')));
    EXPECT_EQ(dropFiles(files), 1);
    ASSERT_EQ(bar()->Items.size(), 3000u);
    // Both ends, the second item and one from the middle are sampled to check the order.
    for (int i : {0, 1, 1500, 2999})
        EXPECT_EQ(bar()->Items[size_t(i)]->TheApp, files[i]);
    EXPECT_EQ(savedItemCount(), 3000);
}

TEST_F(BarDrop, NamesLongerThanWhatIsKeptAreRefusedInOneMessage)
{
    const QString base = env.root() + "/";
    // The lengths sit on both sides of the limit: this path is exactly 500 bytes and the next one
    // 501.
    const QString fits = base + QString(500 - base.toUtf8().size(), 'f');
    const QString tooLong = base + QString(501 - base.toUtf8().size(), 'g');
    // Each letter takes two bytes, so the path fits only while the temporary root with its slash
    // is at most 100 bytes long.
    const QString wide = base + QString(200, QChar(0xE9));   // 400 bytes of accented letters
    responder.answerMessageBox(IDOK).answerMessageBox(IDOK).answerMessageBox(IDOK);

    // Refused names stand between and after the accepted ones, so a refusal must not stop the rest
    // of the drop.
    dropFiles({fits, tooLong, wide, tooLong + "x"});

    // The names that fit are missing files: reported, then added as programs (no dot).
    ASSERT_EQ(bar()->Items.size(), 2u);
    EXPECT_EQ(bar()->Items[0]->TheApp, fits);
    EXPECT_EQ(bar()->Items[1]->TheApp, wide);
    const QStringList texts = responder.messageTexts();
    // Two boxes report the missing files and a single last one covers both refused names.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], fits);
    EXPECT_EQ(texts[1], wide);
    EXPECT_TRUE(texts[2].startsWith("These names are longer than 500 bytes and cannot be kept:"));
    EXPECT_EQ(texts[2].count('\n'), 3);
}

TEST_F(BarDrop, MissingFilesAreReportedAndStillAddedAsFiles)
{
    // Only the folder is created; the two files in it are left out on purpose.
    folder("gone");
    const QString program = env.root() + "/gone/runner";
    const QString document = env.root() + "/gone/letter.txt";
    // The program causes one box and the document two, because its missing association is reported
    // as well.
    responder.answerMessageBox(IDOK).answerMessageBox(IDOK).answerMessageBox(IDOK);

    dropFiles({program, document});

    // A program needs no association; a document does, and a missing one has none.
    ASSERT_EQ(bar()->Items.size(), 1u);
    EXPECT_EQ(bar()->Items[0]->TheApp, program);
    const auto &asked = responder.requests();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].caption, "Error getting attributes");
    EXPECT_EQ(asked[0].text, program);
    EXPECT_EQ(asked[1].caption, "Error getting attributes");
    // Masking with the icon bits leaves the button flags out of the comparison.
    EXPECT_EQ(asked[2].flags & MB_ICONHAND, UINT(MB_ICONHAND));
    EXPECT_TRUE(asked[2].text.startsWith(document + "\nReported Error Number : 2\n"));
}

TEST_F(BarDrop, AFolderThatContainsItselfIsEnteredOnce)
{
    const QString loop = folder("loop");
    program("loop/tool");
    // The names self and back are longer than three characters, so the length rule does not skip
    // them. Only recognising a folder already entered stops the descent.
    ASSERT_TRUE(QFile::link(loop, loop + "/self"));
    folder("loop/inner");
    ASSERT_TRUE(QFile::link(loop, loop + "/inner/back"));

    dropFiles({loop});

    int groups = 0;
    // A program's Group is 0, so this counts group items only; the third item on the bar is the
    // tool.
    for (const BarItem *item : bar()->Items)
        groups += item->Group != 0;
    EXPECT_EQ(groups, 2) << "loop and inner";
    EXPECT_EQ(bar()->Items.size(), 3u);
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(BarDrop, AFolderWithoutAGroupNumberLeftAddsNothing)
{
    // With 255 taken no higher number is left, so neither the folder's group nor the program
    // inside it is added.
    bartest::addGroup(bar(), 255, "Last");
    const QString full = folder("full");
    program("full/tool");
    dropFiles({full});
    EXPECT_EQ(bar()->Items.size(), 1u);
}

// ---------------------------------------------------------------- popup bars

TEST_F(BarDrop, AFileDroppedOnAPopupBarIsMirroredIntoItsGroupOnTheMainBar)
{
    BarWindow *popup = addPopupBarFor(3);
    const QString tool = program("bin/tool");

    drop(popup, Drop{{tool}});

    ASSERT_EQ(popup->Items.size(), 1u);
    // The item exists twice, once on the popup bar and once in group 3 of the main bar, and the
    // helper checks the pair.
    bartest::expectMirroredOnMainBar(popup->Items[0], 3, tool);
    EXPECT_EQ(savedItemCount(), 2);   // the group item and the mirror
}

TEST_F(BarDrop, AFolderDroppedOnAPopupBarBecomesAGroupOfTheMainBar)
{
    BarWindow *popup = addPopupBarFor(3);
    const QString tools = folder("Tools");
    const QString inside = program("Tools/inside");
    bar()->ShowGroup(0);

    drop(popup, Drop{{tools}});

    EXPECT_EQ(bar()->CurrentGroup, 0);
    // The new group item belongs to group 3, the one the popup bar shows, while its contents
    // belong to the new group's own number.
    const std::vector<BarItem *> inGroup = itemsOf(bar(), 3);
    ASSERT_EQ(namesOf(inGroup), QStringList{"Tools"});
    BarItem *group = inGroup[0];
    const std::vector<BarItem *> members = itemsOf(bar(), group->Group);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]->TheApp, inside);
    // Only the group item appears on the popup bar; the program inside the folder is found on the
    // main bar alone.
    ASSERT_EQ(popup->Items.size(), 1u);
    EXPECT_EQ(popup->Items[0]->Group, group->Group);
    // The two group items point at each other through Source and carry the same group number.
    EXPECT_EQ(popup->Items[0]->Source, group);
    EXPECT_EQ(group->Source, popup->Items[0]);
    EXPECT_EQ(popup->CurrentGroup, 0);
    // The three are the popup's group item, Tools and the program inside it; the popup bar's own
    // item is not counted.
    EXPECT_EQ(savedItemCount(), 3);
}

}  // namespace

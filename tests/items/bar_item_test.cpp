// Construction, copies, removal, deletion, hot keys and look-ups of bar items.
#include "items/bar_item.h"
#include "tests/items/bar_fixture.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <unistd.h>

namespace {

AppHotKey hotKey(WORD flags, DWORD vk, const char *text)
{
    AppHotKey key;
    key.KeyFlags = flags;
    key.VirtualKey = vk;
    // The copy stops one byte short of Text, so the last byte stays as AppHotKey set it up. A test
    // that needs a text without terminator has to fill the array itself.
    std::strncpy(key.Text, text, sizeof key.Text - 1);
    return key;
}

using BarItemTest = BarFixture;

TEST_F(BarItemTest, ConstructorStoresItsArguments)
{
    // Distinct values such as 3, 2, 4, 17 and 0x40 make an argument that lands in the wrong field
    // fail its own check.
    const AppHotKey key = hotKey(0x110, 'E', "Alt+Ctrl+E");
    BarItem *item = new BarItem(mainBar, "/usr/bin/editor", "/home/u", "--new", QString(), 3, "Editor",
                                2, 4, 0, 1, 1, 1, 17, &key, 1, 0, 0x40);
    EXPECT_EQ(item->Owner, mainBar);
    EXPECT_EQ(item->TheApp, "/usr/bin/editor");
    EXPECT_EQ(item->StartupPath, "/home/u");
    EXPECT_EQ(item->CommandLine, "--new");
    EXPECT_TRUE(item->IconPath.isEmpty());
    // The argument was a null QString, so the constructor has to turn null into empty.
    EXPECT_FALSE(item->IconPath.isNull());
    EXPECT_EQ(item->IconIndex, 3);
    EXPECT_EQ(item->Name, "Editor");
    EXPECT_EQ(item->ShowState, 2);
    EXPECT_EQ(item->BelongsTo, 4);
    EXPECT_EQ(item->Group, 0);
    EXPECT_EQ(item->ShowAlways, 1);
    EXPECT_EQ(item->PAlways, 1);
    EXPECT_EQ(item->ICFIndex, 17);
    // Comparing the whole struct byte by byte also covers the part of Text behind the terminator.
    EXPECT_EQ(std::memcmp(&item->AppHotKey, &key, sizeof key), 0);
    EXPECT_EQ(item->NewVDM, 1);
    EXPECT_EQ(item->Priority, 0x40u);
    EXPECT_EQ(item->Kind, ToolKind::Program);
    // Everything else starts at zero.
    EXPECT_EQ(item->Selected, 0);
    EXPECT_EQ(item->Pressed, 0);
    EXPECT_EQ(item->RunningCount, 0);
    EXPECT_EQ(item->Source, nullptr);
    EXPECT_EQ(item->Shown, 0);
    // The four edges joined by OR give 0 only when each of them is 0.
    EXPECT_EQ(item->PopupRect.left | item->PopupRect.top | item->PopupRect.right | item->PopupRect.bottom, 0);
    EXPECT_EQ(appState->itemsCreated, 1);
    EXPECT_EQ(mainBar->Items, std::vector<BarItem *>{item});
}

struct NameCase {
    const char *theApp;
    const char *name;
    const char *expected;
};

class ItemNameTest : public BarFixture, public ::testing::WithParamInterface<NameCase> {};

// An empty name is derived from the last path part, cut at its first dot: "/opt/tools/VIEW.V2.EXE"
// gives "VIEW.V2.EXE" and then "VIEW". Dots in folder names do not count, a path ending in a slash
// gives an empty name, and a name that was passed in is kept.
TEST_P(ItemNameTest, EmptyNamesComeFromTheIdentifier)
{
    const NameCase &c = GetParam();
    BarItem *item = program(QString::fromUtf8(c.theApp), 0, nullptr, QString::fromUtf8(c.name));
    EXPECT_EQ(item->Name, QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ItemNameTest,
    ::testing::Values(NameCase{"/opt/tools/VIEW.V2.EXE", "", "VIEW"}, NameCase{"NOTEPAD.EXE", "", "NOTEPAD"},
                      NameCase{"/usr/bin/gimp", "", "gimp"}, NameCase{"/opt/tools/", "", ""},
                      NameCase{"/opt/x.y/tool", "", "tool"}, NameCase{"QORRUN", "", "QORRUN"},
                      NameCase{"/opt/tools/VIEW.EXE", "Viewer", "Viewer"}));

TEST_F(BarItemTest, LongDerivedNamesAreCutAt300Characters)
{
    // The last path part has 400 letters before its extension, so a name of exactly 300 shows that
    // both the extension and the surplus are dropped.
    BarItem *item = program("/opt/" + QString(400, 'n') + ".EXE");
    EXPECT_EQ(item->Name, QString(300, 'n'));
}

TEST_F(BarItemTest, HotKeyIdsFollowTheArrayAndThePreferencesToolStaysOutOfIt)
{
    BarItem *first = program("/usr/bin/a");
    BarItem *second = program("/usr/bin/b");
    BarItem *config = new BarItem(mainBar, "QORCONFIG", {}, {}, {}, 0, "CONFIG", 1, 0, 0, 0, 0, 1, -1,
                                  nullptr, 0, 0, 32);
    // Ids are the position in the array plus one, which leaves 0 for items without a registration
    // id of their own, such as the preferences tool.
    EXPECT_EQ(first->HotKeyId, 1);
    EXPECT_EQ(second->HotKeyId, 2);
    EXPECT_EQ(config->HotKeyId, 0);
    EXPECT_EQ(mainBar->Items, (std::vector<BarItem *>{first, second}));
    EXPECT_EQ(appState->configItem, config);
    EXPECT_EQ(config->ShowAlways, 1);
    EXPECT_EQ(config->Shown, 1);
    // The preferences tool counts as created although it is missing from Items, so this counter
    // and the length of the array may differ.
    EXPECT_EQ(appState->itemsCreated, 3);
    // No bar list holds this item, so the test removes it directly, with no erase before it.
    config->Remove();
    EXPECT_EQ(appState->configItem, nullptr);
}

TEST_F(BarItemTest, ToolPointersNameTheLastToolOfEachKind)
{
    struct Tool {
        const char *identifier;
        BarItem *AppState::*pointer;
    };
    // Pointers to members let one loop check the four AppState fields with the same steps.
    const Tool tools[] = {{"QORRUN", &AppState::runItem}, {"QORPRINT", &AppState::printItem},
                          {"QOREXIT", &AppState::exitItem}, {"QORNOTE", &AppState::noteItem}};
    for (const Tool &tool : tools) {
        BarItem *earlier = program(tool.identifier);
        BarItem *later = program(tool.identifier);
        EXPECT_EQ(appState->*tool.pointer, later) << tool.identifier;
        // A copy of the tool (a popup bar's) does not take the pointer, and its removal keeps
        // the pointer to the live item.
        BarItem *copy = new BarItem(*later, nullptr, TRUE);
        EXPECT_EQ(appState->*tool.pointer, later) << tool.identifier;
        // The null owner put the copy on the main bar, so that is the list it has to leave before
        // Remove, or the bar would keep a pointer to a removed item.
        std::erase(mainBar->Items, copy);
        copy->Remove();
        EXPECT_EQ(appState->*tool.pointer, later) << tool.identifier;
        std::erase(mainBar->Items, later);
        later->Remove();
        // The pointer becomes null and does not fall back to the earlier tool, which is still on
        // the bar.
        EXPECT_EQ(appState->*tool.pointer, nullptr) << tool.identifier;
        (void)earlier;
    }
    // The flag still reads 1 although runItem went back to null in the loop, so the two must not
    // be taken for the same information.
    EXPECT_EQ(appState->hasRunItem, 1);
    EXPECT_EQ(appState->printItem, nullptr);
    // This identifier begins with QORPRINT, so a plain prefix match for the print tool would claim
    // it wrongly.
    EXPECT_EQ(program("QORPRINTER.EXE")->Kind, ToolKind::Printers);
    EXPECT_EQ(appState->printItem, nullptr) << "a printer is no print tool";
}

TEST_F(BarItemTest, RemoveClearsTheCurrentItemAndUnregistersItsHotKey)
{
    const AppHotKey key = hotKey(HOTKEY_CTRL, 'K', "Ctrl+K");
    BarItem *item = new BarItem(mainBar, "/usr/bin/k", {}, {}, {}, 0, {}, 1, 0, 0, 0, 0, 1, -1, &key, 0, 0, 32);
    // Without proof that construction registered the key, the empty list at the end would say
    // nothing about Remove.
    ASSERT_NE(hotKeys.find(mainBar, item->HotKeyId), nullptr);
    appState->currentItem = item;
    std::erase(mainBar->Items, item);
    item->Remove();
    EXPECT_EQ(appState->currentItem, nullptr);
    EXPECT_TRUE(hotKeys.registrations().empty());
}

struct FlagsCase {
    WORD keyFlags;
    UINT modifiers;
};

class HotKeyFlagsTest : public BarFixture, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(HotKeyFlagsTest, TranslateIntoModifiers)
{
    BarItem *item = program("/usr/bin/a");
    // Two items stand before the tested one, so the expected id is 3 and cannot be confused with
    // the first position or with the single registration.
    program("/usr/bin/b");
    BarItem *third = program("/usr/bin/c");
    // The item was built without a hot key and assigning the field registers nothing, so the one
    // registration found below comes from the explicit call.
    third->AppHotKey = hotKey(GetParam().keyFlags, VK_F5, "x");
    RegisterItemHotKey(third);
    ASSERT_EQ(hotKeys.registrations().size(), 1u);
    const auto &r = hotKeys.registrations().front();
    EXPECT_EQ(r.window, mainBar);
    EXPECT_EQ(r.id, 3);
    EXPECT_EQ(r.modifiers, GetParam().modifiers);
    EXPECT_EQ(r.vk, UINT(VK_F5));
    (void)item;
}

// The hexadecimal digits are separate flags: 0x100 is Alt, 0x010 Ctrl and 0x001 Shift. So 0x011
// becomes MOD_CONTROL | MOD_SHIFT, and 0x110 becomes MOD_ALT | MOD_CONTROL.
INSTANTIATE_TEST_SUITE_P(Flags, HotKeyFlagsTest,
                         ::testing::Values(FlagsCase{0x011, MOD_CONTROL | MOD_SHIFT}, FlagsCase{0x100, MOD_ALT},
                                           FlagsCase{0x110, MOD_ALT | MOD_CONTROL},
                                           FlagsCase{0x111, MOD_ALT | MOD_CONTROL | MOD_SHIFT},
                                           FlagsCase{0x001, MOD_SHIFT}));

TEST_F(BarItemTest, NoModifiersUnregisters)
{
    BarItem *item = program("/usr/bin/a");
    item->AppHotKey = hotKey(0x011, 'A', "Ctrl+Shift+A");
    RegisterItemHotKey(item);
    ASSERT_EQ(hotKeys.registrations().size(), 1u);
    // Key and text stay set, so the cleared flags alone must lead to the removal of the old
    // registration.
    item->AppHotKey.KeyFlags = 0;
    RegisterItemHotKey(item);
    EXPECT_TRUE(hotKeys.registrations().empty());
}

TEST_F(BarItemTest, ConstructionRegistersOnlyANamedHotKey)
{
    const AppHotKey named = hotKey(0x011, 'A', "Ctrl+Shift+A");
    const AppHotKey none = hotKey(0x011, 'B', "None");
    const AppHotKey empty = hotKey(0x011, 'C', "");
    AppHotKey unterminated = hotKey(0x011, 'D', "");
    // Fills the whole array so that no terminator is left, as may happen with a text that uses all
    // its bytes.
    std::memset(unterminated.Text, 'D', sizeof unterminated.Text);
    for (const AppHotKey *key : std::initializer_list<const AppHotKey *>{&named, &none, &empty, &unterminated})
        new BarItem(mainBar, "/usr/bin/x", {}, {}, {}, 0, {}, 1, 0, 0, 0, 0, 1, -1, key, 0, 0, 32);
    // "None" and the empty text are skipped even though their flags and keys are valid. Those two
    // items still take ids 2 and 3, so the registrations left are 1 and 4.
    ASSERT_EQ(hotKeys.registrations().size(), 2u);
    EXPECT_EQ(hotKeys.registrations()[0].id, 1);
    EXPECT_EQ(hotKeys.registrations()[0].modifiers, MOD_CONTROL | MOD_SHIFT);
    EXPECT_EQ(hotKeys.registrations()[1].id, 4);
    // Reading must stop at the end of the array: 32 letters and nothing of the fields behind it.
    EXPECT_EQ(hotKeyText(mainBar->Items[3]->AppHotKey), QString(32, 'D'));
}

TEST_F(BarItemTest, ACopyRegistersItsHotKeyThroughItsSource)
{
    BarWindow *popup = addPopupBar(1);
    // Puts the source in second place, so the id 2 checked below can only come from its position
    // on the main bar.
    program("/usr/bin/a");
    BarItem *source = program("/usr/bin/b", 1);
    BarItem *copy = new BarItem(*source, popup, TRUE);
    EXPECT_EQ(copy->HotKeyId, 0);
    copy->AppHotKey = hotKey(0x100, 'B', "Alt+B");
    RegisterItemHotKey(copy);
    // The key set on the copy is written back to the source, and the registration uses the
    // source's window and id because the copy's own id is 0.
    EXPECT_EQ(std::strcmp(source->AppHotKey.Text, "Alt+B"), 0);
    ASSERT_EQ(hotKeys.registrations().size(), 1u);
    EXPECT_EQ(hotKeys.registrations()[0].window, mainBar);
    EXPECT_EQ(hotKeys.registrations()[0].id, 2);
    EXPECT_EQ(hotKeys.registrations()[0].modifiers, MOD_ALT);
}

TEST_F(BarItemTest, CopiesTakeTheSourcesFieldsButNotItsState)
{
    BarWindow *popup = addPopupBar(3);
    const AppHotKey key = hotKey(0x001, 'S', "Shift+S");
    BarItem *source = new BarItem(mainBar, "/usr/bin/s", "/tmp", "-x", "/icons/s.png", 2, "S", 3, 3, 0, 1,
                                  1, 1, 9, &key, 1, 0, 0x80);
    // 4096 bytes are 32 x 32 pixels of 4 bytes, and 128 bytes are the same pixels at one mask bit
    // each. The fill values only need to be recognisable in the copy.
    source->IconBits.assign(4096, 0xAB);
    source->MaskBits.assign(128, 0x0F);
    // Non-zero state on the source makes the zeros expected in the copy meaningful.
    source->Selected = source->Pressed = 1;
    source->Shown = 1;
    source->RunningCount = 2;
    const int created = appState->itemsCreated;

    // FALSE makes an independent copy whose Source stays null; the TRUE copy at the end of the
    // test keeps the link to its source.
    BarItem *copy = new BarItem(*source, popup, FALSE);
    EXPECT_EQ(copy->Owner, popup);
    EXPECT_EQ(popup->Items, std::vector<BarItem *>{copy});
    EXPECT_EQ(appState->itemsCreated, created + 1);
    EXPECT_EQ(copy->Source, nullptr);
    EXPECT_EQ(copy->Kind, source->Kind);
    EXPECT_EQ(copy->Priority, 0x80u);
    EXPECT_EQ(copy->NewVDM, 1);
    EXPECT_EQ(copy->PAlways, 1);
    EXPECT_EQ(copy->TheApp, "/usr/bin/s");
    EXPECT_EQ(copy->Name, "S");
    EXPECT_EQ(copy->StartupPath, "/tmp");
    EXPECT_EQ(copy->CommandLine, "-x");
    EXPECT_EQ(copy->IconPath, "/icons/s.png");
    EXPECT_EQ(copy->ShowState, 3);
    EXPECT_EQ(copy->IconIndex, 2);
    EXPECT_EQ(std::memcmp(&copy->AppHotKey, &key, sizeof key), 0);
    EXPECT_EQ(copy->IconBits, source->IconBits);
    EXPECT_EQ(copy->MaskBits, source->MaskBits);
    EXPECT_EQ(copy->IconPlanes, source->IconPlanes);
    EXPECT_EQ(copy->IconBitsPixel, source->IconBitsPixel);
    EXPECT_EQ(copy->IconWidthUnit, 4);
    EXPECT_EQ(copy->BelongsTo, 3);
    // This index and ShowAlways were given to the source as 9 and 1, yet a copy starts with -1 and
    // 0. They belong to the fields that are not taken over.
    EXPECT_EQ(copy->ICFIndex, -1);
    EXPECT_EQ(copy->ShowAlways, 0);
    EXPECT_EQ(copy->Selected, 0);
    EXPECT_EQ(copy->Pressed, 0);
    EXPECT_EQ(copy->Shown, 0);
    EXPECT_EQ(copy->RunningCount, 0);
    EXPECT_EQ(copy->HotKeyId, 0);

    BarItem *linked = new BarItem(*source, nullptr, TRUE);
    EXPECT_EQ(linked->Owner, mainBar);
    EXPECT_EQ(linked->Source, source);
}

TEST_F(BarItemTest, DeletingAGroupTakesItsMembersAndNestedMembersOnThatBarOnly)
{
    BarWindow *popup = addPopupBar(3);
    program("/usr/bin/main1");
    // A member of the nested group standing before its group item must go as well.
    program("/usr/bin/nested-early", 4, nullptr, "nested-early");
    BarItem *g3 = group("G3", 3);
    program("/usr/bin/m1", 3, nullptr, "m1");
    group("G4", 4, 3);
    program("/usr/bin/n1", 4, nullptr, "n1");
    program("/usr/bin/m2", 3, nullptr, "m2");
    program("/usr/bin/other", 2, nullptr, "other");
    program("/usr/bin/elsewhere", 3, popup, "elsewhere");
    // The group is made the current item so that its deletion also has to clear that pointer.
    appState->currentItem = g3;
    g3->Selected = 1;
    const int created = appState->itemsCreated;

    // Group 3 takes G3, m1, G4 and m2. G4 in turn takes n1 and nested-early, although the latter
    // stands before both groups, so one forward pass over the array would miss it. The popup's
    // member of group 3 stays because only the bar of the deleted item is searched.
    DeleteFromBar(g3, 1, 0);
    EXPECT_EQ(names(mainBar), (QStringList{"main1", "other"}));
    EXPECT_EQ(names(popup), QStringList{"elsewhere"});
    // Six items go: nested-early, G3, m1, G4, n1 and m2.
    EXPECT_EQ(appState->itemsCreated, created - 6);
    EXPECT_EQ(appState->currentItem, nullptr);
}

TEST_F(BarItemTest, DeletingAnItemNotOnItsBarDoesNothing)
{
    BarItem *item = program("/usr/bin/a");
    // The item still names the main bar as its owner but is no longer in that bar's list, which is
    // the case DeleteFromBar has to notice.
    std::erase(mainBar->Items, item);
    const int created = appState->itemsCreated;
    DeleteFromBar(item, 0, 0);
    EXPECT_EQ(appState->itemsCreated, created);
    // The refused deletion left the item alive, so the test still has to dispose of it.
    item->Remove();
}

TEST_F(BarItemTest, DeletingACopyWithItsSource)
{
    BarWindow *popup = addPopupBar(1);
    BarItem *source = program("/usr/bin/a", 1, nullptr, "a");
    program("/usr/bin/b", 1, nullptr, "b");
    BarItem *copy = new BarItem(*source, popup, TRUE);
    // Two copies of one source let the test delete the first alone and the second together with
    // the source.
    BarItem *keptCopy = new BarItem(*source, popup, TRUE);
    DeleteFromBar(copy, 0, 0);
    EXPECT_EQ(names(mainBar), (QStringList{"a", "b"}));
    // With both flags set the source "a" leaves the main bar too, while "b" stays although it
    // belongs to the same group.
    DeleteFromBar(keptCopy, 1, 1);
    EXPECT_EQ(names(mainBar), QStringList{"b"});
    EXPECT_TRUE(popup->Items.empty());
}

TEST_F(BarItemTest, ACopyWhoseSourceIsGoneIsDeletedAlone)
{
    BarWindow *popup = addPopupBar(1);
    BarItem *source = program("/usr/bin/a", 1, nullptr, "a");
    BarItem *copy = new BarItem(*source, popup, TRUE);
    DeleteFromBar(source, 0, 0);
    // Both flags ask for the source as well, but it has already left the main bar. The copy must
    // still go, without any use of the source.
    DeleteFromBar(copy, 1, 1);
    EXPECT_TRUE(popup->Items.empty());
    EXPECT_TRUE(mainBar->Items.empty());
}

class PrivateShortcutTest : public BarFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because it creates the appState whose dataPath is set here.
        BarFixture::SetUp();
        QDir().mkpath(env.root() + "/qdata");
        // The path ends in a slash, so a file name can be appended directly.
        appState->dataPath = env.root() + "/qdata/";
    }
    QString copyInDataPath(const QString &name)
    {
        return env.writeFile("qdata/" + name, "[Desktop Entry]\nType=Application\nExec=true\n");
    }
};

TEST_F(PrivateShortcutTest, AnUnusedCopyInTheDataFolderIsDeleted)
{
    const QString unused = copyInDataPath("Editor.desktop");
    const QString shared = copyInDataPath("Shared.desktop");
    const QString elsewhere = env.writeFile("links/Other.desktop", "[Desktop Entry]\n");
    // The text begins with the data folder, but ".." leads out of it to the same file as
    // elsewhere. A comparison of plain prefixes would delete a file outside the folder.
    const QString sneaky = appState->dataPath + "../links/Other.desktop";
    BarItem *a = program(unused);
    BarItem *b = program(shared);
    // A second item with the same path keeps the file in use after b is deleted, and it is the one
    // item left at the end.
    program(shared);
    BarItem *c = program(elsewhere);
    BarItem *d = program(sneaky);
    DeleteFromBar(a, 0, 0);
    DeleteFromBar(b, 0, 0);
    DeleteFromBar(c, 0, 0);
    DeleteFromBar(d, 0, 0);
    EXPECT_FALSE(QFile::exists(unused));
    EXPECT_TRUE(QFile::exists(shared)) << "another item still uses it";
    // Covers both c and d, since their two paths name this one file.
    EXPECT_TRUE(QFile::exists(elsewhere)) << "not a private copy";
    EXPECT_EQ(mainBar->Items.size(), 1u);
}

TEST_F(PrivateShortcutTest, ACopyThatCannotBeDeletedLeavesTheItemDeleted)
{
    const QString copy = copyInDataPath("Locked.desktop");
    // Deleting a file needs write permission on its folder, not on the file, so the folder is the
    // one that is locked.
    ASSERT_TRUE(QFile::setPermissions(appState->dataPath, QFile::ReadOwner | QFile::ExeOwner));
    BarItem *item = program(copy);
    DeleteFromBar(item, 1, 0);
    EXPECT_TRUE(mainBar->Items.empty());
    // Write permission comes back before the test ends, so that the temporary folder can be
    // emptied.
    QFile::setPermissions(appState->dataPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root is not held back by permission bits, so for root the file may well be gone and nothing
    // is checked.
    if (::geteuid() != 0)
        EXPECT_TRUE(QFile::exists(copy));
}

TEST_F(BarItemTest, ItemAtPointTakesShownItemsAndThePreferencesToolFirst)
{
    // This item comes first in the array and covers the same square as the next one, so only its
    // Shown value of 0 keeps it from being found.
    BarItem *hidden = program("/usr/bin/hidden");
    hidden->ItemRect = RECT{0, 0, 40, 40};
    BarItem *shown = program("/usr/bin/shown");
    shown->ItemRect = RECT{0, 0, 40, 40};
    shown->Shown = 1;
    BarItem *config = new BarItem(mainBar, "QORCONFIG", {}, {}, {}, 0, "CONFIG", 1, 0, 0, 0, 0, 1, -1,
                                  nullptr, 0, 0, 32);
    // Covers rows 10 to 19 only. The point (5, 15) lies in this tool and in the shown item, while
    // (39, 39) lies in the shown item alone.
    config->ItemRect = RECT{0, 10, 40, 20};
    EXPECT_EQ(ItemAtPoint(mainBar, 5, 15, TRUE), config);
    EXPECT_EQ(ItemAtPoint(mainBar, 5, 15, FALSE), shown);
    EXPECT_EQ(ItemAtPoint(mainBar, 39, 39, TRUE), shown);
    // Rectangles include their left edge but not the right one: x = 39 hits and x = 40 misses.
    EXPECT_EQ(ItemAtPoint(mainBar, 40, 5, TRUE), nullptr) << "right edge is outside";
    BarWindow *popup = addPopupBar(1);
    EXPECT_EQ(ItemAtPoint(popup, 5, 15, TRUE), nullptr) << "popup bars have no preferences tool";
    config->Remove();
}

TEST_F(BarItemTest, FindAndIndexLookups)
{
    BarItem *a = program("/home/u/qdata/Editor.desktop");
    BarItem *g = group("G", 2);
    BarItem *b = program("/home/u/qdata/Editor.desktop.old");
    EXPECT_EQ(FindItemByPathPrefix(mainBar, "/home/u/qdata/Editor.desktop", nullptr), a);
    // Passing a item as the last argument continues the search beyond it. The longer path of b
    // matches because only its beginning is compared.
    EXPECT_EQ(FindItemByPathPrefix(mainBar, "/home/u/qdata/Editor.desktop", a), b);
    EXPECT_EQ(FindItemByPathPrefix(mainBar, "/nowhere", nullptr), nullptr);

    // No look-up returns -5, so an index that was left unwritten would show.
    int index = -5;
    EXPECT_EQ(FindGroupItem(mainBar, 2, &index), g);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindGroupItem(mainBar, 7, &index), nullptr);
    // A failed search leaves the number of items, here 3, and not -1 as IndexOfItem gives. Callers
    // must test the returned pointer before using the index.
    EXPECT_EQ(index, 3);

    EXPECT_EQ(IndexOfItem(mainBar, b), 2);
    EXPECT_EQ(IndexOfItem(nullptr, b), 2) << "null is the main bar";
    BarWindow *popup = addPopupBar(2);
    EXPECT_EQ(IndexOfItem(popup, b), -1);
    std::erase(appState->bars, popup);
    BarItem *onPopup = program("/usr/bin/p", 2, popup);
    // The item is in the popup's own list, yet the answer is -1, because the bar itself is first
    // looked up among the application's bars.
    EXPECT_EQ(IndexOfItem(popup, onPopup), -1) << "not one of the application's bars";
    // Besides the check below, TearDown needs the popup in this list, as it destroys the bars it
    // finds there.
    appState->bars.push_back(popup);
    EXPECT_EQ(IndexOfItem(popup, onPopup), 0);
}

}  // namespace

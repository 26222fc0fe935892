// Item subkeys: saving, loading with its classification and defaults, damaged values, and the
// first-run contents.
#include "app/item_records.h"
#include "items/bar_item.h"
#include "items/tool_kind.h"
#include "platform/registry/registry_key.h"
#include "platform/shell/paths.h"
#include "platform/system/drives.h"
#include "tests/items/bar_fixture.h"

#include <cstring>

using namespace platform;

namespace {

const QString settingsPath = "Software\\QOR Applications by Corvalen\\QorDock";

// Holds the settings key open for the whole test, so that a test can write raw values below it and
// hand the same key to saveItems and loadItems.
class ItemRecordsTest : public BarFixture {
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        ASSERT_EQ(settings.create(HKEY_CURRENT_USER, settingsPath, "QOR"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The reverse of the order in SetUp: the key is closed before the base fixture takes its
        // state down.
        settings.close();
        BarFixture::TearDown();
    }

    // Drops every item of the main bar, as a fresh start would have none.
    void clearBar()
    {
        std::vector<BarItem *> items;
        // The list is emptied before the first Remove, so the loop runs over a vector that
        // removing an item cannot change.
        items.swap(mainBar->Items);
        for (BarItem *item : items)
            item->Remove();
    }

    // Opens APP<n>, creating it when it is missing. The check is an EXPECT because a fatal
    // assertion can only stand in a function that returns void. In a call such as
    // setText(subkey(0), ...) the temporary key lives until the call has returned.
    RegistryKey subkey(int n)
    {
        RegistryKey key;
        EXPECT_EQ(key.create(settings, QString("APP%1").arg(n), "QOR"), ERROR_SUCCESS);
        return key;
    }

    // Stores exactly the bytes of the text without a closing NUL, so the loader is given
    // unterminated strings.
    static void setText(HKEY key, const QString &name, const QByteArray &text)
    {
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.constData()), DWORD(text.size()));
    }
    // With fewer than four bytes the first ones in memory are stored, which on a little-endian
    // machine are the low ones: value 2 with one byte is stored as 02.
    static void setNumber(HKEY key, const QString &name, uint32_t value, DWORD bytes = 4)
    {
        RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), bytes);
    }
    // Asks for the size first and then for the data. A missing value and an empty one both come
    // back as an empty array, so a test that must tell them apart needs the type or a check of its
    // own.
    static QByteArray valueOf(HKEY key, const QString &name, DWORD *type = nullptr)
    {
        DWORD size = 0;
        if (RegQueryValueEx(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
            return QByteArray();
        QByteArray data(int(size), '\0');
        RegQueryValueEx(key, name, nullptr, type, reinterpret_cast<BYTE *>(data.data()), &size);
        return data;
    }

    RegistryKey settings;
};

AppHotKey keyOf(WORD flags, DWORD vk, const char *text)
{
    AppHotKey key;
    key.KeyFlags = flags;
    key.VirtualKey = vk;
    // Copies at most 31 of the 32 text bytes and pads a shorter text with zeros within them, which
    // matters because whole 44-byte records are compared below.
    std::strncpy(key.Text, text, sizeof key.Text - 1);
    return key;
}

TEST_F(ItemRecordsTest, SaveWritesSixteenValuesInOrderWithTheirWidths)
{
    const AppHotKey key = keyOf(0x110, 'E', "Alt+Ctrl+E");
    // The numbers checked below differ from one another, so that two swapped fields would show:
    // icon index 7, show state 3, BelongsTo 2, Group 0, ICFIndex 12 and priority 0x80.
    BarItem *item = new BarItem(mainBar, "/usr/bin/editor", "/home", "-n", "/i.png", 7, "Editor", 3, 2, 0,
                                1, 1, 1, 12, &key, 1, 0, 0x80);
    item->PopupRect = RECT{1, 2, 3, 4};
    EXPECT_EQ(saveItems(settings), 1);

    RegistryKey app;
    ASSERT_EQ(app.open(settings, "APP0"), ERROR_SUCCESS);
    QStringList order;
    QString name;
    // Enumeration by index is taken as the order of writing, so the list below fixes both the
    // names and their sequence.
    for (DWORD i = 0; RegEnumValue(app, i, &name, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i)
        order << name;
    EXPECT_EQ(order, (QStringList{"ShowState", "TheApp", "Name", "StartupPath", "CommandLine", "IconPath",
                                  "IconIndex", "Group", "BelongsTo", "ShowAlways", "PAlways", "ICFIndex",
                                  "NewVDM", "Priority", "PopupRect", "AppHotKey"}));
    struct Expect {
        const char *name;
        DWORD type;
        QByteArray data;
    };
    // Nine of the sixteen values stand for the widths: ShowState, Group and BelongsTo take one
    // byte, the other numbers four, little-endian. The lengths are spelled out because a
    // QByteArray made from a plain literal would end at the first NUL. TheApp is expected without
    // a closing NUL.
    const Expect values[] = {
        {"ShowState", REG_DWORD, QByteArray("\x03", 1)},
        {"TheApp", REG_SZ, "/usr/bin/editor"},
        {"IconIndex", REG_DWORD, QByteArray("\x07\0\0\0", 4)},
        {"Group", REG_DWORD, QByteArray("\0", 1)},
        {"BelongsTo", REG_DWORD, QByteArray("\x02", 1)},
        {"ICFIndex", REG_DWORD, QByteArray("\x0c\0\0\0", 4)},
        {"Priority", REG_DWORD, QByteArray("\x80\0\0\0", 4)},
        {"PopupRect", REG_BINARY, QByteArray("\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0", 16)},
        {"AppHotKey", REG_BINARY, QByteArray(reinterpret_cast<const char *>(&key), 44)},
    };
    for (const Expect &v : values) {
        DWORD type = 0;
        EXPECT_EQ(valueOf(app, v.name, &type), v.data) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
    }
}

TEST_F(ItemRecordsTest, RoundTripOfEveryKindRestoresEveryFieldInOrder)
{
    const AppHotKey key = keyOf(0x011, 'Q', "Ctrl+Shift+Q");
    struct ItemCase {
        const char *theApp;
        const char *name;
        BYTE belongsTo;
        BYTE group;
    };
    // The special tool names, an ordinary program, a .url file and a document, so that the
    // classification made on loading is compared for each. The two groups carry numbers 1 and 2,
    // and the second lies inside the first.
    const ItemCase cases[] = {
        {"QORRUN", "RUN Tool", 0, 0},         {"QORPRINT", "Print", 0, 0},
        {"QOREXIT", "EXIT Tool", 0, 0},       {"QORGROUP", "Apps", 0, 1},
        {"QORNOTE", "Notes", 1, 0},           {"/usr/bin/gimp", "Gimp", 1, 0},
        {"QORURL", "Page", 0, 0},             {"QORPRINTER.EXE", "lp0", 2, 0},
        {"QORCOMPUTER.EXE", "My Computer", 0, 0}, {"QORNETWORK.EXE", "Network", 0, 0},
        {"QORFONTS.EXE", "Fonts", 0, 0},      {"/home/u/NEWS.url", "News", 0, 0},
        {"/home/u/doc.txt", "Doc", 0, 0},     {"QORGROUP", "Nested", 1, 2},
    };
    int n = 0;
    for (const ItemCase &s : cases) {
        ++n;
        // Most fields are derived from n, so a record saved or loaded under the wrong number would
        // not match. The sixth item, for example, gets show state 1 + 6 % 3 = 1, ICFIndex 60,
        // priority 0x20 and the only hot key.
        BarItem *item = new BarItem(mainBar, s.theApp, QString("/start/%1").arg(n), QString("--arg %1").arg(n),
                                    QString("/icons/%1.png").arg(n), n, s.name, int8_t(1 + n % 3), s.belongsTo,
                                    s.group, n % 2, (n + 1) % 2, 1, n * 10, n == 6 ? &key : nullptr, n % 2,
                                    0, n % 2 ? 0x40 : 0x20);
        // The negative top edge shows whether the sign survives the binary form.
        item->PopupRect = RECT{n, -n, 100 + n, 200 + n};
    }
    // Unicode and an empty text survive too.
    mainBar->Items[5]->Name = QString::fromUtf8("Gimp \xc3\xa9\xe2\x82\xac");
    // Indices count from 0: 5 is the Gimp item, 6 the QORURL item and 12 the document.
    mainBar->Items[6]->CommandLine = "https://example.org/?a=1&b=2";
    mainBar->Items[12]->StartupPath.clear();

    struct Saved {
        QString theApp, name, startupPath, commandLine, iconPath;
        int iconIndex, kind, showState, belongsTo, group, showAlways, pAlways, icfIndex, newVDM;
        DWORD priority;
        RECT popupRect;
        QByteArray hotKey;
    };
    // Copies of the fields, not pointers, because clearBar removes the items before the
    // comparison.
    std::vector<Saved> before;
    for (const BarItem *i : mainBar->Items)
        before.push_back({i->TheApp, i->Name, i->StartupPath, i->CommandLine, i->IconPath, i->IconIndex, i->Kind,
                          i->ShowState, i->BelongsTo, i->Group, i->ShowAlways, i->PAlways, i->ICFIndex, i->NewVDM,
                          i->Priority, i->PopupRect, QByteArray(reinterpret_cast<const char *>(&i->AppHotKey), 44)});

    const int saved = saveItems(settings);
    ASSERT_EQ(saved, int(before.size()));
    clearBar();
    // Emptied together with the bar, so that a registration found at the end can only come from
    // the load.
    hotKeys.clear();
    loadItems(settings, saved);

    ASSERT_EQ(mainBar->Items.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        const BarItem *i = mainBar->Items[k];
        const Saved &b = before[k];
        SCOPED_TRACE(b.theApp.toStdString());
        EXPECT_EQ(i->TheApp, b.theApp);
        EXPECT_EQ(i->Name, b.name);
        EXPECT_EQ(i->StartupPath, b.startupPath);
        EXPECT_EQ(i->CommandLine, b.commandLine);
        EXPECT_EQ(i->IconPath, b.iconPath);
        EXPECT_EQ(i->IconIndex, b.iconIndex);
        EXPECT_EQ(i->Kind, b.kind);
        EXPECT_EQ(i->ShowState, b.showState);
        EXPECT_EQ(i->BelongsTo, b.belongsTo);
        EXPECT_EQ(i->Group, b.group);
        EXPECT_EQ(i->ShowAlways, b.showAlways);
        EXPECT_EQ(i->PAlways, b.pAlways);
        EXPECT_EQ(i->ICFIndex, b.icfIndex);
        EXPECT_EQ(i->NewVDM, b.newVDM);
        EXPECT_EQ(i->Priority, b.priority);
        EXPECT_EQ(std::memcmp(&i->PopupRect, &b.popupRect, sizeof(RECT)), 0);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&i->AppHotKey), 44), b.hotKey);
        // Identifiers follow the position in the bar, counted from 1.
        EXPECT_EQ(i->HotKeyId, int(k) + 1);
    }
    // The loaded hot key is registered again under its item's new identifier.
    ASSERT_EQ(hotKeys.registrations().size(), 1u);
    // The Gimp item is at index 5, so its identifier is 6. Its flags 0x011 come out as Ctrl and
    // Shift.
    EXPECT_EQ(hotKeys.registrations()[0].id, 6);
    EXPECT_EQ(hotKeys.registrations()[0].modifiers, MOD_CONTROL | MOD_SHIFT);
}

TEST_F(ItemRecordsTest, MissingSubkeysAreSkippedAndTheRestKeepTheirOrder)
{
    setText(subkey(0), "TheApp", "/usr/bin/zero");
    setText(subkey(2), "TheApp", "/usr/bin/two");
    setText(subkey(5), "TheApp", "/usr/bin/beyond");
    // A count of 3 covers the numbers 0 to 2. The gap at 1 must not end the loading, and APP5
    // exists but lies past the count.
    loadItems(settings, 3);
    EXPECT_EQ(names(mainBar), (QStringList{"zero", "two"}));
}

TEST_F(ItemRecordsTest, PerformanceToolsDisappearAndAreNotWrittenAgain)
{
    setText(subkey(0), "TheApp", "/usr/bin/zero");
    setText(subkey(1), "TheApp", "QORPERF");
    // Not the bare tool name: a longer name that contains it has to disappear as well.
    setText(subkey(2), "TheApp", "OLDQORPERF.EXE");
    setText(subkey(3), "TheApp", "/usr/bin/three");
    loadItems(settings, 4);
    EXPECT_EQ(names(mainBar), (QStringList{"zero", "three"}));
    // Saving numbers the remaining items afresh, so the program read from APP3 is now written to
    // APP1, over the tool that was there.
    EXPECT_EQ(saveItems(settings), 2);
    RegistryKey app;
    ASSERT_EQ(app.open(settings, "APP1"), ERROR_SUCCESS);
    EXPECT_EQ(valueOf(app, "TheApp"), "/usr/bin/three");
}

TEST_F(ItemRecordsTest, DriveItemsComeFromTheDriveConstructorWithoutTheirPopupRect)
{
    {
        RegistryKey app = subkey(0);
        setText(app, "TheApp", "QORDRIVE");
        setText(app, "CommandLine", "\\\\server\\share");
        setText(app, "Name", "Share");
        setNumber(app, "BelongsTo", 2, 1);
        setNumber(app, "ShowAlways", 1);
        setNumber(app, "IconIndex", 5);
        // Every edge is non-zero, so the right edge of 0 expected below shows that the stored
        // rectangle was not applied.
        const RECT rect{1, 1, 50, 50};
        RegSetValueEx(app, "PopupRect", 0, REG_BINARY, reinterpret_cast<const BYTE *>(&rect), 16);
    }
    loadItems(settings, 1);
    ASSERT_EQ(mainBar->Items.size(), 1u);
    const BarItem *drive = mainBar->Items[0];
    EXPECT_EQ(drive->Kind, ToolKind::Drive);
    // Given its separator at construction, and upper-cased by the refresh of a shown item.
    EXPECT_EQ(drive->CommandLine, "\\\\SERVER\\SHARE\\");
    EXPECT_EQ(drive->Name, "Share");
    EXPECT_EQ(drive->BelongsTo, 2);
    EXPECT_EQ(drive->ShowAlways, 1);
    EXPECT_EQ(drive->IconIndex, 0) << "the drive constructor takes no icon index";
    EXPECT_EQ(drive->PopupRect.right, 0);
}

TEST_F(ItemRecordsTest, AnEmptySubkeyGetsTheDesignedDefaults)
{
    // Only the existence of APP0 matters here; no value is written into it.
    subkey(0);
    loadItems(settings, 1);
    ASSERT_EQ(mainBar->Items.size(), 1u);
    const BarItem *item = mainBar->Items[0];
    EXPECT_TRUE(item->TheApp.isEmpty());
    EXPECT_TRUE(item->Name.isEmpty());
    // Most fallbacks are 0 or empty. The exceptions are this show state of 1, the priority of 32
    // and the ICFIndex of -1.
    EXPECT_EQ(item->ShowState, 1);
    EXPECT_EQ(item->IconIndex, 0);
    EXPECT_EQ(item->Group, 0);
    EXPECT_EQ(item->BelongsTo, 0);
    EXPECT_EQ(item->ShowAlways, 0);
    EXPECT_EQ(item->PAlways, 0);
    EXPECT_EQ(item->NewVDM, 0);
    EXPECT_EQ(item->Priority, 32u);
    EXPECT_EQ(item->ICFIndex, -1);
    EXPECT_EQ(item->PopupRect.bottom, 0);
    EXPECT_EQ(item->AppHotKey.KeyFlags, 0);
    EXPECT_TRUE(hotKeys.registrations().empty());
}

TEST_F(ItemRecordsTest, DamagedValuesFallBackToTheirDefaults)
{
    {
        RegistryKey app = subkey(0);
        setText(app, "TheApp", QByteArray(501, 'x'));           // longer than a text may be
        setText(app, "Name", "Named");
        setNumber(app, "ShowState", 0x0102, 4);                   // wider than its byte: low byte
        // Four bytes, just the size of a number, so only the type tells that this is not one.
        RegSetValueEx(app, "Priority", 0, REG_SZ, reinterpret_cast<const BYTE *>("high"), 4);
        setText(app, "IconIndex", "12");                          // a number stored as text
        setNumber(app, "Group", 3, 1);
        // Eight bytes are half a RECT. Were they copied anyway, the left edge would be 0x04030201
        // and not the 0 expected below.
        RegSetValueEx(app, "PopUpRect", 0, REG_BINARY, reinterpret_cast<const BYTE *>("\1\2\3\4\5\6\7\10"), 8);
        // Six bytes more than the 44 of a hot-key record. A loader that copied the beginning would
        // give KeyFlags 0x1111; the test expects 0.
        const QByteArray longKey(50, '\x11');
        RegSetValueEx(app, "AppHotKey", 0, REG_BINARY, reinterpret_cast<const BYTE *>(longKey.constData()), 50);
        // The right name with the wrong type: binary data where a text belongs has to read as
        // empty.
        const BYTE binary[2] = {0, 0xff};
        RegSetValueEx(app, "StartupPath", 0, REG_BINARY, binary, 2);
        setText(app, "Unknown", "ignored");
    }
    {
        // A hot-key record whose text fills all 32 bytes without an end.
        RegistryKey app = subkey(1);
        setText(app, "TheApp", "/usr/bin/one");
        AppHotKey key = keyOf(0x110, 'O', "");
        std::memset(key.Text, 'O', sizeof key.Text);
        RegSetValueEx(app, "AppHotKey", 0, REG_BINARY, reinterpret_cast<const BYTE *>(&key), 44);
    }
    loadItems(settings, 2);
    ASSERT_EQ(mainBar->Items.size(), 2u);
    const BarItem *item = mainBar->Items[0];
    // The overlong text is dropped as a whole, not cut to the permitted length, and the item
    // itself is still made.
    EXPECT_TRUE(item->TheApp.isEmpty());
    EXPECT_EQ(item->Name, "Named");
    // 0x0102 keeps its low byte, 0x02.
    EXPECT_EQ(item->ShowState, 2);
    EXPECT_EQ(item->Priority, 32u);
    // The text "12" is not converted; the number falls back to 0.
    EXPECT_EQ(item->IconIndex, 0);
    EXPECT_EQ(item->Group, 3);
    EXPECT_TRUE(item->StartupPath.isEmpty());
    EXPECT_EQ(item->PopupRect.left, 0);
    EXPECT_EQ(item->AppHotKey.KeyFlags, 0);
    // One letter fewer than was stored, because the last of the 32 bytes has to make room for the
    // end of the text.
    EXPECT_EQ(hotKeyText(mainBar->Items[1]->AppHotKey), QString(31, 'O'));
}

TEST_F(ItemRecordsTest, AHugeNumAppsOnlyReadsTheSubkeysThatExist)
{
    setText(subkey(0), "TheApp", "/usr/bin/zero");
    setText(subkey(1), "TheApp", "/usr/bin/one");
    // Trying every number up to this count would mean some two thousand million lookups, so the
    // loader has to go by the subkeys that are there.
    loadItems(settings, 0x7fffffff);
    EXPECT_EQ(names(mainBar), (QStringList{"zero", "one"}));
    clearBar();
    // The subkeys still exist and the bar was just emptied, so an empty bar means that a negative
    // count loads nothing.
    loadItems(settings, -4);
    EXPECT_TRUE(mainBar->Items.empty());
}

TEST_F(ItemRecordsTest, SubkeyNamesCountInAnyCaseAndOnlyAsAppNumbers)
{
    setText(subkey(0), "TheApp", "/usr/bin/zero");
    // Only the first name is valid, in lower case. The others have a letter after the number, a
    // leading zero, no number at all, or other letters before it.
    for (const char *name : {"app2", "APP3x", "APP04", "APP", "Apple5"}) {
        RegistryKey key;
        ASSERT_EQ(key.create(settings, name, "QOR"), ERROR_SUCCESS);
        // Each program is named after its subkey, so the resulting list tells which subkeys were
        // read.
        setText(key, "TheApp", QByteArray("/usr/bin/") + name);
    }
    // The huge count keeps the range check out of play; a name can be refused only for its form.
    loadItems(settings, 0x7fffffff);
    EXPECT_EQ(names(mainBar), (QStringList{"zero", "app2"}));
}

TEST_F(ItemRecordsTest, SubkeysThatCannotBeCreatedAreNotCounted)
{
    program("/usr/bin/a", 0, nullptr, "a");
    program("/usr/bin/b", 0, nullptr, "b");
    // Below a key opened for reading nothing can be created.
    RegistryKey readOnly;
    ASSERT_EQ(readOnly.open(HKEY_CURRENT_USER, settingsPath, KEY_READ), ERROR_SUCCESS);
    // The result counts the subkeys written, not the items of the bar, so it is 0 although there
    // are two items.
    EXPECT_EQ(saveItems(readOnly), 0);
    RegistryKey app;
    EXPECT_NE(app.open(settings, "APP0"), ERROR_SUCCESS);
    // The same two items go through once the key is writable, which shows that the 0 above was due
    // to the key alone.
    EXPECT_EQ(saveItems(settings), 2);
    EXPECT_EQ(app.open(settings, "APP1"), ERROR_SUCCESS);
}

TEST(AccessoriesDirectory, IsTheDriveOfTheWindowsDirectory)
{
    // The drive is what stands up to the colon. A path without one gives a directory that starts
    // at the root, and a bare "C:" is enough to give its drive.
    EXPECT_EQ(accessoriesDirectory("D:/WIN95"), "D:/Program Files/Accessories/");
    EXPECT_EQ(accessoriesDirectory("/etc/0123abcd"), "/Program Files/Accessories/");
    EXPECT_EQ(accessoriesDirectory("C:"), "C:/Program Files/Accessories/");
}

// The same fixture under another name, so that the first-run test forms a suite of its own that
// can be filtered separately.
class FirstRunTest : public ItemRecordsTest {};

TEST_F(FirstRunTest, MakesTheDesignedContentsInOrderAndSetsTheOptions)
{
    appState->programDir = "/opt/qordock/";
    // Cleared so that the 1 expected at the end must have been set by makeFirstRunContents.
    firstRun = 0;
    makeFirstRunContents();

    std::vector<const BarItem *> drives;
    size_t k = 0;
    // How many drives there are depends on the machine, so they are split off first. k stops at
    // the first item of another kind, and the fixed list is compared from there on.
    while (k < mainBar->Items.size() && mainBar->Items[k]->Kind == ToolKind::Drive)
        drives.push_back(mainBar->Items[k++]);
    // One drive item per fixed or removable drive from C to J, in letter order.
    QStringList expectedDrives;
    // Worked out from the same drive types on the machine that runs the test, so the expectation
    // holds with any set of drives, even none.
    for (char letter = 'C'; letter <= 'J'; ++letter) {
        const UINT type = GetDriveType(QString(QChar(letter)) + ":\\");
        if (type == DRIVE_FIXED || type == DRIVE_REMOVABLE)
            expectedDrives << QString(QChar(letter));
    }
    QStringList driveNames;
    for (const BarItem *d : drives) {
        driveNames << d->CommandLine;
        EXPECT_EQ(d->Name, d->CommandLine);
        EXPECT_EQ(d->TheApp, "QORDRIVE");
    }
    EXPECT_EQ(driveNames, expectedDrives);

    struct Expect {
        const char *theApp;
        const char *name;
        const char *startupPath;
        const char *commandLine;
        const char *iconPath;
        int iconIndex;
        int belongsTo;
        int group;
    };
    const QString acc = accessoriesDirectory(windowsDirectory());
    // Both byte arrays must outlive the table, whose rows keep only pointers to their characters.
    const QByteArray paint = (acc + "MSPAINT.EXE").toUtf8();
    const QByteArray wordpad = (acc + "WORDPAD.EXE").toUtf8();
    // The seventh column is the group an item belongs to and the last the number a group item
    // carries: "Apps" is 1, and the five items after it refer to 1.
    const Expect expected[] = {
        {"WINHELP.EXE", "QorDock Help", "/opt/qordock/", "QORDOCK.HLP", "WINHELP.EXE", 0, 0, 0},
        {"QORRUN", "RUN Tool", "", "", "", 0, 0, 0},
        {"QORNOTE", "Notes", "", "", "", 0, 0, 0},
        {"QOREXIT", "EXIT Tool", "", "", "", 0, 0, 0},
        {"QORCOMPUTER.EXE", "My Computer", "", "SHELL32.DLL", "SHELL32.DLL", 44, 0, 0},
        {"QORNETWORK.EXE", "Network Neighborhood", "", "SHELL32.DLL", "SHELL32.DLL", 17, 0, 0},
        {"EXPLORER.EXE", "Explorer", "", "/e", "EXPLORER.EXE", 1, 0, 0},
        {"QORGROUP", "Apps", "", "", "", 8, 0, 1},
        {paint.constData(), "MS Paint", "", "", paint.constData(), 0, 1, 0},
        {wordpad.constData(), "WordPad", "", "", wordpad.constData(), 0, 1, 0},
        {"FREECELL.EXE", "FreeCell Game", "", "", "FREECELL.EXE", 0, 1, 0},
        {"SOL.EXE", "Solitaire Game", "", "", "SOL.EXE", 0, 1, 0},
        {"WINMINE.EXE", "WinMine Game", "", "", "WINMINE.EXE", 0, 1, 0},
        {"QORGROUP", "Utils", "", "", "", 8, 0, 2},
        {"CONTROL.EXE", "Control Panel", "", "", "SHELL32.DLL", 35, 2, 0},
        {"REGEDIT.EXE", "Registry Editor", "", "", "REGEDIT.EXE", 0, 2, 0},
        {"DRVSPACE.EXE", "DriveSpace For Windows", "", "", "DRVSPACE.EXE", 0, 2, 0},
        {"SCANDSKW.EXE", "ScanDisk For Windows", "", "", "SCANDSKW.EXE", 0, 2, 0},
        {"NOTEPAD.EXE", "NotePad", "", "", "NOTEPAD.EXE", 0, 2, 0},
        {"CALC.EXE", "Calculator", "", "", "CALC.EXE", 0, 2, 0},
        {"CHARMAP.EXE", "Key Map", "", "", "CHARMAP.EXE", 0, 2, 0},
        {"SYSEDIT.EXE", "System Editor", "", "", "SYSEDIT.EXE", 0, 2, 0},
        {"SNDVOL32.EXE", "Volume Control", "", "", "SNDVOL32.EXE", 0, 2, 0},
    };
    // Fatal on a mismatch, because the loop below takes one item per row and would otherwise run
    // past the end of the bar.
    ASSERT_EQ(mainBar->Items.size() - k, std::size(expected));
    for (const Expect &e : expected) {
        const BarItem *i = mainBar->Items[k++];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(i->TheApp, QString::fromUtf8(e.theApp));
        EXPECT_EQ(i->Name, QString::fromUtf8(e.name));
        EXPECT_EQ(i->StartupPath, QString::fromUtf8(e.startupPath));
        EXPECT_EQ(i->CommandLine, QString::fromUtf8(e.commandLine));
        EXPECT_EQ(i->IconPath, QString::fromUtf8(e.iconPath));
        EXPECT_EQ(i->IconIndex, e.iconIndex);
        EXPECT_EQ(i->BelongsTo, e.belongsTo);
        EXPECT_EQ(i->Group, e.group);
        EXPECT_EQ(i->ShowState, 1);
        EXPECT_EQ(i->ShowAlways, 0);
        EXPECT_EQ(i->PAlways, 0);
        EXPECT_EQ(i->ICFIndex, -1);
        EXPECT_EQ(i->NewVDM, 0);
        EXPECT_EQ(i->Priority, 32u);
        EXPECT_EQ(i->AppHotKey.KeyFlags, 0);
    }
    // The help item comes directly after the drives, then the run, note and exit tools. With two
    // drives the help item is at index 2 and the run tool at 3.
    EXPECT_EQ(appState->runItem, mainBar->Items[drives.size() + 1]);
    EXPECT_EQ(appState->noteItem, mainBar->Items[drives.size() + 2]);
    EXPECT_EQ(appState->exitItem, mainBar->Items[drives.size() + 3]);

    EXPECT_EQ(appState->isTopMost, 0);
    EXPECT_EQ(appState->memToolIsGraph, 1);
    EXPECT_EQ(appState->resToolIsGraph, 1);
    EXPECT_EQ(mainBar->FolderTabs, 2);
    EXPECT_EQ(appState->showTitles, 2);
    EXPECT_EQ(appState->titleHeight, 0);
    EXPECT_EQ(appState->hideGroups, 1);
    EXPECT_EQ(appState->autoSize, 0);
    EXPECT_EQ(appState->dateFormat, 3);
    EXPECT_EQ(firstRun, 1);
    EXPECT_EQ(settingsLoaded, 0);
    RECT rect;
    mainBar->GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 8);
    EXPECT_EQ(rect.top, 4);
    // The width follows the cell width of the application state, while the height is a fixed 460.
    EXPECT_EQ(rect.right - rect.left, appState->cellWidth);
    EXPECT_EQ(rect.bottom - rect.top, 460);
    // A global that outlives this test, so it is put back for the tests that run after it.
    firstRun = 0;
}

}  // namespace

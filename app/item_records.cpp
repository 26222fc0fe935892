/*
 * Converts the bar's items to and from registry subkeys APP0, APP1 and so on, and builds the
 * contents of a first run. Saving walks barWindow->Items in order and gives each item the next
 * number; loading goes through the numbers upward, reads each subkey into an ItemRecord whose
 * defaults stand in for missing values, and constructs a BarItem or DriveItem from it. Saving,
 * loading and the first-run set work on the global appState and do nothing unless it and its
 * barWindow exist, so the bar must be made first.
 */
#include "app/item_records.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/shell_groups.h"
#include "items/tool_kind.h"
#include "launch/icon_cache.h"
#include "platform/registry/registry_key.h"
#include "platform/shell/paths.h"
#include "platform/system/drives.h"
#include "tools/drive_item.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// Counted in UTF-8 bytes, not characters: 250 letters of two bytes each fill it exactly.
constexpr DWORD maxTextBytes = 500;

QString subkeyName(int n)
{
    return QStringLiteral("APP%1").arg(n);
}

void writeText(HKEY key, const char *name, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The size leaves out the terminating null; readText therefore takes its length from the
    // stored size and does not depend on a terminator.
    RegSetValueEx(key, QLatin1String(name), 0, REG_SZ, reinterpret_cast<const BYTE *>(utf8.constData()),
                  DWORD(utf8.size()));
}

// Stores the low `bytes` bytes of value, lowest first, under the type REG_DWORD even when fewer
// than four are written. For 0x0102 the array is 02 01 00 00, and a width of 1 stores just 02. The
// width should match the field that readRecord fills.
void writeNumber(HKEY key, const char *name, uint32_t value, DWORD bytes)
{
    BYTE data[4];
    for (int i = 0; i < 4; ++i)
        data[i] = BYTE(value >> (8 * i));
    RegSetValueEx(key, QLatin1String(name), 0, REG_DWORD, data, bytes);
}

// Stores the raw memory of a structure, so its layout is the stored format. If the structure
// changes size, readBinary refuses the values written earlier.
void writeBinary(HKEY key, const char *name, const void *data, DWORD bytes)
{
    RegSetValueEx(key, QLatin1String(name), 0, REG_BINARY, static_cast<const BYTE *>(data), bytes);
}

// An item's values are read at once, and each from what was read.
// A REG_SZ of at most 500 bytes; anything else reads as the empty text.
QString readText(const RegistryKeyValues &values, QStringView name)
{
    BYTE buffer[maxTextBytes];
    DWORD type = 0;
    DWORD size = sizeof buffer;
    if (values.query(name, &type, buffer, &size) != ERROR_SUCCESS)
        return QString();
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return QString();
    const char *text = reinterpret_cast<const char *>(buffer);
    // Stops at the first null or at the stored size, whichever comes first, so text with or
    // without a terminator reads the same.
    return QString::fromUtf8(text, qsizetype(strnlen(text, size)));
}

// Reads a REG_DWORD into the low `bytes` bytes of *field, leaving its other bytes alone (a
// shorter stored value fills fewer). A value of another type leaves the field as it was.
template <typename T>
void readNumber(const RegistryKeyValues &values, QStringView name, T *field)
{
    BYTE buffer[sizeof(T)];
    // The buffer starts as a copy of the field so that bytes the query does not fill keep their
    // old value: one stored byte 5 read into a four-byte field holding 0 gives 5.
    std::memcpy(buffer, field, sizeof(T));
    DWORD type = 0;
    DWORD size = sizeof(T);
    const LONG rc = values.query(name, &type, buffer, &size);
    // ERROR_MORE_DATA is accepted because a stored value may be wider than the field, such as a
    // four-byte number read into the one-byte group; the field then takes the bytes that fit.
    if ((rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) && type == REG_DWORD)
        std::memcpy(field, buffer, sizeof(T));
}

// A REG_BINARY of exactly `bytes` bytes; false (and *data untouched) otherwise.
bool readBinary(const RegistryKeyValues &values, QStringView name, void *data, DWORD bytes)
{
    // Read into a buffer of its own first, because a value of the wrong type or size must not
    // leave half of it in *data.
    std::vector<BYTE> buffer(bytes);
    DWORD type = 0;
    DWORD size = bytes;
    if (values.query(name, &type, buffer.data(), &size) != ERROR_SUCCESS
        || type != REG_BINARY || size != bytes)
        return false;
    std::memcpy(data, buffer.data(), bytes);
    return true;
}

// The n of a subkey named APPn (any case; n without leading zeros and of at most nine
// digits), or -1.
int appSubkeyNumber(const QString &name)
{
    // For "APP12" this is 2 and the result is 12; "APP0" is accepted, "APP012" is not. Nine digits
    // at most keep n, and the n + 1 formed by subkeyBound, within an int.
    const qsizetype digits = name.size() - 3;
    if (digits < 1 || digits > 9 || !name.startsWith(QLatin1String("APP"), Qt::CaseInsensitive) ||
        (digits > 1 && name[3] == u'0'))
        return -1;
    int n = 0;
    for (qsizetype i = 3; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// One more than the highest APP number present, so that a damaged NumApps never makes the
// load walk through billions of absent subkeys.
int subkeyBound(HKEY settingsKey, int numApps)
{
    int bound = 0;
    QString name;
    // A subkey with another name yields -1, which becomes 0 here and leaves the bound alone.
    for (DWORD i = 0; RegEnumKeyEx(settingsKey, i, &name, nullptr) == ERROR_SUCCESS; ++i)
        bound = std::max(bound, appSubkeyNumber(name) + 1);
    // With APP0, APP1 and APP7 present the bound is 8 before this step. A numApps of 2000000000
    // then gives 8, while a numApps of 2 gives 2, so higher-numbered subkeys left from a longer
    // list are not loaded.
    return std::min(bound, numApps);
}

// One item as stored. The initial values are what an item gets for each value that is absent or
// has the wrong type, and they agree with the fixed arguments of makeItem. Field widths matter,
// since readNumber copies sizeof the field.
struct ItemRecord {
    int8_t showState = 1;
    QString theApp, name, startupPath, commandLine, iconPath;
    int32_t iconIndex = 0;
    BYTE group = 0;
    BYTE belongsTo = 0;
    ::AppHotKey hotKey{};
    BOOL showAlways = 0;
    BOOL pAlways = 0;
    int32_t icfIndex = -1;   // no icon cache entry
    BOOL newVDM = 0;
    DWORD priority = 32;
};

ItemRecord readRecord(const RegistryKeyValues &values)
{
    ItemRecord r;
    readNumber(values, u"ShowState", &r.showState);
    r.theApp = readText(values, u"TheApp");
    r.name = readText(values, u"Name");
    r.startupPath = readText(values, u"StartupPath");
    r.commandLine = readText(values, u"CommandLine");
    r.iconPath = readText(values, u"IconPath");
    readNumber(values, u"IconIndex", &r.iconIndex);
    readNumber(values, u"Group", &r.group);
    readNumber(values, u"BelongsTo", &r.belongsTo);
    // The stored bytes need not hold a terminated text, so the last character is forced to null
    // and string functions stay inside Text.
    if (readBinary(values, u"AppHotKey", &r.hotKey, sizeof r.hotKey))
        r.hotKey.Text[sizeof r.hotKey.Text - 1] = '\0';
    readNumber(values, u"ShowAlways", &r.showAlways);
    readNumber(values, u"PAlways", &r.pAlways);
    readNumber(values, u"ICFIndex", &r.icfIndex);
    readNumber(values, u"NewVDM", &r.newVDM);
    readNumber(values, u"Priority", &r.priority);
    return r;
}

// Creates a first-run item with the values that loading would use by default: shown, no icon cache
// entry, no hot key, priority 32. Note that belongsTo comes before group.
BarItem *makeItem(const QString &theApp, const QString &startupPath, const QString &commandLine,
                  const QString &iconPath, int iconIndex, const QString &name, BYTE belongsTo,
                  BYTE group)
{
    return new BarItem(appState->barWindow, theApp, startupPath, commandLine, iconPath, iconIndex,
                       name, 1, belongsTo, group, 0, 0, 1, -1, nullptr, 0, 0, 32);
}

}  // namespace

// The folder of the accessories: the Windows directory cut before its first separator (leaving
// the drive, or nothing for a path from the root) followed by "/Program Files/Accessories/".
QString accessoriesDirectory(const QString &windowsDirectory)
{
    // "C:/WINDOWS" gives "C:/Program Files/Accessories/". The search is for a forward slash, so a
    // path without one is kept whole.
    const qsizetype cut = windowsDirectory.indexOf(QLatin1Char('/'));
    return (cut < 0 ? windowsDirectory : windowsDirectory.left(cut))
           + QStringLiteral("/Program Files/Accessories/");
}

int saveItems(HKEY settingsKey)
{
    if (!appState || !appState->barWindow)
        return 0;
    int written = 0;
    // Position in Items becomes the subkey number, which is how the order of the items survives a
    // restart.
    for (const BarItem *item : appState->barWindow->Items) {
        RegistryKey key;
        // When a subkey cannot be created the item is left out and its number goes to the next
        // one, so the numbers written have no gaps and the returned count equals the highest
        // number plus one.
        if (key.create(settingsKey, subkeyName(written), QStringLiteral("QOR"), KEY_ALL_ACCESS) != ERROR_SUCCESS)
            continue;
        // Passing through uint8_t drops the sign extension: -1 is stored as the single byte 255
        // and reads back as -1 into the int8_t of ItemRecord.
        writeNumber(key, "ShowState", uint32_t(uint8_t(item->ShowState)), 1);
        writeText(key, "TheApp", item->TheApp);
        writeText(key, "Name", item->Name);
        writeText(key, "StartupPath", item->StartupPath);
        writeText(key, "CommandLine", item->CommandLine);
        writeText(key, "IconPath", item->IconPath);
        writeNumber(key, "IconIndex", uint32_t(item->IconIndex), 4);
        writeNumber(key, "Group", item->Group, 1);
        writeNumber(key, "BelongsTo", item->BelongsTo, 1);
        writeNumber(key, "ShowAlways", uint32_t(item->ShowAlways), 4);
        writeNumber(key, "PAlways", uint32_t(item->PAlways), 4);
        writeNumber(key, "ICFIndex", uint32_t(item->ICFIndex), 4);
        writeNumber(key, "NewVDM", uint32_t(item->NewVDM), 4);
        writeNumber(key, "Priority", item->Priority, 4);
        writeBinary(key, "PopupRect", &item->PopupRect, sizeof item->PopupRect);
        writeBinary(key, "AppHotKey", &item->AppHotKey, sizeof item->AppHotKey);
        ++written;
    }
    return written;
}

void loadItems(HKEY settingsKey, int numApps)
{
    if (!appState || !appState->barWindow)
        return;
    const int bound = subkeyBound(settingsKey, numApps);
    // The items' entries are in the order of the items.
    IconCacheReadAhead readAhead(bound);
    for (int k = 0; k < bound; ++k) {
        RegistryKey key;
        // A gap in the numbering is passed over and does not end the load.
        if (key.open(settingsKey, subkeyName(k), KEY_READ) != ERROR_SUCCESS)
            continue;
        // A key that cannot be read gives no values: every field keeps its default.
        RegistryKeyValues values;
        RegQueryValues(key, &values);
        const ItemRecord r = readRecord(values);
        // The match is case-sensitive and finds the text anywhere in TheApp. Such an entry creates
        // no item, so the next save, which numbers from Items, does not write it from here.
        if (r.theApp.contains(QLatin1String("QORPERF")))
            continue;
        if (r.theApp.contains(QLatin1String("QORDRIVE"))) {
            // For a drive the command line field carries the drive, in the place where
            // makeFirstRunContents passes its letter. Icon, start-up path and priority from the
            // record are not used.
            new DriveItem(r.commandLine, r.belongsTo, r.showAlways, r.name, &r.hotKey);
            continue;
        }
        BarItem *item = new BarItem(appState->barWindow, r.theApp, r.startupPath, r.commandLine,
                                    r.iconPath, r.iconIndex, r.name, r.showState, r.belongsTo,
                                    r.group, r.showAlways, r.pAlways, 1, r.icfIndex, &r.hotKey,
                                    r.newVDM, 0, r.priority);
        // The rectangle is not a constructor argument, so it is set afterwards; a missing or
        // wrongly sized value gives an empty one.
        if (!readBinary(values, u"PopUpRect", &item->PopupRect, sizeof item->PopupRect))
            item->PopupRect = RECT{};
    }
}

void makeFirstRunContents()
{
    if (!appState || !appState->barWindow)
        return;
    BarWindow *bar = appState->barWindow;

    // Tries the eight letters C to J. Only removable and fixed drives get an item, so network and
    // CD-ROM drives are passed over.
    for (char letter = 'C'; letter <= 'J'; ++letter) {
        const QString drive(QLatin1Char{letter});
        const UINT type = GetDriveType(drive + QStringLiteral(":\\"));
        if (type == DRIVE_REMOVABLE || type == DRIVE_FIXED)
            new DriveItem(drive, 0, 0, drive, nullptr);
    }

    makeItem(QStringLiteral("WINHELP.EXE"), appState->programDir, QStringLiteral("QORDOCK.HLP"),
             QStringLiteral("WINHELP.EXE"), 0, QStringLiteral("QorDock Help"), 0, 0);
    makeItem(QStringLiteral("QORRUN"), {}, {}, {}, 0, QStringLiteral("RUN Tool"), 0, 0);
    makeItem(QStringLiteral("QORNOTE"), {}, {}, {}, 0, QStringLiteral("Notes"), 0, 0);
    makeItem(QStringLiteral("QOREXIT"), {}, {}, {}, 0, QStringLiteral("EXIT Tool"), 0, 0);
    AddShellFolderItem(ToolKind::Computer);
    AddShellFolderItem(ToolKind::Network);
    makeItem(QStringLiteral("EXPLORER.EXE"), {}, QStringLiteral("/e"), QStringLiteral("EXPLORER.EXE"), 1,
             QStringLiteral("Explorer"), 0, 0);

    // The last argument is the group's own number and the one before it the group an item sits in.
    // This heading has group 1 and belongsTo 0, and the programs after it have belongsTo 1 and
    // group 0; "Utils" does the same with 2.
    makeItem(QStringLiteral("QORGROUP"), {}, {}, {}, 8, QStringLiteral("Apps"), 0, 1);
    const QString accessories = accessoriesDirectory(windowsDirectory());
    const struct {
        QString program;
        const char *name;
    } apps[] = {
        {accessories + QStringLiteral("MSPAINT.EXE"), "MS Paint"},
        {accessories + QStringLiteral("WORDPAD.EXE"), "WordPad"},
        {QStringLiteral("FREECELL.EXE"), "FreeCell Game"},
        {QStringLiteral("SOL.EXE"), "Solitaire Game"},
        {QStringLiteral("WINMINE.EXE"), "WinMine Game"},
    };
    // The program also serves as the icon path, with icon index 0.
    for (const auto &app : apps)
        makeItem(app.program, {}, {}, app.program, 0, QLatin1String(app.name), 1, 0);

    makeItem(QStringLiteral("QORGROUP"), {}, {}, {}, 8, QStringLiteral("Utils"), 0, 2);
    makeItem(QStringLiteral("CONTROL.EXE"), {}, {}, QStringLiteral("SHELL32.DLL"), 35,
             QStringLiteral("Control Panel"), 2, 0);
    const struct {
        const char *program;
        const char *name;
    } utils[] = {
        {"REGEDIT.EXE", "Registry Editor"},   {"DRVSPACE.EXE", "DriveSpace For Windows"},
        {"SCANDSKW.EXE", "ScanDisk For Windows"}, {"NOTEPAD.EXE", "NotePad"},
        {"CALC.EXE", "Calculator"},           {"CHARMAP.EXE", "Key Map"},
        {"SYSEDIT.EXE", "System Editor"},     {"SNDVOL32.EXE", "Volume Control"},
    };
    for (const auto &util : utils)
        makeItem(QLatin1String(util.program), {}, {}, QLatin1String(util.program), 0,
                 QLatin1String(util.name), 2, 0);

    // From here the defaults set by InitInstance are overridden for a first run, for example a bar
    // that does not stay on top. InitInstance applies isTopMost to the window only after loading.
    appState->isTopMost = 0;
    appState->memToolIsGraph = 1;
    appState->resToolIsGraph = 1;
    bar->FolderTabs = 2;
    appState->showTitles = 2;
    // Goes with showTitles above: titles shown only as bubbles take no room under the icons, so
    // the height stays 0.
    appState->titleHeight = 0;
    appState->hideGroups = 1;
    appState->autoSize = 0;
    appState->dateFormat = 3;
    // One cell wide and 460 high, to suit the vertical autoSize chosen above.
    bar->MoveWindow(8, 4, appState->cellWidth, 460, TRUE);
    // Makes InitInstance offer the help book once the bar is shown.
    firstRun = 1;
}

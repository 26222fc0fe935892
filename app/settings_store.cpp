/*
 * Keeps the bar's options in one registry key and moves them between that key and appState, the
 * bar window and a few globals. Loading opens the user's key or the default one, makes the items
 * first, then lets readValues apply the remaining values to tools and groups that must already
 * exist. Each reader checks type and size before it touches a field, so a missing or unsuitable
 * value usually leaves the default standing. Saving runs inside a registry transaction, and a
 * Writer remembers whether any of its writes failed, which decides between commit and rollback. A
 * value name added to writeValues needs its counterpart on the loading side, with the same type
 * and width.
 */
#include "app/settings_store.h"

#include "app/app_state.h"
#include "app/item_records.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/icon_cache.h"
#include "tools/notes_file.h"
#include "platform/registry/registry_key.h"
#include "platform/registry/registry_transaction.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

#include "tools/clock_window.h"
#include "tools/resource_window.h"
#include "tools/memory_window.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace platform;

const char *const kSettingsKey = "Software\\QOR Applications by Corvalen\\QorDock";
const char *const kDefaultSettingsKey = ".DEFAULT\\Software\\QOR Applications by Corvalen\\QorDock";

namespace {

constexpr DWORD kMaxStringBytes = 500;
// Loading tries RUN0 to RUN99 and looks no further.
constexpr int kRunHistoryNames = 100;

// ---------------------------------------------------------------- reading

// A REG_DWORD of at most `width` bytes into the first bytes of field; the other bytes of the
// field stay as they are. Other types and longer values leave the field alone.
bool readDword(HKEY key, const QString &name, void *field, DWORD width)
{
    // The first query passes no buffer and fetches only type and size, so a value that does not
    // fit is refused before a byte of the field changes.
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size == 0 || size > width)
        return false;
    DWORD cb = width;
    return RegQueryValueEx(key, name, nullptr, nullptr, static_cast<BYTE *>(field), &cb) ==
           ERROR_SUCCESS;
}

// Takes the width from the field's type, and an explicit width can only narrow it. Passing the
// address on selects the untyped overload above, because a temporary pointer cannot bind to the
// reference parameter here.
template <typename Field>
bool readDword(HKEY key, const QString &name, Field &field, DWORD width = sizeof(Field))
{
    static_assert(std::is_trivially_copyable_v<Field>);
    return readDword(key, name, &field, std::min<DWORD>(width, sizeof(Field)));
}

// A REG_BINARY of exactly the structure's size; anything else leaves it alone.
template <typename Field>
bool readBinary(HKEY key, const QString &name, Field &field)
{
    // The size must match exactly, unlike in readDword: a font or rectangle stored with another
    // structure layout is ignored rather than partly copied.
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof(Field))
        return false;
    DWORD cb = sizeof(Field);
    return RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&field), &cb) ==
           ERROR_SUCCESS;
}

bool isStringValue(HKEY key, const QString &name)
{
    DWORD type = 0;
    return RegQueryValueEx(key, name, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_SZ;
}

// A string option: a missing value or one of another type keeps the field's default; a string
// that cannot be read (too long) makes it empty.
void loadText(HKEY key, const QString &name, QString &field, int maxChars = -1)
{
    if (!isStringValue(key, name))
        return;
    QString text;
    // The result is not checked on purpose of the rule above: on failure readString leaves text
    // empty, and that empty text replaces the default.
    readString(key, name, text);
    field = maxChars >= 0 ? text.left(maxChars) : text;
}

template <size_t N>
void loadText(HKEY key, const QString &name, char (&field)[N], size_t maxBytes)
{
    if (!isStringValue(key, name))
        return;
    QByteArray bytes;
    readStringBytes(key, name, bytes);
    std::memset(field, 0, N);
    // At most N - 1 bytes are copied into the zeroed array, so a terminator always remains. With a
    // limit of 250, a stored text of 300 bytes is cut to 250, or shorter if the array is smaller.
    std::memcpy(field, bytes.constData(), std::min({size_t(bytes.size()), maxBytes, N - 1}));
}

// ---------------------------------------------------------------- writing

struct Writer {
    HKEY key;
    // Goes from true to false at the first failed write and never back. Later values are still
    // attempted, and saveSettings looks at the flag once at the end.
    bool ok = true;

    template <typename Field>
    void dword(const char *name, const Field &field, DWORD bytes = 4)
    {
        static_assert(std::is_trivially_copyable_v<Field>);
        // The low bytes of the field (little endian), widened when the field is narrower.
        BYTE data[4] = {};
        // The parameter bytes sets the stored length and must not exceed the four bytes of data. A
        // one-byte field holding 3 is stored as 03 00 00 00 by default, but as the single byte 03
        // when bytes is 1.
        std::memcpy(data, &field, std::min<size_t>(sizeof(Field), 4));
        put(name, REG_DWORD, data, bytes);
    }
    template <typename Field>
    void binary(const char *name, const Field &field)
    {
        put(name, REG_BINARY, reinterpret_cast<const BYTE *>(&field), sizeof(Field));
    }
    // Stored without its terminating zero.
    void text(const QString &name, const QByteArray &bytes)
    {
        put(name, REG_SZ, reinterpret_cast<const BYTE *>(bytes.constData()), DWORD(bytes.size()));
    }
    void text(const QString &name, const QString &value) { text(name, value.toUtf8()); }
    template <size_t N>
    void text(const QString &name, const char (&field)[N])
    {
        // strnlen stops at the end of the array, so a field filled to its last byte without a
        // terminator is still read within bounds.
        text(name, QByteArray(field, int(strnlen(field, N))));
    }
    void put(const QString &name, DWORD type, const BYTE *data, DWORD size)
    {
        if (RegSetValueEx(key, name, 0, type, data, size) != ERROR_SUCCESS)
            ok = false;
    }
};

void reportSaveFailure()
{
    AfxMessageBox(QStringLiteral("Problem Creating 'Software' Registry Entry."), MB_ICONSTOP);
}

// The registry's own complaints (a damaged database moved aside, a malformed default file).
void reportRegistryProblems()
{
    const QStringList problems = registryProblems();
    for (const QString &problem : problems)
        MessageBox(nullptr, problem, QStringLiteral("QorDock Warning"), MB_OK | MB_ICONEXCLAMATION);
    // Cleared once shown, so that the next load does not repeat the same messages.
    clearRegistryProblems();
}

// ---------------------------------------------------------------- tool windows

template <typename Tool>
void closeTool(Tool *tool)
{
    // For a type that cannot be cast to Window, for instance one that is only declared here, the
    // body compiles to nothing. A null tool is accepted and ignored.
    if constexpr (requires { static_cast<Window *>(tool); }) {
        if (tool)
            static_cast<Window *>(tool)->SendMessage(WM_CLOSE);
    }
}

// ---------------------------------------------------------------- bar work done elsewhere

// Each of these is the place where the named work of another part of the bar runs (tuck-away,
// notes, group bars).
void bringBackTuckedBar(BarWindow *bar)
{
    bar->Untuck();
}
void writeNotesFile()
{
    saveNotesFile();
}
void readNotesFile()
{
    loadNotesFile();
}
void openGroupBar(BarItem *groupItem)
{
    if (appState->barWindow)
        appState->barWindow->OpenGroupPopup(groupItem);
}

void writeIconCacheFile()
{
    WriteIconCache(appState->barWindow);
}

void applyIconSize(int iconSize)
{
    // The border is counted on both sides of a cell. With a border of 1 pixel, size 1 gives
    // 24-pixel icons in 28-pixel cells and size 2 gives 16-pixel icons in 20-pixel cells. Any
    // other number, 0 included, takes the system's icon size plus the border alone.
    const int border = 2 * GetSystemMetrics(SM_CXBORDER);
    switch (iconSize) {
    case 1:
        appState->iconPixels = 24;
        appState->cellWidth = appState->cellHeight = border + 26;
        break;
    case 2:
        appState->iconPixels = 16;
        appState->cellWidth = appState->cellHeight = border + 18;
        break;
    default:
        appState->iconPixels = GetSystemMetrics(SM_CXICON);
        appState->cellWidth = appState->cellHeight = border + GetSystemMetrics(SM_CXICON);
        break;
    }
}

// Above or left of the screen, or starting beyond its bottom or right edge: moved back to the
// edge with its size kept.
void clampMainRect(RECT &rect)
{
    // The far edge is shifted before the near one is zeroed, since the shift needs the old value.
    // Both cases end at 0: on a screen 1080 high, top 1200 and bottom 1300 become 0 and 100, and
    // top -50 and bottom 150 become 0 and 200.
    if (rect.top < 0 || rect.top > GetSystemMetrics(SM_CYSCREEN)) {
        rect.bottom -= rect.top;
        rect.top = 0;
    }
    if (rect.left < 0 || rect.left > GetSystemMetrics(SM_CXSCREEN)) {
        rect.right -= rect.left;
        rect.left = 0;
    }
}

// Relies on loadItems having run, because the Bars value is resolved through the group items on
// the bar. The bar may be null, so each use of it is guarded.
void readValues(HKEY key)
{
    AppState &s = *appState;
    BarWindow *bar = s.barWindow;

    readBinary(key, "IconizedRect", s.iconizedRect);
    readDword(key, "IsTopmost", s.isTopMost);
    readDword(key, "MinimizeWin", s.minimizeWin);
    readDword(key, "ShowTitles", s.showTitles);
    // Derived from ShowTitles and not stored itself, so it has to be recomputed after that value
    // is read, also when the default was kept.
    s.titleHeight = (s.showTitles == 1 || s.showTitles == 3) ? 15 : 0;
    readDword(key, "SingleLClick", s.singleLClick);
    readDword(key, "SingleRClick", s.singleRClick);
    // The tools are closed only on a stored 0. Starting from 1 makes a missing value mean that the
    // tool stays, and present is set again before each query so that an earlier 0 does not carry
    // over.
    DWORD present = 1;
    if (readDword(key, "ClockTool", present) && present == 0)
        closeTool(s.clockTool);
    present = 1;
    if (readDword(key, "MemoryTool", present) && present == 0)
        closeTool(s.memoryTool);
    present = 1;
    if (readDword(key, "ResourceTool", present) && present == 0)
        closeTool(s.resourceTool);
    readDword(key, "DateFormat", s.dateFormat, 1);
    readDword(key, "ResToolIsGraph", s.resToolIsGraph);
    readDword(key, "MemToolIsGraph", s.memToolIsGraph);
    // Only the low two bytes are stored and read; a value of more than two bytes is ignored.
    readDword(key, "HotModifierKey", hotModifierKey, 2);
    readDword(key, "HotKey", hotKey);
    loadText(key, "HotText", hotText, 31);
    readBinary(key, "LargeFont", s.largeFont);
    readBinary(key, "SmallFont", s.smallFont);
    readBinary(key, "TitleFont", s.titleFont);
    readBinary(key, "NotesFont", s.notesFont);
    readBinary(key, "TabFont", s.tabFont);
    readBinary(key, "tabfontcolor", s.tabFontColor);
    readBinary(key, "fontcolor", s.fontColor);
    readBinary(key, "sfontcolor", s.sFontColor);
    readBinary(key, "tfontcolor", s.tFontColor);
    // Gaps are skipped and the entries close up: with only RUN0 and RUN2 stored, the history gains
    // two neighbouring entries. They are appended to whatever the list already holds.
    for (int i = 0; i < kRunHistoryNames; ++i) {
        QString entry;
        if (readString(key, QStringLiteral("RUN%1").arg(i), entry))
            s.runHistory << entry;
    }
    QByteArray groups;
    if (readStringBytes(key, "Bars", groups) && bar) {
        for (const char c : groups) {
            if (c == '\0')
                break;
            int index = 0;
            // Each byte is one group number. The cast keeps numbers above 127 positive where char
            // is signed: byte 200 would otherwise arrive as -56. A number without a matching group
            // item is passed over.
            if (BarItem *groupItem = FindGroupItem(bar, BYTE(c), &index))
                openGroupBar(groupItem);
        }
    }
    if (bar) {
        loadText(key, "RunSound", bar->RunSound, 250);
        loadText(key, "ChimeSound", bar->ChimeSound, 250);
        loadText(key, "WarningSound", bar->WarningSound, 250);
        readDword(key, "ChimeType", bar->ChimeType);
    }
    present = 1;
    if (readDword(key, "ConfigTool", present) && present == 0 && s.configItem)
        s.configItem->Remove();
    readDword(key, "MemWarning", s.memWarning);
    // Zeroed first because a stored value shorter than four bytes fills only the low bytes. The
    // pixel and cell sizes are recomputed only when a value was read; without one they stay as
    // they were.
    int iconSize = 0;
    if (readDword(key, "IconSize", iconSize)) {
        s.iconSize = iconSize;
        applyIconSize(iconSize);
    } else {
        s.iconSize = 0;
    }
    if (bar)
        readDword(key, "FolderTabs", bar->FolderTabs, 1);
    readDword(key, "AutoSize", s.autoSize);
    readDword(key, "DClickGroup", s.dClickGroup);
    readDword(key, "HideGroups", s.hideGroups);
    if (bar) {
        readDword(key, "AutoHide", bar->AutoHide);
        loadText(key, "MainGroupName", bar->MainGroupName);
    }
    readDword(key, "ConfirmExit", s.confirmExit);
    readDword(key, "ReturnToTop", s.returnToTop);
    readDword(key, "NoteFirstLine", s.noteFirstLine);
    readDword(key, "AutoSizeClockText", s.autoSizeClockText);
    readDword(key, "TabIcons", s.tabIcons);
    readDword(key, "TabText", s.tabText);
    readDword(key, "TrackApps", s.trackApps);
    readDword(key, "ExitButton", s.exitButton);
    if (bar)
        loadText(key, "Background", bar->Background);
    readDword(key, "AutoActivate", s.autoActivate);
    readDword(key, "GroupList", s.groupList);
    readDword(key, "Tips", s.tips);
    readDword(key, "ShowTips", s.showTips);
    readDword(key, "IgnoreCacheWarning", s.ignoreCacheWarning);
}

// Works on the Writer's open key and returns nothing, since failures collect in w.ok. NumApps and
// the two rectangles are written by saveSettings itself.
void writeValues(Writer &w)
{
    const AppState &s = *appState;
    BarWindow *bar = s.barWindow;

    w.dword("IsTopMost", s.isTopMost);
    w.dword("MinimizeWin", s.minimizeWin);
    w.dword("ShowTitles", s.showTitles);
    w.dword("SingleLClick", s.singleLClick);
    w.dword("SingleRClick", s.singleRClick);
    // The tools and the configuration item are stored as 1 or 0 according to whether their pointer
    // is set, which is what readValues tests when it closes or removes them.
    w.dword("ClockTool", DWORD(s.clockTool != nullptr));
    w.dword("MemoryTool", DWORD(s.memoryTool != nullptr));
    w.dword("ResourceTool", DWORD(s.resourceTool != nullptr));
    w.dword("DateFormat", s.dateFormat, 1);
    w.dword("ResToolIsGraph", s.resToolIsGraph);
    w.dword("MemToolIsGraph", s.memToolIsGraph);
    w.dword("DisplayInTaskBar", s.displayInTaskBar);
    w.dword("HotModifierKey", hotModifierKey, 2);
    w.dword("HotKey", hotKey);
    w.text("HotText", hotText);
    w.binary("LargeFont", s.largeFont);
    w.binary("SmallFont", s.smallFont);
    w.binary("TitleFont", s.titleFont);
    w.binary("NotesFont", s.notesFont);
    w.binary("tabfont", s.tabFont);
    w.binary("tabfontcolor", s.tabFontColor);
    w.binary("fontcolor", s.fontColor);
    w.binary("sfontcolor", s.sFontColor);
    w.binary("tfontcolor", s.tFontColor);
    for (int i = 0; i < s.runHistory.size(); ++i)
        w.text(QStringLiteral("RUN%1").arg(i), s.runHistory.at(i));
    QByteArray groups;
    // Starts at 1, so the first entry of bars is not recorded as an open group.
    for (size_t i = 1; i < s.bars.size(); ++i)
        groups.append(char(BYTE(s.bars[i]->PopupGroup)));
    // Passed as raw bytes, not as a QString: UTF-8 would turn group number 200 into two bytes, and
    // loading would take them for two groups.
    w.text("Bars", groups);
    if (bar) {
        w.text("RunSound", bar->RunSound);
        w.text("ChimeSound", bar->ChimeSound);
        w.text("WarningSound", bar->WarningSound);
        w.dword("ChimeType", bar->ChimeType);
    }
    w.text("NotesPath", s.dataPath);
    w.dword("ConfigTool", DWORD(s.configItem != nullptr));
    w.dword("MemWarning", s.memWarning);
    w.dword("IconSize", s.iconSize);
    if (bar)
        w.dword("FolderTabs", bar->FolderTabs, 1);
    w.dword("AutoSize", s.autoSize);
    w.dword("DClickGroup", s.dClickGroup);
    w.dword("HideGroups", s.hideGroups);
    if (bar) {
        w.dword("AutoHide", bar->AutoHide);
        w.text("MainGroupName", bar->MainGroupName);
    }
    w.dword("ConfirmExit", s.confirmExit);
    w.dword("ReturnToTop", s.returnToTop);
    w.dword("NoteFirstLine", s.noteFirstLine);
    w.dword("DisableICache", s.disableIconCache);
    w.dword("AutoSizeClockText", s.autoSizeClockText);
    w.dword("TabIcons", s.tabIcons);
    w.dword("TabText", s.tabText);
    w.dword("TrackApps", s.trackApps);
    w.dword("ExitButton", s.exitButton);
    if (bar)
        w.text("Background", bar->Background);
    w.dword("AutoActivate", s.autoActivate);
    w.dword("GroupList", s.groupList);
    w.dword("Tips", s.tips);
    w.dword("ShowTips", s.showTips);
    w.dword("IgnoreCacheWarning", s.ignoreCacheWarning);
}

}  // namespace

bool readStringBytes(HKEY key, const QString &valueName, QByteArray &buffer)
{
    // Emptied before anything can fail, so no failure leaves the caller's old text in place.
    buffer.clear();
    DWORD type = 0;
    QByteArray data(int(kMaxStringBytes), '\0');
    DWORD size = kMaxStringBytes;
    if (RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE *>(data.data()),
                        &size) != ERROR_SUCCESS ||
        type != REG_SZ || size > kMaxStringBytes)
        return false;
    data.truncate(int(size));
    // A terminating zero stored with the text is not part of it.
    const int end = data.indexOf('\0');
    // Cuts at the first zero, wherever it stands, so a zero byte within the value also ends it.
    if (end >= 0)
        data.truncate(end);
    buffer = data;
    return true;
}

bool readString(HKEY key, const QString &valueName, QString &buffer)
{
    QByteArray bytes;
    const bool ok = readStringBytes(key, valueName, bytes);
    // Converted even after a failure, when bytes is empty, so the caller's buffer is replaced
    // either way.
    buffer = QString::fromUtf8(bytes);
    return ok;
}

void loadSettings()
{
    RegistryKey key;
    // The default key is tried whenever the user's key cannot be opened with full access, whatever
    // the reason, not only when it does not exist.
    if (key.open(HKEY_CURRENT_USER, kSettingsKey, KEY_ALL_ACCESS) != ERROR_SUCCESS &&
        key.open(HKEY_USERS, kDefaultSettingsKey, KEY_READ) != ERROR_SUCCESS) {
        reportRegistryProblems();
        AfxMessageBox(1042, MB_ICONINFORMATION);
        makeFirstRunContents();
        return;
    }
    // Shown before the read transaction begins, so no lock is held while a message box waits for
    // the user.
    reportRegistryProblems();

    // Hundreds of values are read next: under one read lock rather than one lock per value.
    std::optional<RegistryReadTransaction> read(std::in_place);
    AppState &s = *appState;
    // Set only when a key was opened; the first-run path returns before it.
    settingsLoaded = 1;
    loadText(key, "NotesPath", s.dataPath, 259);
    readDword(key, "DisableICache", s.disableIconCache);
    int numApps = 0;
    readDword(key, "NumApps", numApps);
    // A negative count is treated as no items: a stored FFFFFFFF reads as -1 and becomes 0.
    loadItems(key, std::max(numApps, 0));

    RECT rect{};
    if (readBinary(key, "MainRect", rect)) {
        clampMainRect(rect);
        // Remembered globally as well as applied, because saveSettings falls back on it when there
        // is no bar window.
        mainRect = rect;
        if (s.barWindow)
            s.barWindow->MoveWindow(rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top, TRUE);
    }
    readValues(key);
    key.close();
    // Ends the read lock before the notes file is loaded, after the key opened under it has been
    // closed.
    read.reset();
    readNotesFile();
}

// Reads into locals and leaves appState alone. The names and the 259-character limit repeat those
// in loadSettings and must stay in step with it, or the prefetch would look for another file than
// the one the load uses. Only the user's key is consulted, not the defaults.
IconCachePrefetch::Location storedIconCacheLocation()
{
    RegistryKey key;
    if (key.open(HKEY_CURRENT_USER, kSettingsKey, KEY_READ) != ERROR_SUCCESS)
        return {};
    QString dataPath;
    loadText(key, "NotesPath", dataPath, 259);
    BOOL disabled = 0;
    readDword(key, "DisableICache", disabled);
    int numApps = 0;
    readDword(key, "NumApps", numApps);
    if (disabled || numApps <= 0)
        return {};
    return {iconCachePathIn(dataPath), numApps};
}

void saveSettings()
{
    RegistryTransaction save;
    RegistryKey key;
    // Without an active transaction nothing is written at all, since a partly failed save could
    // not be undone.
    if (!save.active() || key.create(HKEY_CURRENT_USER, kSettingsKey, "QOR") != ERROR_SUCCESS) {
        reportSaveFailure();
        return;
    }
    // Holds the bare handle, so every write has to come before key.close(); afterwards only the
    // flag ok is used.
    Writer w{key.handle()};
    const int numApps = saveItems(key);
    w.dword("NumApps", numApps);

    RECT rect{};
    if (BarWindow *bar = appState->barWindow) {
        // The rectangle kept is the bar's normal one, never its minimised place.
        if (bar->IsIconic())
            bar->ShowWindow(SW_RESTORE);
        bar->GetWindowRect(&rect);
    } else {
        rect = mainRect;
    }
    w.binary("MainRect", rect);
    w.binary("IconizedRect", appState->iconizedRect);
    writeValues(w);
    key.close();

    // Half a save is never kept: either every value above is stored or none is.
    if (!w.ok) {
        save.rollback();
        reportSaveFailure();
        return;
    }
    if (save.commit() != ERROR_SUCCESS)
        reportSaveFailure();
}

void saveAll(BOOL saveNotes, BOOL saveIconCache)
{
    // Has to come before saveSettings, which stores the rectangle the window has at that time; a
    // bar still tucked would be saved in its tucked place.
    if (BarWindow *bar = appState->barWindow; bar && bar->Tucked)
        bringBackTuckedBar(bar);
    if (saveNotes)
        writeNotesFile();
    // Turning the cache off in the options overrides the caller's request to write it.
    if (saveIconCache && !appState->disableIconCache)
        writeIconCacheFile();
    saveSettings();
}

// The settings key: what a save writes (types, byte counts, order), what a load makes of it,
// the machine-wide default key, and settings that are damaged or cannot be written.
#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/icon_cache.h"
#include "platform/registry/registry_file.h"
#include "platform/ui/window.h"
#include "tests/app/app_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace platform;
using namespace apptest;

namespace {

// Adds nothing to BarFixture. The child process is started with a filter that spells this name
// out, so renaming the class means changing that string as well.
class SettingsStore : public BarFixture {};

void makeConfigItem()
{
    // The pointer is dropped on purpose: after this call the tests find the item through
    // appState->configItem, and a save made with it present stores ConfigTool as 1.
    new BarItem(appState->barWindow, "QORCONFIG", "", "", "", 0, "CONFIG", 1, 0, 0, 0, 0, 0, -1,
                nullptr, 0, 0, 32);
}

// ---------------------------------------------------------------- the save

struct ValueShape {
    const char *name;
    DWORD type;
    int bytes;   // -1: a string, stored without its terminating zero
};

// Every value of the key in the order of the save.
const ValueShape kSaveOrder[] = {
    {"NumApps", REG_DWORD, 4},         {"MainRect", REG_BINARY, 16},
    {"IconizedRect", REG_BINARY, 16},  {"IsTopMost", REG_DWORD, 4},
    {"MinimizeWin", REG_DWORD, 4},     {"ShowTitles", REG_DWORD, 4},
    {"SingleLClick", REG_DWORD, 4},    {"SingleRClick", REG_DWORD, 4},
    {"ClockTool", REG_DWORD, 4},       {"MemoryTool", REG_DWORD, 4},
    {"ResourceTool", REG_DWORD, 4},    {"DateFormat", REG_DWORD, 1},
    {"ResToolIsGraph", REG_DWORD, 4},  {"MemToolIsGraph", REG_DWORD, 4},
    {"DisplayInTaskBar", REG_DWORD, 4}, {"HotModifierKey", REG_DWORD, 2},
    {"HotKey", REG_DWORD, 4},          {"HotText", REG_SZ, -1},
    {"LargeFont", REG_BINARY, 60},     {"SmallFont", REG_BINARY, 60},
    {"TitleFont", REG_BINARY, 60},     {"NotesFont", REG_BINARY, 60},
    {"tabfont", REG_BINARY, 60},       {"tabfontcolor", REG_BINARY, 4},
    {"fontcolor", REG_BINARY, 4},      {"sfontcolor", REG_BINARY, 4},
    {"tfontcolor", REG_BINARY, 4},     {"RUN0", REG_SZ, -1},
    {"RUN1", REG_SZ, -1},              {"Bars", REG_SZ, -1},
    {"RunSound", REG_SZ, -1},          {"ChimeSound", REG_SZ, -1},
    {"WarningSound", REG_SZ, -1},      {"ChimeType", REG_DWORD, 4},
    {"NotesPath", REG_SZ, -1},         {"ConfigTool", REG_DWORD, 4},
    {"MemWarning", REG_DWORD, 4},      {"IconSize", REG_DWORD, 4},
    {"FolderTabs", REG_DWORD, 1},      {"AutoSize", REG_DWORD, 4},
    {"DClickGroup", REG_DWORD, 4},     {"HideGroups", REG_DWORD, 4},
    {"AutoHide", REG_DWORD, 4},        {"MainGroupName", REG_SZ, -1},
    {"ConfirmExit", REG_DWORD, 4},     {"ReturnToTop", REG_DWORD, 4},
    {"NoteFirstLine", REG_DWORD, 4},   {"DisableICache", REG_DWORD, 4},
    {"AutoSizeClockText", REG_DWORD, 4}, {"TabIcons", REG_DWORD, 4},
    {"TabText", REG_DWORD, 4},         {"TrackApps", REG_DWORD, 4},
    {"ExitButton", REG_DWORD, 4},      {"Background", REG_SZ, -1},
    {"AutoActivate", REG_DWORD, 4},    {"GroupList", REG_DWORD, 4},
    {"Tips", REG_DWORD, 4},            {"ShowTips", REG_DWORD, 4},
    {"IgnoreCacheWarning", REG_DWORD, 4},
};

// Byte i holds seed + 7 * i, cut to eight bits: seed 1 gives 1, 8, 15 and so on. Two different
// small seeds differ in every byte, so a save or load that mixes up two fonts shows at once.
LOGFONT patternFont(char seed)
{
    LOGFONT font;
    auto *bytes = reinterpret_cast<unsigned char *>(&font);
    // Runs over the raw bytes rather than the members, because the tests compare the stored 60
    // bytes as one block.
    for (size_t i = 0; i < sizeof font; ++i)
        bytes[i] = static_cast<unsigned char>(seed + 7 * i);
    return font;
}

// Every option of the key set away from its default.
void setEveryOption()
{
    AppState &s = *appState;
    BarWindow *bar = s.barWindow;
    // MoveWindow takes a position and a size, while MainRect is stored as edges: 30 + 210 and 40 +
    // 320 make the rectangle {30, 40, 240, 360} that the save test expects.
    bar->MoveWindow(30, 40, 210, 320, TRUE);
    s.iconizedRect = RECT{5, 6, 39, 74};
    s.isTopMost = 0;
    s.minimizeWin = 1;
    s.showTitles = 3;
    s.singleLClick = 1;
    s.singleRClick = 1;
    s.dateFormat = 3;
    s.resToolIsGraph = 0;
    s.memToolIsGraph = 0;
    s.displayInTaskBar = 0;
    // The two flags together are 0x11, which the save stores in two bytes with the low one first.
    hotModifierKey = HOTKEY_CTRL | HOTKEY_SHIFT;
    hotKey = 0x7B;
    // Clears the whole field first, so that no byte of an earlier text stays behind the new
    // terminating zero.
    std::memset(hotText, 0, sizeof hotText);
    std::strcpy(hotText, "Ctrl+Shift+F12");
    s.largeFont = patternFont(1);
    s.smallFont = patternFont(2);
    s.titleFont = patternFont(3);
    s.notesFont = patternFont(4);
    s.tabFont = patternFont(5);
    s.tabFontColor = RGB(1, 2, 3);
    s.fontColor = RGB(4, 5, 6);
    s.sFontColor = RGB(7, 8, 9);
    s.tFontColor = RGB(10, 11, 12);
    // Two entries give exactly RUN0 and RUN1, the names listed in kSaveOrder; a third would add a
    // value and break the order check. The umlaut makes the second entry longer in UTF-8 than in
    // characters.
    s.runHistory = {"xterm -e top", "gimp ~/Bilder/äpfel.png"};
    std::strcpy(bar->RunSound, "/usr/share/sounds/run.wav");
    std::strcpy(bar->ChimeSound, "/usr/share/sounds/chime.wav");
    std::strcpy(bar->WarningSound, "/usr/share/sounds/warning.wav");
    bar->ChimeType = 2;
    // Stored under the name NotesPath. The closing slash belongs to the value, since file names
    // are put straight behind it.
    s.dataPath = "/home/u/qordock-data/";
    s.memWarning = 12;
    s.iconSize = 1;
    bar->FolderTabs = 1;
    s.autoSize = 1;
    s.dClickGroup = 1;
    s.hideGroups = 1;
    bar->AutoHide = 1;
    bar->MainGroupName = "Haupt";
    s.confirmExit = 0;
    s.returnToTop = 1;
    s.noteFirstLine = 1;
    s.disableIconCache = 1;
    s.autoSizeClockText = 0;
    s.tabIcons = 0;
    s.tabText = 0;
    s.trackApps = 0;
    s.exitButton = 1;
    bar->Background = "/home/u/tiles.png";
    s.autoActivate = 0;
    s.groupList = 0;
    s.tips = 17;
    s.showTips = 0;
    s.ignoreCacheWarning = 1;
}

// Walks the key by index and keeps the order in which the values are handed out, which is what
// lets the caller check the order of the save. The walk ends at the first result that is not
// ERROR_SUCCESS.
QStringList valueNamesInOrder()
{
    RegistryKey key;
    // EXPECT rather than ASSERT, because the fatal macros of GoogleTest return without a value and
    // so cannot stand in a function that returns one.
    EXPECT_EQ(key.open(HKEY_CURRENT_USER, kSettingsKey, KEY_READ), ERROR_SUCCESS);
    QStringList names;
    QString name;
    for (DWORD i = 0; RegEnumValue(key, i, &name, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i)
        names << name;
    return names;
}

TEST_F(SettingsStore, SaveWritesEveryValueInOrderWithItsTypeAndByteCount)
{
    // Must come before the save: the ConfigTool value of 1 checked at the end depends on the item
    // being there.
    makeConfigItem();
    setEveryOption();
    saveSettings();

    QStringList expected;
    for (const ValueShape &v : kSaveOrder)
        expected << v.name;
    // Comparing the whole list catches a missing, an additional and a misplaced name alike, so a
    // new setting needs its entry in kSaveOrder at the right place.
    EXPECT_EQ(valueNamesInOrder(), expected);

    for (const ValueShape &v : kSaveOrder) {
        SCOPED_TRACE(v.name);
        const std::optional<Stored> stored = userValue(v.name);
        // Fatal, because the lines below dereference the optional.
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, v.type);
        // For a string the length depends on the content, so the check is that no zero byte was
        // stored with it.
        if (v.bytes >= 0)
            EXPECT_EQ(stored->data.size(), v.bytes);
        else
            EXPECT_FALSE(stored->data.contains('\0'));
    }
    EXPECT_EQ(userValue("DateFormat")->data, QByteArray("\x03", 1));
    // The explicit length of 2 is needed: without it QByteArray would stop at the zero byte and
    // hold one byte.
    EXPECT_EQ(userValue("HotModifierKey")->data, QByteArray("\x11\x00", 2));
    EXPECT_EQ(userValue("FolderTabs")->data, QByteArray("\x01", 1));
    EXPECT_EQ(userValue("HotText")->data, QByteArray("Ctrl+Shift+F12"));
    EXPECT_EQ(userValue("RUN1")->data, QString("gimp ~/Bilder/äpfel.png").toUtf8());
    EXPECT_EQ(userValue("LargeFont")->data, bytesOf(patternFont(1)));
    EXPECT_EQ(userValue("MainRect")->data, bytesOf(RECT{30, 40, 240, 360}));
    EXPECT_EQ(userValue("ConfigTool")->data, dwordBytes(1));
    // No clock tool was made here, so its value is 0, while the preferences item made above gives
    // 1.
    EXPECT_EQ(userValue("ClockTool")->data, dwordBytes(0));
}

// Exports the user's settings to a file below the test's own folder and returns its bytes. Callers
// compare two exports, so each passes a different name. Failures are recorded but do not stop the
// caller.
QByteArray exportedSettings(const TempEnv &env, const QString &name)
{
    const QString file = env.root() + "/" + name;
    QString error;
    EXPECT_TRUE(exportUserSettings(file, &error)) << error.toStdString();
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A later start is another process: it loads what this one saved and saves it again.
TEST_F(SettingsStore, ASaveLoadedInANewProcessIsSavedAgainBitForBit)
{
    makeConfigItem();
    setEveryOption();
    saveSettings();
    const QByteArray first = exportedSettings(env, "first.reg");
    // Guards the comparison at the end, which two empty exports would pass as well.
    ASSERT_TRUE(first.contains("\"MainGroupName\"=\"Haupt\""));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Handed over under a name of its own; the child copies it into XDG_CONFIG_HOME in the test
    // body, after its fixture has been set up.
    environment.insert("QD_ROUND_TRIP_CONFIG", env.configHome());
    child.setProcessEnvironment(environment);
    // Starts this same test program again. The DISABLED_ prefix keeps the child's part out of
    // ordinary runs, so both the filter and the second switch are needed to run it.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SettingsStore.DISABLED_LoadAndSaveInAChildProcess",
                 "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test also ends with exit code 0, so the count of passed tests is
    // what proves that the child did its work.
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    const QByteArray second = exportedSettings(env, "second.reg");
    // The child wrote to the same database, so any value it lost, cut or changed in type shows as
    // a difference between the exports.
    EXPECT_EQ(second.toStdString(), first.toStdString());
}

// The child's half of the round trip. Run without its parent it fails at once, because the
// variable naming the settings folder is empty.
TEST_F(SettingsStore, DISABLED_LoadAndSaveInAChildProcess)
{
    const QString config = qEnvironmentVariable("QD_ROUND_TRIP_CONFIG");
    ASSERT_FALSE(config.isEmpty());
    env.set("XDG_CONFIG_HOME", config);
    // As at a real start, the bar is made when the settings can be found: it reads
    // DisplayInTaskBar itself.
    closeBars();
    appState->barWindow = new BarWindow(0, FALSE);
    // Made here as in the first process, so that both saves take place with a preferences item
    // present.
    makeConfigItem();
    loadSettings();
    // Stops before the save if the stored settings were not found; otherwise first-run contents
    // would be written over what the parent is about to compare.
    ASSERT_TRUE(settingsLoaded);
    saveSettings();
}

TEST_F(SettingsStore, BarsHoldsTheGroupOfEachOpenGroupBarAsARawByte)
{
    // Group 200 is 0xC8, beyond ASCII: as text in UTF-8 it would take two bytes, so the expected
    // two bytes for two bars show that the numbers are stored raw. The fixture's main bar adds
    // none.
    new BarWindow(3, FALSE);
    new BarWindow(200, FALSE);
    saveSettings();
    EXPECT_EQ(userValue("Bars")->data, QByteArray("\x03\xC8", 2));
}

// ---------------------------------------------------------------- the load

TEST_F(SettingsStore, LoaderFindsValuesWhateverTheCaseOfTheirNames)
{
    setUserDword("NumApps", 0);
    setUserDword("ISTOPMOST", 0);
    // The save spells this name tabfont and the others here IsTopMost, fontcolor and NotesPath, so
    // each lookup has to bridge a difference in case.
    setUserValue("TABFONT", REG_BINARY, bytesOf(patternFont(9)));
    setUserValue("FontColor", REG_BINARY, bytesOf(COLORREF(RGB(9, 8, 7))));
    setUserString("notespath", "/data/");
    loadSettings();
    EXPECT_EQ(appState->isTopMost, 0);
    EXPECT_EQ(appState->tabFont, patternFont(9));
    EXPECT_EQ(appState->fontColor, RGB(9, 8, 7));
    EXPECT_EQ(appState->dataPath, "/data/");
    EXPECT_TRUE(settingsLoaded);
}

// A rectangle as stored and the one expected after the load, both as edges and not as position and
// size.
struct RectCase {
    RECT stored;
    RECT loaded;
};

class MainRectClamp : public SettingsStore, public ::testing::WithParamInterface<RectCase> {};

// Checks the global mainRect and the window itself, since the corrected rectangle has to reach
// both.
TEST_P(MainRectClamp, MovesTheBarBackOntoTheScreen)
{
    setUserValue("MainRect", REG_BINARY, bytesOf(GetParam().stored));
    loadSettings();
    EXPECT_EQ(mainRect, GetParam().loaded);
    RECT window;
    bar()->GetWindowRect(&window);
    EXPECT_EQ(window, GetParam().loaded);
}

// Negative edges are moved to 0 and the size is kept: top -50 and bottom 400 are 450 high, so the
// bar comes back with top 0 and bottom 450. The last case lies on the screen and stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainRectClamp,
    ::testing::Values(RectCase{{100, -50, 200, 400}, {100, 0, 200, 450}},
                      RectCase{{-30, 20, 70, 220}, {0, 20, 100, 220}},
                      RectCase{{-30, -40, 70, 60}, {0, 0, 100, 100}},
                      RectCase{{10, 20, 110, 220}, {10, 20, 110, 220}}));

TEST_F(SettingsStore, MainRectBeyondTheScreenComesBackAndPartlyOffStaysPut)
{
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    // Each axis is judged alone, and a bar is fetched back when its left or top lies past the
    // screen size: cy + 1 goes to 0 while left stays 40. A corner exactly at cx, cy is left there,
    // so the comparison is strict.
    const RectCase cases[] = {
        {{cx + 10, cy + 5, cx + 60, cy + 105}, {0, 0, 50, 100}},
        {{40, cy + 1, 90, cy + 51}, {40, 0, 90, 50}},
        {{cx - 20, cy - 20, cx + 80, cy + 180}, {cx - 20, cy - 20, cx + 80, cy + 180}},
        {{cx, cy, cx + 50, cy + 50}, {cx, cy, cx + 50, cy + 50}},
    };
    for (const RectCase &c : cases) {
        setUserValue("MainRect", REG_BINARY, bytesOf(c.stored));
        loadSettings();
        EXPECT_EQ(mainRect, c.loaded) << c.stored.left << "," << c.stored.top;
        RECT window;
        bar()->GetWindowRect(&window);
        EXPECT_EQ(window, c.loaded) << c.stored.left << "," << c.stored.top;
    }
}

TEST_F(SettingsStore, RunHistoryIsReadFromRun0ToRun99WithGaps)
{
    // RUN1 and others are left out to show that a gap does not end the reading, and RUN100 lies
    // just past the last name that is read.
    for (int n : {0, 2, 5, 99, 100})
        setUserString(QString("RUN%1").arg(n), QString("cmd%1").arg(n).toUtf8());
    loadSettings();
    EXPECT_EQ(appState->runHistory, QStringList({"cmd0", "cmd2", "cmd5", "cmd99"}));
}

TEST_F(SettingsStore, AShorterHistoryLeavesTheOldEntriesReadableAtTheNextStart)
{
    // Twelve entries fill RUN0 to RUN11. The second save overwrites RUN0 to RUN9, so RUN10 and
    // RUN11 keep the old texts and the load returns twelve entries again.
    for (int i = 0; i < 12; ++i)
        appState->runHistory << QString("first%1").arg(i);
    saveSettings();
    appState->runHistory.clear();
    for (int i = 0; i < 10; ++i)
        appState->runHistory << QString("second%1").arg(i);
    saveSettings();

    // Emptied so that whatever is found afterwards came from the stored key.
    appState->runHistory.clear();
    loadSettings();
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << QString("second%1").arg(i);
    expected << "first10" << "first11";
    EXPECT_EQ(appState->runHistory, expected);
}

TEST_F(SettingsStore, ShowTitlesDecidesTheTitleHeight)
{
    for (const auto &[showTitles, height] : {std::pair{0, 0}, {1, 15}, {2, 0}, {3, 15}}) {
        // 99 is none of the expected heights, so a load that left the field alone would be
        // noticed. Of the values tried, the odd ones give 15 and the even ones 0.
        appState->titleHeight = 99;
        setUserDword("ShowTitles", uint32_t(showTitles));
        loadSettings();
        EXPECT_EQ(appState->titleHeight, height) << showTitles;
    }
}

TEST_F(SettingsStore, IconSizeSetsTheCellGeometry)
{
    struct Case {
        std::optional<uint32_t> stored;
        int iconSize, iconPixels, cell;
    };
    // Sizes 0 and 7 both lead to 32 pixels in cells of 34, yet the unknown 7 is kept as the size
    // itself.
    const Case cases[] = {{1, 1, 24, 28}, {2, 2, 16, 20}, {0, 0, 32, 34}, {7, 7, 32, 34},
                          // Missing: size 0, the geometry left as it was.
                          {std::nullopt, 0, 11, 13}};
    for (const Case &c : cases) {
        // A folder for each case, because values stay in a key once written: the case without
        // IconSize would otherwise find the one stored before it.
        env.set("XDG_CONFIG_HOME", env.root() + QString("/config-%1").arg(c.stored.value_or(99)));
        // Creates the key even when IconSize is left out. With no key at all the load would take
        // the first-run path instead.
        setUserDword("NumApps", 0);
        if (c.stored)
            setUserDword("IconSize", *c.stored);
        // Starting values that differ from all the stored cases. With IconSize missing, the size
        // still changes from 5 to 0, while 11 and 13 survive.
        appState->iconSize = 5;
        appState->iconPixels = 11;
        appState->cellWidth = appState->cellHeight = 13;
        loadSettings();
        EXPECT_EQ(appState->iconSize, c.iconSize) << c.stored.value_or(99);
        EXPECT_EQ(appState->iconPixels, c.iconPixels) << c.stored.value_or(99);
        EXPECT_EQ(appState->cellWidth, c.cell) << c.stored.value_or(99);
        EXPECT_EQ(appState->cellHeight, c.cell) << c.stored.value_or(99);
    }
}

TEST_F(SettingsStore, ConfigToolZeroRemovesThePreferencesItem)
{
    makeConfigItem();
    ASSERT_TRUE(appState->configItem);
    // Loading 1 first shows that the load as such leaves the item in place, so its removal below
    // is due to the 0.
    setUserDword("ConfigTool", 1);
    loadSettings();
    EXPECT_TRUE(appState->configItem);
    setUserDword("ConfigTool", 0);
    loadSettings();
    EXPECT_EQ(appState->configItem, nullptr);
}

// ---------------------------------------------------------------- value encodings

// The first look at the stored settings, made before they are loaded, finds the icon cache
// where the load puts it.
TEST_F(SettingsStore, TheEarlyLookFindsTheIconCacheWhereTheLoadPutsIt)
{
    EXPECT_TRUE(storedIconCacheLocation().path.isEmpty()) << "no settings yet";
    qputenv("QD_EARLY_DATA", "/srv/qd");
    // 302 bytes long. The field keeps the first 259, which cuts off the closing slash, and the
    // file name then follows the last d directly.
    const QByteArray longPath = "/" + QByteArray(300, 'd') + "/";
    struct Case {
        const char *what;
        QByteArray notesPath;
        uint32_t disabled, numApps;
        QString path;   // empty: none found
    } cases[] = {
        {"a plain folder", "/data/", 0, 3, "/data/QORDOCK.BCF"},
        {"a folder naming a variable", "%QD_EARLY_DATA%/bar/", 0, 12, "/srv/qd/bar/QORDOCK.BCF"},
        {"a folder too long for its field", longPath, 0, 1, longPath.left(259) + "QORDOCK.BCF"},
        {"the cache turned off", "/data/", 1, 3, {}},
        {"no items", "/data/", 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setUserString("NotesPath", c.notesPath);
        setUserDword("DisableICache", c.disabled);
        setUserDword("NumApps", c.numApps);
        // Has to run before loadSettings, as it stands for a look at the key at a time when the
        // application's state is not filled yet.
        const IconCachePrefetch::Location early = storedIconCacheLocation();
        loadSettings();
        if (!c.path.isEmpty()) {
            EXPECT_EQ(early.path, c.path);
            // iconCachePath gives the place in use after the load, so both ways must agree on
            // expanding the variable and on cutting the folder.
            EXPECT_EQ(early.path, iconCachePath());
            EXPECT_EQ(early.entries, int(c.numApps));
        } else {
            EXPECT_TRUE(early.path.isEmpty());
            EXPECT_EQ(early.entries, 0);
        }
    }
    qunsetenv("QD_EARLY_DATA");
}

TEST_F(SettingsStore, DwordValuesFillOnlyAsManyBytesAsTheyHold)
{
    // The last argument is the number of bytes stored, here the widths that the save itself uses
    // for these two values.
    setUserDword("DateFormat", 3, 1);
    setUserDword("HotModifierKey", 0x101, 2);
    // A 1-byte value for a 4-byte option replaces its low byte only.
    appState->tips = 0x11223344;
    // The number is stored low byte first, so the single byte 0x99 replaces 0x44 and the upper
    // three bytes of 0x11223344 remain.
    setUserDword("Tips", 0x99, 1);
    loadSettings();
    EXPECT_EQ(appState->dateFormat, 3);
    EXPECT_EQ(hotModifierKey, 0x101);
    EXPECT_EQ(appState->tips, 0x11223399);
}

TEST_F(SettingsStore, ValuesOfTheWrongTypeOrSizeKeepTheDefault)
{
    struct Case {
        const char *name;
        DWORD type;
        QByteArray data;
    };
    const Case cases[] = {
        {"DateFormat", REG_DWORD, dwordBytes(2, 4)},          // wider than the field
        {"IsTopmost", REG_SZ, "0"},                            // a string for a number
        {"ShowTitles", REG_BINARY, dwordBytes(1)},             // binary for a number
        {"MainRect", REG_BINARY, QByteArray(15, '\1')},        // one byte short
        {"LargeFont", REG_BINARY, QByteArray(61, '\1')},       // one byte long
        {"fontcolor", REG_DWORD, dwordBytes(0x123456)},        // a number for a colour
        {"HotText", REG_DWORD, dwordBytes(0x41414141)},        // a number for a text
        {"MainGroupName", REG_BINARY, "Gruppe"},               // bytes for a text
    };
    for (const Case &c : cases)
        setUserValue(c.name, c.type, c.data);
    // A recognisable font, so that an untouched field can be told from one that was cleared or
    // partly filled from the 61 stored bytes.
    const LOGFONT font = patternFont(3);
    appState->largeFont = font;
    loadSettings();
    // The stored 2 would fit the field as a number, but its four bytes are wider than the field
    // and it is refused. Narrower values, by contrast, are accepted.
    EXPECT_EQ(appState->dateFormat, 1);
    EXPECT_EQ(appState->isTopMost, 1);
    EXPECT_EQ(appState->showTitles, 0);
    EXPECT_EQ(mainRect, RECT{});
    EXPECT_EQ(appState->largeFont, font);
    EXPECT_EQ(appState->fontColor, 0u);
    EXPECT_STREQ(hotText, "Alt+Ctrl+R");
    EXPECT_EQ(bar()->MainGroupName, "Main");
}

TEST_F(SettingsStore, StringsOver500BytesReadAsEmpty)
{
    // 500 bytes is the last length accepted. A longer group name ends up empty instead of keeping
    // its default, unlike a value of the wrong type, and an overlong history entry is left out
    // altogether.
    setUserString("MainGroupName", QByteArray(501, 'g'));
    setUserString("Background", QByteArray(500, 'b'));
    setUserString("RUN0", QByteArray(501, 'r'));
    loadSettings();
    EXPECT_EQ(bar()->MainGroupName, "");
    EXPECT_EQ(bar()->Background, QString(500, 'b'));
    EXPECT_EQ(appState->runHistory, QStringList());

    RegistryKey key;
    ASSERT_EQ(key.open(HKEY_CURRENT_USER, kSettingsKey, KEY_READ), ERROR_SUCCESS);
    QString text = "old";
    // Returning false does not leave the caller's text alone: it is emptied, so a default has to
    // be set after the call and not before.
    EXPECT_FALSE(readString(key, "MainGroupName", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(readString(key, "Background", text));
    EXPECT_EQ(text.size(), 500);
    EXPECT_FALSE(readString(key, "NoSuchValue", text));
}

TEST_F(SettingsStore, TextsAreCutToTheirFields)
{
    setUserString("HotText", QByteArray(40, 'h'));
    setUserString("RunSound", QByteArray(300, 's'));
    setUserString("NotesPath", QByteArray(300, 'n'));
    // Given with its length, since the literal holds a zero byte. As a C string the loaded sound
    // then ends after the a.
    setUserString("ChimeSound", QByteArray("a\0b", 3));
    loadSettings();
    // 31 characters are kept of 40. The sound path is cut at 250 and the data folder at 259, so
    // each field has its own limit.
    EXPECT_EQ(QByteArray(hotText), QByteArray(31, 'h'));
    EXPECT_EQ(QByteArray(bar()->RunSound), QByteArray(250, 's'));
    EXPECT_EQ(appState->dataPath, QString(259, 'n'));
    EXPECT_STREQ(bar()->ChimeSound, "a");
}

TEST_F(SettingsStore, BarsNamingGroupsThatDoNotExistAreIgnored)
{
    // Raw group numbers 5, 7 and 255, none of which exists here. The one bar left in the count is
    // the main bar.
    setUserString("Bars", QByteArray("\x05\x07\xff", 3));
    loadSettings();
    EXPECT_EQ(appState->bars.size(), 1u);
}

// ---------------------------------------------------------------- the keys

void writeDefaultKey(const TempEnv &env, const QByteArray &values)
{
    // Writes the file in the REGEDIT4 text format. The values follow the key's line directly, so
    // each must be a complete line with its own line break.
    env.writeFile("xdg/qordock/default.reg",
                  "REGEDIT4\n\n[HKEY_USERS\\.DEFAULT\\Software\\QOR Applications by Corvalen\\QorDock]\n" +
                      values);
}

TEST_F(SettingsStore, TheMachineWideDefaultKeyServesWhenTheUserHasNone)
{
    // hex(4) is the registry file notation for a REG_DWORD given byte by byte. DateFormat needs it
    // because dword: would store four bytes, more than the field takes.
    writeDefaultKey(env, "\"IsTopMost\"=dword:00000000\n\"DateFormat\"=hex(4):03\n"
                         "\"MainGroupName\"=\"Standard\"\n\"NotesPath\"=\"/srv/qordock/\"\n");
    // Read before anything is loaded or saved, as the reference for the last check: the save must
    // create the user's own key and leave the default file as it was.
    const QByteArray before = [&] {
        QFile f(env.configDirs() + "/qordock/default.reg");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    loadSettings();
    EXPECT_TRUE(settingsLoaded);
    EXPECT_FALSE(firstRun);
    EXPECT_EQ(appState->isTopMost, 0);
    EXPECT_EQ(appState->dateFormat, 3);
    EXPECT_EQ(bar()->MainGroupName, "Standard");
    EXPECT_EQ(appState->dataPath, "/srv/qordock/");
    // Loading the defaults does not copy them; the user's key appears with the first save.
    EXPECT_FALSE(userKeyExists());

    saveSettings();
    ASSERT_TRUE(userKeyExists());
    EXPECT_EQ(userValue("MainGroupName")->data, QByteArray("Standard"));
    QFile f(env.configDirs() + "/qordock/default.reg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(SettingsStore, TheUsersOwnKeyWinsOverTheDefaultKey)
{
    writeDefaultKey(env, "\"MainGroupName\"=\"Standard\"\n");
    setUserString("MainGroupName", "Mine");
    loadSettings();
    EXPECT_EQ(bar()->MainGroupName, "Mine");
}

TEST_F(SettingsStore, WithNeitherKeyTheUserIsToldAndTheFirstRunContentsAreMade)
{
    // Queued beforehand, because the message box opens and wants its answer while loadSettings is
    // still running.
    responder.answerMessageBox(IDOK);
    loadSettings();
    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("QorDock's settings were not found.\nIt was either deleted"));
    // The mask leaves just the icon bits, so the buttons of the box do not matter here.
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    EXPECT_TRUE(firstRun);
    EXPECT_FALSE(settingsLoaded);
    EXPECT_FALSE(bar()->Items.empty());
    EXPECT_FALSE(userKeyExists());
}

TEST_F(SettingsStore, AKeyThatCannotBeCreatedIsReportedAndNothingIsWritten)
{
    // The folder of the user's settings database is taken by a file.
    env.set("XDG_CONFIG_HOME", env.root() + "/blocked");
    // A plain file where the folder belongs makes it impossible to create the database below it,
    // whatever rights the test runs with.
    env.writeFile("blocked/qordock", "not a folder");
    responder.answerMessageBox(IDOK);
    saveSettings();
    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Problem Creating 'Software' Registry Entry.");
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, UINT(MB_ICONSTOP));
    EXPECT_FALSE(userKeyExists());
}

TEST_F(SettingsStore, AUserHiveThatCannotBeOpenedIsReportedAndTheBarStartsAfresh)
{
    env.set("XDG_CONFIG_HOME", env.root() + "/blocked");
    env.writeFile("blocked/qordock", "not a folder");
    // Two answers, one for each box in turn: first the warning that names registry.db, then the
    // notice that no settings were found.
    responder.answerMessageBox(IDOK).answerMessageBox(IDOK);
    loadSettings();
    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "QorDock Warning");
    EXPECT_TRUE(boxes[0].text.contains("registry.db")) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[1].text.startsWith("QorDock's settings were not found."));
    EXPECT_TRUE(firstRun);
}

// Another instance in the middle of its own save holds the settings database.
TEST_F(SettingsStore, ASaveThatCannotLandIsReportedAndKeepsWhatWasStored)
{
    appState->tips = 4;
    bar()->MainGroupName = "Erste";
    saveSettings();
    // Taken before the lock below, while the database can still be read.
    const QByteArray stored = exportedSettings(env, "stored.reg");

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(userHivePath().toUtf8().constData(), &other), SQLITE_OK);
    // An exclusive SQLite transaction keeps other connections from writing, so the save meets a
    // database that exists but cannot be changed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    appState->tips = 9;
    bar()->MainGroupName = "Zweite";
    responder.answerMessageBox(IDOK);
    saveSettings();
    // The lock must be released before the export below, which opens the same database.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const auto boxes = responder.requestsOf(ScriptedResponder::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Problem Creating 'Software' Registry Entry.");
    // Both a number and a text were changed in memory. Equal exports show that neither reached the
    // database, so a failed save leaves no half-written settings.
    EXPECT_EQ(exportedSettings(env, "after.reg").toStdString(), stored.toStdString());
}

TEST_F(SettingsStore, SavingNeverDeletesValues)
{
    // RUN7 is a name the save may use itself, but the history here does not reach it; the other
    // name is unknown to the save. Both must survive.
    setUserString("RUN7", "kept");
    setUserString("SomethingElse", "kept too");
    saveSettings();
    EXPECT_EQ(userValue("RUN7")->data, QByteArray("kept"));
    EXPECT_EQ(userValue("SomethingElse")->data, QByteArray("kept too"));
}

TEST_F(SettingsStore, SaveAllWritesTheSettings)
{
    appState->dataPath = env.dataHome() + "/";   // the icon cache goes there, not into the cwd
    appState->tips = 4;
    saveAll(TRUE, TRUE);
    EXPECT_EQ(userValue("Tips")->data, dwordBytes(4));
    appState->tips = 5;
    // A second value and the opposite flags show that the settings are written with both flags set
    // and with both clear.
    saveAll(FALSE, FALSE);
    EXPECT_EQ(userValue("Tips")->data, dwordBytes(5));
}

}  // namespace

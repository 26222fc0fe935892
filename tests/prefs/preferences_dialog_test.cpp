// The preferences dialog on a real main bar: what it shows of the options, what OK applies (in
// its order) and saves, what the buttons do at once and Cancel keeps, and the bad input.
#include "app/settings_store.h"
#include "bar/bar_dialogs.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/tool_kind.h"
#include "launch/tabbed_dialog.h"
#include "platform/registry/registry_file.h"
#include "platform/shell/opener_recording.h"
#include "platform/ui/control.h"
#include "platform/ui/hot_key_service.h"
#include "prefs/preferences_dialog.h"
#include "prefs/tool_switches.h"
#include "tools/drive_item.h"
#include "tools/fixed_tools.h"
#include "tests/app/app_test_support.h"
#include "tests/platform/ui/window_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWindow>
#include <climits>
#include <cstring>
#include <functional>
#include <map>

using namespace platform;
using Kind = ScriptedResponder::Kind;
using uitest::waitFor;

namespace {

// Stands in for a system in which another program already holds the key. A registration returns
// false and an unregistration true, so installing a new hot key runs into its failure branch.
class RefusingHotKeys : public HotKeyService {
public:
    bool registerHotKey(Window *, int, UINT, UINT) override { return false; }
    bool unregisterHotKey(Window *, int) override { return true; }
};

// The settings key as exported: the values of the key itself by name, and the TheApp of the
// item subkeys in the order of their numbers.
struct Exported {
    // The text stays as the export writes it, so a number reads dword:00000023 and a string keeps
    // its quotes. The items below have their quotes removed.
    std::map<QString, QString> values;
    QStringList items;
};

// Writes the user's settings to a .reg file under the test's root and parses it line by line. The
// checks here are EXPECT because ASSERT cannot be used in a function that returns a value. If the
// export fails, the failure is recorded and the caller gets what could be read, possibly nothing.
Exported exportSettings(const TempEnv &env)
{
    const QString file = env.root() + "/export.reg";
    QString error;
    EXPECT_TRUE(exportUserSettings(file, &error)) << error.toStdString();
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    Exported out;
    QString section;
    // Keyed by the number and not by the key's name, so that APP10 sorts after APP2. As text it
    // would come before it.
    std::map<int, QString> items;
    for (const QString &line : QString::fromLatin1(f.readAll()).split('\n')) {
        // Trimming also drops a carriage return left over from splitting at the line feed, which
        // would otherwise stay at the end of each value.
        const QString l = line.trimmed();
        if (l.startsWith('[')) {
            // Strips the brackets and keeps the last part of the key path, so a line ending in
            // \QorDock\APP3] gives the section APP3.
            section = l.mid(1, l.size() - 2).section('\\', -1);
            continue;
        }
        // Finds the quote that closes the name. In "IsTopMost"=dword:00000000 it is at index 10,
        // so the name is the 9 characters from index 1 and the value starts at index 12. Lines
        // without a quoted name, such as the file header or blank lines, are skipped.
        const qsizetype eq = l.indexOf("\"=");
        if (!l.startsWith('"') || eq < 0)
            continue;
        const QString name = l.mid(1, eq - 1);
        const QString value = l.mid(eq + 2);
        if (section == "QorDock")
            out.values[name] = value;
        else if (section.startsWith("APP") && name == "TheApp")
            items[section.mid(3).toInt()] = value.mid(1, value.size() - 2);
    }
    // The map runs in ascending key order, so the names come out by item number whatever the order
    // of the sections in the file.
    for (const auto &[n, theApp] : items)
        out.items << theApp;
    return out;
}

// Fixture for the dialog tests. It adds the preferences tool, a recording hot-key service and a
// data directory of its own to a bar that is already running, and it drives the dialog through
// prefs() and the small helpers below.
class Preferences : public apptest::BarFixture {
protected:
    // The base set-up must run first because the lines after it use env, appState and the bar. The
    // hot-key service is replaced before the bar is shown, so keys the bar registers from then on
    // go to the recorder.
    void SetUp() override
    {
        apptest::BarFixture::SetUp();
        // Points at a directory that is not created here, so that data installed on the test
        // machine does not get into the results.
        env.set("XDG_DATA_DIRS", env.root() + "/no-system-data");
        previousService = setHotKeyService(&hotKeys);
        appState->dataPath = env.root() + "/data/";
        QDir().mkpath(appState->dataPath);
        // Constructing the item is enough to put it on the bar and to set appState->configItem, so
        // the pointer is not kept here.
        new BarItem(bar(), "QORCONFIG", "", "", "", 0, "CONFIG", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
        bar()->ShowWindow(SW_SHOWNORMAL);
        InstallTabKeyHook();
    }
    // Undoes the set-up roughly in reverse. The bars are closed while the recording service is
    // still in place, and the earlier service comes back after that.
    void TearDown() override
    {
        RemoveTabKeyHook();
        // Some tests remove this tool through the dialog and leave the pointer null, which delete
        // accepts. Clearing it afterwards keeps closeBars() from finding a pointer to a deleted
        // item.
        delete appState->configItem;
        appState->configItem = nullptr;
        closeBars();
        setHotKeyService(previousService);
        apptest::BarFixture::TearDown();
    }

    // Opens the preferences from the bar's command and acts on them; act ends the dialog or
    // it is cancelled. Dialogs that the preferences open are answered by what queueInner queues.
    void prefs(const std::function<void(PreferencesDialog &)> &act, const std::function<void()> &queueInner = {})
    {
        // This answer is queued before queueInner runs, so the preferences take it and dialogs
        // opened from inside them take the later ones. Nothing happens until the command at the
        // end opens the dialog. act then runs while that SendMessage is still in progress, so a
        // test can check the results as soon as prefs() returns.
        responder.answerDialog([&](Dialog &d) {
            d.SetForegroundWindow();
            // Focus and key tests depend on the dialog being the active window, and activation may
            // arrive with a later event.
            waitFor([&] { return Window::GetForegroundWindow() == &d; });
            auto &dialog = static_cast<PreferencesDialog &>(d);
            act(dialog);
            // An act that pressed OK has already ended the dialog, and a second command must not
            // reach it. An act that only looked or clicked is closed with Cancel, so it applies
            // nothing through OK.
            if (!dialog.hasEnded())
                cancel(dialog);
            return IDCANCEL;
        });
        if (queueInner)
            queueInner();
        bar()->SendMessage(WM_COMMAND, 40019, 0);
    }
    // Sends the command the button would send, without going through the button, so the shown page
    // and the focus do not matter.
    static void ok(PreferencesDialog &d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    static void cancel(PreferencesDialog &d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }
    static bool isChecked(PreferencesDialog &d, int id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }
    // Changes the check mark without a click. Most tests use this because OK reads the boxes at
    // the end, while buttons that act at once go through click().
    static void set(PreferencesDialog &d, int id, bool on) { d.CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
    // Clicks a button as the user would: on its page.
    static void click(PreferencesDialog &d, int page, int id)
    {
        d.SelectPage(page);
        // A failed ASSERT leaves this helper but not the calling test, which goes on after the
        // click that did not happen.
        ASSERT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        d.GetDlgItem(id)->Click();
    }
    // A radio of a group checked alone, as a click leaves it.
    static void radio(PreferencesDialog &d, std::initializer_list<int> group, int id)
    {
        // Setting a check mark from code does not clear the other radios, so the whole group is
        // written. An id outside the group would leave none of them checked.
        for (int other : group)
            set(d, other, other == id);
    }

    // Gives the first item with that name, or null when there is none. Tests use the null to prove
    // that an item is gone.
    BarItem *itemNamed(const QString &name) const
    {
        for (BarItem *item : bar()->Items)
            if (item->Name == name)
                return item;
        return nullptr;
    }

    // A member of the fixture, so it still exists when TearDown closes the bars and takes it out
    // of service.
    RecordingHotKeyService hotKeys;
    HotKeyService *previousService = nullptr;
};

// ---------------------------------------------------------------------------- reading edits

TEST(PreferencesText, WarningsAreReadFromTheirLeadingNumberWithoutARangeCheck)
{
    // Leading spaces and a sign are accepted, reading stops at the first character that is not a
    // digit, and text without a leading number gives 0. Negative values and 500 come through
    // unchanged because nothing limits them to a percentage.
    const struct {
        QString typed;
        int stored;
    } cases[] = {
        {"150", 150},
        {"500", 500},
        {"abc", 0},
        {"", 0},
        {"-7", -7},
        {"+12", 12},
        {"  42%", 42},
        {"4 2", 4},
        {"12abc", 12},
        // Only 19 characters are looked at, and a number too long for 32 bits stops at its limit.
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
        {"000000000000000000012", 0},
    };
    // In the last row the zeros alone fill the 19 characters that are read, so the 12 is not
    // reached and the result is 0. In the two long rows before it the part that is read is still
    // beyond 32 bits, so they end at INT_MAX and INT_MIN.
    for (const auto &c : cases)
        EXPECT_EQ(PreferencesDialog::leadingNumber(c.typed), c.stored) << c.typed.toStdString();
}

// The separator is added when it is missing and not doubled when it is there. An empty text
// therefore becomes the root directory.
TEST(PreferencesText, TheDataPathEndsInASeparatorAndKeeps250Characters)
{
    EXPECT_EQ(PreferencesDialog::storedDataPath(""), "/");
    EXPECT_EQ(PreferencesDialog::storedDataPath("/home/u/data"), "/home/u/data/");
    EXPECT_EQ(PreferencesDialog::storedDataPath("/home/u/data/"), "/home/u/data/");
    // One slash and 299 letters make 300 characters. The cut to 250 comes before the separator is
    // added, so the stored path has 251.
    const QString longPath = "/" + QString(299, 'a');
    EXPECT_EQ(PreferencesDialog::storedDataPath(longPath), longPath.left(250) + "/");
}

// ---------------------------------------------------------------------------- opening

TEST_F(Preferences, ThePagesAreTheTwelveOfTheDialogInTheirOrder)
{
    prefs([&](PreferencesDialog &d) {
        EXPECT_EQ(d.GetWindowText(), "QorDock Preferences");
        ASSERT_EQ(d.pageCount(), 12);
        const QStringList titles{"General", "Time & Date", "Tools", "Tool Config", "Titles & Tabs", "HotKey",
                                 "Fonts", "Chimes", "Warnings", "Sounds", "Sizing", "Directories"};
        // Title and index are checked together because the tests select pages by number. A page
        // without controls would mean its part of the dialog was not built.
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(d.pageTitle(i), titles[i]);
            EXPECT_FALSE(d.pageControls(i).empty()) << i;
        }
        EXPECT_EQ(d.currentPage(), 0);
        EXPECT_EQ(d.GetDlgItemText(1004), "&Help");
    });
}

TEST_F(Preferences, OpeningShowsTheOptionsAndTheMainBarsOwn)
{
    // The values are a mix of on and off, so that a box wired to the wrong option is likely to
    // differ from what is expected. They are set before the dialog opens because it reads them at
    // that moment.
    AppState &s = *appState;
    s.displayInTaskBar = 0;
    s.isTopMost = 1;
    s.singleLClick = 1;
    s.confirmExit = 0;
    s.dClickGroup = 1;
    s.hideGroups = 1;
    s.disableIconCache = 1;
    s.trackApps = 0;
    s.shellRegistered = 1;
    s.groupList = 0;
    s.autoSizeClockText = 0;
    s.resToolIsGraph = 0;
    s.tabText = 0;
    s.showTitles = 3;
    s.memWarning = 150;
    s.resWarning = 7;
    s.autoSize = 1;
    s.iconPixels = 24;
    bar()->AutoHide = 1;
    bar()->FolderTabs = 2;
    bar()->ChimeType = 3;
    bar()->MainGroupName = "Desk";
    std::strcpy(bar()->RunSound, "/snd/run.wav");
    new BarItem(bar(), "QORPRINT", "", "", "", 0, "PRINT", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    // The kind counts wherever the item is in the list.
    new BarItem(bar(), "/usr/bin/x", "", "", "", 0, "X", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    new BarItem(bar(), "QORNETWORK", "", "", "", 0, "Net", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    // Of the three optional tool windows only this one exists here, so box 1417 is expected
    // checked, and 1414 and 1416 unchecked.
    createMemoryTool(bar());

    prefs([&](PreferencesDialog &d) {
        // Radios are listed among the boxes. An autoSize of 1 checks 1602 of its group, a
        // ChimeType of 3 checks 1423, and iconPixels of 24 checks 1614.
        const struct {
            int id;
            bool checked;
        } boxes[] = {
            {1403, false}, {1396, true},  {1397, false}, {1398, true},  {1399, false}, {1619, false},
            {1625, false}, {1436, true},  {1400, false}, {1609, true},  {1610, true},  {1612, true},
            {1620, false}, {1628, false}, {1394, true},  {1438, false}, {1631, false}, {1414, false},
            {1419, false}, {1420, false}, {1426, true},  {1418, false}, {1639, false}, {1416, false},
            {1435, true},  {1417, true},  {1640, true},  {1412, false}, {1413, true},  {1626, true},
            {1627, false}, {1602, true},  {1600, false}, {1601, false}, {1614, true},  {1613, false},
            {1615, false}, {1423, true},  {1421, false}, {1424, false},
        };
        for (const auto &b : boxes)
            EXPECT_EQ(isChecked(d, b.id), b.checked) << b.id;
        EXPECT_EQ(d.GetDlgItem(1428)->GetCount(), 4);
        EXPECT_EQ(d.GetDlgItem(1428)->GetText(3), "Under Icons & Bubbles");
        // The list index is the stored value itself, so showTitles 3 selects entry 3. The same
        // holds for FolderTabs 2 in the next list.
        EXPECT_EQ(d.GetDlgItem(1428)->GetCurSel(), 3);
        EXPECT_EQ(d.GetDlgItem(1429)->GetCount(), 3);
        EXPECT_EQ(d.GetDlgItem(1429)->GetText(1), "On top");
        EXPECT_EQ(d.GetDlgItem(1429)->GetCurSel(), 2);
        EXPECT_EQ(d.GetDlgItemText(1437), "Desk");
        EXPECT_EQ(d.GetDlgItemText(1425), "150");
        EXPECT_EQ(d.GetDlgItemText(1427), "7");
        EXPECT_EQ(d.GetDlgItemText(1411), "/snd/run.wav");
        // The two sounds that were not set show this placeholder, and the run sound set above
        // shows its path.
        EXPECT_EQ(d.GetDlgItemText(1408), "[None]");
        EXPECT_EQ(d.GetDlgItemText(1405), "[None]");
        EXPECT_EQ(d.GetDlgItemText(1372), appState->dataPath);
        EXPECT_EQ(d.GetDlgItemText(1013), "Alt+Ctrl+R");
        // 0x52 is the virtual key of the letter R, the same key the edit shows as text in the line
        // before.
        EXPECT_EQ(d.editedHotKey().VirtualKey, 0x52u);
        // The dialog remembers the setting it opened with. OK shows the restart notice only when
        // the new setting differs from it.
        EXPECT_EQ(d.taskBarSettingAtOpening(), 0);
    });
}

TEST_F(Preferences, ClockFormatChimeAndIconSizeRadiosFollowTheirValues)
{
    // Formats 1 and 2 both count as analog and 3 as digital. 0 leaves both radios empty, so
    // opening the dialog does not invent a choice.
    const struct {
        BYTE dateFormat;
        bool analog, digital;
    } formats[] = {{1, true, false}, {2, true, false}, {3, false, true}, {0, false, false}};
    for (const auto &c : formats) {
        appState->dateFormat = c.dateFormat;
        prefs([&](PreferencesDialog &d) {
            EXPECT_EQ(isChecked(d, 1387), c.analog) << int(c.dateFormat);
            EXPECT_EQ(isChecked(d, 1388), c.digital) << int(c.dateFormat);
        });
    }
    // The radio ids do not follow the values: chime 2 belongs to 1424 and chime 3 to 1423. Values
    // outside the known ones, such as 7 or a size of 20, leave the group unchecked.
    const struct {
        int value;
        int checkedId;   // 0: none of the three
    } chimes[] = {{1, 1421}, {3, 1423}, {2, 1424}, {0, 0}, {7, 0}}, sizes[] = {{16, 1613}, {24, 1614}, {32, 1615}, {20, 0}};
    for (const auto &c : chimes) {
        // The dialog is opened again for every value because the radios are filled at opening and
        // do not follow later changes.
        bar()->ChimeType = c.value;
        prefs([&](PreferencesDialog &d) {
            for (int id : {1421, 1423, 1424})
                EXPECT_EQ(isChecked(d, id), id == c.checkedId) << c.value << " " << id;
        });
    }
    for (const auto &c : sizes) {
        appState->iconPixels = c.value;
        prefs([&](PreferencesDialog &d) {
            for (int id : {1613, 1614, 1615})
                EXPECT_EQ(isChecked(d, id), id == c.checkedId) << c.value << " " << id;
        });
    }
}

// Analog can be stored as 1 or 2, but the analog radio writes 2. An OK without any edit therefore
// turns a stored 1 into 2.
TEST_F(Preferences, AStoredAnalogFormatOneIsSavedAsTwo)
{
    appState->dateFormat = 1;
    prefs([&](PreferencesDialog &d) {
        EXPECT_TRUE(isChecked(d, 1387));
        ok(d);
    });
    EXPECT_EQ(appState->dateFormat, 2);
    EXPECT_EQ(apptest::userValue("DateFormat")->data, apptest::dwordBytes(2, 1));
}

TEST_F(Preferences, EveryPageShownKeepsTheFixedControlsDisabledAndTheHotKeyPageFocusesItsEdit)
{
    // Selecting a page must not enable controls that are meant to stay disabled. Every page is
    // tried, and the same five ids are checked after each selection, whichever page they are on.
    prefs([&](PreferencesDialog &d) {
        for (int page = 0; page < 12; ++page) {
            d.SelectPage(page);
            ASSERT_EQ(d.currentPage(), page);
            for (int id : {1015, 1394, 1397, 1422, 1415})
                EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << page << " " << id;
            EXPECT_EQ(d.GetDlgItemText(1403), "Display in TaskBar");
        }
        d.SelectPage(PreferencesDialog::HotKeyPage);
        // The focus may arrive with a later event, so the test waits for it and does not look just
        // once.
        EXPECT_TRUE(waitFor([&] { return d.GetDlgItem(1013)->HasFocus(); }));
        // The other pages' controls stay usable.
        d.SelectPage(PreferencesDialog::GeneralPage);
        EXPECT_TRUE(d.GetDlgItem(1396)->IsWindowEnabled());
    });
}

// ---------------------------------------------------------------------------- OK and Cancel

// Records how far OK had come when the task-bar notice was shown.
struct Midway {
    // The starting values all differ from what the test expects at the notice. If the notice never
    // came, these defaults would make the checks fail.
    bool runAndPrintMade = false;
    int showTitles = -1;
    BYTE dateFormat = 0;
    int autoSize = -1;
    QString dataPath;
    QString mainGroupName;
    int iconSize = -1;
    bool saved = true;
};

// Changes controls on many pages in one go, then compares the state in memory, the exported
// settings and the notice. The key order of the saved items also shows in which order OK created
// the tools.
TEST_F(Preferences, OkAppliesEveryControlInItsOrderAndSavesThem)
{
    const QString newData = env.root() + "/newdata";
    // Set only after ok() has returned, so it proves that the action ran to its end and did not
    // stop inside the dialog.
    bool noticed = false;
    prefs([&](PreferencesDialog &d) {
        set(d, 1403, false);          // task bar
        set(d, 1396, false);          // always on top
        set(d, 1398, true);
        set(d, 1399, true);
        set(d, 1619, false);
        set(d, 1625, true);
        set(d, 1436, true);
        set(d, 1400, true);
        set(d, 1609, true);
        set(d, 1610, true);
        set(d, 1612, true);
        set(d, 1620, true);
        set(d, 1628, false);
        set(d, 1438, false);
        // Checking 1388 stores date format 3, which appears below as hex(4):03, a single byte.
        radio(d, {1387, 1388}, 1388);
        set(d, 1631, false);
        // These are the items for run, notes, exit and print, then My Computer and Network. The
        // boxes of the clock, resource and memory windows are left as they opened.
        for (int id : {1419, 1420, 1426, 1418, 1639, 1640})
            set(d, id, true);
        set(d, 1435, false);
        set(d, 1412, false);
        set(d, 1413, false);
        d.GetDlgItem(1428)->SetCurSel(1);
        d.GetDlgItem(1429)->SetCurSel(1);
        d.SetDlgItemText(1437, "Desk");
        set(d, 1626, false);
        set(d, 1627, false);
        radio(d, {1421, 1423, 1424}, 1424);
        // 35 is 23 in hexadecimal, so the export below must show dword:00000023.
        d.SetDlgItemText(1425, "35");
        d.SetDlgItemText(1427, "12");
        radio(d, {1600, 1602, 1601}, 1600);
        radio(d, {1613, 1614, 1615}, 1613);
        d.SetDlgItemText(1372, newData);

        // The answer has to be queued before OK, because the notice is shown and answered while
        // ok() is still running.
        responder.answerMessageBox(IDOK);
        ok(d);
        noticed = true;
    });
    ASSERT_TRUE(noticed);

    // The task-bar notice comes after the tool items and the title options, before the sizing
    // and the data path.
    const auto boxes = responder.requestsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You have told QorDock to change the\nway it displays in the TaskBar.\n\n"
                             "You will need to restart QorDock before\nthis change takes effect");
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, 0u);

    // Exported after the dialog has closed, so it shows what OK really wrote and not just what the
    // running program holds in memory.
    const Exported saved = exportSettings(env);
    // Several values are derived from the choice. The 16 pixel radio 1613 is saved as IconSize 2,
    // radio 1600 as AutoSize 0, and NotesPath gains the slash that was not typed.
    const std::map<QString, QString> expected{
        {"IsTopMost", "dword:00000000"},      {"MinimizeWin", "dword:00000001"},
        {"ShowTitles", "dword:00000001"},     {"SingleLClick", "dword:00000001"},
        {"SingleRClick", "dword:00000001"},   {"DateFormat", "hex(4):03"},
        {"ResToolIsGraph", "dword:00000000"}, {"MemToolIsGraph", "dword:00000000"},
        {"DisplayInTaskBar", "dword:00000000"}, {"ChimeType", "dword:00000002"},
        {"NotesPath", "\"" + newData + "/\""}, {"ConfigTool", "dword:00000000"},
        {"MemWarning", "dword:00000023"},     {"IconSize", "dword:00000002"},
        {"FolderTabs", "hex(4):01"},          {"AutoSize", "dword:00000000"},
        {"DClickGroup", "dword:00000001"},    {"HideGroups", "dword:00000001"},
        {"AutoHide", "dword:00000001"},       {"MainGroupName", "\"Desk\""},
        {"ConfirmExit", "dword:00000000"},    {"ReturnToTop", "dword:00000001"},
        {"NoteFirstLine", "dword:00000001"},  {"DisableICache", "dword:00000001"},
        {"AutoSizeClockText", "dword:00000000"}, {"TabIcons", "dword:00000000"},
        {"TabText", "dword:00000000"},        {"TrackApps", "dword:00000000"},
        {"GroupList", "dword:00000000"},
    };
    // A value that was not saved is reported as (missing) next to its name. Calling at() alone
    // would throw and end the test at the first gap.
    for (const auto &[name, value] : expected)
        EXPECT_EQ(saved.values.count(name) ? saved.values.at(name) : QString("(missing)"), value) << name.toStdString();
    // The shell folders come first, then the tool items in the order of their steps.
    EXPECT_EQ(saved.items, QStringList({"QORCOMPUTER.EXE", "QORNETWORK.EXE", "QORRUN", "QORNOTE", "QOREXIT", "QORPRINT"}));

    EXPECT_EQ(appState->resWarning, 12);
    EXPECT_EQ(appState->titleHeight, 15);
    // A cell is the icon plus a border on both sides. With a border of 1 pixel, a 16 pixel icon
    // gives a cell of 18.
    EXPECT_EQ(appState->cellWidth, 2 * GetSystemMetrics(SM_CXBORDER) + 16);
    EXPECT_EQ(appState->cellHeight, appState->cellWidth);
    EXPECT_EQ(appState->iconPixels, 16);
    // The preferences tool was unchecked, so its item is gone, which is also why QORCONFIG does
    // not appear among the saved items.
    EXPECT_EQ(appState->configItem, nullptr);
    EXPECT_FALSE(bar()->IsTopMost());
    // The directory did not exist before, so OK must have created it while applying the path.
    EXPECT_TRUE(QFileInfo(newData).isDir());
}

// What OK had done when the task-bar notice came: the message box is answered while OK runs.
class MidwayResponder : public ScriptedResponder {
public:
    // Runs before the scripted answer is given, when OK has stopped at the message box with part
    // of its work done. It may be left empty.
    std::function<void()> atMessage;
    int messageBox(const MessageBoxRequest &request) override
    {
        if (atMessage)
            atMessage();
        return ScriptedResponder::messageBox(request);
    }
};

TEST_F(Preferences, TheTaskBarNoticeComesBetweenTheToolsAndTheSizing)
{
    // This responder answers the dialogs of this test. The helper prefs() queues on the fixture's
    // own responder, so the dialog is scripted and opened directly here.
    MidwayResponder midwayResponder;
    Midway at;
    // Takes a snapshot from inside OK. The values must be copied now, because OK continues and
    // changes them once the box is answered.
    midwayResponder.atMessage = [&] {
        at.runAndPrintMade = appState->runItem && appState->printItem;
        at.showTitles = appState->showTitles;
        at.dateFormat = appState->dateFormat;
        at.autoSize = appState->autoSize;
        at.dataPath = appState->dataPath;
        at.mainGroupName = bar()->MainGroupName;
        at.iconSize = appState->iconSize;
        at.saved = apptest::userKeyExists();
    };
    // Copied before the dialog opens, because appState->dataPath is replaced by the end of OK.
    const QString oldData = appState->dataPath;
    midwayResponder.answerDialog([&](Dialog &dialog) {
        auto &d = static_cast<PreferencesDialog &>(dialog);
        set(d, 1403, false);
        set(d, 1418, true);
        set(d, 1426, true);
        d.GetDlgItem(1428)->SetCurSel(2);
        radio(d, {1387, 1388}, 1388);
        radio(d, {1600, 1602, 1601}, 1600);
        d.SetDlgItemText(1372, env.root() + "/other");
        d.SetDlgItemText(1437, "Later");
        radio(d, {1613, 1614, 1615}, 1614);
        midwayResponder.answerMessageBox(IDOK);
        ok(d);
        return IDOK;
    });
    bar()->SendMessage(WM_COMMAND, 40019, 0);

    // The first checks cover work that is finished when the notice comes: the items exist, the
    // title choice is 2 and the digital clock has set format 3.
    EXPECT_TRUE(at.runAndPrintMade);
    EXPECT_EQ(at.showTitles, 2);
    EXPECT_EQ(at.dateFormat, 3);
    // Still the value from before OK. Radio 1600 was chosen, but autoSize becomes 0 only after the
    // notice.
    EXPECT_EQ(at.autoSize, 2);
    EXPECT_EQ(at.dataPath, oldData);
    EXPECT_EQ(at.mainGroupName, "Main");
    EXPECT_EQ(at.iconSize, 0);
    // Saving is the last part, so at the notice the settings key does not exist yet.
    EXPECT_FALSE(at.saved);
    // And all of it at the end.
    EXPECT_EQ(appState->autoSize, 0);
    EXPECT_EQ(appState->iconSize, 1);
    EXPECT_EQ(bar()->MainGroupName, "Later");
    EXPECT_TRUE(apptest::userKeyExists());
}

// One change is made for several kinds of control, and each must keep its old value. The tool
// boxes matter too: no run item may appear, and the preferences tool must stay.
TEST_F(Preferences, CancelAppliesNothingAndSavesNothing)
{
    prefs([&](PreferencesDialog &d) {
        set(d, 1396, false);
        set(d, 1418, true);
        set(d, 1435, false);
        d.SetDlgItemText(1437, "Desk");
        d.SetDlgItemText(1425, "80");
        radio(d, {1613, 1614, 1615}, 1613);
        cancel(d);
    });
    EXPECT_EQ(appState->isTopMost, 1);
    EXPECT_EQ(appState->runItem, nullptr);
    EXPECT_NE(appState->configItem, nullptr);
    EXPECT_EQ(bar()->MainGroupName, "Main");
    EXPECT_EQ(appState->memWarning, 0);
    EXPECT_EQ(appState->iconSize, 0);
    // No settings key exists afterwards, so Cancel has not even written the unchanged values.
    EXPECT_FALSE(apptest::userKeyExists());
    EXPECT_TRUE(responder.requestsOf(Kind::MessageBox).empty());
}

// The box is switched off and on again before OK. The notice depends on the setting at the end
// compared with the one at opening, not on whether the box was touched.
TEST_F(Preferences, TheTaskBarNoticeOnlyWhenTheSettingChanged)
{
    prefs([&](PreferencesDialog &d) {
        set(d, 1403, false);
        set(d, 1403, true);
        ok(d);
    });
    EXPECT_TRUE(responder.requestsOf(Kind::MessageBox).empty());
    EXPECT_EQ(appState->displayInTaskBar, 1);
}

TEST_F(Preferences, ToolItemsComeAndGoWithTheirBoxes)
{
    // Pointers to members let one loop check a different field of the application state for each
    // tool, read below with ->*.
    const struct {
        int id;
        BarItem *AppState::*pointer;
        const char *name;
    } tools[] = {
        {1418, &AppState::runItem, "RUN"},
        {1419, &AppState::noteItem, "NOTE"},
        {1420, &AppState::exitItem, "EXIT"},
        {1426, &AppState::printItem, "PRINT"},
    };
    // Each tool goes through two dialogs. The first adds the item, and the second must show its
    // box checked before it removes the item again.
    for (const auto &t : tools) {
        SCOPED_TRACE(t.name);
        prefs([&](PreferencesDialog &d) {
            EXPECT_FALSE(isChecked(d, t.id));
            set(d, t.id, true);
            ok(d);
        });
        BarItem *made = appState->*t.pointer;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Name, t.name);
        // A new item goes to the end of the bar's list and belongs to group 0.
        EXPECT_EQ(bar()->Items.back(), made);
        EXPECT_EQ(made->BelongsTo, 0);
        EXPECT_EQ(made->ICFIndex, -1);
        EXPECT_EQ(made->Priority, 32u);
        prefs([&](PreferencesDialog &d) {
            EXPECT_TRUE(isChecked(d, t.id));
            set(d, t.id, false);
            ok(d);
        });
        // The pointer in the application state must be cleared together with the item, or later
        // code would reach a deleted item.
        EXPECT_EQ(appState->*t.pointer, nullptr);
        EXPECT_EQ(itemNamed(t.name), nullptr);
    }
    EXPECT_EQ(appState->hasRunItem, 0);
}

TEST_F(Preferences, UncheckingNotesRemovesTheItemAndCheckingAgainAddsNoteAtTheEnd)
{
    // The note starts in front of the program A. After it is removed and added again it must be
    // last, so its old place is not remembered.
    BarItem *note = new BarItem(bar(), "QORNOTE", "", "", "", 0, "NOTE", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    new BarItem(bar(), "/usr/bin/a", "", "", "", 0, "A", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    ASSERT_EQ(appState->noteItem, note);
    prefs([&](PreferencesDialog &d) {
        set(d, 1419, false);
        ok(d);
    });
    EXPECT_EQ(appState->noteItem, nullptr);
    EXPECT_EQ(itemNamed("NOTE"), nullptr);
    prefs([&](PreferencesDialog &d) {
        set(d, 1419, true);
        ok(d);
    });
    ASSERT_NE(appState->noteItem, nullptr);
    EXPECT_EQ(bar()->Items.back(), appState->noteItem);
    EXPECT_EQ(appState->noteItem->Name, "NOTE");
    EXPECT_EQ(appState->noteItem->TheApp, "QORNOTE");
}

TEST_F(Preferences, ThePreferencesToolLeavesAndComesBackWithItsCell)
{
    // Showing the group lays out the fixed tool cells, so the count taken next is the real
    // starting point.
    bar()->ShowGroup(0);
    const int cellsBefore = fixedToolCount();
    const int created = appState->itemsCreated;
    prefs([&](PreferencesDialog &d) {
        set(d, 1435, false);
        ok(d);
    });
    EXPECT_EQ(appState->configItem, nullptr);
    // Removing the item also lowers the counter by one, so itemsCreated follows the items that
    // exist and not every creation so far.
    EXPECT_EQ(appState->itemsCreated, created - 1);
    EXPECT_EQ(fixedToolCount(), cellsBefore - 1);
    EXPECT_EQ(apptest::userValue("ConfigTool")->data, apptest::dwordBytes(0));
    // The bar's command still opens the dialog without the tool.
    prefs([&](PreferencesDialog &d) {
        set(d, 1435, true);
        ok(d);
    });
    ASSERT_NE(appState->configItem, nullptr);
    EXPECT_EQ(appState->configItem->TheApp, "QORCONFIG");
    // The cell returns together with the item, which brings the count back to where it started.
    EXPECT_EQ(fixedToolCount(), cellsBefore);
}

TEST_F(Preferences, MyComputerAndNetworkAddOrDeleteTheFirstOfTheirKind)
{
    prefs([&](PreferencesDialog &d) {
        set(d, 1639, true);
        set(d, 1640, true);
        ok(d);
    });
    // Counts by kind and not by name, because the dialog finds these items by their kind. The
    // comparison adds 1 for each match.
    auto count = [&](int kind) {
        int n = 0;
        for (BarItem *item : bar()->Items)
            n += item->Kind == kind;
        return n;
    };
    EXPECT_EQ(count(ToolKind::Computer), 1);
    EXPECT_EQ(count(ToolKind::Network), 1);
    // A second network item: unchecking takes the first away only.
    new BarItem(bar(), "QORNETWORK", "", "", "", 0, "Net2", 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    prefs([&](PreferencesDialog &d) {
        EXPECT_TRUE(isChecked(d, 1639));
        set(d, 1639, false);
        set(d, 1640, false);
        ok(d);
    });
    EXPECT_EQ(count(ToolKind::Computer), 0);
    // There were two network items. The first, made by the dialog, is deleted, and Net2 remains.
    ASSERT_EQ(count(ToolKind::Network), 1);
    EXPECT_NE(itemNamed("Net2"), nullptr);
}

TEST_F(Preferences, ToolWindowsSwitchedOffLeaveAtOnceAndComeBackWhenSwitchedOn)
{
    createClockTool(bar());
    createResourceTool(bar());
    createMemoryTool(bar());
    // The bar must be ready and its group shown before the cells are counted. The four cells are
    // the preferences tool, clock, resource and memory.
    bar()->Ready = 1;
    bar()->ShowGroup(0);
    ASSERT_EQ(fixedToolCount(), 4);
    const struct {
        int id;
        FixedTool tool;
        const char *value;
    } tools[] = {{1414, FixedTool::Clock, "ClockTool"},
                 {1416, FixedTool::Resource, "ResourceTool"},
                 {1417, FixedTool::Memory, "MemoryTool"}};
    // Goes down with each tool switched off, so the expected counts are 3, 2 and 1. The tools
    // already removed must stay away while the next one goes.
    int cells = fixedToolCount();
    for (const auto &t : tools) {
        SCOPED_TRACE(t.value);
        prefs([&](PreferencesDialog &d) {
            EXPECT_TRUE(isChecked(d, t.id));
            set(d, t.id, false);
            ok(d);
        });
        EXPECT_FALSE(fixedToolExists(t.tool));
        EXPECT_EQ(fixedToolCount(), --cells);
        EXPECT_EQ(apptest::userValue(t.value)->data, apptest::dwordBytes(0));
    }
    // All three are switched on in a single OK, unlike the removal, which took one dialog for each
    // tool.
    prefs([&](PreferencesDialog &d) {
        for (const auto &t : tools) {
            EXPECT_FALSE(isChecked(d, t.id));
            set(d, t.id, true);
        }
        ok(d);
    });
    for (const auto &t : tools) {
        EXPECT_TRUE(fixedToolExists(t.tool)) << t.value;
        // Only a value other than zero is required here, so the exact number that marks a tool as
        // present is left open.
        EXPECT_NE(apptest::userValue(t.value)->data, apptest::dwordBytes(0)) << t.value;
    }
    EXPECT_EQ(fixedToolCount(), 4);
    // The clock is the first cell again, beside the preferences tool.
    EXPECT_EQ(fixedToolWindow(0), reinterpret_cast<Window *>(appState->clockTool));
    EXPECT_TRUE(fixedToolWindow(0)->IsWindowVisible());
}

// The running program and the next start size the cell differently for the same icon. With a
// border of 1 pixel, the cell is 26 after OK and 28 after the restart, while the icon stays at 24
// pixels.
TEST_F(Preferences, SmallIconsGiveCellsOf24AndAfterARestartOf26)
{
    prefs([&](PreferencesDialog &d) {
        radio(d, {1613, 1614, 1615}, 1614);
        ok(d);
    });
    const int border = GetSystemMetrics(SM_CXBORDER);
    EXPECT_EQ(appState->cellWidth, 2 * border + 24);
    EXPECT_EQ(appState->cellHeight, 2 * border + 24);
    EXPECT_EQ(appState->iconPixels, 24);

    // The next start reads the same setting by the start-up rule.
    restart();
    // Proves that the size came from the saved setting, where 1 stands for the 24 pixel radio
    // 1614.
    EXPECT_EQ(appState->iconSize, 1);
    EXPECT_EQ(appState->cellWidth, 2 * border + 26);
    EXPECT_EQ(appState->iconPixels, 24);
}

TEST_F(Preferences, WarningsAreStoredAsTypedNumbers)
{
    const struct {
        QString typed;
        int stored;
    } cases[] = {{"150", 150}, {"500", 500}, {"abc", 0}};
    // Both warnings take the same text, so they must follow the same reading rule. The value 500
    // is kept although it is more than 100, and abc becomes 0.
    for (const auto &c : cases) {
        prefs([&](PreferencesDialog &d) {
            d.SetDlgItemText(1425, c.typed);
            d.SetDlgItemText(1427, c.typed);
            ok(d);
        });
        EXPECT_EQ(appState->memWarning, c.stored) << c.typed.toStdString();
        EXPECT_EQ(appState->resWarning, c.stored) << c.typed.toStdString();
        EXPECT_EQ(apptest::userValue("MemWarning")->data, apptest::dwordBytes(uint32_t(c.stored)));
    }
}

TEST_F(Preferences, AnEmptiedDataPathStoresASingleSeparator)
{
    prefs([&](PreferencesDialog &d) {
        d.SetDlgItemText(1372, "");
        ok(d);
    });
    EXPECT_EQ(appState->dataPath, "/");
    // The root directory already exists, so the step that creates the data path succeeds and no
    // message appears.
    EXPECT_TRUE(responder.requestsOf(Kind::MessageBox).empty());
}

TEST_F(Preferences, ADataPathThatCannotBeCreatedIsToldAndTheOldOneKept)
{
    // A path below a plain file cannot become a directory, which makes the creation fail on every
    // machine without changing permissions.
    const QString file = env.writeFile("plain-file", "x");
    const QString old = appState->dataPath;
    responder.answerMessageBox(IDOK);
    prefs([&](PreferencesDialog &d) {
        d.SetDlgItemText(1372, file + "/data");
        d.SetDlgItemText(1437, "Still saved");
        ok(d);
    });
    const auto boxes = responder.requestsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    // The message names the path as it would have been stored, with the added slash, and the
    // directory that stays in use.
    EXPECT_EQ(boxes[0].text, "The data path \"" + file + "/data/\" cannot be created.\n\nQorDock keeps its data in \"" +
                                 old + "\".");
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, UINT(MB_ICONHAND));
    EXPECT_EQ(appState->dataPath, old);
    // Everything else is still applied and saved.
    EXPECT_EQ(bar()->MainGroupName, "Still saved");
    // The saved path is the old one as well, so the next start does not take up a directory that
    // could not be made.
    EXPECT_EQ(apptest::userValue("NotesPath")->data, old.toUtf8());
}

// 200 characters are typed and the first 99 are kept. The rest is dropped without a message.
TEST_F(Preferences, TheMainGroupNameKeeps99Characters)
{
    const QString typed(200, 'n');
    prefs([&](PreferencesDialog &d) {
        d.SetDlgItemText(1437, typed);
        ok(d);
    });
    EXPECT_EQ(bar()->MainGroupName, typed.left(99));
}

// ---------------------------------------------------------------------------- buttons

TEST_F(Preferences, CancelAfterANewLargeFontKeepsTheFont)
{
    // Starts from the current font, so that only the height and the face differ from it.
    LOGFONT chosen = appState->largeFont;
    chosen.lfHeight = 30;
    Font::setFaceName(&chosen, "Liberation Serif");
    responder.answerFont(chosen, RGB(10, 20, 30));
    // Kept only to compare addresses and never dereferenced, since choosing a font replaces the
    // object it points to.
    const Font *before = appState->largeFontObj.get();
    prefs([&](PreferencesDialog &d) {
        click(d, PreferencesDialog::FontsPage, 1390);
        cancel(d);
    });
    const auto asked = responder.requestsOf(Kind::Font);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].font.flags, DWORD(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_TTONLY | CF_EFFECTS));
    // The font dialog applies its result when it closes. Cancelling the preferences afterwards
    // does not undo it.
    EXPECT_EQ(appState->largeFont.lfHeight, 30);
    EXPECT_EQ(appState->fontColor, COLORREF(RGB(10, 20, 30)));
    ASSERT_NE(appState->largeFontObj, nullptr);
    EXPECT_NE(appState->largeFontObj.get(), before);
}

TEST_F(Preferences, EachFontButtonEditsItsOwnFontAndColour)
{
    const struct {
        int id;
        LOGFONT AppState::*font;
        COLORREF AppState::*color;   // null: the notes font has none
    } buttons[] = {
        {1390, &AppState::largeFont, &AppState::fontColor},
        {1392, &AppState::smallFont, &AppState::sFontColor},
        {1391, &AppState::titleFont, &AppState::tFontColor},
        {1393, &AppState::notesFont, nullptr},
        {1395, &AppState::tabFont, &AppState::tabFontColor},
    };
    // Each button gets a height of its own, 21 to 25. A button that edited another button's font
    // would leave its own at the wrong height.
    int height = 20;
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.id);
        LOGFONT chosen = appState->*b.font;
        chosen.lfHeight = ++height;
        responder.answerFont(chosen, RGB(1, 2, 3));
        prefs([&](PreferencesDialog &d) { click(d, PreferencesDialog::FontsPage, b.id); });
        EXPECT_EQ((appState->*b.font).lfHeight, height);
        const auto asked = responder.requestsOf(Kind::Font);
        // The colour choice is offered only where there is a colour to store, so the notes font is
        // asked for without CF_EFFECTS.
        EXPECT_EQ(bool(asked.back().font.flags & CF_EFFECTS), b.color != nullptr);
        if (b.color) {
            EXPECT_EQ(appState->*b.color, COLORREF(RGB(1, 2, 3)));
        }
    }
    // A cancelled font dialog leaves the font and the colour.
    appState->tFontColor = RGB(9, 9, 9);
    // Without an answer from the user nothing may be written, so both the height and the marker
    // colour must survive the cancelled dialog.
    const LONG titleHeight = appState->titleFont.lfHeight;
    responder.cancelFont();
    prefs([&](PreferencesDialog &d) { click(d, PreferencesDialog::FontsPage, 1391); });
    EXPECT_EQ(appState->titleFont.lfHeight, titleHeight);
    EXPECT_EQ(appState->tFontColor, COLORREF(RGB(9, 9, 9)));
}

TEST_F(Preferences, SoundPickersAndClearButtonsActAtOnce)
{
    const QString wav = env.writeFile("sounds/ding.wav", "RIFF");
    // Each row ties a pick button, its clear button and the edit that shows the path to the bar's
    // own character buffer.
    const struct {
        int button, clear, edit;
        char *field;
    } pickers[] = {
        {1402, 1404, 1405, bar()->ChimeSound},
        {1406, 1407, 1408, bar()->WarningSound},
        {1409, 1410, 1411, bar()->RunSound},
    };
    for (const auto &p : pickers) {
        SCOPED_TRACE(p.button);
        responder.answerFile(wav);
        prefs([&](PreferencesDialog &d) {
            click(d, PreferencesDialog::SoundsPage, p.button);
            EXPECT_EQ(d.GetDlgItemText(p.edit), wav);
            cancel(d);
        });
        // The preferences were cancelled, yet the bar holds the path, because the picker writes it
        // at once.
        EXPECT_STREQ(p.field, wav.toLocal8Bit().constData());
        const auto asked = responder.requestsOf(Kind::FileDialog);
        EXPECT_EQ(asked.back().file.title, "Select A Sound File");
        prefs([&](PreferencesDialog &d) {
            // The dialog was opened a second time, so the edit shows what the bar holds and not
            // text left from the first one.
            EXPECT_EQ(d.GetDlgItemText(p.edit), wav);
            click(d, PreferencesDialog::SoundsPage, p.clear);
            EXPECT_EQ(d.GetDlgItemText(p.edit), "[None]");
            cancel(d);
        });
        EXPECT_STREQ(p.field, "");
    }
    // A long path keeps 250 characters; a cancelled picker keeps the sound.
    const QString longWav = env.writeFile(QString(240, 'd') + "/ding.wav", "RIFF");
    responder.answerFile(longWav);
    // Answers are used in the order they are queued. The first click gets the long path and the
    // second a cancelled picker, which must leave the sound alone.
    responder.cancelFile();
    prefs([&](PreferencesDialog &d) {
        click(d, PreferencesDialog::SoundsPage, 1409);
        click(d, PreferencesDialog::SoundsPage, 1409);
    });
    EXPECT_EQ(QString::fromLocal8Bit(bar()->RunSound), longWav.left(250));
}

TEST_F(Preferences, InstallGivesTheBarItsNewHotKeyAtOnce)
{
    prefs([&](PreferencesDialog &d) {
        d.SelectPage(PreferencesDialog::HotKeyPage);
        // The key events go to the native window and reach the control that has the focus, so the
        // hot-key edit must have it first.
        QWindow *window = d.widget()->windowHandle();
        ASSERT_TRUE(waitFor([&] { return d.GetDlgItem(1013)->HasFocus(); }));
        // The modifiers are pressed before the letter and released after it, as on a real
        // keyboard. Each event carries the modifiers held at that moment.
        QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(window, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyRelease(window, Qt::Key_Shift, Qt::ControlModifier);
        QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(d.GetDlgItemText(1013), "Ctrl+Shift+K");
        // The install button is disabled when the dialog opens. Entering a key enables it, and
        // installing that key disables it again.
        ASSERT_TRUE(d.GetDlgItem(1015)->IsWindowEnabled());
        d.GetDlgItem(1015)->Click();
        EXPECT_FALSE(d.GetDlgItem(1015)->IsWindowEnabled());
        EXPECT_TRUE(waitFor([&] { return d.GetDlgItem(IDOK)->HasFocus(); }));
        // The hot key is already installed here, so this Cancel must not bring back the old one.
        cancel(d);
    });
    // The stored key uses the HOTKEY_ flags and the registration further down uses the MOD_ flags.
    // In Windows these have different bits: Ctrl with Shift is 3 in the first set and 6 in the
    // second, so one must be converted to the other.
    EXPECT_EQ(hotModifierKey, WORD(HOTKEY_CTRL | HOTKEY_SHIFT));
    EXPECT_EQ(hotKey, DWORD('K'));
    EXPECT_STREQ(hotText, "Ctrl+Shift+K");
    bool registered = false;
    // The recorder may also hold earlier registrations, so the whole list is searched for one with
    // this window, modifiers and key.
    for (const auto &r : hotKeys.registrations())
        registered |= r.window == bar() && r.modifiers == UINT(MOD_CONTROL | MOD_SHIFT) && r.vk == UINT('K');
    EXPECT_TRUE(registered);
    EXPECT_TRUE(responder.requestsOf(Kind::MessageBox).empty());
}

TEST_F(Preferences, AHotKeyAnotherProgramHoldsIsToldAsAFailure)
{
    RefusingHotKeys refusing;
    setHotKeyService(&refusing);
    responder.answerMessageBox(IDOK);
    prefs([&](PreferencesDialog &d) {
        d.SelectPage(PreferencesDialog::HotKeyPage);
        QWindow *window = d.widget()->windowHandle();
        ASSERT_TRUE(waitFor([&] { return d.GetDlgItem(1013)->HasFocus(); }));
        QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
        QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
        d.GetDlgItem(1015)->Click();
    });
    // Puts the recorder back before the local service goes out of scope, so the bars do not use a
    // destroyed object when they close.
    setHotKeyService(&hotKeys);
    const auto boxes = responder.requestsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    // A failed registration is reported to the user, with the stop icon and not as a plain notice.
    EXPECT_EQ(boxes[0].text, "Setting HotKey Failed.");
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, UINT(MB_ICONSTOP));
}

TEST_F(Preferences, DriveToolAddsTheChosenDriveToTheCurrentGroup)
{
    bar()->CurrentGroup = 0;
    // The button is clicked twice but one chooser is cancelled, so exactly one item more is
    // expected.
    const size_t before = bar()->Items.size();
    prefs(
        [&](PreferencesDialog &d) {
            click(d, PreferencesDialog::ToolsPage, 1621);
            click(d, PreferencesDialog::ToolsPage, 1621);
            cancel(d);
        },
        [&] {
            // Takes the place of the user in the drive chooser: finds the entry for drive C by its
            // exact text, selects it and presses OK.
            responder.answerDialog([](Dialog &chooser) {
                EXPECT_EQ(chooser.GetWindowText(), "Choose A Drive");
                Control *list = chooser.GetDlgItem(1376);
                EXPECT_GE(list->FindStringExact(-1, "[-c-]"), 0);
                list->SetCurSel(list->FindStringExact(-1, "[-c-]"));
                chooser.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return IDOK;
            });
            // The second click gets this answer. A cancelled chooser must not add an item.
            responder.answerDialog([](Dialog &) { return IDCANCEL; });
        });
    ASSERT_EQ(bar()->Items.size(), before + 1);
    BarItem *drive = bar()->Items.back();
    EXPECT_EQ(drive->TheApp, "QORDRIVE");
    // The drive is held as its bare letter, both as the command line and as the name, without the
    // brackets and dashes of the list entry.
    EXPECT_EQ(drive->CommandLine, "C");
    EXPECT_EQ(drive->Name, "C");
    EXPECT_EQ(drive->BelongsTo, 0);
    EXPECT_EQ(drive->ShowAlways, 0);
    ASSERT_FALSE(appState->driveItems.empty());
    // The cast brings the drive item to its base type, so both sides compare as the same kind of
    // pointer.
    EXPECT_EQ(static_cast<BarItem *>(appState->driveItems.back()), drive);
}

TEST_F(Preferences, ControlPanelAndPrintersGroupsAreAddedAtOnce)
{
    prefs([&](PreferencesDialog &d) {
        click(d, PreferencesDialog::ToolsPage, 1637);
        click(d, PreferencesDialog::ToolsPage, 1638);
        // The groups are already on the bar at this point, and cancelling does not take them away.
        cancel(d);
    });
    QStringList groups;
    for (BarItem *item : bar()->Items)
        if (item->Kind == ToolKind::Group)
            groups << item->Name;
    // The list follows the bar's order, so it also shows that the groups were added in the order
    // of the clicks.
    EXPECT_EQ(groups, QStringList({"Settings", "Printers"}));
}

TEST_F(Preferences, HelpOpensItsTopic)
{
    // Records what would be opened, so no browser or viewer starts during the test.
    RecordingOpener opener;
    prefs([&](PreferencesDialog &d) { d.GetDlgItem(1004)->Click(); });
    const auto calls = opener.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].target.endsWith("#context-22")) << calls[0].target.toStdString();
}

TEST_F(Preferences, EveryWayInOpensTheDialog)
{
    // Each entry holds a lambda that reads its items when it is called, not when the table is
    // built. The clock can therefore be created after the table, as long as that happens before
    // the loop.
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"command 40019", [&] { bar()->SendMessage(WM_COMMAND, 40019, 0); }},
        {"the preferences tool", [&] {
             RECT r = appState->configItem->ItemRect;
             // The middle of the tool's rectangle, so the press and the release both land on the
             // item.
             const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
             bar()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
             bar()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
         }},
        {"the caption border", [&] { bar()->GroupUp(HTLEFT); }},
        {"the clock's right double click", [&] {
             reinterpret_cast<Window *>(appState->clockTool)->SendMessage(WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(3, 3));
         }},
    };
    createClockTool(bar());
    ASSERT_NE(appState->clockTool, nullptr);
    // Lays out the group, which gives the preferences tool the rectangle that the mouse entry
    // clicks on.
    bar()->ShowGroup(0);
    for (const auto &[what, open] : ways) {
        SCOPED_TRACE(what);
        // The list of requests keeps growing over the loop, so each way in is judged by one dialog
        // more than before.
        const size_t before = responder.requestsOf(Kind::Dialog).size();
        responder.answerDialog([](Dialog &) { return IDCANCEL; });
        open();
        const auto dialogs = responder.requestsOf(Kind::Dialog);
        ASSERT_EQ(dialogs.size(), before + 1);
        EXPECT_EQ(dialogs.back().text, "QorDock Preferences");
    }
    EXPECT_TRUE(responder.requestsOf(Kind::MessageBox).empty());
}

TEST_F(Preferences, TabPlacementAndTitlesReachTheBarAndItsPopupBars)
{
    // The item opens group 3, which is the number the popup bar is looked up by below.
    BarItem *group = new BarItem(bar(), "QORGROUP", "", "", "", 0, "Work", 1, 0, 3, 0, 0, 0, -1, nullptr, 0, 0, 32);
    bar()->OpenGroupPopup(group);
    BarWindow *popup = BarWindow::FindPopupBar(3);
    ASSERT_NE(popup, nullptr);
    // Set to another group on purpose, so the 0 expected at the end shows that OK reached the
    // popup bar and not only the main bar.
    popup->CurrentGroup = 5;
    prefs([&](PreferencesDialog &d) {
        d.GetDlgItem(1429)->SetCurSel(1);
        d.GetDlgItem(1428)->SetCurSel(3);
        ok(d);
    });
    EXPECT_EQ(bar()->FolderTabs, 1);
    // With the tabs on top they take a row above the bar and no column beside it, so just one of
    // the two sizes may be above zero.
    EXPECT_GT(bar()->TabRowHeight, 0);
    EXPECT_EQ(bar()->TabColumnWidth, 0);
    EXPECT_EQ(appState->titleHeight, 15);
    EXPECT_EQ(popup->CurrentGroup, 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------- label mnemonics

struct MnemonicCase {
    // Chooses which of the two tabbed dialogs is opened. Both go through the same steps
    // afterwards.
    bool preferences;   // else the item properties dialog
    int page;
    Qt::Key key;
    int focused;        // the control that gets the focus; 0: the tab strip keeps it
};

// Presses Alt with a letter on a given page and checks where the focus goes. A letter whose label
// is on another page must do nothing, since that control is not shown.
TEST_F(Preferences, LabelMnemonicsReachTheirControlOnTheShownPageOnly)
{
    BarItem *program = new BarItem(bar(), "/opt/x/prog", "/start", "-x", "", 0, "Prog", 1, 0, 0, 0, 0, 1, -1,
                                   nullptr, 0, 0, 0x20);
    // The letter S reaches 1301 on the first properties page but nothing on the third. In the
    // preferences M works on page 4 and does nothing on pages 0 and 11.
    const MnemonicCase cases[] = {
        {false, 0, Qt::Key_A, 1300}, {false, 0, Qt::Key_S, 1301}, {false, 0, Qt::Key_C, 1304},
        {false, 0, Qt::Key_T, 1307}, {false, 2, Qt::Key_R, 1363}, {false, 2, Qt::Key_S, 0},
        {true, 4, Qt::Key_N, 1428},  {true, 4, Qt::Key_T, 1429},  {true, 4, Qt::Key_M, 1437},
        {true, 0, Qt::Key_M, 0},     {true, 11, Qt::Key_M, 0},
    };
    for (const MnemonicCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.preferences ? "preferences" : "properties") << " page " << c.page
                                        << " key " << QKeySequence(c.key).toString().toStdString());
        auto act = [&](Dialog &dialog) {
            auto &d = static_cast<TabbedDialog &>(dialog);
            d.SetForegroundWindow();
            waitFor([&] { return Window::GetForegroundWindow() == &d; });
            d.SelectPage(c.page);
            // Every case starts with the focus on the tab strip. If it stays there, the letter had
            // no effect.
            d.focusWindow()->SetFocus();
            ASSERT_TRUE(waitFor([&] { return d.tabStripFocused(); }));
            QTest::keyClick(d.widget()->windowHandle(), c.key, Qt::AltModifier);
            if (c.focused == 0) {
                // Gives a delayed focus change the chance to arrive. Without this the check could
                // pass before the focus had moved.
                QCoreApplication::processEvents();
                EXPECT_TRUE(d.tabStripFocused());
            } else {
                Control *target = d.GetDlgItem(c.focused);
                ASSERT_TRUE(waitFor([&] { return target->HasFocus(); }));
                // Reaching an edit by its letter selects its whole text, so typing replaces it.
                // The check that the end is above 0 rules out an empty edit, where the range 0 to
                // 0 would prove nothing.
                if (target->kind() == Control::Kind::Edit) {
                    int start = -1, end = -1;
                    target->GetSel(&start, &end);
                    EXPECT_EQ(start, 0);
                    EXPECT_EQ(end, target->GetWindowTextLength());
                    EXPECT_GT(end, 0);
                }
            }
            // The letter moves the focus within the page and must not switch to another one.
            EXPECT_EQ(d.currentPage(), c.page);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        };
        // The steps are in a lambda of their own because ASSERT returns without a value, while the
        // answer has to return a result. After a failed ASSERT the answer still returns IDCANCEL.
        responder.answerDialog([&](Dialog &dialog) {
            act(dialog);
            return IDCANCEL;
        });
        if (c.preferences)
            bar()->SendMessage(WM_COMMAND, 40019, 0);
        else
            EditItemProperties(program);
    }
}

}  // namespace

/*
 * Copies the shared application state and the main bar's fields into the pages' controls, and on
 * OK reads the controls back, adds or removes tools and saves. OnInitDialog builds the pages
 * before initControls fills them; OnOK must read every control before the base class closes the
 * dialog. OnCommand sends button clicks to handlers that write straight into the same state. The
 * hot key is the exception: it is edited in a private copy until Install publishes it.
 * OnInitDialog, OnOK and OnCommand check that the state and the bar exist, and the helpers they
 * call rely on that.
 */
#include "prefs/preferences_dialog.h"

#include "app/app_state.h"
#include "app/bar_app.h"
#include "app/hot_key_edit.h"
#include "app/settings_store.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "bar/popup_bars.h"
#include "items/bar_item.h"
#include "items/item_paths.h"
#include "items/shell_groups.h"
#include "items/tool_kind.h"
#include "platform/gdi/font.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/control.h"
#include "platform/ui/message_box.h"
#include "prefs/tool_switches.h"
#include "tools/choose_drive_dialog.h"
#include "tools/drive_item.h"

#if __has_include("tools/note_window.h")
#include "tools/note_window.h"
#endif

#include <QDir>
#include <algorithm>
#include <climits>
#include <cstring>

using namespace platform;

namespace {

constexpr int kFrame = 1385;
constexpr int kHelp = 1004;

// General
constexpr int kTaskBar = 1403;
constexpr int kTopMost = 1396;
constexpr int kCustomMinimize = 1397;
constexpr int kSingleLeft = 1398;
constexpr int kSingleRight = 1399;
constexpr int kConfirmations = 1619;
constexpr int kReturnToTop = 1625;
constexpr int kDClickGroup = 1436;
constexpr int kMinimizeOnUse = 1400;
constexpr int kHideGroups = 1609;
constexpr int kTuckAway = 1610;
constexpr int kDisableCache = 1612;
constexpr int kNoteFirstLine = 1620;
constexpr int kTrackApps = 1628;
constexpr int kWindowsShell = 1394;
constexpr int kGroupList = 1438;
// Time & Date
constexpr int kAnalog = 1387;
constexpr int kDigital = 1388;
constexpr int kAutoSizeClock = 1631;
// Tools
constexpr int kClock = 1414;
constexpr int kNotes = 1419;
constexpr int kExit = 1420;
constexpr int kPrint = 1426;
constexpr int kRun = 1418;
constexpr int kComputer = 1639;
constexpr int kResources = 1416;
constexpr int kPreferences = 1435;
constexpr int kPerformance = 1422;
constexpr int kMemory = 1417;
constexpr int kNetwork = 1640;
constexpr int kDriveTool = 1621;
constexpr int kControlPanel = 1637;
constexpr int kPrinters = 1638;
// Tool Config
constexpr int kResGraph = 1412;
constexpr int kMemGraph = 1413;
constexpr int kPerfGraph = 1415;
// Titles & Tabs
constexpr int kShowNames = 1428;
constexpr int kShowTabs = 1429;
constexpr int kMainGroupName = 1437;
constexpr int kTabIcons = 1626;
constexpr int kTabText = 1627;
// HotKey
constexpr int kHotKeyEdit = 1013;
constexpr int kInstall = 1015;
// Fonts
constexpr int kLargeFont = 1390;
constexpr int kSmallFont = 1392;
constexpr int kTitleFont = 1391;
constexpr int kNotesFont = 1393;
constexpr int kTabFont = 1395;
// Chimes
constexpr int kChimeHour = 1421;
constexpr int kChimeHalf = 1423;
constexpr int kChimeQuarter = 1424;
// Warnings
constexpr int kMemWarning = 1425;
constexpr int kResWarning = 1427;
// Sounds
constexpr int kChimeSound = 1402;
constexpr int kChimeClear = 1404;
constexpr int kChimeEdit = 1405;
constexpr int kAlarmSound = 1406;
constexpr int kAlarmClear = 1407;
constexpr int kAlarmEdit = 1408;
constexpr int kRunSound = 1409;
constexpr int kRunClear = 1410;
constexpr int kRunEdit = 1411;
// Sizing
constexpr int kVertical = 1600;
constexpr int kHorizontal = 1602;
constexpr int kNoResize = 1601;
constexpr int kVerySmall = 1613;
constexpr int kSmall = 1614;
constexpr int kNormal = 1615;
// Directories
constexpr int kDataPath = 1372;

constexpr int kHelpContext = 22;
constexpr int kMaxGroupName = 99;
constexpr int kMaxDataPath = 250;
constexpr int kMaxSoundPath = 250;
constexpr int kMaxNumberChars = 19;
constexpr int kTaskBarChangeText = 24;
constexpr int kTaskBarCheckText = 53;

const QString kNone = QStringLiteral("[None]");

// The first match stands for its kind: initControls turns its presence into a tick, and OnOK
// deletes it when the tick is gone. Null means the bar has no such item.
BarItem *firstOfKind(BarWindow *bar, int kind)
{
    for (BarItem *item : bar->Items)
        if (item->Kind == kind)
            return item;
    return nullptr;
}

// OnOK stores the returned pointer in the state for the run and notes tools and ignores it for the
// other three.
BarItem *makeTool(BarWindow *bar, const char *theApp, const char *name)
{
    return new BarItem(bar, QString::fromLatin1(theApp), QString(), QString(), QString(), 0,
                       QString::fromLatin1(name), 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
}

template <typename Note>
void keepBelowTopMost(Note *note)
{
    // If NoteWindow is only forward-declared here, the cast is ill-formed and the branch is
    // dropped, so the function does nothing. This works only inside a template, where the
    // condition depends on the parameter. The flags make SetWindowPos ignore the zero position and
    // size.
    if constexpr (requires { static_cast<Window *>(note); })
        static_cast<Window *>(note)->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// A sound file as the bar keeps it: at most 250 characters, in the bytes of the locale's
// encoding, never cut inside a character.
template <size_t N>
void storeSound(char (&field)[N], const QString &path)
{
    QString text = path.left(kMaxSoundPath);
    QByteArray bytes = text.toLocal8Bit();
    // 250 characters can take more than 250 bytes, so the text is shortened by whole characters
    // and encoded again until it leaves room for the terminator. With a 256-byte field, 200
    // two-byte letters (400 bytes) shrink to 127 letters, or 254 bytes.
    while (bytes.size() > qsizetype(N - 1) && !text.isEmpty()) {
        text.chop(1);
        bytes = text.toLocal8Bit();
    }
    // Clearing the whole field supplies the terminator and wipes the tail of a longer earlier
    // path.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Ties together the three controls of one sound, so that either of its buttons leads to the edit
// that shows the file. A new sound needs a row in kSounds and a case in soundField.
struct SoundSlot {
    int button;
    int clear;
    int edit;
};
constexpr SoundSlot kSounds[] = {
    {kChimeSound, kChimeClear, kChimeEdit},
    {kAlarmSound, kAlarmClear, kAlarmEdit},
    {kRunSound, kRunClear, kRunEdit},
};

// The result points into the bar's own array, so writing through it changes the setting at once.
// The array's size is lost, which is why storeSound is given the array itself.
char *soundField(BarWindow *bar, int id)
{
    switch (id) {
    case kChimeSound: case kChimeClear: case kChimeEdit: return bar->ChimeSound;
    case kAlarmSound: case kAlarmClear: case kAlarmEdit: return bar->WarningSound;
    case kRunSound: case kRunClear: case kRunEdit: return bar->RunSound;
    default: return nullptr;
    }
}

// Looks up button and clear ids only; an edit's own id, like an unknown one, gives 0.
int soundEditOf(int id)
{
    for (const SoundSlot &s : kSounds)
        if (s.button == id || s.clear == id)
            return s.edit;
    return 0;
}

}  // namespace

// The bar is looked up once, here. If the application's main bar changes while the dialog is open,
// bar_ does not follow, so OnOK compares the two before it redraws.
PreferencesDialog::PreferencesDialog(Window *parent)
    : TabbedDialog(ResId::of(1233), parent, 0, 0, 0, 0),
      bar_(appState ? appState->barWindow : nullptr)
{
}

// The edit helper was given this dialog and the address of hotKey_, so it has to go while both are
// alive. The destructor is defined here because the header only forward-declares HotKeyEdit, and
// unique_ptr needs the full type to delete it.
PreferencesDialog::~PreferencesDialog() { hotKeyEdit_.reset(); }

// ---------------------------------------------------------------------------- reading edits

int PreferencesDialog::leadingNumber(const QString &text)
{
    const QString t = text.left(kMaxNumberChars);
    qsizetype i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    bool negative = false;
    // A sign is stepped over whether it is plus or minus, and only one is accepted: " +12abc"
    // gives 12, but "--5" gives 0.
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    long long value = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        // Holding the value at 2147483648 keeps 19 digits from overflowing long long, yet still
        // lets a negative number reach INT_MIN. The final clamp brings a positive one down to
        // 2147483647.
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

QString PreferencesDialog::storedDataPath(const QString &typed)
{
    // The cut comes before the slash check, so a long path that loses its own final slash gets one
    // back. "/home/me/dock" becomes "/home/me/dock/", and a path that already ends in a slash is
    // left alone.
    QString path = typed.left(kMaxDataPath);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// ---------------------------------------------------------------------------- opening

BOOL PreferencesDialog::OnInitDialog()
{
    // The two lists run in parallel, title against page template, in the order of the Page enum,
    // so a page must be added or moved in all three. PageShown recognises the hot key page by its
    // title, so that text matters to the code too.
    Setup({QStringLiteral("General"), QStringLiteral("Time & Date"), QStringLiteral("Tools"),
           QStringLiteral("Tool Config"), QStringLiteral("Titles & Tabs"), QStringLiteral("HotKey"),
           QStringLiteral("Fonts"), QStringLiteral("Chimes"), QStringLiteral("Warnings"),
           QStringLiteral("Sounds"), QStringLiteral("Sizing"), QStringLiteral("Directories")},
          {QStringLiteral("PREF-GENERAL"), QStringLiteral("PREF-CLOCKDISPLAY"), QStringLiteral("PREF-TOOLDISPLAY"),
           QStringLiteral("PREF-TOOLCONFIG"), QStringLiteral("PREF-TITLESTABS"), QStringLiteral("PREF-HOTKEY"),
           QStringLiteral("PREF-FONTS"), QStringLiteral("PREF-CHIMES"), QStringLiteral("PREF-WARNINGS"),
           QStringLiteral("PREF-SOUNDS"), QStringLiteral("PREF-SIZING"), QStringLiteral("PREF-DIRECTORIES")},
          kFrame, -1, nullptr, nullptr, nullptr, nullptr, nullptr, COLORREF(4), kMaxTabsPerRow);
    const BOOL result = TabbedDialog::OnInitDialog();
    // Filling comes after the base class has initialised, because it needs the controls to exist.
    if (appState && bar_)
        initControls();
    return result;
}

void PreferencesDialog::check(int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }

// A box in the indeterminate state counts as off.
bool PreferencesDialog::checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

void PreferencesDialog::showSound(int editId, const char *file)
{
    // Null and empty both show as [None]. The bytes are decoded with the same locale encoding that
    // storeSound wrote them in.
    SetDlgItemText(editId, file && file[0] ? QString::fromLocal8Bit(file) : kNone);
}

void PreferencesDialog::initControls()
{
    const AppState &s = *appState;
    // Remembered so that OnOK can tell a real change of this option from an unchanged one.
    openedDisplayInTaskBar_ = s.displayInTaskBar;

    check(kTaskBar, s.displayInTaskBar);
    check(kTopMost, s.isTopMost);
    check(kCustomMinimize, s.customMinimize);
    check(kSingleLeft, s.singleLClick);
    check(kSingleRight, s.singleRClick);
    check(kConfirmations, s.confirmExit);
    check(kReturnToTop, s.returnToTop);
    check(kDClickGroup, s.dClickGroup);
    check(kMinimizeOnUse, s.minimizeWin);
    check(kHideGroups, s.hideGroups);
    check(kTuckAway, bar_->AutoHide);
    check(kDisableCache, s.disableIconCache);
    check(kNoteFirstLine, s.noteFirstLine);
    check(kTrackApps, s.trackApps);
    check(kWindowsShell, s.shellRegistered);
    check(kGroupList, s.groupList);
    check(kAutoSizeClock, s.autoSizeClockText);
    check(kClock, fixedToolExists(FixedTool::Clock));
    check(kNotes, s.noteItem != nullptr);
    check(kExit, s.exitItem != nullptr);
    check(kPrint, s.printItem != nullptr);
    check(kRun, s.hasRunItem);
    check(kComputer, firstOfKind(bar_, ToolKind::Computer) != nullptr);
    check(kResources, fixedToolExists(FixedTool::Resource));
    check(kPreferences, s.configItem != nullptr);
    check(kMemory, fixedToolExists(FixedTool::Memory));
    check(kNetwork, firstOfKind(bar_, ToolKind::Network) != nullptr);
    check(kResGraph, s.resToolIsGraph);
    check(kMemGraph, s.memToolIsGraph);
    check(kTabIcons, s.tabIcons);
    check(kTabText, s.tabText);

    // Formats 1 and 2 both tick Analog, but OnOK writes 2 for it, so a format of 1 turns into 2
    // after OK. Any other value leaves both buttons clear, and OnOK then keeps the format as it
    // was.
    if (s.dateFormat == 1 || s.dateFormat == 2)
        check(kAnalog, true);
    else if (s.dateFormat == 3)
        check(kDigital, true);

    // The order of the entries is the meaning of showTitles, since the selected index is stored as
    // it is: 0 for none up to 3 for icons and bubbles. OnOK also tests for 1 and 3, so reordering
    // would change saved settings and the title height.
    if (Control *names = GetDlgItem(kShowNames)) {
        for (const char *text : {"None", "Under Icons", "In Bubbles", "Under Icons & Bubbles"})
            names->AddString(QString::fromLatin1(text));
        names->SetCurSel(s.showTitles);
    }
    if (Control *tabs = GetDlgItem(kShowTabs)) {
        for (const char *text : {"None", "On top", "On the left"})
            tabs->AddString(QString::fromLatin1(text));
        tabs->SetCurSel(bar_->FolderTabs);
    }

    showSound(kRunEdit, bar_->RunSound);
    showSound(kAlarmEdit, bar_->WarningSound);
    showSound(kChimeEdit, bar_->ChimeSound);

    // The stored codes do not follow the order of the buttons: 3 is the half hour and 2 the
    // quarter. OnOK must use the same mapping. With no button ticked, it leaves ChimeType alone.
    switch (bar_->ChimeType) {
    case 1: check(kChimeHour, true); break;
    case 3: check(kChimeHalf, true); break;
    case 2: check(kChimeQuarter, true); break;
    default: break;
    }

    SetDlgItemText(kMemWarning, QString::number(s.memWarning));
    SetDlgItemText(kResWarning, QString::number(s.resWarning));

    switch (s.autoSize) {
    case 0: check(kVertical, true); break;
    case 1: check(kHorizontal, true); break;
    case 2: check(kNoResize, true); break;
    default: break;
    }
    // A size other than these three ticks nothing, and OnOK then keeps the current iconPixels.
    switch (s.iconPixels) {
    case 16: check(kVerySmall, true); break;
    case 24: check(kSmall, true); break;
    case 32: check(kNormal, true); break;
    default: break;
    }
    SetDlgItemText(kDataPath, s.dataPath);
    if (Control *path = GetDlgItem(kDataPath))
        path->LimitText(kMaxDataPath);
    SetDlgItemText(kMainGroupName, bar_->MainGroupName);
    if (Control *name = GetDlgItem(kMainGroupName))
        name->LimitText(kMaxGroupName);

    // hotKey_ is a working copy whose address the edit helper receives. The global barHotKey stays
    // untouched until OnInstall, so a key typed but not installed is dropped with the dialog.
    hotKey_ = barHotKey;
    SetDlgItemText(kHotKeyEdit, hotKeyText(hotKey_));
    if (GetDlgItem(kHotKeyEdit))
        hotKeyEdit_ = std::make_unique<HotKeyEdit>(this, kHotKeyEdit, &hotKey_, kInstall);
}

void PreferencesDialog::PageShown(int, const QString &title)
{
    // Runs for each page shown, so these controls are greyed again on every page change, Install
    // included. A control that cannot be found is skipped.
    for (int id : {kInstall, kWindowsShell, kCustomMinimize, kPerformance, kPerfGraph})
        if (Control *c = GetDlgItem(id))
            c->EnableWindow(false);
    SetDlgItemText(kTaskBar, ::loadString(kTaskBarCheckText));
    if (title.contains(QLatin1String("HotKey")))
        if (Control *edit = GetDlgItem(kHotKeyEdit))
            edit->SetFocus();
}

// ---------------------------------------------------------------------------- OK

void PreferencesDialog::applyDataPath()
{
    AppState &s = *appState;
    const QString path = storedDataPath(GetDlgItemText(kDataPath));
    // The comparison uses the stored form, so typing "data" when "data/" is kept counts as no
    // change.
    if (path == s.dataPath)
        return;
    // A folder that cannot be made would lose the notes and the icon cache at the next save.
    if (!QDir().mkpath(ExpandPath(path))) {
        // Failure keeps the old path and only reports it; the rest of OnOK still runs and saves. A
        // folder that already exists is not a failure for mkpath.
        AfxMessageBox(QStringLiteral("The data path \"%1\" cannot be created.\n\nQorDock keeps its data in \"%2\".")
                          .arg(path, s.dataPath),
                      MB_ICONHAND);
        return;
    }
    // The path is stored as typed, not in the expanded form that was used to make the folder.
    s.dataPath = path;
}

void PreferencesDialog::OnOK()
{
    // Without a state or a bar the controls were never filled, so their contents must not be
    // applied; the dialog just closes.
    if (!appState || !bar_) {
        TabbedDialog::OnOK();
        return;
    }
    AppState &s = *appState;
    BarWindow *bar = bar_;

    // 1: the shell folders
    for (auto [id, kind] : {std::pair{kComputer, ToolKind::Computer}, std::pair{kNetwork, ToolKind::Network}}) {
        // An item is touched only when the tick and the bar disagree, so pressing OK without
        // changes neither deletes nor duplicates a folder.
        BarItem *item = firstOfKind(bar, kind);
        if (!checked(id) && item)
            DeleteFromBar(item, 1, 0);
        else if (checked(id) && !item)
            AddShellFolderItem(kind);
    }

    // 2-3
    s.memWarning = leadingNumber(GetDlgItemText(kMemWarning));
    s.resWarning = leadingNumber(GetDlgItemText(kResWarning));
    if (checked(kChimeHour))
        bar->ChimeType = 1;
    else if (checked(kChimeHalf))
        bar->ChimeType = 3;
    else if (checked(kChimeQuarter))
        bar->ChimeType = 2;

    // 4-8: the tool items
    if (checked(kRun)) {
        if (!s.hasRunItem)
            s.runItem = makeTool(bar, "QORRUN", "RUN");
        s.hasRunItem = 1;
    } else {
        // hasRunItem can be set while runItem is null, so both are tested before the item is
        // deleted.
        if (s.hasRunItem && s.runItem)
            DeleteFromBar(s.runItem, 1, 1);
        s.hasRunItem = 0;
    }
    if (!checked(kNotes) && s.noteItem) {
        DeleteFromBar(s.noteItem, 1, 1);
        // Clearing the pointer matters: the tick on the next opening and the test for creating a
        // new item both depend on it.
        s.noteItem = nullptr;
    } else if (checked(kNotes) && !s.noteItem) {
        s.noteItem = makeTool(bar, "QORNOTE", "NOTE");
    }
    if (!checked(kPreferences) && s.configItem) {
        // This item is taken off with Remove instead of DeleteFromBar, and itemsCreated is lowered
        // by hand, which the DeleteFromBar branches here do not do.
        s.configItem->Remove();
        s.configItem = nullptr;
        --s.itemsCreated;
    } else if (checked(kPreferences) && !s.configItem) {
        makeTool(bar, "QORCONFIG", "CONFIG");
    }
    if (checked(kExit) && !s.exitItem)
        makeTool(bar, "QOREXIT", "EXIT");
    else if (!checked(kExit) && s.exitItem)
        DeleteFromBar(s.exitItem, 1, 1);
    if (checked(kPrint) && !s.printItem)
        makeTool(bar, "QORPRINT", "PRINT");
    else if (!checked(kPrint) && s.printItem)
        DeleteFromBar(s.printItem, 1, 1);

    // 9
    if (checked(kTopMost)) {
        bar->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Open notes lose their topmost state when the bar gains it. Switching the option off
        // changes the bar alone.
        for (NoteWindow *note : s.noteWindows)
            keepBelowTopMost(note);
        s.isTopMost = 1;
    } else {
        bar->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        s.isTopMost = 0;
    }

    // 10-12
    s.customMinimize = checked(kCustomMinimize);
    s.dClickGroup = checked(kDClickGroup);
    s.groupList = checked(kGroupList);
    s.trackApps = checked(kTrackApps);
    s.minimizeWin = checked(kMinimizeOnUse);
    if (Control *names = GetDlgItem(kShowNames))
        s.showTitles = names->GetCurSel();
    if (Control *tabs = GetDlgItem(kShowTabs))
        bar->FolderTabs = char(tabs->GetCurSel());
    // Styles 1 and 3 put names under the icons and need 15 extra units of height; 0 and 2 need
    // none. This must follow the reading of showTitles above, or the height would belong to the
    // old style.
    s.titleHeight = (s.showTitles == 1 || s.showTitles == 3) ? 15 : 0;
    s.singleLClick = checked(kSingleLeft);
    s.singleRClick = checked(kSingleRight);

    // 13-14: the tool windows
    switchFixedTool(FixedTool::Clock, checked(kClock));
    switchFixedTool(FixedTool::Memory, checked(kMemory));
    switchFixedTool(FixedTool::Resource, checked(kResources));

    // 15-16
    if (checked(kAnalog))
        s.dateFormat = 2;
    else if (checked(kDigital))
        s.dateFormat = 3;
    s.resToolIsGraph = checked(kResGraph);
    s.memToolIsGraph = checked(kMemGraph);
    s.displayInTaskBar = checked(kTaskBar);
    // The new value is stored either way; the message appears only if it differs from the one at
    // opening.
    if (s.displayInTaskBar != openedDisplayInTaskBar_)
        AfxMessageBox(UINT(kTaskBarChangeText), MB_OK);

    // 17-18
    if (checked(kVertical))
        s.autoSize = 0;
    else if (checked(kHorizontal))
        s.autoSize = 1;
    else if (checked(kNoResize))
        s.autoSize = 2;
    // Has to come before saveAll at the end, so that the save runs with the accepted path.
    applyDataPath();

    // 19-20
    s.hideGroups = checked(kHideGroups);
    if (checked(kTuckAway)) {
        bar->AutoHide = 1;
    } else {
        // The flag is cleared before the bar is activated, so code run by the activation already
        // sees auto-hide off. A bar that is not tucked is not brought forward.
        bar->AutoHide = 0;
        if (bar->Tucked)
            bar->SetForegroundWindow();
    }
    bar->MainGroupName = GetDlgItemText(kMainGroupName).left(kMaxGroupName);

    // 21: cells as wide as the icons they hold
    if (checked(kVerySmall)) {
        // iconSize counts down as the pixels go up: 2 for 16, 1 for 24 and 0 for 32. The two must
        // be set together.
        s.iconPixels = 16;
        s.iconSize = 2;
    } else if (checked(kSmall)) {
        s.iconPixels = 24;
        s.iconSize = 1;
    } else if (checked(kNormal)) {
        s.iconPixels = 32;
        s.iconSize = 0;
    }
    // One border on each side of the icon: with a 1-pixel border, 24-pixel icons get cells of 26
    // by 26. It is worked out even if no size is ticked, from the pixels already in use.
    s.cellWidth = 2 * GetSystemMetrics(SM_CXBORDER) + s.iconPixels;
    s.cellHeight = s.cellWidth;

    // 22-24
    s.disableIconCache = checked(kDisableCache);
    s.confirmExit = checked(kConfirmations);
    s.returnToTop = checked(kReturnToTop);
    s.noteFirstLine = checked(kNoteFirstLine);
    s.tabIcons = checked(kTabIcons);
    s.tabText = checked(kTabText);
    s.autoSizeClockText = checked(kAutoSizeClock);
    // Requested after the fonts' auto-size option is stored, so that the clock is refitted under
    // the new setting.
    remeasureClockTool();
    // The edit helper is attached to this dialog, so it is released before the base class closes
    // it. No control is read after that point.
    hotKeyEdit_.reset();
    TabbedDialog::OnOK();

    // 25-26
    UpdateTabMetrics();
    // The bar is used again only if it is still the application's main bar; otherwise bar may no
    // longer point to a live window.
    if (appState->barWindow == bar) {
        bar->ShowGroup(bar->CurrentGroup);
        InvalidateTabs(bar);
    }
    RefreshPopupBars();
    // Saving comes last, when all settings, tools and the data path are in place.
    saveAll(0, 0);
}

// ---------------------------------------------------------------------------- buttons

BOOL PreferencesDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Only clicks are handled here; other notifications, such as an edit's change of text, carry a
    // different high word and go to the base class, as do OK and Cancel through the default case.
    if (HIWORD(wParam) != BN_CLICKED || !appState || !bar_)
        return TabbedDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kLargeFont: case kSmallFont: case kTitleFont: case kNotesFont: case kTabFont:
        OnFont(id);
        return TRUE;
    case kChimeSound: case kAlarmSound: case kRunSound:
        OnSound(id);
        return TRUE;
    case kChimeClear: case kAlarmClear: case kRunClear:
        OnClearSound(id);
        return TRUE;
    case kInstall:
        OnInstall();
        return TRUE;
    case kDriveTool:
        OnDriveTool();
        return TRUE;
    case kControlPanel:
        AddControlPanelGroup();
        return TRUE;
    case kPrinters:
        AddPrintersGroup();
        return TRUE;
    case kHelp:
        OnHelp();
        return TRUE;
    default:
        return TabbedDialog::OnCommand(wParam, lParam);
    }
}

void PreferencesDialog::OnFont(int buttonId)
{
    AppState &s = *appState;
    LOGFONT *logFont = nullptr;
    COLORREF *color = nullptr;
    // The three pointers let one path serve five fonts. The notes font has no colour, so color
    // stays null; the tab font has no Font object here, so object stays null and the tab metrics
    // are updated instead.
    std::unique_ptr<Font> *object = nullptr;
    switch (buttonId) {
    case kLargeFont: logFont = &s.largeFont; color = &s.fontColor; object = &s.largeFontObj; break;
    case kSmallFont: logFont = &s.smallFont; color = &s.sFontColor; object = &s.smallFontObj; break;
    case kTitleFont: logFont = &s.titleFont; color = &s.tFontColor; object = &s.titleFontObj; break;
    case kNotesFont: logFont = &s.notesFont; object = &s.notesFontObj; break;
    case kTabFont: logFont = &s.tabFont; color = &s.tabFontColor; break;
    default: return;
    }
    CHOOSEFONT cf;
    cf.hwndOwner = this;
    cf.lpLogFont = logFont;
    cf.rgbColors = color ? *color : 0;
    // The effects, which include the colour choice, are offered only for a font that has a colour
    // to store.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_TTONLY | (color ? CF_EFFECTS : 0);
    ChooseFont(&cf);
    if (color)
        *color = cf.rgbColors;
    if (object) {
        auto font = std::make_unique<Font>();
        font->CreateFontIndirect(*logFont);
        *object = std::move(font);
        // Of the five fonts, only the large and the small one make the clock refit.
        if (buttonId == kLargeFont || buttonId == kSmallFont)
            remeasureClockTool();
    } else {
        UpdateTabMetrics();
        InvalidateTabs(bar_);
    }
    // The fonts are shared, so all bars are repainted, not just the main one. Bars without a
    // window are skipped.
    for (BarWindow *bar : s.bars)
        if (bar->IsWindow())
            bar->Invalidate();
}

void PreferencesDialog::OnSound(int buttonId)
{
    OPENFILENAME ofn;
    ofn.hwndOwner = this;
    ofn.lpstrFilter = QStringLiteral("WAV Files (*.WAV)|*.WAV|All Files (*.*)  |*.*|");
    ofn.nFilterIndex = 1;
    ofn.nMaxFile = 300;
    ofn.lpstrTitle = QStringLiteral("Select A Sound File");
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ofn.lpstrDefExt = QStringLiteral("WAV");
    if (!GetOpenFileName(&ofn))
        return;
    // The arrays are named one by one because storeSound takes the field's size from its type,
    // which the plain pointer from soundField no longer carries.
    switch (buttonId) {
    case kChimeSound: storeSound(bar_->ChimeSound, ofn.lpstrFile); break;
    case kAlarmSound: storeSound(bar_->WarningSound, ofn.lpstrFile); break;
    case kRunSound: storeSound(bar_->RunSound, ofn.lpstrFile); break;
    default: return;
    }
    // Shows the stored field rather than the chosen path, so a shortened name is visible as such.
    showSound(soundEditOf(buttonId), soundField(bar_, buttonId));
}

void PreferencesDialog::OnClearSound(int buttonId)
{
    char *field = soundField(bar_, buttonId);
    if (!field)
        return;
    // An empty first byte is what showSound takes as no sound.
    field[0] = '\0';
    SetDlgItemText(soundEditOf(buttonId), kNone);
}

void PreferencesDialog::OnInstall()
{
    if (Control *install = GetDlgItem(kInstall))
        install->EnableWindow(false);
    // Must come before hotKeyWParam, which takes no argument and so cannot see the dialog's
    // private copy.
    barHotKey = hotKey_;
    // WM_SETHOTKEY answers 1 for success and 2 when another window has the same key, and both are
    // accepted; 0 and -1 are failures. The signed cast is what lets -1 test as less than 1.
    if (LRESULT(bar_->SendMessage(WM_SETHOTKEY, hotKeyWParam(), 0)) < 1)
        AfxMessageBox(QStringLiteral("Setting HotKey Failed."), MB_ICONSTOP);
    // Install has just been disabled and should not keep the focus, so it moves to OK.
    if (Control *ok = GetDlgItem(IDOK))
        GotoDlgCtrl(ok);
}

void PreferencesDialog::OnDriveTool()
{
    const QString letter = ChooseADrive(this);
    // An empty letter means no drive was chosen, and nothing is added.
    if (letter.isEmpty())
        return;
    new DriveItem(letter, BYTE(bar_->CurrentGroup), 0, letter, nullptr);
}

void PreferencesDialog::OnHelp()
{
    if (bar_)
        bar_->ShowHelpTopic(kHelpContext);
    else
        BarApp::openHelp(kHelpContext);
}

#include "app/bar_app.h"

#include "app/app_state.h"
#include "app/data_path_dialog.h"
#include "app/default_fonts.h"
#include "app/logon_shell.h"
#include "app/resource_companion.h"
#include "app/resource_poll.h"
#include "app/settings_store.h"
#include "bar/app_keyboard_hook.h"
#include "bar/bar_layout.h"
#include "bar/bar_paint.h"
#include "bar/bar_window.h"
#include "bar/splash_window.h"
#include "items/bar_item.h"
#include "launch/icon_cache.h"
#include "launch/tabbed_dialog.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/picture_loader.h"
#include "platform/gdi/sys_colors.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/registry/registry_transaction.h"
#include "platform/res/resource_script.h"
#include "platform/shell/help_book.h"
#include "platform/shell/opener.h"
#include "platform/shell/paths.h"
#include "platform/shell/process_start.h"
#include "platform/system/system_info.h"
#include "platform/system/warm_up.h"
#include "platform/ui/hot_key_service.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "tools/clock_window.h"
#include "tools/drive_item.h"
#include "tools/fixed_tools.h"
#include "tools/note_window.h"
#include "tools/tip_dialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <cstring>

using namespace platform;

namespace {

// Empty means the default start in startCompanion; setCompanionStarter is what fills it.
BarApp::CompanionStarter companionStarter;

QByteArray iconBytes(const ResId &id)
{
    return pictureBytes(QStringLiteral("ICON"), id);
}

enum StartupIcon : size_t { BarIcon, NoteIcon, DefaultIcon };

// Note windows are kept below a bar that stays on top.
template <typename Note>
void keepBelowTopMost(Note *note)
{
    // The cast compiles only where Note is a complete class derived from Window; for other types
    // the statement is dropped and the call does nothing.
    if constexpr (requires { static_cast<Window *>(note); })
        static_cast<Window *>(note)->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The caller owns the returned bitmap. InitInstance keeps it in pageBitmap, and ExitInstance
// deletes it there.
Bitmap *bitmapResource(const QString &name)
{
    auto *bitmap = new Bitmap;
    bitmap->LoadBitmapFromData(pictureBytes(QStringLiteral("BITMAP"), ResId::of(name)));
    return bitmap;
}

// A key without MainRect leaves it empty: the bar then keeps its place rather than shrinking
// to nothing.
void moveToMainRect(BarWindow *bar)
{
    if (mainRect.right <= mainRect.left || mainRect.bottom <= mainRect.top)
        return;
    bar->MoveWindow(mainRect.left, mainRect.top, mainRect.right - mainRect.left,
                    mainRect.bottom - mainRect.top, TRUE);
}

// ---------------------------------------------------------------- work of other parts
// Where start-up and shutdown hand over to other parts of the bar: the tabbed dialogs' Tab key
// and the tool windows.
void installTabKeyHook() { InstallTabKeyHook(); }
void removeTabKeyHook() { RemoveTabKeyHook(); }
void createToolWindows(BarWindow *bar)
{
    createClockTool(bar);
    createResourceTool(bar);
    createMemoryTool(bar);
}
// Raises a flag on the clock instead of measuring here; without a clock tool it does nothing.
void remeasureClock()
{
    if (appState->clockTool)
        appState->clockTool->refit = 1;
}

}  // namespace

// Translates flag by flag because the stored HOTKEY_ values need not equal the HOTKEYF_ ones. With
// the Win32 values, the default Alt+Ctrl and key 0x52 give 0x04 | 0x02 = 0x06 in the high byte, so
// the result is 0x0652.
WPARAM hotKeyWParam()
{
    BYTE flags = 0;
    if (hotModifierKey & HOTKEY_ALT)
        flags |= HOTKEYF_ALT;
    if (hotModifierKey & HOTKEY_CTRL)
        flags |= HOTKEYF_CONTROL;
    if (hotModifierKey & HOTKEY_SHIFT)
        flags |= HOTKEYF_SHIFT;
    return (WPARAM(flags) << 8) | (hotKey & 0xFF);
}

// This is a plain substring test: "monochrome" selects mono as well, while "Mono" does not.
BOOL commandLineSelectsMono(const QString &commandLine)
{
    return commandLine.contains(QLatin1String("mono")) || commandLine.contains(QLatin1String("MONO"));
}

BarApp::BarApp(const QString &commandLine) : commandLine_(commandLine) {}

BarApp::~BarApp() = default;

int BarApp::run(int argc, char **argv, const QString &commandLine)
{
    // Read while the application connects to the display. The settings wait until it has:
    // their page faults would slow the loading of the display's libraries, and they are only
    // needed once the splash is up. The hot keys' own connection to the display is made then too,
    // after the tab font's size is found.
    WarmUp warmUp({loadFontConfiguration, [] { resources(); }});
    Application application(argc, argv);
    WarmUp settings({preloadUserSettings, [] {
                         prepareDefaultTabFont();
                         prepareHotKeyService();
                     }});
    // The items' icons, read while the splash is made and the bar is built.
    IconCachePrefetch icons(storedIconCacheLocation);
    BarApp app(commandLine);
    const BOOL started = app.InitInstance();
    warmUp.wait();
    settings.wait();
    if (!started)
        return app.ExitInstance();
    application.Run();
    return app.ExitInstance() == 1 ? 0 : 1;
}

BOOL BarApp::InitInstance()
{
    // 1-4: the paint lock is ready by construction; the bar's icon, the tabbed dialogs' Tab
    // key, and the shared text buffer. The bar's icon and the two others of the start-up are
    // drawn one after another on a thread of their own while the splash is made (the first
    // picture costs the loading of the picture library), and each is taken where it is first
    // needed.
    startupIcons_ = std::make_unique<PictureBatch>(std::vector<QByteArray>{
        iconBytes(ResId::of(QStringLiteral("A"))), iconBytes(ResId::of(1434)),
        iconBytes(ResId::of(QStringLiteral("DEFAULTICON")))});
    installTabKeyHook();
    std::memset(scratchBuffer, 0, sizeof scratchBuffer);

    // 5-7
    delete appState;
    appState = new AppState;
    AppState &s = *appState;
    settingsLoaded = 0;
    firstRun = 0;
    mainRect = RECT{};
    s.tabFontColor = s.fontColor = s.sFontColor = s.tFontColor = 0;
    s.autoActivate = 1;
    s.groupList = 1;
    s.exitButton = 0;
    s.autoSizeClockText = 1;
    s.ignoreCacheWarning = 0;
    s.userName = platform::userName().left(99);

    // 8
    splash_ = new SplashWindow;
    if (splash_->IsWindow()) {
        splash_->Invalidate();
        splash_->UpdateWindow();
        // The event loop first runs once the splash is gone again.
        splash_->PresentNow();
    }

    // 9
    s.tabText = 1;
    s.tabIcons = 1;
    s.trackApps = 1;
    s.returnToTop = 0;
    s.confirmExit = 1;
    s.noteFirstLine = 0;
    s.disableIconCache = 0;
    s.hideGroups = 0;
    s.displayInTaskBar = 1;

    // 10
    barIcon = startupIcons_->image(BarIcon);
    s.barWindow = new BarWindow(0, FALSE);
    BarWindow *bar = s.barWindow;
    SetMainWindow(bar);
    // Other processes (qordock --send-command) reach the bar by its class; the endpoint goes
    // with the bar's widget.
    new platform::IpcEndpoint(bar, QStringLiteral("QorDock"), bar->widget());
    s.dataPath.clear();

    // 11
    s.isTopMost = 1;
    s.minimizeWin = 0;
    s.singleLClick = 0;
    s.singleRClick = 0;
    s.memToolIsGraph = 1;
    s.resToolIsGraph = 1;
    s.resWarningArmed = 1;
    s.memWarningArmed = 1;
    s.resWarning = 0;
    s.memWarning = 0;
    s.autoSize = 2;
    s.dClickGroup = 0;
    s.iconized = 0;
    s.customMinimize = 0;
    s.keysActive = 0;
    s.hasRunItem = 0;
    s.shellRegistered = s.runningAsShell = isShellRegistered();

    // 12
    s.taskWindows.clear();
    s.dateFormat = 1;
    s.showTitles = 0;
    hotModifierKey = HOTKEY_ALT | HOTKEY_CTRL;
    hotKey = 0x52;
    std::memset(hotText, 0, sizeof hotText);
    std::strcpy(hotText, "Alt+Ctrl+R");
    s.titleHeight = 0;
    s.iconPixels = 32;
    s.cellWidth = 2 * GetSystemMetrics(SM_CXBORDER) + s.iconPixels;
    s.cellHeight = s.cellWidth;
    s.iconSize = 0;
    s.iconizedRect = RECT{0, 0, s.cellWidth, 2 * s.cellHeight};

    // 13-15: the switch, the tool windows' background, the shared drawing objects.
    s.mono = commandLineSelectsMono(commandLine_);
    s.toolWindowBackground = s.mono ? COLORREF(RGB(255, 255, 255)) : COLORREF(COLOR_BTNFACE + 1);
    s.noteWindowClass = QStringLiteral("QorDockNote");
    s.noteWindowIcon = startupIcons_->image(NoteIcon);
    s.faceBrush = std::make_unique<Brush>(GetSysColor(COLOR_BTNFACE));
    s.bubbleBrush = std::make_unique<Brush>(RGB(255, 255, 128));
    s.graphBrush = std::make_unique<Brush>(s.mono ? RGB(0, 0, 0) : RGB(0, 0, 255));
    s.graphAlertBrush = std::make_unique<Brush>(s.mono ? RGB(255, 255, 255) : RGB(255, 0, 0));
    s.gridPen = std::make_unique<Pen>(PS_SOLID, 1, RGB(127, 127, 127));

    // 16
    s.programDir = programDirectory();
    s.defaultIcon = startupIcons_->image(DefaultIcon);
    startupIcons_.reset();

    // 17
    // A companion left by an earlier start answers no bar any more.
    closeCompanionWindow();
    startCompanion();

    // 18-21
    makeDefaultFonts(s);
    createToolWindows(bar);
    new BarItem(bar, QStringLiteral("QORCONFIG"), QString(), QString(), QString(), 0,
                QStringLiteral("CONFIG"), 1, 0, 0, 0, 0, 0, -1, nullptr, 0, 0, 32);
    bar->Invalidate();
    delete pageBitmap;
    pageBitmap = bitmapResource(QStringLiteral("PAGE"));
    s.tips = 0;
    s.showTips = 1;

    // 22-24
    loadSettings();
    CloseIconCache();
    if (!bar->Background.isEmpty())
        SetBackground(bar->Background);
    if (s.dataPath.isEmpty()) {
        DataPathDialog dialog(bar);
        dialog.DoModal();
    }

    // 25-27
    recreateFonts(s);
    remeasureClock();
    UpdateTabMetrics();
    remeasureClock();
    bar->ShowGroup(0);
    bar->SetWindowText(::loadString(500));

    // 28
    if (s.isTopMost) {
        bar->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        for (NoteWindow *note : s.noteWindows)
            keepBelowTopMost(note);
    } else {
        bar->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }

    // 29-30
    if (LRESULT(bar->SendMessage(WM_SETHOTKEY, hotKeyWParam(), 0)) < 1)
        AfxMessageBox(QStringLiteral("Setting HotKey Failed."), MB_ICONSTOP);
    InstallAppHook();
    if (splash_->IsWindow())
        splash_->DestroyWindow();   // it frees itself
    else
        delete splash_;
    splash_ = nullptr;

    // 31-33
    if (settingsLoaded)
        moveToMainRect(bar);
    bar->ShowWindow(SW_SHOWNORMAL);
    bar->SetForegroundWindow();
    bar->ShowGroup(0);
    if (s.shellRegistered && s.runningAsShell)
        bar->RunStartupGroup();
    if (firstRun &&
        MessageBox(nullptr, ::loadString(49), QStringLiteral("QorDock Setup"),
                   MB_ICONINFORMATION | MB_YESNO) == IDYES)
        openHelp(181);

    // 34-37
    setDriveRefresher(refreshDriveItems);
    startResourcePollThread();
    bar->Ready = 1;
    bar->ShowGroup(0);
    if (settingsLoaded)
        moveToMainRect(bar);
    // Built even when tips are off: every start moves on by one tip.
    showTipOfTheDay(0);
    return TRUE;
}

// Copes with a null appState, so it can also follow a start that did not get far. The record
// itself is not deleted, only emptied of its fonts, brushes, pen and lists.
int BarApp::ExitInstance()
{
    // The poll thread goes first: nothing it posts may outlive what follows.
    stopResourcePollThread();
    barIcon = QImage();
    if (AppState *s = appState) {
        RemoveAppHook();
        // The note, drive and task lists hold plain pointers or handles, so clearing them destroys
        // none of the windows or items they refer to.
        s->noteWindows.clear();
        s->runHistory.clear();
        s->driveItems.clear();
        s->largeFontObj.reset();
        s->smallFontObj.reset();
        s->titleFontObj.reset();
        s->notesFontObj.reset();
        s->tabFontObj.reset();
        s->fixedFontObj.reset();
        s->oemFontObj.reset();
        s->taskWindows.clear();
        s->faceBrush.reset();
        s->graphBrush.reset();
        s->graphAlertBrush.reset();
        s->gridPen.reset();
        s->bubbleBrush.reset();
        delete pageBitmap;
        // Cleared so that a later InitInstance does not delete the same bitmap twice.
        pageBitmap = nullptr;
    }
    removeTabKeyHook();
    std::memset(scratchBuffer, 0, sizeof scratchBuffer);
    return 1;
}

// An installed starter replaces the whole default path, including the executable check, so it
// receives the program path even when no such file exists.
void BarApp::startCompanion()
{
    const QString program = shippedHelperProgram(appState->programDir, QStringLiteral("miniqor"));
    if (companionStarter) {
        companionStarter(program);
        return;
    }
    // It may be missing; the resource tool then shows zeros.
    // It ends by itself when this process ends, however this process ends.
    if (QFileInfo(program).isExecutable())
        createProcessWithArguments(
            program, {QStringLiteral("--bar"), QString::number(QCoreApplication::applicationPid())},
            {});
}

void BarApp::openHelp(int context)
{
    opener().openUri(helpBookUri(context ? std::optional<int>(context) : std::nullopt), {});
}

// Returns the replaced starter, so a caller can put it back later by passing it in again.
BarApp::CompanionStarter BarApp::setCompanionStarter(CompanionStarter starter)
{
    return std::exchange(companionStarter, std::move(starter));
}

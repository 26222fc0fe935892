#pragma once
// The one process-wide record of options, tool pointers, fonts, brushes, lists and run-time
// handles. It is made once at the start of BarApp::InitInstance and lives until the process
// ends; every part of the bar reaches it through appState.
#include "items/app_hot_key.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pen.h"
#include "platform/ui/desktop_windows.h"
#include "platform/win_types.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Bitmap;
class Menu;
class Window;
}  // namespace platform

class BarItem;
class BarWindow;
class BubbleWindow;
class ClockWindow;
class DriveItem;
class MemoryWindow;
class NoteWindow;
class ResourceWindow;

struct AppState {
    int autoSize = 2;                  // 0 vertical, 1 horizontal, 2 none
    QString stringBuffer;              // the text of the last loadString
    BOOL dClickGroup = 0;
    BOOL hideGroups = 0;
    BOOL disableIconCache = 0;
    BOOL iconCacheFailed = 0;
    BOOL returnToTop = 0;
    BOOL tabIcons = 1;
    BOOL tabText = 1;
    BOOL exitButton = 0;
    std::vector<platform::DesktopWindowHandle> taskWindows;   // offered as commands 30000 and up
    ClockWindow *clockTool = nullptr;
    ResourceWindow *resourceTool = nullptr;
    MemoryWindow *memoryTool = nullptr;
    BarItem *runItem = nullptr;
    BarItem *exitItem = nullptr;
    BarItem *noteItem = nullptr;
    BarItem *printItem = nullptr;
    BarItem *configItem = nullptr;
    std::vector<DriveItem *> driveItems;
    int screenBitsPixel = 32;
    int screenPlanes = 1;
    BOOL iconized = 0;
    LOGFONT largeFont{};
    LOGFONT smallFont{};
    LOGFONT titleFont{};
    LOGFONT notesFont{};
    LOGFONT fixedFont{};
    LOGFONT oemFont{};
    LOGFONT tabFont{};
    COLORREF tabFontColor = 0;
    COLORREF fontColor = 0;
    COLORREF sFontColor = 0;
    COLORREF tFontColor = 0;
    std::unique_ptr<platform::Font> largeFontObj;
    std::unique_ptr<platform::Font> smallFontObj;
    std::unique_ptr<platform::Font> titleFontObj;
    std::unique_ptr<platform::Font> notesFontObj;
    std::unique_ptr<platform::Font> fixedFontObj;
    std::unique_ptr<platform::Font> oemFontObj;
    std::unique_ptr<platform::Font> tabFontObj;
    std::unique_ptr<platform::Brush> graphBrush;
    std::unique_ptr<platform::Brush> graphAlertBrush;
    std::unique_ptr<platform::Brush> faceBrush;
    std::unique_ptr<platform::Brush> bubbleBrush;
    std::unique_ptr<platform::Pen> gridPen;
    UINT clockNoticeTimer = 0;
    BarWindow *barWindow = nullptr;
    std::vector<NoteWindow *> noteWindows;
    QString programDir;                // ends with "/"; at most 251 characters
    BOOL shellRegistered = 0;
    BOOL hasRunItem = 0;
    BOOL runningAsShell = 0;
    BOOL memToolIsGraph = 1;
    BOOL resToolIsGraph = 1;
    BOOL trackApps = 1;
    QStringList runHistory;
    std::vector<BarWindow *> bars;     // element 0 is the main bar
    RECT iconizedRect{};
    BOOL customMinimize = 0;
    BarItem *currentItem = nullptr;
    QString noteWindowClass;
    int cellHeight = 34;
    int cellWidth = 34;
    int itemsCreated = 0;
    BOOL resWarningArmed = 1;
    BOOL memWarningArmed = 1;
    int resWarning = 0;
    int memWarning = 0;
    int iconPixels = 32;
    int iconSize = 0;
    QString dataPath;                  // ends with "/" once chosen; at most 259 characters
    platform::Menu *itemMenu = nullptr;
    uintptr_t appHook = 0;             // keyboard hook handle (platform::HHOOK), 0 = none
    BOOL keysActive = 0;
    BOOL mono = 0;
    std::FILE *iconCacheFile = nullptr;
    BOOL confirmExit = 1;
    BOOL noteFirstLine = 0;
    BOOL autoSizeClockText = 1;
    BOOL showTips = 1;
    BOOL ignoreCacheWarning = 0;
    int tips = 0;
    BOOL displayInTaskBar = 1;
    QImage defaultIcon;
    BYTE dateFormat = 1;
    BOOL isTopMost = 1;
    BOOL minimizeWin = 0;
    int showTitles = 0;                // 0 none, 1 under icons, 2 bubbles, 3 both
    BOOL singleLClick = 0;
    BOOL singleRClick = 0;
    BOOL autoActivate = 1;
    BOOL groupList = 1;
    BubbleWindow *bubble = nullptr;
    UINT bubbleTimer = 0;
    int titleHeight = 0;               // 15 when showTitles is 1 or 3
    QString userName;
    COLORREF toolWindowBackground = 16;   // class background of the tool windows: COLOR_BTNFACE + 1, white when mono
    QImage noteWindowIcon;             // class icon of the note windows
};

extern AppState *appState;

// The bar's own activation hot key; its parts keep the names of their settings.
extern AppHotKey barHotKey;
inline WORD &hotModifierKey = barHotKey.KeyFlags;
inline DWORD &hotKey = barHotKey.VirtualKey;
inline char (&hotText)[32] = barHotKey.Text;

extern RECT mainRect;
extern BOOL settingsLoaded;
extern BOOL firstRun;
extern char scratchBuffer[4096];
extern QImage barIcon;
extern platform::Bitmap *pageBitmap;
// Held by the main bar's paint handler for the whole paint.
extern std::recursive_mutex stateLock;

// The string-table text of n in stringBuffer ("Error" when there is none); valid until the next
// call.
const QString &loadString(int n);

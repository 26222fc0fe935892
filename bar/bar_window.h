#pragma once
// The bar window: the main bar (group 0, the application's main window) and the group popup
// bars. It owns its items and lays them out in a grid of equal cells.
#include "platform/ui/window.h"
#include "platform/win_types.h"

#include <QString>
#include <vector>

namespace platform {
class Bitmap;
class DropFiles;
class Menu;
}  // namespace platform

class BarItem;

// The message the tray icon's clicks arrive as (lParam WM_LBUTTONDOWN or WM_RBUTTONDOWN).
constexpr UINT kTrayMessage = WM_USER + 49;

// Set while the main bar has its popup bars store their rectangles without closing.
extern BOOL ClosingAllPopups;

class BarWindow : public platform::Window {
public:
    // popupGroup 0 makes the main bar; any other number a popup bar showing that group.
    BarWindow(int popupGroup, BOOL listMode);
    ~BarWindow() override;

    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The main bar asks, saves everything, closes its popup bars and notes and ends the
    // program; a popup bar stores its rectangle on its group item and closes.
    void OnClose() override;
    void OnDestroy() override;
    // The activation key brings the bar forward; an item key launches its items.
    void OnHotKey(int id, UINT modifiers, UINT vk) override;
    void OnTimer(UINT id) override;

    DWORD LastNcClickTime = 0;
    DWORD PrevNcClickTime = 0;
    char RunSound[251] = {};
    char WarningSound[251] = {};
    char ChimeSound[251] = {};
    int ChimeType = 0;
    QString MainGroupName = QStringLiteral("Main");
    RECT RestoreRect{};
    BarItem *CaptureItem = nullptr;
    platform::Bitmap *BackgroundBitmap = nullptr;
    QString Background;
    int BackgroundHeight = 0;
    int BackgroundWidth = 0;
    int PopupGroup = 0;
    RECT LastRect{};
    int VisibleCount = 0;
    int CurrentGroup = 0;
    std::vector<BarItem *> Items;               // every item of the bar, in bar order; owned
    BOOL Ready = 0;
    int TabRows = 1;
    char FolderTabs = 0;                        // 0 none, 1 on top, 2 on the left
    int TabColumnWidth = 0;
    int TabRowHeight = 0;
    BOOL AutoHide = 0;
    BOOL Tucked = 0;
    platform::Menu *SysMenu = nullptr;
    platform::Menu *SysPopup = nullptr;
    platform::Menu *ItemMenu = nullptr;
    int CaptionHeight = 0;
    BOOL ListMode = 0;
    std::vector<WORD> TabEnds;                  // main bar only: per tab of the last paint
    std::vector<WORD> TabGroups;
    std::vector<WORD> TabRowOf;

    // ---------------------------------------------------------------- layout, painting, tabs
    // Makes group current, decides the shown items, resizes and re-places.
    void ShowGroup(int group);
    // Takes an outer window size, recounts TabRows and returns the outer size holding whole
    // cells (exactly the cells needed under automatic sizing).
    void FitToCells(int &cx, int &cy);
    // Gives every fixed tool and every shown item its cell for the current client size.
    void PlaceItems();
    // PlaceItems for that outer size; (0, 0) uses the current window size.
    void Relayout(int cx, int cy);
    // The bar of the application whose PopupGroup is group, else null.
    static BarWindow *FindPopupBar(int group);
    // The group of the tab under a client point of the main bar, or -99.
    int HitTestTab(int x, int y);
    // A click on a tab switches to its group; FALSE when no tab is under the point.
    BOOL TabClick(UINT flags, int x, int y);
    // A dragged item released over the bar: onto the group of the tab under pt (with copy, a
    // copy of it).
    void DropItemOnTab(BarItem *item, POINT pt, BOOL copy);

    void OnWindowPosChanging(platform::WINDOWPOS *pos) override;
    void OnGetMinMaxInfo(platform::MINMAXINFO *info) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnDisplayChange(int bitsPerPixel, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(platform::DeviceContext &dc) override;
    // ---------------------------------------------------------------- end of layout block

    // ---------------------------------------------------------------- mouse and keyboard input
    // Client mouse messages go to the capture item, the item under the point, the group tabs
    // or the bar itself.
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    // WM_NCLBUTTONUP (time: the message time in milliseconds).
    void OnNcLButtonUp(int hit, int x, int y, DWORD time);
    void OnNcLButtonDblClk(int hit, int x, int y) override;
    void OnNcRButtonUp(int hit, int x, int y) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    // A client point of this bar relative to the item's cell on its own bar.
    POINT ToItem(const BarItem *item, int x, int y) const;
    // Codes with bit 8 (the border and the size boxes) open the Preferences; any other code
    // shows the group that the current group's item belongs to.
    void GroupUp(int hit);
    // ---------------------------------------------------------------- end of input block

    // ---------------------------------------------------------------- tuck-away and minimise
    // Slides the bar off its nearest screen edge, one pixel staying visible.
    void TuckAway();
    // Brings a tucked bar back to where it was.
    void Untuck();
    void ToggleMinimize();
    int OnNcHitTest(int x, int y) override;
    void OnActivate(UINT state, platform::Window *other, BOOL minimized) override;
    // ---------------------------------------------------------------- end of tuck-away block

    // ---------------------------------------------------------------- menus and commands
    // The bar menu (SysMenu, SysPopup), the item menu and the additions to the system menu.
    void LoadMenus();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    // A new, empty item in the current group, kept only when its properties are confirmed.
    void AddNewItem();
    // A new group item in the current group; a null or empty name is asked for. Null when
    // cancelled or when no group number is left.
    BarItem *AddNewGroup(const char *name);
    void ShowHelpContents();
    void ShowHelpTopic(int context);
    void AddTrayIcon();
    void RemoveTrayIcon();
    // Launches the items of the main bar's "startup" group, unless Shift is held.
    void RunStartupGroup();
    // Opens the group of groupItem (null: the current item) in a popup bar, or brings its
    // open popup bar forward.
    void OpenGroupPopup(BarItem *groupItem);
    // ---------------------------------------------------------------- end of commands block

    // ---------------------------------------------------------------- dropping
    // Files dropped on an item go to it; elsewhere each becomes an item (with Ctrl held, the
    // background picture of all bars). Web pages become items of the main group.
    LRESULT OnDropFiles(platform::DropFiles *drop) override;
    // One file, folder (a group with its entries, recursively), shortcut or document as an item
    // of the current group; the item (a folder's group item) or null.
    BarItem *AddFileItem(const QString &path);
    // Command 40044: the page the web browser shows, asked for over DDE, as an item.
    void AddNetscapePage();
    // ---------------------------------------------------------------- end of dropping block

private:
    // The actions of the command table, shared by WM_COMMAND and WM_SYSCOMMAND; FALSE when id
    // is not one of them.
    BOOL RunCommand(UINT id);
    void DeleteCurrentItem();
    // Move and size commands: no current item and no bar keys until the loop is over.
    void PrepareMoveSize();
    void OnTrayNotify(LPARAM lParam);
    BOOL OnQueryEndSession();
    void ClosePopupBar();
    void CloseMainBar();
    // The menus, the extended system menu and the tray icon of the bar are made here.
    void AddMenusAndTrayIcon();
    // Files dropped on the bar become items; accepting them starts here.
    void AcceptDroppedFiles();
    // WM_SETHOTKEY: the key that brings the bar to the front (HOTKEYF_ flags in the high byte
    // of wParam, the virtual key in the low byte). 1 when it is set, 0 when it cannot be had.
    LRESULT SetActivationHotKey(WPARAM wParam);
};

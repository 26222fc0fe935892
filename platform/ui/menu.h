#pragma once
// Menus: a list of entries (commands, separators, pop-ups) with their MF_ states, made from a
// menu template or built at run time, shown as a Qt menu. A pop-up menu tracked at a point
// posts WM_COMMAND with the chosen id to its owner (or returns the id with TPM_RETURNCMD);
// texts after a tab are the accelerator column. Showing goes through the prompter, so tests
// see the menu and choose from it.
#include "platform/res/resource_script.h"
#include "platform/ui/prompter.h"
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QString>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

class Window;

class Menu {
public:
    Menu();
    ~Menu();
    Menu(const Menu &) = delete;
    Menu &operator=(const Menu &) = delete;

    static std::unique_ptr<Menu> CreateMenu();
    static std::unique_ptr<Menu> CreatePopupMenu();
    // The menu of the resource script with this name or number, or null.
    static std::unique_ptr<Menu> LoadMenu(const ResId &id);
    static std::unique_ptr<Menu> fromTemplate(const MenuTemplate &tmpl);

    // `item` is a command id (MF_BYCOMMAND, searched in pop-ups too) or a position
    // (MF_BYPOSITION). Failures return FALSE, or 0xFFFFFFFF where Windows gives -1.
    BOOL AppendMenu(UINT flags, UINT id = 0, const QString &text = {});
    BOOL AppendMenu(UINT flags, std::unique_ptr<Menu> popup, const QString &text);   // MF_POPUP
    BOOL InsertMenu(UINT item, UINT flags, UINT id, const QString &text);   // before `item`; -1 appends
    BOOL InsertMenu(UINT item, UINT flags, std::unique_ptr<Menu> popup, const QString &text);
    BOOL ModifyMenu(UINT item, UINT flags, UINT id, const QString &text);
    BOOL DeleteMenu(UINT item, UINT flags);    // a pop-up entry's menu goes with it
    std::unique_ptr<Menu> RemoveMenu(UINT item, UINT flags, BOOL *removed = nullptr);   // hands a pop-up back
    DWORD CheckMenuItem(UINT item, UINT flags);    // the previous MF_CHECKED state
    UINT EnableMenuItem(UINT item, UINT flags);    // the previous MF_GRAYED | MF_DISABLED state
    BOOL SetMenuDefaultItem(UINT item, BOOL byPosition);
    Menu *GetSubMenu(int position) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;        // 0 for separators, 0xFFFFFFFF for pop-ups
    QString GetMenuString(UINT item, UINT flags) const;
    // The MF_ flags of the entry; for a pop-up also MF_POPUP and its entry count in bits 8-15.
    UINT GetMenuState(UINT item, UINT flags) const;

    // Shows the menu at a screen point for owner. With TPM_RETURNCMD: the chosen id, 0 when
    // dismissed; otherwise TRUE, and the chosen command is posted to owner as WM_COMMAND.
    // The owner gets WM_ENTERMENULOOP and WM_EXITMENULOOP around it and WM_INITMENUPOPUP first.
    int TrackPopupMenu(UINT flags, int x, int y, Window *owner);

    std::vector<MenuItemSnapshot> snapshot() const;
    // A Qt menu with the entries as they are now; each action's data is its command id.
    QMenu *buildQtMenu(QWidget *parent) const;
    // A menu bar for owner's frame: its pop-ups show the entries as they are when opened, and a
    // chosen command is posted to owner. The bar must not outlive this menu.
    QMenuBar *createMenuBar(Window *owner, QWidget *parent);

    // The Qt menu run by the default prompter.
    static UINT execQtMenu(const MenuRequest &request);

private:
    struct Item;
    Item *find(UINT item, UINT flags, Menu **holder = nullptr, int *position = nullptr) const;
    BOOL insertItem(UINT item, UINT flags, UINT id, std::unique_ptr<Menu> popup, const QString &text);
    std::vector<Item> items_;
    std::shared_ptr<bool> alive_;   // menu bars built from this menu check it before use
};

// The window's system menu, made on first use with the standard entries (Restore, Move, Size,
// Minimize, Maximize, Close); revert makes it the standard one again.
Menu *GetSystemMenu(Window *window, BOOL revert);
// Shows the window's system menu at a screen point; the chosen command reaches the window as
// WM_SYSCOMMAND.
void TrackSystemMenu(Window *window, int x, int y);

}  // namespace platform

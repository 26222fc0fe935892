// The menus a bar builds: its own bar menu, the item menu shared by its items, and the entries
// it adds to the window's system menu.
#include "bar/bar_window.h"

#include "app/app_state.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/menu.h"

#include <memory>

using namespace platform;

void BarWindow::LoadMenus()
{
    const bool popupBar = PopupGroup != 0;
    // The Menu object is released into the member, which then holds the only pointer to it.
    SysMenu = Menu::LoadMenu(ResId::of(popupBar ? QStringLiteral("ShortSysMenu")
                                                : QStringLiteral("FakeSysMenu")))
                  .release();
    // A menu loaded from a resource is a menu bar, and only its submenu can pop up. SysPopup is
    // part of SysMenu and must not outlive it.
    SysPopup = SysMenu ? SysMenu->GetSubMenu(0) : nullptr;
    if (SysPopup)
        SysPopup->DeleteMenu(40031, MF_BYCOMMAND);

    ItemMenu = Menu::LoadMenu(ResId::of(QStringLiteral("ICON_MENU"))).release();
    // Shared by the whole program: each bar that loads its menus points it at its own ItemMenu, so
    // the bar loaded last determines it.
    if (ItemMenu)
        appState->itemMenu = ItemMenu->GetSubMenu(0);

    // Shortcut keys are installed for the main bar alone. If the table cannot be loaded, the bar
    // runs without them.
    if (!popupBar) {
        if (std::optional<AcceleratorTable> keys =
                AcceleratorTable::LoadAccelerators(ResId::of(QStringLiteral("APPACCELERATE"))))
            AcceleratorTable::install(this, std::make_shared<const AcceleratorTable>(std::move(*keys)));
    }

    // FALSE asks for this window's own copy of the system menu, so the entries added here do not
    // appear on other windows.
    Menu *system = GetSystemMenu(this, FALSE);
    if (!system)
        return;
    // A popup bar gets List Mode in place of the commands for items, groups, preferences and
    // tools; the entries for help, tips and the about box are common to both kinds.
    if (popupBar) {
        system->AppendMenu(MF_SEPARATOR);
        system->AppendMenu(MF_STRING, 40042, QStringLiteral("List Mode"));
    } else {
        system->AppendMenu(MF_SEPARATOR);
        system->AppendMenu(MF_STRING, 40020, QStringLiteral("&Add New Item"));
        system->AppendMenu(MF_STRING, 40017, QStringLiteral("Add &New Group"));
        system->AppendMenu(MF_STRING, 40037, QStringLiteral("M&ove Item To..."));
        system->AppendMenu(MF_STRING, 40021, QStringLiteral("&Copy Item To..."));
        system->AppendMenu(MF_STRING, 40030, QStringLiteral("&Groups..."));
        system->AppendMenu(MF_SEPARATOR);
        system->AppendMenu(MF_STRING, 40019, QStringLiteral("&Preferences..."));
        system->AppendMenu(MF_STRING, 40041, QStringLiteral("Clear Background"));
        system->AppendMenu(MF_SEPARATOR);
        system->AppendMenu(MF_STRING, 40023, QStringLiteral("ASC&II Chart"));
        system->AppendMenu(MF_STRING, 40036, QStringLiteral("&Disk Information"));
    }
    system->AppendMenu(MF_SEPARATOR);
    system->AppendMenu(MF_STRING, 40034, QStringLiteral("&Help"));
    system->AppendMenu(MF_STRING, 40043, QStringLiteral("Tip Of The Day..."));
    system->AppendMenu(MF_STRING, 40018, QStringLiteral("A&bout..."));

    if (popupBar) {
        // List Mode stands in two separate menus, and each keeps its own check mark, so both are
        // set from ListMode.
        const UINT check = MF_BYCOMMAND | (ListMode ? MF_CHECKED : MF_UNCHECKED);
        if (SysPopup)
            SysPopup->CheckMenuItem(40042, check);
        system->CheckMenuItem(40042, check);
    }
}

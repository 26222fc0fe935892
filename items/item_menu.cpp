/*
 * Handles what an item does on a right click: launch, open its properties or show the pop-up menu.
 * ShowItemMenu makes that choice from the mouse-key flags and the item's Kind; ShowItemMenuAt
 * reaches the same code from a screen point. One menu object serves the items, so its first entry
 * and enabled states are set again before it is shown, and entries added for one showing are
 * removed afterwards.
 */
#include "items/item_menu.h"

#include "bar/bar_dialogs.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/bubble_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "tools/note_info_dialog.h"

#if __has_include("launch/launch_engine.h")
#include "launch/launch_engine.h"
#define QD_HAVE_LAUNCH_ENGINE 1
#endif

#include <memory>

using namespace platform;

namespace {

constexpr UINT kGrayed = MF_GRAYED | MF_DISABLED;

// The "AppMenu" pop-up of ICON_MENU; the bar loads it at start-up, and the items load it
// themselves when they are used on a bar that has not.
Menu *itemMenu()
{
    if (appState->itemMenu)
        return appState->itemMenu;
    // Static, because the returned sub-menu belongs to the loaded menu and must outlive this call.
    static std::unique_ptr<Menu> loaded = Menu::LoadMenu(ResId::of(QStringLiteral("ICON_MENU")));
    return loaded ? loaded->GetSubMenu(0) : nullptr;
}

void enable(Menu *menu, UINT command, bool on)
{
    menu->EnableMenuItem(command, MF_BYCOMMAND | (on ? MF_ENABLED : kGrayed));
}

}  // namespace

void LaunchItem(BarItem *item, UINT flags, int x, int y)
{
    if (!item)
        return;
#ifdef QD_HAVE_LAUNCH_ENGINE
    Launch(item, flags, x, y);
#else
    (void)flags;
    (void)x;
    (void)y;
#endif
}

void OpenPreferences()
{
    if (appState && appState->barWindow)
        appState->barWindow->SendMessage(WM_COMMAND, 40019, 0);
}

// x and y are relative to the item's cell; ItemRect is added back before the menu is placed.
void BarItem::ShowItemMenu(UINT flags, int x, int y)
{
    if (Kind == ToolKind::Config)
        return;
    HideBubble();
    // Holding Shift or Ctrl still brings up the menu when a plain right click launches.
    // ShowItemMenuAt passes both flags for that reason.
    if (appState->singleRClick && (flags & (MK_SHIFT | MK_CONTROL)) == 0) {
        LaunchItem(this, flags, 0, 0);
        return;
    }
    if (!Selected) {
        SelectItem(this);
        Invalidate(nullptr, FALSE);
    }
    // These kinds get no menu; the right click goes straight to their properties.
    switch (Kind) {
    case ToolKind::Run:
    case ToolKind::Print:
    case ToolKind::Exit:
    case ToolKind::Note:
    case ToolKind::Perf:
        ShowProperties();
        return;
    default:
        break;
    }
    Menu *menu = itemMenu();
    BarWindow *owner = Owner;
    if (!menu || !owner)
        return;

    const QString key = hotKeyText(AppHotKey);
    menu->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 40016,
                     hasHotKeyText(AppHotKey) ? QStringLiteral("%1   Key: %2").arg(Name, key)
                                              : QStringLiteral("%1   (No Key)").arg(Name));
    const bool program = Kind == ToolKind::Program;
    const bool group = Kind == ToolKind::Group;
    if (program) {
        enable(menu, 40010, true);
        enable(menu, 40016, true);
    }
    enable(menu, 40012, program);
    enable(menu, 40015, program);
    enable(menu, 40038, program && RunningCount > 0 && appState->trackApps);
    enable(menu, 40032, group);
    enable(menu, 40039, group);

    const int before = menu->GetMenuItemCount();
    if (group && appState->groupList) {
        menu->AppendMenu(MF_STRING, 20000, owner->MainGroupName);
        for (const BarItem *item : owner->Items)
            if (item->TheApp.contains(QLatin1String("QORGROUP")))
                menu->AppendMenu(MF_STRING, 20000 + item->Group, item->Name);
    }
    POINT at{x + ItemRect.left, y + ItemRect.top};
    owner->ClientToScreen(&at);
    // The menu runs its own loop: this item may be gone when it returns.
    menu->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, owner);
    // Uses only locals, never the item's members. Deleting from the end brings the shared menu
    // back to its earlier length.
    while (menu->GetMenuItemCount() > before)
        menu->DeleteMenu(UINT(menu->GetMenuItemCount() - 1), MF_BYPOSITION);
}

void BarItem::ShowItemMenuAt(POINT screenPoint)
{
    if (!Owner)
        return;
    Owner->ScreenToClient(&screenPoint);
    ShowItemMenu(MK_SHIFT | MK_CONTROL, screenPoint.x - ItemRect.left,
                 screenPoint.y - ItemRect.top);
}

void BarItem::ShowProperties()
{
    if (Kind == ToolKind::Config)
        return;
    if (Kind == ToolKind::Note) {
        OpenNoteInfo(Owner);
        return;
    }
    EditItemProperties(this);
}

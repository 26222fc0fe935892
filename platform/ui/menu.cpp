/*
 * Holds a menu as a tree of entries in which a popup entry owns its submenu, and shows it through
 * Qt. Entries are located by position or command id through find, and insertions end in
 * insertItem. For display, snapshot copies the tree and fillQtMenu builds actions that carry the
 * command id as data. A choice goes to the owner window as a posted WM_COMMAND, or back to the
 * caller of TrackPopupMenu. System menus are kept per window in one map and renewed when the
 * window's widget has changed.
 */
#include "platform/ui/menu.h"

#include "platform/ui/window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <map>

namespace platform {

// Doubles as the position that makes insertItem append and as the failure result of the queries.
constexpr UINT NotFound = 0xFFFFFFFF;
// What a caller may set on an entry. MF_POPUP and MF_SEPARATOR are left out because they decide
// its kind.
constexpr UINT StateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK |
                           MF_OWNERDRAW | MF_DEFAULT | MF_HELP;

// id stays 0 for popups and separators, and popup is non-null exactly when flags has MF_POPUP.
struct Menu::Item {
    UINT id = 0;
    QString text;
    UINT flags = 0;   // state bits plus MF_POPUP or MF_SEPARATOR
    std::unique_ptr<Menu> popup;
};

Menu::Menu() : alive_(std::make_shared<bool>(true)) {}
Menu::~Menu() = default;

std::unique_ptr<Menu> Menu::CreateMenu() { return std::make_unique<Menu>(); }
std::unique_ptr<Menu> Menu::CreatePopupMenu() { return std::make_unique<Menu>(); }

namespace {

void addTemplateItems(Menu &menu, const std::vector<MenuItemTemplate> &items)
{
    for (const MenuItemTemplate &item : items) {
        switch (item.kind) {
        case MenuItemTemplate::Kind::Separator:
            menu.AppendMenu(MF_SEPARATOR);
            break;
        case MenuItemTemplate::Kind::Popup: {
            // Filled before it is handed over: after the move the local pointer is empty.
            auto popup = Menu::CreatePopupMenu();
            addTemplateItems(*popup, item.children);
            menu.AppendMenu(MF_POPUP | (item.flags & StateBits), std::move(popup), item.text);
            break;
        }
        case MenuItemTemplate::Kind::Command:
            menu.AppendMenu(MF_STRING | (item.flags & StateBits), UINT(item.id), item.text);
            break;
        }
    }
}

}  // namespace

std::unique_ptr<Menu> Menu::fromTemplate(const MenuTemplate &tmpl)
{
    auto menu = CreateMenu();
    addTemplateItems(*menu, tmpl.items);
    return menu;
}

std::unique_ptr<Menu> Menu::LoadMenu(const ResId &id)
{
    const MenuTemplate *tmpl = resources().menu(id);
    return tmpl ? fromTemplate(*tmpl) : nullptr;
}

// By position it looks in this menu alone; by command it searches this level and then the
// submenus, depth first, so an id here wins over the same id in a submenu. Popups and separators
// cannot be found by command. holder and position are written on success only, and the returned
// pointer holds until entries are inserted into or removed from its menu.
Menu::Item *Menu::find(UINT item, UINT flags, Menu **holder, int *position) const
{
    auto *self = const_cast<Menu *>(this);
    if (flags & MF_BYPOSITION) {
        if (item >= items_.size())
            return nullptr;
        if (holder)
            *holder = self;
        if (position)
            *position = int(item);
        return &self->items_[item];
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        Item &entry = self->items_[i];
        if (!(entry.flags & (MF_POPUP | MF_SEPARATOR)) && entry.id == item) {
            if (holder)
                *holder = self;
            if (position)
                *position = int(i);
            return &entry;
        }
    }
    for (const Item &entry : items_)
        if (entry.popup)
            if (Item *found = entry.popup->find(item, flags, holder, position))
                return found;
    return nullptr;
}

// Inserts before the entry that item names. NotFound, or a position past the end, appends:
// position 7 in a menu of 3 entries becomes 3. An unknown command id fails instead. popup is taken
// by value, so a failed call destroys it.
BOOL Menu::insertItem(UINT item, UINT flags, UINT id, std::unique_ptr<Menu> popup, const QString &text)
{
    size_t position = items_.size();
    if (item != NotFound) {
        Menu *holder = this;
        int at = 0;
        if (find(item, flags, &holder, &at)) {
            // The id was found in a submenu, so the insertion is repeated there, by position
            // because the place is already known.
            if (holder != this)
                return holder->insertItem(UINT(at), flags | MF_BYPOSITION, id, std::move(popup), text);
            position = size_t(at);
        } else if (!(flags & MF_BYPOSITION)) {
            return FALSE;
        }
    }
    Item entry;
    entry.flags = flags & (StateBits | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_SEPARATOR) {
        entry.flags = MF_SEPARATOR;
    } else if (flags & MF_POPUP) {
        if (!popup)
            return FALSE;
        entry.popup = std::move(popup);
        entry.text = text;
    } else {
        entry.id = id;
        entry.text = text;
    }
    items_.insert(items_.begin() + std::ptrdiff_t(position), std::move(entry));
    return TRUE;
}

BOOL Menu::AppendMenu(UINT flags, UINT id, const QString &text)
{
    if (flags & MF_POPUP)
        return FALSE;   // pop-ups are appended with their menu
    return insertItem(NotFound, flags & ~MF_BYPOSITION, id, nullptr, text);
}

BOOL Menu::AppendMenu(UINT flags, std::unique_ptr<Menu> popup, const QString &text)
{
    return insertItem(NotFound, (flags | MF_POPUP) & ~MF_BYPOSITION, 0, std::move(popup), text);
}

BOOL Menu::InsertMenu(UINT item, UINT flags, UINT id, const QString &text)
{
    if (flags & MF_POPUP)
        return FALSE;
    return insertItem(item, flags, id, nullptr, text);
}

BOOL Menu::InsertMenu(UINT item, UINT flags, std::unique_ptr<Menu> popup, const QString &text)
{
    return insertItem(item, flags | MF_POPUP, 0, std::move(popup), text);
}

// Replaces the entry rather than merging: state bits absent from flags are cleared. Reached by
// position, a popup entry becomes a plain one and its submenu is destroyed.
BOOL Menu::ModifyMenu(UINT item, UINT flags, UINT id, const QString &text)
{
    Item *entry = find(item, flags);
    if (!entry || (flags & MF_POPUP))
        return FALSE;
    entry->popup.reset();
    if (flags & MF_SEPARATOR) {
        *entry = Item{};
        entry->flags = MF_SEPARATOR;
        return TRUE;
    }
    entry->flags = flags & StateBits;
    entry->id = id;
    entry->text = text;
    return TRUE;
}

// Takes the entry out and hands its submenu to the caller. Null is returned for a plain entry as
// well as for a failed search, so removed tells the two apart.
std::unique_ptr<Menu> Menu::RemoveMenu(UINT item, UINT flags, BOOL *removed)
{
    Menu *holder = nullptr;
    int position = 0;
    if (removed)
        *removed = FALSE;
    if (!find(item, flags, &holder, &position))
        return nullptr;
    std::unique_ptr<Menu> popup = std::move(holder->items_[size_t(position)].popup);
    holder->items_.erase(holder->items_.begin() + position);
    if (removed)
        *removed = TRUE;
    return popup;
}

BOOL Menu::DeleteMenu(UINT item, UINT flags)
{
    BOOL removed = FALSE;
    RemoveMenu(item, flags, &removed);
    return removed;
}

DWORD Menu::CheckMenuItem(UINT item, UINT flags)
{
    Item *entry = find(item, flags);
    if (!entry)
        return NotFound;
    const DWORD previous = entry->flags & MF_CHECKED;
    entry->flags = (flags & MF_CHECKED) ? (entry->flags | MF_CHECKED) : (entry->flags & ~MF_CHECKED);
    return previous;
}

UINT Menu::EnableMenuItem(UINT item, UINT flags)
{
    Item *entry = find(item, flags);
    if (!entry)
        return NotFound;
    const UINT previous = entry->flags & (MF_GRAYED | MF_DISABLED);
    entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL Menu::SetMenuDefaultItem(UINT item, BOOL byPosition)
{
    // Cleared before the search, so a failed call leaves this menu without a default.
    for (Item &entry : items_)
        entry.flags &= ~MF_DEFAULT;
    if (item == NotFound)
        return TRUE;
    Item *entry = find(item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!entry)
        return FALSE;
    entry->flags |= MF_DEFAULT;
    return TRUE;
}

Menu *Menu::GetSubMenu(int position) const
{
    if (position < 0 || size_t(position) >= items_.size())
        return nullptr;
    return items_[size_t(position)].popup.get();
}

int Menu::GetMenuItemCount() const { return int(items_.size()); }

UINT Menu::GetMenuItemID(int position) const
{
    if (position < 0 || size_t(position) >= items_.size())
        return NotFound;
    const Item &entry = items_[size_t(position)];
    return entry.popup ? NotFound : entry.id;
}

QString Menu::GetMenuString(UINT item, UINT flags) const
{
    const Item *entry = find(item, flags);
    return entry ? entry->text : QString();
}

UINT Menu::GetMenuState(UINT item, UINT flags) const
{
    const Item *entry = find(item, flags);
    if (!entry)
        return NotFound;
    // The entry count goes above the low byte, so the flags are cut to 8 bits to leave it intact:
    // a grayed popup of 5 entries gives 0x511.
    if (entry->popup)
        return (UINT(entry->popup->GetMenuItemCount()) << 8) | (entry->flags & 0xFF) | MF_POPUP;
    return entry->flags;
}

// A deep copy, so the menu may change while the copy is on screen.
std::vector<MenuItemSnapshot> Menu::snapshot() const
{
    std::vector<MenuItemSnapshot> list;
    list.reserve(items_.size());
    for (const Item &entry : items_) {
        MenuItemSnapshot shot;
        shot.id = entry.id;
        shot.text = entry.text;
        shot.flags = entry.flags;
        if (entry.popup)
            shot.children = entry.popup->snapshot();
        list.push_back(std::move(shot));
    }
    return list;
}

namespace {

void fillQtMenu(QMenu *menu, const std::vector<MenuItemSnapshot> &items)
{
    // The bar refills the same QMenu each time it opens; without clearing, entries would pile up.
    menu->clear();
    for (const MenuItemSnapshot &item : items) {
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (item.flags & MF_POPUP) {
            QMenu *sub = menu->addMenu(item.text);
            fillQtMenu(sub, item.children);
            action = sub->menuAction();
        } else {
            // Qt shows the text after a tab in the accelerator column, right-aligned.
            action = menu->addAction(item.text);
            action->setData(QVariant::fromValue(uint(item.id)));
            // Unchecked entries are not made checkable. A click toggles the Qt action alone; the
            // entry's MF_CHECKED bit is left to the application.
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        if (item.flags & MF_DEFAULT) {
            menu->setDefaultAction(action);
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
    }
}

// Judged by the copy that was shown, not by the menu, which may have changed meanwhile.
bool chosenIsEnabled(const MenuRequest &request, UINT id)
{
    const MenuItemSnapshot *item = request.find(id);
    return item && !(item->flags & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

QMenu *Menu::buildQtMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    fillQtMenu(menu, snapshot());
    return menu;
}

QMenuBar *Menu::createMenuBar(Window *owner, QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    std::weak_ptr<bool> alive = alive_;
    // Runs at click time, when the owner may be gone, hence the check. Submenu titles carry no id
    // and are ignored.
    auto post = [owner](QAction *action) {
        const QVariant id = action->data();
        if (id.isValid() && Window::IsLiveWindow(owner))
            owner->PostMessage(WM_COMMAND, MAKEWPARAM(int(id.toUInt()), 0), 0);
    };
    for (const Item &entry : items_) {
        if (entry.flags & MF_SEPARATOR)
            continue;
        if (entry.popup) {
            QMenu *sub = bar->addMenu(entry.text);
            Menu *popup = entry.popup.get();
            fillQtMenu(sub, popup->snapshot());
            // Refilled at each opening so that checks and grayed states set since the last one
            // show. popup belongs to this menu, so the expired token keeps the handler off it once
            // the menu is destroyed.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, popup, alive] {
                if (!alive.expired())
                    fillQtMenu(sub, popup->snapshot());
            });
            // QMenu emits triggered for actions in nested submenus too, so one connection per
            // top-level popup is enough.
            QObject::connect(sub, &QMenu::triggered, sub, post);
        } else {
            QAction *action = bar->addAction(entry.text);
            action->setData(QVariant::fromValue(uint(entry.id)));
            action->setEnabled(!(entry.flags & (MF_GRAYED | MF_DISABLED)));
            QObject::connect(action, &QAction::triggered, bar, [post, action] { post(action); });
        }
    }
    return bar;
}

UINT Menu::execQtMenu(const MenuRequest &request)
{
    QMenu menu(request.owner ? request.owner->widget() : nullptr);
    fillQtMenu(&menu, request.items);
    // Measured after filling, as the size depends on the entries. The point given to exec is the
    // top-left corner, so right alignment at x 500 with width 200 moves it to 300, and centring to
    // 400.
    const QSize size = menu.sizeHint();
    QPoint at(request.x, request.y);
    if (request.flags & TPM_RIGHTALIGN)
        at.rx() -= size.width();
    else if (request.flags & TPM_CENTERALIGN)
        at.rx() -= size.width() / 2;
    if (request.flags & TPM_BOTTOMALIGN)
        at.ry() -= size.height();
    else if (request.flags & TPM_VCENTERALIGN)
        at.ry() -= size.height() / 2;
    QAction *chosen = menu.exec(at);
    return chosen && chosen->data().isValid() ? chosen->data().toUInt() : 0;
}

int Menu::TrackPopupMenu(UINT flags, int x, int y, Window *owner)
{
    const bool notify = !(flags & TPM_NONOTIFY);
    // Sent before the snapshot so the owner can still update the entries in its handler.
    if (notify && Window::IsLiveWindow(owner)) {
        owner->SendMessage(WM_ENTERMENULOOP, TRUE, 0);
        owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this), 0);
    }
    MenuRequest request;
    // Asked again because a handler may have destroyed the window; the later checks are there
    // because the same can happen while the menu is open.
    request.owner = Window::IsLiveWindow(owner) ? owner : nullptr;
    request.x = x;
    request.y = y;
    request.flags = flags;
    request.items = snapshot();
    request.menu = this;
    UINT id = prompter().trackMenu(request);
    // Only what a user could have chosen counts.
    if (id != 0 && !chosenIsEnabled(request, id))
        id = 0;
    if (notify && Window::IsLiveWindow(owner))
        owner->SendMessage(WM_EXITMENULOOP, TRUE, 0);
    if (flags & TPM_RETURNCMD)
        return int(id);
    // Posted, so the command is handled from the message queue and not inside this call. The TRUE
    // below does not tell whether an entry was chosen.
    if (id != 0 && Window::IsLiveWindow(owner))
        owner->PostMessage(WM_COMMAND, MAKEWPARAM(int(id), 0), 0);
    return TRUE;
}

// ---------------------------------------------------------------------------- system menus

namespace {

// widget turns null when the widget is destroyed, which marks the entry for removal by
// GetSystemMenu.
struct SystemMenu {
    QPointer<QWidget> widget;
    std::unique_ptr<Menu> menu;
};

std::map<Window *, SystemMenu> &systemMenus()
{
    static std::map<Window *, SystemMenu> menus;
    return menus;
}

std::unique_ptr<Menu> standardSystemMenu()
{
    auto menu = Menu::CreatePopupMenu();
    menu->AppendMenu(MF_STRING, SC_RESTORE, QStringLiteral("&Restore"));
    menu->AppendMenu(MF_STRING, SC_MOVE, QStringLiteral("&Move"));
    menu->AppendMenu(MF_STRING, SC_SIZE, QStringLiteral("&Size"));
    menu->AppendMenu(MF_STRING, SC_MINIMIZE, QStringLiteral("Mi&nimize"));
    menu->AppendMenu(MF_STRING, SC_MAXIMIZE, QStringLiteral("Ma&ximize"));
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, SC_CLOSE, QStringLiteral("&Close\tAlt+F4"));
    return menu;
}

}  // namespace

Menu *GetSystemMenu(Window *window, BOOL revert)
{
    if (!Window::IsLiveWindow(window))
        return nullptr;
    auto &menus = systemMenus();
    for (auto it = menus.begin(); it != menus.end();)
        it = it->second.widget ? std::next(it) : menus.erase(it);
    SystemMenu &entry = menus[window];
    // A window at the address of one that is gone starts with a fresh menu.
    if (!entry.menu || revert || entry.widget != window->widget()) {
        // A revert destroys the old menu with the changes made to it, so pointers from earlier
        // calls end here.
        entry.menu = standardSystemMenu();
        entry.widget = window->widget();
    }
    return entry.menu.get();
}

void TrackSystemMenu(Window *window, int x, int y)
{
    Menu *menu = GetSystemMenu(window, FALSE);
    if (!menu)
        return;
    const DWORD style = window->GetStyle();
    const bool iconic = window->IsIconic();
    // The states are recomputed at each showing, as the style or the minimized state may have
    // changed. Minimized, Restore is enabled and Size and Minimize are grayed, while Maximize
    // depends on the style alone.
    menu->EnableMenuItem(SC_RESTORE, iconic ? MF_ENABLED : MF_GRAYED);
    menu->EnableMenuItem(SC_SIZE, (style & WS_THICKFRAME) && !iconic ? MF_ENABLED : MF_GRAYED);
    menu->EnableMenuItem(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !iconic ? MF_ENABLED : MF_GRAYED);
    menu->EnableMenuItem(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) ? MF_ENABLED : MF_GRAYED);
    // TPM_RETURNCMD brings the id back here instead of posting WM_COMMAND, so it can go out as
    // WM_SYSCOMMAND with the position.
    const int id = menu->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, window);
    if (id != 0 && Window::IsLiveWindow(window))
        window->PostMessage(WM_SYSCOMMAND, WPARAM(id), MAKELPARAM(x, y));
}

}  // namespace platform

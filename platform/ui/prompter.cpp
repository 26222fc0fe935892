/*
 * Chooses who answers the system's questions to the user: the installed prompter, or a built-in
 * one that forwards each request to the Qt-backed dialogs and menus. It also searches menu
 * snapshots for a command, so that a prompter can look up an entry by id.
 */
#include "platform/ui/prompter.h"

#include "platform/ui/common_dialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

namespace platform {

namespace {

Prompter *&installed()
{
    static Prompter *current = nullptr;
    return current;
}

// Searches depth first in menu order, so with duplicate ids the first one wins. A pop-up's own id
// is not compared, just its children, and separators are skipped.
const MenuItemSnapshot *findIn(const std::vector<MenuItemSnapshot> &items, UINT commandId)
{
    for (const MenuItemSnapshot &item : items) {
        if (item.flags & MF_POPUP) {
            if (const MenuItemSnapshot *found = findIn(item.children, commandId))
                return found;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == commandId) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

const MenuItemSnapshot *MenuItemSnapshot::find(UINT commandId) const
{
    // A pop-up or separator does not match by its own id; the search goes on in its children.
    if (!(flags & (MF_POPUP | MF_SEPARATOR)) && id == commandId)
        return this;
    return findIn(children, commandId);
}

const MenuItemSnapshot *MenuRequest::find(UINT commandId) const { return findIn(items, commandId); }

int QtPrompter::messageBox(const MessageBoxRequest &request) { return showMessageBoxDialog(request); }

std::optional<FileDialogResult> QtPrompter::fileDialog(const FileDialogRequest &request)
{
    return showQtFileDialog(request);
}

std::optional<FontResult> QtPrompter::chooseFont(const FontRequest &request) { return showQtFontDialog(request); }

std::optional<COLORREF> QtPrompter::chooseColor(const ColorRequest &request) { return showQtColorDialog(request); }

UINT QtPrompter::trackMenu(const MenuRequest &request) { return Menu::execQtMenu(request); }

Prompter &prompter()
{
    static QtPrompter qt;
    Prompter *current = installed();
    return current ? *current : qt;
}

Prompter *setPrompter(Prompter *prompter)
{
    // Handing back the raw previous pointer, null included, lets a caller restore it with a second
    // call.
    Prompter *previous = installed();
    installed() = prompter;
    return previous;
}

}  // namespace platform

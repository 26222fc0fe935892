// Deleting items, with the members of a group and the private shortcut copies they leave.
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/shell/shortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

bool takeOffBar(BarItem *item)
{
    if (!item->Owner)
        return false;
    std::vector<BarItem *> &items = item->Owner->Items;
    const auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end())
        return false;
    items.erase(it);
    return true;
}

// An item that a copy still names may have been deleted already; only one that is on one of
// the application's bars is touched.
bool isOnSomeBar(const BarItem *item)
{
    if (!appState)
        return false;
    for (BarWindow *bar : appState->bars)
        if (std::find(bar->Items.begin(), bar->Items.end(), item) != bar->Items.end())
            return true;
    return false;
}

// The private copies that drops make lie directly in the data folder.
bool isPrivateShortcutCopy(const QString &path)
{
    if (!appState || appState->dataPath.isEmpty())
        return false;
    if (!path.contains(QLatin1String(".LNK")) && !platform::isShortcutPath(path))
        return false;
    if (!path.startsWith(appState->dataPath))
        return false;
    const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
    return !folder.isEmpty() && folder == QDir(appState->dataPath).canonicalPath();
}

void relayout(BarWindow *bar)
{
    if (bar)
        bar->Relayout(0, 0);
}

}  // namespace

void DeleteFromBar(BarItem *item, BOOL redraw, BOOL withSource)
{
    if (!item || !appState)
        return;
    if (BarItem *current = appState->currentItem) {
        current->Selected = 0;
        if (redraw && current->Owner && current->Owner->IsWindow())
            current->Owner->InvalidateRect(&current->ItemRect, TRUE);
    }
    appState->currentItem = nullptr;

    BarWindow *owner = item->Owner;
    if (item->Group != 0) {
        takeOffBar(item);
        --appState->itemsCreated;
        // Deleting a nested group item removes its own members too, wherever they stand, so
        // the scan starts over after each removal.
        const int group = item->Group;
        if (owner) {
            bool removed = true;
            while (removed) {
                removed = false;
                for (BarItem *member : owner->Items) {
                    if (member->BelongsTo == group) {
                        DeleteFromBar(member, 0, 0);
                        removed = true;
                        break;
                    }
                }
            }
        }
        item->Remove();
        if (redraw)
            relayout(owner);
        return;
    }

    if (IndexOfItem(owner, item) < 0)
        return;
    const RECT rect = item->ItemRect;
    takeOffBar(item);
    if (item->Source && withSource && isOnSomeBar(item->Source))
        DeleteFromBar(item->Source, 1, 0);
    --appState->itemsCreated;
    if (redraw) {
        relayout(appState->barWindow);
        if (owner && owner->IsWindow())
            owner->InvalidateRect(&rect, TRUE);
    }

    if (isPrivateShortcutCopy(item->TheApp) && !FindItemByPathPrefix(owner, item->TheApp, item))
        QFile::remove(item->TheApp);   // a copy that cannot be deleted stays; nothing to report
    item->Remove();
}

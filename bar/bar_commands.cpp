// The bar's command table: every menu entry, key and remote request ends here as a command
// identifier, from WM_COMMAND or from the window's system menu.
#include "bar/bar_window.h"

#include "app/app_state.h"
#include "app/bar_app.h"
#include "app/settings_store.h"
#include "bar/app_keyboard_hook.h"
#include "bar/bar_dialogs.h"
#include "bar/bar_layout.h"
#include "bar/bar_paint.h"
#include "bar/popup_bars.h"
#include "items/bar_item.h"
#include "items/item_menu.h"
#include "items/new_group.h"
#include "launch/item_icon.h"
#include "launch/launch_engine.h"
#include "launch/prompt_dialog.h"
#include "platform/res/resource_script.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "tools/window_list.h"

using namespace platform;

namespace {

constexpr UINT kSysCommandTagAlong = 291;
constexpr UINT kContextHelp = 57669;   // ID_CONTEXT_HELP

// The system-menu commands that do what the same entry of the bar menu does.
bool isSharedSystemCommand(UINT id)
{
    // These identifiers must match cases in RunCommand, because OnSysCommand returns after calling
    // it and the base class never sees them.
    switch (id) {
    case 40017: case 40018: case 40019: case 40020: case 40021: case 40023: case 40030:
    case 40032: case 40034: case 40036: case 40037: case 40041: case 40042: case 40043:
        return true;
    default:
        return false;
    }
}

bool isGroupItem(const BarItem *item)
{
    // The marker may stand anywhere in TheApp, but its case must match.
    return item->TheApp.contains(QLatin1String("QORGROUP"));
}

}  // namespace

BOOL BarWindow::OnCommand(WPARAM wParam, LPARAM)
{
    // The high word only tells a menu entry from an accelerator, so dropping it makes both run the
    // same command.
    return RunCommand(UINT(LOWORD(wParam)));
}

void BarWindow::OnSysCommand(UINT id, LPARAM lParam)
{
    // The shared commands are compared with the full identifier, before any masking: 40017 masked
    // with 0xFFF0 would become 40016, a different command.
    if (isSharedSystemCommand(id)) {
        RunCommand(id);
        return;
    }
    if (id == 40031)
        return;
    // Windows uses the low four bits of a system command internally. Dragging by the caption can
    // arrive as 0xF012, which masks to 0xF010, SC_MOVE.
    const UINT command = id & 0xFFF0;
    // The selection and the keys are dealt with first, because the move or size itself starts in
    // the base class call below.
    if (command == SC_MOVE || command == SC_SIZE)
        PrepareMoveSize();
    Window::OnSysCommand(id, lParam);
}

// Clears the selection and switches the key combinations off before a move or size. The item is
// repainted while its pointer is still at hand; afterwards commands that need a current item find
// none.
void BarWindow::PrepareMoveSize()
{
    if (BarItem *current = appState->currentItem) {
        current->Selected = 0;
        current->Invalidate(nullptr, TRUE);
    }
    appState->currentItem = nullptr;
    LatchKeysForMoveSize();
}

BOOL BarWindow::RunCommand(UINT id)
{
    // Null when nothing is selected, so every case that uses it tests it first.
    BarItem *current = appState->currentItem;
    // The group number is carried in the identifier: 20003 shows group 3, and 20000 shows group 0.
    if (id >= 20000 && id <= 29999) {
        ShowGroup(int(id - 20000));
        return TRUE;
    }
    if (id >= 30000 && id < 40000) {
        // The identifier carries an index into taskWindows, 30000 being the first entry. An index
        // beyond the end of the list is ignored but still reported as handled.
        const size_t index = id - 30000;
        if (index < appState->taskWindows.size())
            switchToWindow(appState->taskWindows[index]);
        return TRUE;
    }
    switch (id) {
    case 40010:
        DeleteCurrentItem();
        return TRUE;
    case 40012:
        if (current) {
            QString parameters;
            PromptDialog prompt(this, TRUE, QString(), QString(), &parameters);
            prompt.DoModal();
        }
        return TRUE;
    case 40013:
        // SC_MOVE comes back through OnSysCommand, which calls PrepareMoveSize again; by then
        // there is no current item left to deselect.
        PrepareMoveSize();
        SendMessage(WM_SYSCOMMAND, SC_MOVE);
        return TRUE;
    case 40014:
        SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        return TRUE;
    case 40015:
        if (current)
            Launch(current, MK_SHIFT, 0, 0);
        return TRUE;
    case 40016:
        if (current)
            Launch(current, 0, 0, 0);
        return TRUE;
    case 40017:
        AddNewGroup(nullptr);
        return TRUE;
    case 40018:
        OpenAboutBox(this);
        return TRUE;
    case 40019:
        OpenPreferencesDialog(this);
        return TRUE;
    case 40020:
        AddNewItem();
        return TRUE;
    case 40021:
    // Both identifiers open the same dialog, and its last argument tells them apart: true for
    // 40037, which the key hook sends for CTRL+M, false for 40021, sent for CTRL+C.
    case 40037:
        if (!current)
            AfxMessageBox(4, MB_OK);
        else
            OpenCopyMoveDialog(this, current, id == 40037);
        return TRUE;
    case 40022:
        SendMessage(WM_SYSCOMMAND, kSysCommandTagAlong);
        return TRUE;
    case 40023:
        OpenAsciiChart(this);
        return TRUE;
    case 40028:
    case 40034:
    case kContextHelp:
        ShowHelpContents();
        return TRUE;
    case 40029:
        if (current)
            current->ShowProperties();
        return TRUE;
    case 40030:
        OpenGroupsDialog(this);
        return TRUE;
    case 40031:
        // There is no Program Manager to start first, even for the logon shell: the desktop's
        // application menu answers the import in its place.
        OpenGroupImport(this);
        return TRUE;
    case 40032:
        if (current)
            ExportGroupOf(this, current);
        return TRUE;
    case 40036:
        OpenDiskInformation(this);
        return TRUE;
    case 40038:
        if (current)
            StopTracking(current);
        return TRUE;
    case 40039:
        OpenGroupPopup(nullptr);
        return TRUE;
    case 40041:
        ClearBackground();
        return TRUE;
    case 40042: {
        // The entry sits in both the bar's popup menu and the window's system menu, so each check
        // mark is set separately to stay in step with ListMode. Either menu may be absent.
        ListMode = !ListMode;
        const UINT check = MF_BYCOMMAND | (ListMode ? MF_CHECKED : MF_UNCHECKED);
        if (SysPopup)
            SysPopup->CheckMenuItem(40042, check);
        if (Menu *system = GetSystemMenu(this, FALSE))
            system->CheckMenuItem(40042, check);
        ShowGroup(0);
        return TRUE;
    }
    case 40043:
        OpenTipOfTheDay(this);
        return TRUE;
    case 40044:
        AddNetscapePage();
        return TRUE;
    default:
        return FALSE;
    }
}

// Removes the selected item after an optional question, shows a group that still makes sense, and
// saves at once so the removal survives a restart.
void BarWindow::DeleteCurrentItem()
{
    BarItem *item = appState->currentItem;
    if (!item)
        return;
    int group = CurrentGroup;
    // When the item stands for the group now on show, that view goes with it, so the group holding
    // the item is shown instead. With Group 5, BelongsTo 0 and CurrentGroup 5, the bar goes to
    // group 0. This is worked out before DeleteFromBar, after which item is not touched again.
    if (item->Group != 0 && item->Group == CurrentGroup)
        group = item->BelongsTo;
    // The confirmExit option governs this question as well as the one asked on closing the bar;
    // when it is off, the item goes without asking.
    if (appState->confirmExit &&
        MessageBox(this,
                   QStringLiteral("%1\nDo You Really Want To Remove This From The Bar?").arg(item->Name),
                   QStringLiteral("QorDock"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeleteFromBar(item, TRUE, TRUE);
    ShowGroup(group);
    saveAll(TRUE, TRUE);
}

// Creates a blank item in the current group and lets the user fill it in. Any answer but IDOK
// takes it off the bar again and lays the bar out afresh.
void BarWindow::AddNewItem()
{
    BarItem *item = new BarItem(this, QString(), QString(), QString(), QString(), 0, QString(), 1,
                                BYTE(CurrentGroup), 0, 0, 0, 0, -1, nullptr, 0, 0, 0x20);
    if (EditItemProperties(item) != IDOK) {
        if (IndexOfItem(this, item) >= 0)
            DeleteFromBar(item, FALSE, FALSE);
        Relayout(0, 0);
        return;
    }
    // Must come before LoadItemIcon, so that an item without an icon path of its own uses its
    // program's path.
    if (item->IconPath.isEmpty())
        item->IconPath = item->TheApp;
    LoadItemIcon(item);
    item->Invalidate(nullptr, TRUE);
    Relayout(0, 0);
    // An item added on a popup bar is also copied to the main bar under the popup's group, and
    // Source keeps what CopyToBar returns. The copy is made after the dialog and the icon path, so
    // those values are already settled.
    if (PopupGroup != 0 && appState->barWindow && appState->barWindow != this)
        item->Source = CopyToBar(appState->barWindow, item, PopupGroup, TRUE);
    ShowGroup(CurrentGroup);
}

BarItem *BarWindow::AddNewGroup(const char *name)
{
    // A null or empty name opens the prompt, while any other name is used without asking.
    // Cancelling returns null, so callers must allow for that; confirming an empty name gives
    // "NewGroup".
    QString groupName = name ? QString::fromUtf8(name) : QString();
    if (groupName.isEmpty()) {
        PromptDialog prompt(this, FALSE, QStringLiteral("Choose the Group name"),
                            QStringLiteral("Group"), &groupName);
        if (prompt.DoModal() != IDOK)
            return nullptr;
        if (groupName.isEmpty())
            groupName = QStringLiteral("NewGroup");
    }
    return addNewGroup(this, groupName);
}

void BarWindow::ShowHelpContents()
{
    BarApp::openHelp(0);
}

void BarWindow::ShowHelpTopic(int context)
{
    BarApp::openHelp(context);
}

// Launches the items directly inside the main bar's group named "startup", in bar order. Group
// items within it are skipped, so nested groups are not opened or searched.
void BarWindow::RunStartupGroup()
{
    // Holding SHIFT at this moment suppresses the whole startup group. GetAsyncKeyState reads the
    // key as it is now, not as of the last message handled.
    if (GetAsyncKeyState(VK_SHIFT) < 0)
        return;
    BarWindow *mainBar = appState->barWindow ? appState->barWindow : this;
    const BarItem *startup = nullptr;
    // The first match wins if several groups bear the name. An ordinary item called "startup" does
    // not count, since only group items are considered.
    for (const BarItem *item : mainBar->Items)
        if (isGroupItem(item) && item->Name.compare(QLatin1String("startup"), Qt::CaseInsensitive) == 0) {
            startup = item;
            break;
        }
    if (!startup)
        return;
    // The number is copied because a launch may remove items, the startup group's own item among
    // them.
    const BYTE group = startup->Group;
    // A launch may change the bar's items (tracking, a removed item): walk a snapshot and
    // launch only items that are still there.
    const std::vector<BarItem *> snapshot = mainBar->Items;
    for (BarItem *item : snapshot) {
        if (item->BelongsTo != group || isGroupItem(item))
            continue;
        if (IndexOfItem(mainBar, item) < 0)
            continue;
        Launch(item, 0, 0, 0);
    }
}

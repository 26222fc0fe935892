/*
 * Builds a menu whose command numbers are indexes into AppState.taskWindows, and switches to a
 * window by its handle. Each fill replaces the whole handle list, so a command is valid only for
 * the latest menu.
 */
#include "tools/window_list.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wait_cursor.h"

using namespace platform;

namespace {

// What WM_GETTEXT gives into a buffer of 90.
constexpr int kTitleChars = 89;

WindowListSource &source()
{
    static WindowListSource current;
    return current;
}

QString menuTitle(const QString &title)
{
    if (title.size() <= kTitleChars)
        return title;
    int n = kTitleChars;
    // If the 89th unit is the first half of a surrogate pair, the title is cut to 88.
    if (title.at(n - 1).isHighSurrogate())
        --n;   // never half a character
    return title.left(n);
}

}  // namespace

WindowListSource setWindowListSource(WindowListSource replacement)
{
    WindowListSource previous = std::move(source());
    source() = std::move(replacement);
    return previous;
}

void fillWindowMenu(Menu *menu)
{
    appState->taskWindows.clear();
    if (!menu)
        return;
    // Deleting shifts the rest up, so position 0 is always the next item.
    for (int n = menu->GetMenuItemCount(); n > 0; --n)
        menu->DeleteMenu(0, MF_BYPOSITION);

    WaitCursor wait;
    const std::vector<DesktopWindow> windows = source() ? source()() : EnumDesktopWindows();
    for (const DesktopWindow &w : windows) {
        const QString title = menuTitle(w.title);
        if (title.isEmpty() || w.showCmd == SW_HIDE || !w.visible || w.owner)
            continue;
        // Past this many the commands would be the bar menu's own.
        if (appState->taskWindows.size() > kLastWindowCommand - kFirstWindowCommand)
            break;
        // The size before the push is the new handle's index, so command 30002 belongs to
        // taskWindows[2]. Append and push must stay paired.
        menu->AppendMenu(MF_STRING, UINT(kFirstWindowCommand + appState->taskWindows.size()),
                         title);
        appState->taskWindows.push_back(w.handle);
    }
}

void switchToWindow(DesktopWindowHandle hwnd)
{
    // A window that closes between the check and the switch is just as gone.
    if (IsDesktopWindow(hwnd) && SwitchToDesktopWindow(hwnd))
        return;
    Window *owner = appState->bars.empty() ? nullptr : appState->bars.front();
    MessageBox(owner,
               "Problem - Couldn't find Window Handle.\nCan't switch to specified window.",
               "QorDock", MB_OK);
}

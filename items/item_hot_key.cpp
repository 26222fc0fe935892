// Item hot keys: registered on the main bar window, whose hot-key handler launches the main-bar
// item with the identifier received.
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/ui/hot_key_service.h"

void RegisterItemHotKey(BarItem *item)
{
    if (!item || !appState)
        return;
    // The item on the main bar holds the key. Only a copy elsewhere hands its key on: the main
    // bar's copy of an item added on a popup bar names that item in turn.
    if (item->Source && item->Owner != appState->barWindow) {
        item->Source->AppHotKey = item->AppHotKey;
        RegisterItemHotKey(item->Source);
        return;
    }
    UINT modifiers = 0;
    if (item->AppHotKey.KeyFlags & HOTKEY_ALT)
        modifiers |= MOD_ALT;
    if (item->AppHotKey.KeyFlags & HOTKEY_CTRL)
        modifiers |= MOD_CONTROL;
    if (item->AppHotKey.KeyFlags & HOTKEY_SHIFT)
        modifiers |= MOD_SHIFT;
    // Failures are not reported: the key simply does nothing.
    if (modifiers == 0)
        platform::UnregisterHotKey(appState->barWindow, item->HotKeyId);
    else
        platform::RegisterHotKey(appState->barWindow, item->HotKeyId, modifiers,
                                 item->AppHotKey.VirtualKey);
}

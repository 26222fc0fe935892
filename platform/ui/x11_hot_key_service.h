#pragma once
// Global hot keys as passive key grabs on the X root window, over a connection of its own (so
// it works whatever Qt platform plugin draws the windows). A press of a grabbed key posts
// WM_HOTKEY to the window that registered it; the window never sees the key otherwise.
//
// Each key is grabbed with and without Num Lock and Caps Lock, so it works whatever the lock
// state. A key combination that another client has grabbed, or that another registration of
// ours holds, cannot be registered. Registering an id of a window again moves it to the new
// key; when the new key cannot be had, the old one stays.
#include "platform/ui/hot_key_service.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class X11HotKeyService : public HotKeyService {
public:
    // display: an X display name; empty uses $DISPLAY. Without a display every registration
    // fails. A service made without listening may be made on any thread; listen() then hands it
    // to the thread that will read its key presses.
    explicit X11HotKeyService(const QByteArray &display = {}, bool listening = true);
    ~X11HotKeyService() override;
    X11HotKeyService(const X11HotKeyService &) = delete;
    X11HotKeyService &operator=(const X11HotKeyService &) = delete;

    bool registerHotKey(Window *window, int id, UINT modifiers, UINT vk) override;
    bool unregisterHotKey(Window *window, int id) override;

    // A usable connection to the X server (false before one was had and after it broke).
    bool connected() const;
    // Reads the events that have arrived; the socket notifier calls it on the UI thread.
    void processEvents();
    // Reads the key presses from the calling thread's event loop on (once; needs the
    // application).
    void listen();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace platform

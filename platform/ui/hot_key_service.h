#pragma once
// Global hot keys of a window (RegisterHotKey / UnregisterHotKey). On an X display they are key
// grabs (X11HotKeyService); elsewhere registration fails. Tests install a recording service.
#include "platform/win_types.h"

#include <vector>

namespace platform {

class Window;

class HotKeyService {
public:
    virtual ~HotKeyService() = default;
    // modifiers: MOD_ALT, MOD_CONTROL, MOD_SHIFT; vk a Windows virtual-key code.
    virtual bool registerHotKey(Window *window, int id, UINT modifiers, UINT vk) = 0;
    virtual bool unregisterHotKey(Window *window, int id) = 0;
};

// Keeps the registrations of each (window, id); registering an id again replaces it.
class RecordingHotKeyService : public HotKeyService {
public:
    struct Registration {
        Window *window = nullptr;
        int id = 0;
        UINT modifiers = 0;
        UINT vk = 0;
    };

    bool registerHotKey(Window *window, int id, UINT modifiers, UINT vk) override;
    bool unregisterHotKey(Window *window, int id) override;

    const std::vector<Registration> &registrations() const { return registrations_; }
    const Registration *find(Window *window, int id) const;
    void clear() { registrations_.clear(); }

private:
    std::vector<Registration> registrations_;
};

// The service in use: the one installed, else the X11 key grabs when Qt runs on xcb, else one
// whose registrations fail.
HotKeyService &hotKeyService();
// Installs a service (not owned; null returns to the built-in one); returns the previous one.
HotKeyService *setHotKeyService(HotKeyService *service);

// Connects the built-in key grabs ahead of their first use, on any thread once the application
// exists: connecting and reading the keyboard's layout take several round trips to the X
// server. Does nothing when the built-in service is already in use or not on X11.
void prepareHotKeyService();

bool RegisterHotKey(Window *window, int id, UINT modifiers, UINT vk);
bool UnregisterHotKey(Window *window, int id);

}  // namespace platform

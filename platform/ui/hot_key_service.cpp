#include "platform/ui/hot_key_service.h"

#include <algorithm>

namespace platform {

namespace {

RecordingHotKeyService &builtInService()
{
    static RecordingHotKeyService service;
    return service;
}

HotKeyService *installed = nullptr;

}  // namespace

bool RecordingHotKeyService::registerHotKey(Window *window, int id, UINT modifiers, UINT vk)
{
    for (Registration &r : registrations_) {
        if (r.window == window && r.id == id) {
            r.modifiers = modifiers;
            r.vk = vk;
            return true;
        }
    }
    registrations_.push_back(Registration{window, id, modifiers, vk});
    return true;
}

bool RecordingHotKeyService::unregisterHotKey(Window *window, int id)
{
    const auto it = std::find_if(registrations_.begin(), registrations_.end(),
                                 [&](const Registration &r) { return r.window == window && r.id == id; });
    if (it == registrations_.end())
        return false;
    registrations_.erase(it);
    return true;
}

const RecordingHotKeyService::Registration *RecordingHotKeyService::find(Window *window, int id) const
{
    for (const Registration &r : registrations_)
        if (r.window == window && r.id == id)
            return &r;
    return nullptr;
}

HotKeyService &hotKeyService()
{
    return installed ? *installed : builtInService();
}

HotKeyService *setHotKeyService(HotKeyService *service)
{
    HotKeyService *previous = &hotKeyService();
    installed = service;
    return previous;
}

bool RegisterHotKey(Window *window, int id, UINT modifiers, UINT vk)
{
    return hotKeyService().registerHotKey(window, id, modifiers, vk);
}

bool UnregisterHotKey(Window *window, int id)
{
    return hotKeyService().unregisterHotKey(window, id);
}

}  // namespace platform

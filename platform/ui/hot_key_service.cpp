/*
 * Routes hot-key registration to one current service: an installed one if there is any, otherwise
 * a built-in one made on first use. The built-in service is owned here and lives in a single slot,
 * while an installed one is only pointed to and must outlive its use. The recording service merely
 * keeps a list and grabs no keys.
 */
#include "platform/ui/hot_key_service.h"

#include "platform/ui/x11_hot_key_service.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Where no key grabs can be had (no X server, Wayland, offscreen).
class UnavailableHotKeyService : public HotKeyService {
public:
    bool registerHotKey(Window *, int, UINT, UINT) override { return false; }
    bool unregisterHotKey(Window *, int) override { return false; }
};

std::unique_ptr<HotKeyService> &builtIn()
{
    static std::unique_ptr<HotKeyService> service;
    return service;
}

// The grabs' socket notifier must go while the application still has its event loop.
void dropBuiltIn()
{
    builtIn().reset();
}

HotKeyService &builtInService()
{
    std::unique_ptr<HotKeyService> &service = builtIn();
    if (!service) {
        // The choice is made once and kept, so the first call has to come after the
        // QGuiApplication exists for key grabs to be used.
        if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
            service = std::make_unique<X11HotKeyService>();
            // Post routines run while the application object is being destroyed, earlier than the
            // static slot's own destructor.
            qAddPostRoutine(dropBuiltIn);
        } else {
            service = std::make_unique<UnavailableHotKeyService>();
        }
    }
    return *service;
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
    // The same id on another window is a separate entry.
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
    // Creates the built-in service if nothing is installed, so the caller gets a real service to
    // restore later.
    HotKeyService *previous = &hotKeyService();
    // Handing back the built-in service stores null rather than its address, so installed does not
    // dangle once dropBuiltIn has destroyed it.
    installed = service == builtIn().get() ? nullptr : service;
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

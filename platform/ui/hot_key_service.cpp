/*
 * Routes hot key registration to one current service: an installed one if set, otherwise a
 * built-in one created on first use and kept in a function-local static. The built-in choice
 * depends on the Qt platform at that moment. A worker thread may construct the X11 service early;
 * it is handed over through a mutex-guarded state that moves from None to Making to Made, and ends
 * at Closed once the first use has collected it.
 */
#include "platform/ui/hot_key_service.h"

#include "platform/ui/x11_hot_key_service.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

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

// False while no QGuiApplication exists, so a first use of the built-in service before then
// settles on the failing one, which is kept.
bool onX11()
{
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

// The key grabs' connection made ahead on another thread, until the service is first asked for.
struct Prepared {
    std::mutex lock;
    std::condition_variable done;
    enum class State { None, Making, Made, Closed } state = State::None;
    std::unique_ptr<X11HotKeyService> service;
};

Prepared &prepared()
{
    static Prepared p;
    return p;
}

// The prepared service when one is made or being made (waited for), else null; none is
// prepared after this.
std::unique_ptr<X11HotKeyService> takePrepared()
{
    Prepared &p = prepared();
    std::unique_lock lock(p.lock);
    // Returns at once for None or Made; only a construction in progress blocks the caller.
    p.done.wait(lock, [&] { return p.state != Prepared::State::Making; });
    // Closed makes a later prepareHotKeyService return early, so no second connection is made that
    // nobody would collect.
    p.state = Prepared::State::Closed;
    return std::move(p.service);
}

HotKeyService &builtInService()
{
    std::unique_ptr<HotKeyService> &service = builtIn();
    if (!service) {
        std::unique_ptr<X11HotKeyService> early = takePrepared();
        if (onX11()) {
            // The early service was constructed with false and gets its listen() call here, on the
            // thread of the first use.
            if (early)
                early->listen();
            else
                early = std::make_unique<X11HotKeyService>();
            service = std::move(early);
            qAddPostRoutine(dropBuiltIn);
        } else {
            service = std::make_unique<UnavailableHotKeyService>();
        }
    }
    return *service;
}

HotKeyService *installed = nullptr;

}  // namespace

void prepareHotKeyService()
{
    if (!onX11())
        return;
    Prepared &p = prepared();
    {
        std::lock_guard lock(p.lock);
        if (p.state != Prepared::State::None)
            return;
        p.state = Prepared::State::Making;
    }
    // Constructed outside the lock: a second preparing thread sees Making and leaves without
    // waiting.
    auto service = std::make_unique<X11HotKeyService>(QByteArray(), false);
    {
        std::lock_guard lock(p.lock);
        p.service = std::move(service);
        p.state = Prepared::State::Made;
    }
    p.done.notify_all();
}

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
    // The pointer returned goes into the vector, so the next registration or removal may
    // invalidate it.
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
    // Read before the switch; with nothing installed this creates the built-in service, so the
    // result is never null.
    HotKeyService *previous = &hotKeyService();
    // The built-in service is stored as null, so handing back an earlier result restores it
    // without keeping a pointer that dropBuiltIn would leave dangling.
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

#include "platform/system/gio_api.h"

#include "platform/system/session.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

namespace {

constexpr int kCallTimeoutMs = 3000;
// The whole request, connection included, never holds the caller longer than this.
constexpr auto kOverallDeadline = std::chrono::milliseconds(4000);

constexpr const char *kLogind = "org.freedesktop.login1";
constexpr const char *kManagerPath = "/org/freedesktop/login1";
constexpr const char *kManager = "org.freedesktop.login1.Manager";
constexpr const char *kSession = "org.freedesktop.login1.Session";

std::mutex enderMutex;
SessionEnder &currentEnder()
{
    static SessionEnder ender;
    return ender;
}

// Cancels the given cancellable when the deadline passes before done() is called.
class Deadline {
public:
    Deadline(GCancellable *cancellable, std::chrono::milliseconds limit)
        : thread_([this, cancellable, limit] {
              std::unique_lock lock(mutex_);
              if (!cv_.wait_for(lock, limit, [this] { return done_; }))
                  gioApi()->cancellable_cancel(cancellable);
          })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// A private connection, so the bus named by the environment now is the one asked (GIO's shared
// system-bus connection would keep the first address for the life of the process).
GDBusConnection *connectSystemBus(const GioApi &gio, GCancellable *cancellable)
{
    gchar *address = gio.dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, cancellable, nullptr);
    if (!address)
        return nullptr;
    GDBusConnection *bus = gio.dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, nullptr);
    g_free(address);
    if (bus)
        gio.dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

// Calls a method; true when it answered without an error. The reply, if wanted, goes to reply.
bool call(const GioApi &gio, GDBusConnection *bus, GCancellable *cancellable, const char *path, const char *iface,
          const char *method, GVariant *args, const char *replyType, GVariant **reply = nullptr)
{
    GVariant *result = gio.dbus_connection_call_sync(
        bus, kLogind, path, iface, method, args,
        replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
        cancellable, nullptr);
    if (!result)
        return false;
    if (reply)
        *reply = result;
    else
        g_variant_unref(result);
    return true;
}

bool terminateOwnSession(const GioApi &gio, GDBusConnection *bus, GCancellable *cancellable)
{
    // The session logind itself finds for this process (pid 0: the caller, known to the bus)
    // is preferred over the environment, which a process may have inherited from elsewhere.
    GVariant *reply = nullptr;
    if (call(gio, bus, cancellable, kManagerPath, kManager, "GetSessionByPID",
             g_variant_new("(u)", guint32(0)), "(o)", &reply)) {
        const gchar *path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        const std::string sessionPath = path ? path : "";
        g_variant_unref(reply);
        if (!sessionPath.empty())
            return call(gio, bus, cancellable, sessionPath.c_str(), kSession, "Terminate",
                        nullptr, nullptr);
    }
    if (gio.cancellable_is_cancelled(cancellable))
        return false;
    const char *id = g_getenv("XDG_SESSION_ID");
    if (!id || !*id || !g_utf8_validate(id, -1, nullptr))
        return false;
    return call(gio, bus, cancellable, kManagerPath, kManager, "TerminateSession",
                g_variant_new("(s)", id), nullptr);
}

}  // namespace

bool endSessionThroughLogind(UINT flags)
{
    const char *method = nullptr;
    if (flags & EWX_REBOOT)
        method = "Reboot";
    else if (flags & (EWX_SHUTDOWN | EWX_POWEROFF))
        method = "PowerOff";

    const GioApi *gio = gioApi();
    if (!gio)
        return false;
    GCancellable *cancellable = gio->cancellable_new();
    bool ok = false;
    {
        Deadline deadline(cancellable, kOverallDeadline);
        if (GDBusConnection *bus = connectSystemBus(*gio, cancellable)) {
            if (method)
                ok = call(*gio, bus, cancellable, kManagerPath, kManager, method,
                          g_variant_new("(b)", FALSE), nullptr);
            else
                ok = terminateOwnSession(*gio, bus, cancellable);
            gio->dbus_connection_close_sync(bus, nullptr, nullptr);
            gio->object_unref(bus);
        }
    }
    gio->object_unref(cancellable);
    return ok;
}

BOOL ExitWindowsEx(UINT flags, DWORD /*reserved*/)
{
    SessionEnder ender;
    {
        std::lock_guard lock(enderMutex);
        ender = currentEnder();
    }
    const bool ok = ender ? ender(flags) : endSessionThroughLogind(flags);
    return ok ? TRUE : FALSE;
}

SessionEnder setSessionEnder(SessionEnder ender)
{
    std::lock_guard lock(enderMutex);
    SessionEnder previous = std::move(currentEnder());
    currentEnder() = std::move(ender);
    return previous;
}

}  // namespace platform

/*
 * Scopes a run of registry calls as one transaction on the user's hive, and reads that hive ahead
 * on another thread. Both kinds of scope take the registry's lock only while they begin and end,
 * and leave nesting to the hive's depth count. The read-ahead takes a ticket under that lock,
 * reads without it, then leaves the result in one shared slot, from which either the reading
 * thread or the next read scope passes it to the hive.
 */
#include "platform/registry/registry_transaction.h"

#include "platform/registry/registry_hives.h"
#include "platform/registry/user_hive.h"
#include "platform/win_constants.h"

#include <condition_variable>
#include <functional>
#include <optional>

namespace platform {
namespace {

// The settings' read-ahead while it runs. A read transaction begun meanwhile waits for it rather
// than read everything a second time; whichever of the two takes the registry's lock first hands
// what was read to the hive.
struct ReadAhead {
    // Guards the members below. Where both are needed, the registry's lock is taken first.
    std::mutex lock;
    std::condition_variable finished;
    bool reading = false;
    struct Read {
        std::weak_ptr<UserHive> hive;
        UserHive::PreloadTicket ticket;
        UserHive::ValuesByKey values;
        UserHive::ChildrenByParent children;
    };
    std::optional<Read> read;
    std::function<void()> whileReading;
};

ReadAhead &readAhead()
{
    static ReadAhead state;
    return state;
}

// With the registry's lock held.
void handOverReadAhead()
{
    std::optional<ReadAhead::Read> read;
    {
        std::lock_guard lock(readAhead().lock);
        read.swap(readAhead().read);
    }
    if (!read)
        return;
    // The hive the ticket was taken from; a hive opened since (another location) reads for itself.
    if (const std::shared_ptr<UserHive> hive = read->hive.lock())
        if (hive == RegistryHives::instance().userHive())
            hive->takePreload(read->ticket, std::move(read->values), std::move(read->children));
}

void waitForReadAhead()
{
    std::unique_lock lock(readAhead().lock);
    readAhead().finished.wait(lock, [] { return !readAhead().reading; });
}

}  // namespace

RegistryTransaction::RegistryTransaction()
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    auto user = RegistryHives::instance().userHive();
    if (!user->usable()) {
        status_ = ERROR_CANTOPEN;
        return;
    }
    hive_ = user;
    status_ = hive_->beginTransaction();
    // Set even when the begin failed: the hive has counted this scope, so it must still be ended,
    // and until then writes are refused.
    open_ = true;
}

RegistryTransaction::~RegistryTransaction() { rollback(); }

LONG RegistryTransaction::commit()
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    if (!open_)
        return status_ == ERROR_SUCCESS ? ERROR_INVALID_HANDLE : status_;
    open_ = false;
    // Called after a failed start too, to lower the hive's depth; the start's error is then the
    // one returned.
    const LONG rc = hive_->commitTransaction();
    return status_ == ERROR_SUCCESS ? rc : status_;
}

void RegistryTransaction::rollback()
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    if (!open_)
        return;
    open_ = false;
    hive_->rollbackTransaction();
}

RegistryReadTransaction::RegistryReadTransaction()
{
    // Waiting comes before taking the registry's lock, so that other threads can use the registry
    // until the read-ahead is done.
    waitForReadAhead();
    std::lock_guard lock(RegistryHives::instance().mutex());
    handOverReadAhead();
    auto user = RegistryHives::instance().userHive();
    if (user->usable() && user->beginReadTransaction() == ERROR_SUCCESS)
        hive_ = user;
    else if (user->usable())
        user->rollbackTransaction();
}

RegistryReadTransaction::~RegistryReadTransaction()
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    if (hive_)
        hive_->commitTransaction();
}

void preloadUserSettings()
{
    std::unique_lock lock(RegistryHives::instance().mutex());
    const std::shared_ptr<UserHive> user = RegistryHives::instance().userHive();
    if (!user->usable())
        return;
    const UserHive::PreloadTicket ticket = user->preloadTicket();
    if (!ticket.valid)
        return;
    const QString path = user->path();
    ReadAhead &state = readAhead();
    {
        std::lock_guard stateLock(state.lock);
        if (state.reading)
            return;
        state.reading = true;
        state.read.reset();
    }
    // The registry stays free for the user-interface thread while everything is read.
    lock.unlock();
    ReadAhead::Read read{user, ticket, {}, {}};
    const bool ok = UserHive::readEveryValue(path, &read.values, &read.children);
    std::function<void()> hook;
    {
        std::lock_guard stateLock(state.lock);
        // Copied so that the hook runs with neither lock held.
        hook = state.whileReading;
    }
    if (hook)
        hook();
    {
        std::lock_guard stateLock(state.lock);
        // After a failed read the slot stays empty, yet reading is cleared, so a waiting scope
        // goes on and reads for itself.
        if (ok)
            state.read = std::move(read);
        state.reading = false;
    }
    state.finished.notify_all();
    lock.lock();
    handOverReadAhead();
}

void setSettingsReadAheadHook(std::function<void()> whileReading)
{
    std::lock_guard lock(readAhead().lock);
    readAhead().whileReading = std::move(whileReading);
}

}  // namespace platform

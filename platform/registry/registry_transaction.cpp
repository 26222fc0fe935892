#include "platform/registry/registry_transaction.h"

#include "platform/registry/registry_hives.h"
#include "platform/registry/user_hive.h"
#include "platform/win_constants.h"

namespace platform {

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
    open_ = true;
}

RegistryTransaction::~RegistryTransaction() { rollback(); }

LONG RegistryTransaction::commit()
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    if (!open_)
        return status_ == ERROR_SUCCESS ? ERROR_INVALID_HANDLE : status_;
    open_ = false;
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
    std::lock_guard lock(RegistryHives::instance().mutex());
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
    // The registry stays free for the user-interface thread while everything is read.
    lock.unlock();
    UserHive::ValuesByKey values;
    if (!UserHive::readEveryValue(path, &values))
        return;
    lock.lock();
    user->takePreload(ticket, std::move(values));
}

}  // namespace platform

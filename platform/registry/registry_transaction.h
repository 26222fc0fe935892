#pragma once
// Makes every write to HKEY_CURRENT_USER inside its scope one transaction: a whole save lands
// completely or not at all, even when the process is killed half-way. Taking the scope waits
// (up to a few seconds) while another instance is saving.
//
//   platform::RegistryTransaction save;
//   ... RegCreateKeyEx / RegSetValueEx ...
//   save.commit();
//
// A scope left without commit() is rolled back. Scopes nest; the outermost one decides. While a
// scope could not start (active() false), writes to the user hive fail instead of landing one
// by one.
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <functional>
#include <memory>

namespace platform {

class Hive;

class RegistryTransaction {
public:
    RegistryTransaction();
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction &) = delete;
    RegistryTransaction &operator=(const RegistryTransaction &) = delete;

    bool active() const { return status_ == ERROR_SUCCESS; }
    // ERROR_SUCCESS, or why the scope could not start.
    LONG status() const { return status_; }
    // ERROR_SUCCESS when everything written in the scope is stored.
    LONG commit();
    void rollback();

private:
    std::shared_ptr<Hive> hive_;
    LONG status_ = ERROR_SUCCESS;
    bool open_ = false;
};

// Makes the reads of HKEY_CURRENT_USER inside its scope one read transaction: one consistent
// snapshot, taken under one lock instead of one per value. Anything written inside it is kept
// when the scope ends.
class RegistryReadTransaction {
public:
    RegistryReadTransaction();
    ~RegistryReadTransaction();
    RegistryReadTransaction(const RegistryReadTransaction &) = delete;
    RegistryReadTransaction &operator=(const RegistryReadTransaction &) = delete;

private:
    std::shared_ptr<Hive> hive_;
};

// Opens HKEY_CURRENT_USER and reads all of it ahead, on any thread, so that the next read
// transaction finds it read when no one has changed it in between. A read transaction begun
// while it reads waits for it.
void preloadUserSettings();

// Test hook: called on the reading thread once everything is read, before it is handed over
// (a read transaction begun meanwhile is still waiting). Empty: none.
void setSettingsReadAheadHook(std::function<void()> whileReading);

}  // namespace platform

#pragma once
// An open registry key that closes itself: the RegCreateKeyEx / RegOpenKeyEx / RegCloseKey
// trio with the handle's life tied to a scope.
#include "platform/registry/registry.h"

namespace platform {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { close(); }
    RegistryKey(RegistryKey &&other) noexcept : key_(other.release()) {}
    RegistryKey &operator=(RegistryKey &&other) noexcept
    {
        if (this != &other) {
            close();
            key_ = other.release();
        }
        return *this;
    }
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    // Each returns the Windows error number; on failure the object holds no key.
    LONG create(HKEY parent, const QString &subKey, const QString &className,
                REGSAM access = KEY_ALL_ACCESS, DWORD *disposition = nullptr)
    {
        close();
        return RegCreateKeyEx(parent, subKey, 0, className, REG_OPTION_NON_VOLATILE, access,
                              nullptr, &key_, disposition);
    }
    LONG open(HKEY parent, const QString &subKey, REGSAM access = KEY_READ)
    {
        close();
        return RegOpenKeyEx(parent, subKey, 0, access, &key_);
    }
    void close()
    {
        if (key_)
            RegCloseKey(key_);
        key_ = nullptr;
    }
    HKEY release()
    {
        HKEY key = key_;
        key_ = nullptr;
        return key;
    }

    bool isOpen() const { return key_ != nullptr; }
    HKEY handle() const { return key_; }
    operator HKEY() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace platform

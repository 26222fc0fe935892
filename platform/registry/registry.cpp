/*
 * Implements Windows-style registry calls on top of hives, the stores that hold the keys and
 * values. A call that works on a key takes the mutex of RegistryHives, turns its handle into a
 * hive, a key id and a set of rights, checks its arguments and rights, and leaves the reading or
 * writing to the hive. The helpers take no lock themselves, so they must run while the calling
 * function holds it. Open handles live in one process-wide table, which the same mutex guards.
 * RegQueryValues copies a key's values out once, and RegistryKeyValues::query then answers from
 * that copy without the hive.
 */
#include "platform/registry/registry.h"

#include "platform/registry/registry_hives.h"
#include "platform/registry/registry_locations.h"
#include "platform/registry/user_hive.h"

#include <cstring>
#include <map>
#include <memory>

namespace platform {

// What an open key handle stands for.
struct HKEY__ {
    // Shared, so the hive lives at least as long as a handle that refers to it.
    std::shared_ptr<Hive> hive;
    Hive::KeyId id = 0;
    // The rights asked for when the key was opened, kept as given; later calls test them.
    REGSAM access = 0;
};

namespace {

// Asking for one of these rights is refused on a read-only hive.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

// Open handles; a handle not in this table is refused rather than followed.
std::map<HKEY, std::unique_ptr<HKEY__>> &handles()
{
    // Each entry's key is the address of the object it owns, so erasing the entry both closes the
    // handle and frees the object.
    static std::map<HKEY, std::unique_ptr<HKEY__>> table;
    return table;
}

bool isRoot(HKEY key)
{
    return key == HKEY_CURRENT_USER || key == HKEY_USERS || key == HKEY_LOCAL_MACHINE;
}

// Fills *out for a root or an open handle.
LONG resolve(HKEY key, HKEY__ *out)
{
    // The result is a copy, so the caller holds its own reference to the hive. Roots never enter
    // the table: they are recognised by value and get fixed rights, all for the current user and
    // read-only for the other two.
    RegistryHives &hives = RegistryHives::instance();
    if (key == HKEY_CURRENT_USER) {
        auto user = hives.userHive();
        if (!user->usable())
            return ERROR_CANTOPEN;
        *out = HKEY__{user, user->rootKey(), KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    if (key == HKEY_USERS || key == HKEY_LOCAL_MACHINE) {
        auto hive = key == HKEY_USERS ? hives.usersHive() : hives.machineHive();
        *out = HKEY__{hive, hive->rootKey(), KEY_READ};
        return ERROR_SUCCESS;
    }
    auto found = handles().find(key);
    if (found == handles().end())
        return ERROR_INVALID_HANDLE;
    *out = *found->second;
    return ERROR_SUCCESS;
}

// resolve, for a handle that must carry the given right.
LONG resolveWith(HKEY key, REGSAM right, HKEY__ *out)
{
    const LONG rc = resolve(key, out);
    if (rc != ERROR_SUCCESS)
        return rc;
    // One shared bit is enough to pass, which is exact only for a right of a single bit; pass such
    // rights one at a time.
    return (out->access & right) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Splits "A\B\C" into its names. One trailing backslash is allowed; an empty path is the key
// itself.
LONG splitPath(const QString &path, QStringList *names)
{
    names->clear();
    if (path.isEmpty())
        return ERROR_SUCCESS;
    QString p = path;
    // Only one backslash is taken off: "A\B\" gives A and B, while "A\\" still ends in a
    // backslash, splits into "A" and an empty name, and is refused. A lone "\" becomes empty here
    // and is refused too, unlike a path that was empty from the start.
    if (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    if (p.isEmpty() || p.startsWith(QLatin1Char('\\')))
        return ERROR_BAD_PATHNAME;
    *names = p.split(QLatin1Char('\\'));
    for (const QString &name : *names) {
        if (name.isEmpty())
            return ERROR_BAD_PATHNAME;
        if (name.size() > REG_MAX_NAME)
            return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

HKEY newHandle(const HKEY__ &key)
{
    auto owned = std::make_unique<HKEY__>(key);
    // The address is read before the move, which empties owned; moving the pointer leaves the
    // object where it is, so the address stays valid as the handle.
    HKEY handle = owned.get();
    handles()[handle] = std::move(owned);
    return handle;
}

// Copies a value into the caller's buffer: min(size, stored) bytes, the rest untouched.
LONG deliver(const HiveValue &value, DWORD *type, BYTE *data, DWORD *cbData)
{
    // The type and the full size are reported even when the data does not fit: 10 stored bytes and
    // room for 4 copy 4 bytes, set *cbData to 10 and return ERROR_MORE_DATA. Without a buffer the
    // call only asks for the size and succeeds. The bytes go out as stored, with no terminating
    // zero added.
    if (data && !cbData)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.type;
    const auto stored = DWORD(value.data.size());
    if (!data) {
        if (cbData)
            *cbData = stored;
        return ERROR_SUCCESS;
    }
    // Must be read before *cbData is overwritten with the stored size.
    const DWORD room = *cbData;
    if (room > 0 && stored > 0)
        std::memcpy(data, value.data.constData(), std::min(room, stored));
    *cbData = stored;
    return room < stored ? ERROR_MORE_DATA : ERROR_SUCCESS;
}

}  // namespace

// Walks existing keys from base down the names; *id is the last one found.
static LONG findPath(const HKEY__ &base, const QStringList &names, Hive::KeyId *id)
{
    // *id is both input and output: the caller sets it to the base key's id, and each step uses
    // the last result as the next parent. With no names it stays at the base key.
    for (const QString &name : names) {
        const LONG rc = base.hive->findKey(*id, name, id);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, const QString &subKey, DWORD reserved, const QString &className,
                    DWORD options, REGSAM samDesired, const void *, HKEY *result,
                    DWORD *disposition)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    if (!result || reserved != 0 || options > REG_OPTION_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    HKEY__ base;
    LONG rc = resolve(key, &base);
    if (rc != ERROR_SUCCESS)
        return rc;
    QStringList names;
    if ((rc = splitPath(subKey, &names)) != ERROR_SUCCESS)
        return rc;

    if (!base.hive->writable()) {
        // A read-only hive only lets existing keys be opened for reading.
        if (samDesired & kWriteRights)
            return ERROR_ACCESS_DENIED;
        Hive::KeyId id = base.id;
        rc = findPath(base, names, &id);
        // A missing key would have to be created here, so the answer is a refusal and not "not
        // found".
        if (rc == ERROR_FILE_NOT_FOUND)
            return ERROR_ACCESS_DENIED;
        if (rc != ERROR_SUCCESS)
            return rc;
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        *result = newHandle(HKEY__{base.hive, id, samDesired});
        return ERROR_SUCCESS;
    }
    // An empty path only opens the same key again and needs no right; any other path needs it,
    // even if all its keys exist.
    if (!names.isEmpty() && !(base.access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;

    // One transaction covers the whole path: if C in "A\B\C" fails, a newly made A and B are
    // rolled back as well.
    if ((rc = base.hive->beginTransaction()) != ERROR_SUCCESS) {
        base.hive->rollbackTransaction();
        return rc;
    }
    Hive::KeyId id = base.id;
    bool created = false;
    for (const QString &name : names) {
        // created is overwritten at each step, so the last name decides the disposition: with only
        // A present, "A\B\C" gives false, true, true and is reported as new. The class name is
        // passed for every level, not just the last.
        rc = base.hive->createKey(id, name, className, &id, &created);
        if (rc != ERROR_SUCCESS) {
            base.hive->rollbackTransaction();
            return rc;
        }
    }
    if ((rc = base.hive->commitTransaction()) != ERROR_SUCCESS)
        return rc;
    // The handle is made only after the commit succeeded, so a failed save hands out none.
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(HKEY__{base.hive, id, samDesired});
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, const QString &subKey, DWORD options, REGSAM samDesired, HKEY *result)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    HKEY__ base;
    LONG rc = resolve(key, &base);
    if (rc != ERROR_SUCCESS)
        return rc;
    QStringList names;
    if ((rc = splitPath(subKey, &names)) != ERROR_SUCCESS)
        return rc;
    Hive::KeyId id = base.id;
    if ((rc = findPath(base, names, &id)) != ERROR_SUCCESS)
        return rc;
    // Checked after the search, so a missing key in a read-only hive gives the search's error even
    // when write rights were asked for; RegCreateKeyEx refuses the rights first.
    if (!base.hive->writable() && (samDesired & kWriteRights))
        return ERROR_ACCESS_DENIED;
    *result = newHandle(HKEY__{base.hive, id, samDesired});
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    // Roots are not in the table; without this test closing one would be reported as an invalid
    // handle.
    if (isRoot(key))
        return ERROR_SUCCESS;
    return handles().erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueEx(HKEY key, const QString &valueName, DWORD reserved, DWORD type,
                   const BYTE *data, DWORD cbData)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    // Null data is fine with a size of 0 and stores an empty value.
    if (reserved != 0 || (!data && cbData > 0) || valueName.size() > REG_MAX_VALUE_NAME)
        return ERROR_INVALID_PARAMETER;
    HKEY__ k;
    LONG rc = resolve(key, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Both must hold: a key of the writable user hive opened with KEY_READ alone is still refused.
    if (!k.hive->writable() || !(k.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    const QByteArray bytes = cbData ? QByteArray(reinterpret_cast<const char *>(data), qsizetype(cbData))
                                    : QByteArray();
    return k.hive->setValue(k.id, valueName, type, bytes);
}

LONG RegQueryValueEx(HKEY key, const QString &valueName, DWORD *reserved, DWORD *type, BYTE *data,
                     DWORD *cbData)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    if (reserved)
        return ERROR_INVALID_PARAMETER;
    HKEY__ k;
    LONG rc = resolveWith(key, KEY_QUERY_VALUE, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    HiveValue value;
    if ((rc = k.hive->getValue(k.id, valueName, &value)) != ERROR_SUCCESS)
        return rc;
    return deliver(value, type, data, cbData);
}

LONG RegQueryValues(HKEY key, RegistryKeyValues *values)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    // Emptied before the handle is checked, so after a failure no values of an earlier key remain
    // to be found.
    values->values_.clear();
    values->next_ = 0;
    HKEY__ k;
    LONG rc = resolveWith(key, KEY_QUERY_VALUE, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    return k.hive->allValues(k.id, &values->values_);
}

LONG RegistryKeyValues::query(QStringView valueName, DWORD *type, BYTE *data, DWORD *cbData) const
{
    // Moves next_ although the method is const, and takes no lock, so one object must not be
    // queried from two threads at once. With three values asked for in stored order, next_ goes 0,
    // 1, 2 and back to 0, and each search hits at its first comparison.
    const HiveValue *found = findValue(values_, valueName, &next_);
    return found ? deliver(*found, type, data, cbData) : ERROR_FILE_NOT_FOUND;
}

LONG RegEnumKeyEx(HKEY key, DWORD index, QString *name, QString *className)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    HKEY__ k;
    LONG rc = resolveWith(key, KEY_ENUMERATE_SUB_KEYS, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    return k.hive->enumKey(k.id, index, name, className);
}

LONG RegEnumValue(HKEY key, DWORD index, QString *valueName, DWORD *type, BYTE *data, DWORD *cbData)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    HKEY__ k;
    LONG rc = resolveWith(key, KEY_QUERY_VALUE, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    HiveValue value;
    if ((rc = k.hive->enumValue(k.id, index, &value)) != ERROR_SUCCESS)
        return rc;
    // Set before the data is delivered, so a caller whose buffer was too small already has the
    // name and the needed size and can repeat the same index.
    if (valueName)
        *valueName = value.name;
    return deliver(value, type, data, cbData);
}

LONG RegQueryInfoKey(HKEY key, QString *className, DWORD *subKeys, DWORD *maxSubKeyLen,
                     DWORD *values, DWORD *maxValueNameLen, DWORD *maxValueLen)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    HKEY__ k;
    LONG rc = resolveWith(key, KEY_QUERY_VALUE, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Collected in a local first, so on failure none of the caller's variables change; each of
    // them may be null.
    HiveKeyInfo info;
    if ((rc = k.hive->keyInfo(k.id, &info)) != ERROR_SUCCESS)
        return rc;
    if (className)
        *className = info.className;
    if (subKeys)
        *subKeys = info.subKeys;
    if (maxSubKeyLen)
        *maxSubKeyLen = info.maxSubKeyLen;
    if (values)
        *values = info.values;
    if (maxValueNameLen)
        *maxValueNameLen = info.maxValueNameLen;
    if (maxValueLen)
        *maxValueLen = info.maxValueLen;
    return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, const QString &subKey)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    HKEY__ k;
    LONG rc = resolve(key, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    QStringList names;
    if ((rc = splitPath(subKey, &names)) != ERROR_SUCCESS)
        return rc;
    // The hive deletes a child by its parent and name, so a key cannot be deleted through its own
    // handle with an empty path.
    if (names.isEmpty())
        return ERROR_INVALID_PARAMETER;
    if (!k.hive->writable())
        return ERROR_ACCESS_DENIED;
    Hive::KeyId parent = k.id;
    // Stops one short of the end: for "A\B\C" it finds A, then B, and C is deleted from B. A
    // single name skips the loop and is deleted from the handle's own key.
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        if ((rc = k.hive->findKey(parent, names[i], &parent)) != ERROR_SUCCESS)
            return rc;
    return k.hive->deleteKey(parent, names.last());
}

LONG RegDeleteValue(HKEY key, const QString &valueName)
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    HKEY__ k;
    LONG rc = resolve(key, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!k.hive->writable() || !(k.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return k.hive->deleteValue(k.id, valueName);
}

QStringList registryProblems()
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    // The returned list is built while the lock is still held, so the caller can read it without
    // the lock.
    return RegistryHives::instance().problems();
}

void clearRegistryProblems()
{
    std::lock_guard lock(RegistryHives::instance().mutex());
    RegistryHives::instance().clearProblems();
}

QString userHivePath() { return userHiveLocation(); }

}  // namespace platform

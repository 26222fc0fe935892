#pragma once
// The registry: keys with a class, subkeys, and typed values (REG_SZ, REG_DWORD of 1, 2 or 4
// data bytes, REG_BINARY, ...) whose byte counts are kept exactly. Key and value names are
// matched without regard to case and kept as first written.
//
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/qordock/registry.db (SQLite), read-write
//   HKEY_USERS          qordock/default.reg in the first $XDG_CONFIG_DIRS folder that has it,
//                       read-only
//   HKEY_LOCAL_MACHINE  qordock/machine.reg, found the same way, read-only
//
// The calls follow their Windows namesakes and return Windows error numbers (ERROR_SUCCESS on
// success). Differences worth knowing:
// - Names are QStrings; an empty value name is the key's default value.
// - RegQueryValueEx / RegEnumValue with a buffer of N bytes copy min(N, stored) bytes and leave
//   the rest of the buffer alone. When N is smaller than the stored value they still copy the
//   first N bytes, set *cbData to the stored size and return ERROR_MORE_DATA. So a 1-byte read
//   of a 4-byte REG_DWORD yields its low byte and ERROR_MORE_DATA; a 4-byte read of a 1-byte
//   value fills one byte and succeeds with *cbData 1.
// - RegDeleteKey refuses a key that still has subkeys (ERROR_ACCESS_DENIED), as Windows NT does.
// - Writes outside a RegistryTransaction are committed one by one; inside one they are committed
//   together or not at all. Two running instances are serialised by the database's locks.
// - Keys of the read-only hives cannot be opened for writing: ERROR_ACCESS_DENIED, and the file
//   is never touched.
// The registry is meant for the user-interface thread; calls are serialised by one lock.
#include "platform/registry/hive.h"
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

using HKEY = struct HKEY__ *;
using REGSAM = DWORD;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t(0x80000003));

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyEx options and dispositions. Every key here is non-volatile.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key name and longest value name, in characters.
constexpr int REG_MAX_NAME = 255;
constexpr int REG_MAX_VALUE_NAME = 16383;

// Creates subKey (with any missing keys above it, each given className) or opens it when it
// exists; securityAttributes is ignored. *disposition tells which happened.
LONG RegCreateKeyEx(HKEY key, const QString &subKey, DWORD reserved, const QString &className,
                    DWORD options, REGSAM samDesired, const void *securityAttributes,
                    HKEY *result, DWORD *disposition);
// An empty subKey opens a new handle to key itself.
LONG RegOpenKeyEx(HKEY key, const QString &subKey, DWORD options, REGSAM samDesired, HKEY *result);
// Closing a root is a no-op; closing an unknown handle gives ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key);

LONG RegSetValueEx(HKEY key, const QString &valueName, DWORD reserved, DWORD type,
                   const BYTE *data, DWORD cbData);
// type, data and cbData may each be null; with data null, *cbData receives the stored size.
LONG RegQueryValueEx(HKEY key, const QString &valueName, DWORD *reserved, DWORD *type,
                     BYTE *data, DWORD *cbData);

// Every value of a key at once, for a reader that asks for many values of one key in turn: one
// call instead of one for each. Fails as RegEnumValue would (no such key, no KEY_QUERY_VALUE).
class RegistryKeyValues {
public:
    // Answers as RegQueryValueEx on the key would have when the values were read.
    LONG query(QStringView valueName, DWORD *type, BYTE *data, DWORD *cbData) const;
    size_t size() const { return values_.size(); }

private:
    friend LONG RegQueryValues(HKEY key, RegistryKeyValues *values);
    std::vector<HiveValue> values_;
    mutable size_t next_ = 0;   // where the next search starts (findValue)
};
LONG RegQueryValues(HKEY key, RegistryKeyValues *values);

// Subkeys and values are enumerated in the order they were created. ERROR_NO_MORE_ITEMS past
// the last one.
LONG RegEnumKeyEx(HKEY key, DWORD index, QString *name, QString *className);
LONG RegEnumValue(HKEY key, DWORD index, QString *valueName, DWORD *type, BYTE *data,
                  DWORD *cbData);

// Any output may be null. Lengths are in characters (names) and bytes (data).
LONG RegQueryInfoKey(HKEY key, QString *className, DWORD *subKeys, DWORD *maxSubKeyLen,
                     DWORD *values, DWORD *maxValueNameLen, DWORD *maxValueLen);

LONG RegDeleteKey(HKEY key, const QString &subKey);
LONG RegDeleteValue(HKEY key, const QString &valueName);

// Problems met while opening the hives that the user should be told about (a settings database
// that could not be read and was moved aside, a read-only hive file with a malformed line), in
// the order they happened, each once. Empty when all is well. The hives are opened on first use,
// so the program asks after its first read of the settings.
QStringList registryProblems();
void clearRegistryProblems();

// The file that holds HKEY_CURRENT_USER for the current environment.
QString userHivePath();

}  // namespace platform

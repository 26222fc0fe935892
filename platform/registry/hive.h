#pragma once
// What the registry calls need of a store of keys: the user's database and the read-only text
// hives both implement it. Keys are addressed by an id the store hands out; names are compared
// case-folded. Every operation returns a Windows error number.
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

struct HiveValue {
    QString name;
    DWORD type = 0;
    QByteArray data;
};

struct HiveKeyInfo {
    QString className;
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0;
    DWORD values = 0;
    DWORD maxValueNameLen = 0;
    DWORD maxValueLen = 0;
};

class Hive {
public:
    using KeyId = int64_t;
    virtual ~Hive() = default;

    virtual bool writable() const = 0;
    virtual KeyId rootKey() const = 0;

    // ERROR_FILE_NOT_FOUND when the parent has no such child.
    virtual LONG findKey(KeyId parent, const QString &name, KeyId *child) = 0;
    // Opens or creates one child; *created tells which.
    virtual LONG createKey(KeyId parent, const QString &name, const QString &className,
                           KeyId *child, bool *created) = 0;
    virtual LONG keyInfo(KeyId key, HiveKeyInfo *info) = 0;
    virtual LONG enumKey(KeyId key, DWORD index, QString *name, QString *className) = 0;
    virtual LONG enumValue(KeyId key, DWORD index, HiveValue *value) = 0;
    virtual LONG getValue(KeyId key, const QString &name, HiveValue *value) = 0;
    virtual LONG setValue(KeyId key, const QString &name, DWORD type, const QByteArray &data) = 0;
    virtual LONG deleteValue(KeyId key, const QString &name) = 0;
    virtual LONG deleteKey(KeyId parent, const QString &name) = 0;

    // The whole-save scope; nested scopes join the outer one.
    virtual LONG beginTransaction() = 0;
    // A transaction for reading: one snapshot and one lock for many reads; it takes the write
    // lock only when something inside it writes.
    virtual LONG beginReadTransaction() { return beginTransaction(); }
    virtual LONG commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
};

}  // namespace platform

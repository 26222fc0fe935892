#pragma once
// What the registry calls need of a store of keys: the user's database and the read-only text
// hives both implement it. Keys are addressed by an id the store hands out; names are compared
// case-folded. Every operation returns a Windows error number.
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

struct HiveValue {
    QString name;
    DWORD type = 0;
    QByteArray data;
};

// Value names match as their case-folded forms would (what the user hive's folded column holds),
// without folding: ASCII letters are compared directly, anything else as Qt folds it.
inline bool sameValueName(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (unsigned(x - u'A') < 26u)
            x += 32;
        if (unsigned(y - u'A') < 26u)
            y += 32;
        if (x != y)
            return false;
    }
    if (a.size() == b.size())
        return true;
    // Only text beyond ASCII can still fold alike with another length.
    const QStringView rest = a.size() > n ? a.mid(n) : b.mid(n);
    for (QChar c : rest)
        if (c.unicode() >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
    return false;
}

// The value of that name (sameValueName), looked for from *from on and round again, or null.
// Values are mostly asked for in the order they were written, so *from moves to just after the
// one found: the next search starts there.
inline const HiveValue *findValue(const std::vector<HiveValue> &values, QStringView name,
                                  size_t *from)
{
    const size_t n = values.size();
    const size_t start = *from < n ? *from : 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = start + k < n ? start + k : start + k - n;
        if (sameValueName(values[i].name, name)) {
            *from = i + 1 < n ? i + 1 : 0;
            return &values[i];
        }
    }
    return nullptr;
}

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
    // Every value of the key, in the order enumValue gives them.
    virtual LONG allValues(KeyId key, std::vector<HiveValue> *values)
    {
        values->clear();
        for (DWORD i = 0;; ++i) {
            HiveValue value;
            const LONG rc = enumValue(key, i, &value);
            if (rc == ERROR_NO_MORE_ITEMS)
                return ERROR_SUCCESS;
            if (rc != ERROR_SUCCESS) {
                values->clear();
                return rc;
            }
            values->push_back(std::move(value));
        }
    }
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

#pragma once
// A read-only hive held in memory, made from the sections of one root in a REGEDIT4 file.
// Sections of other roots in the same file are left out. Every write is ERROR_ACCESS_DENIED.
#include "platform/registry/hive.h"
#include "platform/registry/regedit4_document.h"

#include <map>
#include <vector>

namespace platform {

class FileHive : public Hive {
public:
    // rootName as written in the file, e.g. "HKEY_USERS". A missing file is an empty hive.
    FileHive(const Regedit4Document &document, const QString &rootName);
    FileHive();

    bool writable() const override { return false; }
    KeyId rootKey() const override { return 0; }
    LONG findKey(KeyId parent, const QString &name, KeyId *child) override;
    LONG createKey(KeyId parent, const QString &name, const QString &className, KeyId *child,
                   bool *created) override;
    LONG keyInfo(KeyId key, HiveKeyInfo *info) override;
    LONG enumKey(KeyId key, DWORD index, QString *name, QString *className) override;
    LONG enumValue(KeyId key, DWORD index, HiveValue *value) override;
    LONG getValue(KeyId key, const QString &name, HiveValue *value) override;
    LONG setValue(KeyId, const QString &, DWORD, const QByteArray &) override { return ERROR_ACCESS_DENIED; }
    LONG deleteValue(KeyId, const QString &) override { return ERROR_ACCESS_DENIED; }
    LONG deleteKey(KeyId, const QString &) override { return ERROR_ACCESS_DENIED; }
    LONG beginTransaction() override { return ERROR_SUCCESS; }
    LONG commitTransaction() override { return ERROR_SUCCESS; }
    void rollbackTransaction() override {}

private:
    struct Node {
        QString name;
        QString className;
        std::vector<KeyId> children;
        std::map<QString, KeyId> childByFolded;
        std::vector<HiveValue> values;
        std::map<QString, size_t> valueByFolded;
    };
    KeyId child(KeyId parent, const QString &name, bool make);
    const Node *node(KeyId key) const;

    std::vector<Node> nodes_;
};

}  // namespace platform

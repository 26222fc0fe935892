#pragma once
// The user's hive: one SQLite database.
//
//   keys(id, parent, name, folded, path, class)   one row per key; the root has id 1 and no
//                                                 parent; folded is the case-folded name used
//                                                 for lookups, name and path keep the case as
//                                                 created
//   key_values(id, key, name, folded, type, data) one row per value; data is the exact bytes
//
// Rows are enumerated by id, that is in the order they were created. A write outside a
// transaction commits on its own; beginTransaction() takes the write lock at once (waiting up
// to the busy timeout for another instance), so a whole save lands completely or not at all.
#include "platform/registry/hive.h"

#include <QHash>
#include <QString>
#include <map>
#include <unordered_map>
#include <vector>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class UserHive : public Hive {
public:
    // Opens the database at path, creating it (0600, in a 0700 folder) when missing. A file that
    // is not a database of ours is renamed to path + ".corrupt" (or ".corrupt.N" when that name
    // is taken) and a new database is started; *problem then says so. When no database can be
    // had at all, the hive is not usable and every operation fails.
    static std::shared_ptr<UserHive> open(const QString &path, QString *problem);
    ~UserHive() override;
    UserHive(const UserHive &) = delete;
    UserHive &operator=(const UserHive &) = delete;

    bool usable() const { return db_ != nullptr; }
    const QString &path() const { return path_; }

    bool writable() const override { return true; }
    KeyId rootKey() const override { return 1; }
    LONG findKey(KeyId parent, const QString &name, KeyId *child) override;
    LONG createKey(KeyId parent, const QString &name, const QString &className, KeyId *child,
                   bool *created) override;
    LONG keyInfo(KeyId key, HiveKeyInfo *info) override;
    LONG enumKey(KeyId key, DWORD index, QString *name, QString *className) override;
    LONG enumValue(KeyId key, DWORD index, HiveValue *value) override;
    LONG getValue(KeyId key, const QString &name, HiveValue *value) override;
    LONG allValues(KeyId key, std::vector<HiveValue> *values) override;
    LONG setValue(KeyId key, const QString &name, DWORD type, const QByteArray &data) override;
    LONG deleteValue(KeyId key, const QString &name) override;
    LONG deleteKey(KeyId parent, const QString &name) override;
    LONG beginTransaction() override;
    LONG beginReadTransaction() override;
    LONG commitTransaction() override;
    void rollbackTransaction() override;
    // Every value and subkey read ahead, for the next read transaction to use while no one has
    // changed the database in between (our own writes included), in three steps so that the
    // registry's lock need not be held while everything is read: the ticket (under the lock), the
    // reading through a connection of its own (on any thread, without the lock), and the taking
    // (under the lock), which keeps what was read only when this connection wrote nothing and
    // began no transaction since the ticket. Nothing is read ahead while a transaction runs: it
    // reads for itself.
    using ValuesByKey = std::unordered_map<KeyId, std::vector<HiveValue>>;
    struct PreloadTicket {
        bool valid = false;
        long long dataVersion = 0;
        uint64_t generation = 0;
    };
    PreloadTicket preloadTicket();
    // The subkeys of every key, as the transaction's listing and search of subkeys read them.
    struct Child {
        QString name, className;
    };
    struct ChildCache {
        KeyId parent = 0;
        bool valid = false;
        std::vector<Child> children;
        QHash<QString, KeyId> byFolded;
    };
    using ChildrenByParent = std::unordered_map<KeyId, ChildCache>;
    static bool readEveryValue(const QString &path, ValuesByKey *into, ChildrenByParent *children);
    void takePreload(const PreloadTicket &ticket, ValuesByKey &&values, ChildrenByParent &&children);

    static constexpr int kBusyTimeoutMs = 5000;

private:
    explicit UserHive(const QString &path);
    enum class OpenResult { Ok, NotOurs, Failed };
    OpenResult openDatabase(QString *reason);
    void closeDatabase();
    sqlite3_stmt *statement(const char *sql);
    LONG exec(const char *sql);
    LONG begin(const char *sql);
    LONG keyExists(KeyId key);
    LONG writeAllowed() const;

    QString path_;
    sqlite3 *db_ = nullptr;
    std::map<const char *, sqlite3_stmt *> statements_;
    int depth_ = 0;
    bool doomed_ = false;   // the running transaction could not start or was rolled back inside
    // Inside a transaction the snapshot cannot change under us but by our own writes, each of
    // which drops these. The subkeys of the key listed or searched last are read once, so
    // that walking index 0, 1, 2 ... or opening each of them costs no query of its own. Once
    // the transaction has changed something, subkeys and whole tables are read directly: a
    // save changes something between any two reads, and would read them again each time.
    bool written_ = false;
    uint64_t generation_ = 0;   // moves on at each change of ours, transaction begun and close
    void noteChange();
    ChildCache childCache_;
    // The subkeys of every key, when they were read ahead with the values.
    struct {
        bool valid = false;
        ChildrenByParent byParent;
    } wholeChildren_;
    const ChildCache *cachedChildren(KeyId parent, LONG *rc);
    // The values of the key read last, loaded whole. A transaction that reads the values of
    // a third key reads those of every key at once: that is a load of the whole settings, and
    // one pass over the table costs far less than a lookup for each key.
    struct ValueCache {
        KeyId key = 0;
        bool valid = false;
        std::vector<HiveValue> values;
        int keysRead = 0;
        bool whole = false;
        ValuesByKey byKey;
    } valueCache_;
    const std::vector<HiveValue> *cachedValues(KeyId key, LONG *rc);
    // Where to start looking among the cached values the last value was found in.
    struct {
        const HiveValue *values = nullptr;
        size_t next = 0;
    } lastFound_;
    LONG readKeyValues(KeyId key, std::vector<HiveValue> *into);
    LONG readAllValues(ValuesByKey *into);
    // What was read ahead (takePreload), with the database's data_version at the ticket; dropped
    // by any write of ours.
    struct Preloaded {
        bool valid = false;
        long long dataVersion = 0;
        ValuesByKey byKey;
        ChildrenByParent children;
    } preloaded_;
    bool dataVersion(long long *version);
    void dropReadCaches();
};

}  // namespace platform

/*
 * Stores the user's registry tree in a SQLite file: one table of keys that name their parent, one
 * of values that name their key. Opening checks whose file it is, moves a damaged or foreign one
 * aside and makes the tables. Outside a transaction reads query the tables; inside one, subkey
 * lookups and value reads can come from caches, which a write drops and begin() may fill from a
 * read-ahead. Nested transactions are counted in depth_, and only the outermost talks to SQLite.
 * The connection has no mutex of its own, so callers must serialise their calls.
 */
#include "platform/registry/user_hive.h"

#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// "QDRG": marks a database as a registry of ours, so a foreign one is not mistaken for it.
constexpr int kApplicationId = 0x51445247;
// Kept in the file as user_version. A lower number there makes openDatabase() run kSchema again, a
// higher one makes it refuse the file.
constexpr int kSchemaVersion = 1;

// Lookups compare folded, the case-folded name, and UNIQUE(parent, folded) keeps two spellings of
// one name from becoming two keys. Row 1 is the root: its parent is NULL and its path empty. IF
// NOT EXISTS and OR IGNORE let the script run again over tables that are already there.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER REFERENCES keys(id),"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " path TEXT NOT NULL,"
    " class TEXT NOT NULL DEFAULT '',"
    " UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS key_values("
    " id INTEGER PRIMARY KEY,"
    " key INTEGER NOT NULL REFERENCES keys(id),"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE(key, folded));"
    "INSERT OR IGNORE INTO keys(id, parent, name, folded, path) VALUES(1, NULL, '', '', '');";

// Subkeys are listed in the order they were made; databases of the first schema lack it.
const char kChildIndex[] = "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, id)";

// The low byte of an SQLite result is its primary code and the rest only refines it: 787, a
// foreign key violation, is 3 * 256 + 19, and 19 is SQLITE_CONSTRAINT. That becomes
// ERROR_KEY_DELETED, since a row that names a vanished key breaks a foreign key. A busy database
// falls to the default.
LONG errorFor(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return ERROR_SUCCESS;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM:
        return ERROR_OUTOFMEMORY;
    case SQLITE_CONSTRAINT:
        return ERROR_KEY_DELETED;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone when this returns. A null QString
// is bound as empty text rather than NULL, which the NOT NULL columns would refuse.
void bindText(sqlite3_stmt *st, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its length, because fetching may convert the value and so change its
// byte count.
QString columnText(sqlite3_stmt *st, int column)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(st, column));
}

// SQLite gives a null pointer for a blob of no bytes; it becomes an empty array here.
QByteArray columnBlob(sqlite3_stmt *st, int column)
{
    const void *p = sqlite3_column_blob(st, column);
    const int n = sqlite3_column_bytes(st, column);
    return p ? QByteArray(static_cast<const char *>(p), n) : QByteArray();
}

// Resets a cached statement when the operation that used it ends.
class Use {
public:
    // st is null when statement() failed, so callers test the object before they bind or step. The
    // statement belongs to the hive's cache, and two Use objects for the same SQL must not
    // overlap.
    explicit Use(sqlite3_stmt *st) : st_(st) {}
    ~Use()
    {
        // A SELECT left unfinished would hold its read transaction open. Bindings outlive a reset,
        // so they are cleared separately.
        if (st_) {
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }
    }
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;
    explicit operator bool() const { return st_ != nullptr; }
    sqlite3_stmt *get() const { return st_; }
    int step() { return sqlite3_step(st_); }

private:
    sqlite3_stmt *st_;
};

// Missing folders above dir get the default mode, dir itself 0700; a folder that is already there
// keeps its mode. The second isDir() asks a fresh QFileInfo, since the first may have cached its
// answer, and accepts a folder another process made in the meantime.
bool ensurePrivateFolder(const QString &dir)
{
    QFileInfo info(dir);
    if (info.isDir())
        return true;
    QDir().mkpath(info.path());
    return ::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || QFileInfo(dir).isDir();
}

// Makes an empty file with mode 0600 before SQLite opens it. SQLite takes a file of no bytes as an
// empty database, and openDatabase() does not ask it to create one. O_EXCL leaves an existing file
// as it is, which counts as success.
bool ensurePrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

// For registry.db this tries registry.db.corrupt, then registry.db.corrupt.1, .2 and so on until a
// name is free, so that copies kept earlier stay.
QString freeAsideName(const QString &path)
{
    QString candidate = path + QStringLiteral(".corrupt");
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".corrupt.%1").arg(n);
    return candidate;
}

}  // namespace

UserHive::UserHive(const QString &path) : path_(path) {}

UserHive::~UserHive() { closeDatabase(); }

// Hands back a hive in each case, never null. When opening failed it has no db_, so reads and
// writes give ERROR_CANTOPEN.
std::shared_ptr<UserHive> UserHive::open(const QString &path, QString *problem)
{
    std::shared_ptr<UserHive> hive(new UserHive(path));
    if (problem)
        problem->clear();
    QString reason;
    const OpenResult result = hive->openDatabase(&reason);
    if (result == OpenResult::Ok)
        return hive;
    // The file itself may be in order here, merely locked, out of reach or from a newer version,
    // so it stays where it is.
    if (result == OpenResult::Failed) {
        if (problem)
            *problem = QStringLiteral("The settings file %1 cannot be used (%2). Settings will not be saved.")
                           .arg(path, reason);
        return hive;
    }

    // Not a database of ours: keep the user's bytes under another name and start afresh. A
    // journal beside it belongs to those bytes and must not be played into the new database.
    const QString aside = freeAsideName(path);
    if (!QFile::rename(path, aside)) {
        if (problem)
            *problem = QStringLiteral("The settings file %1 cannot be read (%2) and could not be moved "
                                      "aside. Settings will not be saved.")
                           .arg(path, reason);
        return hive;
    }
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        QFile::rename(journal, aside + QStringLiteral("-journal"));
    QString again;
    if (hive->openDatabase(&again) != OpenResult::Ok) {
        hive->closeDatabase();
        if (problem)
            *problem = QStringLiteral("The settings file %1 cannot be read (%2); it was kept as %3, but a "
                                      "new one could not be made (%4). Settings will not be saved.")
                           .arg(path, reason, aside, again);
        return hive;
    }
    if (problem)
        *problem = QStringLiteral("The settings file %1 cannot be read (%2). It was kept as %3 and "
                                  "QorDock starts with new settings.")
                       .arg(path, reason, aside);
    return hive;
}

// Goes from the folder to the file, the connection, the marks of ownership, the damage check and
// last the tables, so no table is made in a database before it is known to be ours. Each failure
// leaves db_ null. NotOurs lets open() move the file aside; Failed does not.
UserHive::OpenResult UserHive::openDatabase(QString *reason)
{
    closeDatabase();
    const QString dir = QFileInfo(path_).path();
    if (!ensurePrivateFolder(dir)) {
        *reason = QStringLiteral("its folder cannot be made: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return OpenResult::Failed;
    }
    if (!ensurePrivateFile(path_)) {
        *reason = QString::fromLocal8Bit(strerror(errno));
        return OpenResult::Failed;
    }
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path_).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        *reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // SQLite may hand out a connection even when opening fails, and that one has to be closed
        // too.
        sqlite3_close(db);
        return OpenResult::Failed;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite leaves foreign keys unchecked by default, and the setting belongs to the connection,
    // so it is made at each open.
    sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);

    // The message is copied first because it belongs to the connection that closeDatabase() ends.
    auto fault = [&](int code) {
        *reason = QString::fromUtf8(sqlite3_errmsg(db_));
        const int primary = code & 0xFF;
        closeDatabase();
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenResult::NotOurs
                                                                     : OpenResult::Failed;
    };

    // Reading the header is what finds a file that is not a database at all.
    sqlite3_stmt *st = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT (SELECT application_id FROM pragma_application_id),"
                                 " (SELECT user_version FROM pragma_user_version),"
                                 " (SELECT count(*) FROM sqlite_master)", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return fault(rc);
    }
    rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(st);
        return fault(rc);
    }
    const int appId = sqlite3_column_int(st, 0);
    const int version = sqlite3_column_int(st, 1);
    const int objects = sqlite3_column_int(st, 2);
    sqlite3_finalize(st);
    // A new file has id 0 and no objects, and passes. Id 0 with tables in it means someone else's
    // database.
    if (appId == 0 && objects > 0) {
        *reason = QStringLiteral("it is a database of another program");
        closeDatabase();
        return OpenResult::NotOurs;
    }
    if (appId != 0 && appId != kApplicationId) {
        *reason = QStringLiteral("it is a database of another program");
        closeDatabase();
        return OpenResult::NotOurs;
    }
    // Version 2 against our 1, for instance. The answer is Failed rather than NotOurs, so that the
    // newer program's settings are not moved aside.
    if (version > kSchemaVersion) {
        *reason = QStringLiteral("it was written by a newer version of QorDock");
        closeDatabase();
        return OpenResult::Failed;
    }

    // quick_check gives the single row "ok" for an undamaged file and otherwise rows that describe
    // the damage, of which the first is enough. It must be copied before the statement is
    // finalized.
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const QString verdict = columnText(st, 0);
        sqlite3_finalize(st);
        if (verdict != QLatin1String("ok")) {
            *reason = QStringLiteral("damaged: %1").arg(verdict.left(200));
            closeDatabase();
            return OpenResult::NotOurs;
        }
    } else {
        sqlite3_finalize(st);
        return fault(rc);
    }

    // Tables and marks go in as one transaction. The id and version are in the file's header,
    // which is rolled back with the rest, so a stop half-way cannot leave tables with id 0, which
    // the next start would take for a foreign database. BEGIN IMMEDIATE makes a second instance
    // wait, and its script then finds the tables there.
    if (objects == 0 || version < kSchemaVersion) {
        const QByteArray create = QByteArray("BEGIN IMMEDIATE;") + kSchema
            + "PRAGMA application_id = " + QByteArray::number(kApplicationId) + ";"
            + "PRAGMA user_version = " + QByteArray::number(kSchemaVersion) + ";COMMIT;";
        rc = sqlite3_exec(db_, create.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_exec stops at the first error, before COMMIT, so the transaction may still
            // be open.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fault(rc);
        }
    }
    // Run at each open, so that older databases gain the index. A failure is not reported: the
    // same rows come back without it, only more slowly.
    sqlite3_exec(db_, kChildIndex, nullptr, nullptr, nullptr);
    return OpenResult::Ok;
}

// The order matters: sqlite3_close refuses a connection that still has statements, so they are
// finalized first. The raised generation_ makes a preload ticket taken before this stale. db_ may
// already be null.
void UserHive::closeDatabase()
{
    ++generation_;
    dropReadCaches();
    for (auto &[sql, st] : statements_)
        sqlite3_finalize(st);
    statements_.clear();
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
    depth_ = 0;
    doomed_ = false;
}

// Prepares a statement at its first use and keeps it in statements_ until closeDatabase()
// finalizes it, so callers must not. Null means no database or a failed prepare, which callers
// report as ERROR_CANTOPEN.
sqlite3_stmt *UserHive::statement(const char *sql)
{
    if (!db_)
        return nullptr;
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    statements_[sql] = st;
    return st;
}

LONG UserHive::exec(const char *sql)
{
    if (!db_)
        return ERROR_CANTOPEN;
    return errorFor(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

// doomed_ is set when the outermost BEGIN failed or a nested scope was rolled back. Without this
// refusal, writes after a failed BEGIN would be committed one by one.
LONG UserHive::writeAllowed() const
{
    if (!db_)
        return ERROR_CANTOPEN;
    return doomed_ ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
}

// Other methods ask this when a lookup finds nothing, to tell a key that was deleted
// (ERROR_KEY_DELETED) from a living key that lacks the item.
LONG UserHive::keyExists(KeyId key)
{
    Use st(statement("SELECT 1 FROM keys WHERE id = ?1"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, key);
    const int rc = st.step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : errorFor(rc);
}

// Looks up one level, not a path. In a transaction that has written nothing yet, the answer comes
// from the cached list of the parent's subkeys; otherwise the table is queried. *child is set only
// on success.
LONG UserHive::findKey(KeyId parent, const QString &name, KeyId *child)
{
    if (depth_ > 0 && !written_) {
        LONG rc = ERROR_SUCCESS;
        const ChildCache *cache = cachedChildren(parent, &rc);
        if (!cache)
            return rc;
        const auto found = cache->byFolded.constFind(name.toCaseFolded());
        if (found != cache->byFolded.cend()) {
            *child = found.value();
            return ERROR_SUCCESS;
        }
        const LONG exists = keyExists(parent);
        return exists == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : exists;
    }
    Use st(statement("SELECT id FROM keys WHERE parent = ?1 AND folded = ?2"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, parent);
    bindText(st.get(), 2, name.toCaseFolded());
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        *child = sqlite3_column_int64(st.get(), 0);
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE)
        return errorFor(rc);
    const LONG exists = keyExists(parent);
    return exists == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : exists;
}

// Gives the subkeys of one key from the whole tree read ahead, if there is one, or else from a
// cache that holds a single parent. The pointer is good until another parent is asked for or the
// caches are dropped. Null means the read failed, and *rc says why.
const UserHive::ChildCache *UserHive::cachedChildren(KeyId parent, LONG *rc)
{
    if (wholeChildren_.valid) {
        // A parent missing from the whole map has no subkeys. The shared empty entry says so
        // without a query, and the caller then checks that the key exists.
        static const ChildCache none = [] {
            ChildCache empty;
            empty.valid = true;
            return empty;
        }();
        const auto found = wholeChildren_.byParent.find(parent);
        return found != wholeChildren_.byParent.end() ? &found->second : &none;
    }
    ChildCache &cache = childCache_;
    if (cache.valid && cache.parent == parent)
        return &cache;
    cache = ChildCache();
    Use st(statement("SELECT id, name, class, folded FROM keys WHERE parent = ?1 ORDER BY id"));
    if (!st) {
        *rc = ERROR_CANTOPEN;
        return nullptr;
    }
    sqlite3_bind_int64(st.get(), 1, parent);
    int step;
    while ((step = st.step()) == SQLITE_ROW) {
        const KeyId id = sqlite3_column_int64(st.get(), 0);
        cache.children.push_back(Child{columnText(st.get(), 1), columnText(st.get(), 2)});
        cache.byFolded.insert(columnText(st.get(), 3), id);
    }
    // A half-read list is thrown away, or the subkeys it lacks would seem not to exist.
    if (step != SQLITE_DONE) {
        cache = ChildCache();
        *rc = errorFor(step);
        return nullptr;
    }
    cache.parent = parent;
    cache.valid = true;
    return &cache;
}

// Adds one level below parent. An existing key is opened as it is: its class stays, className is
// not used and *created is false.
LONG UserHive::createKey(KeyId parent, const QString &name, const QString &className, KeyId *child,
                         bool *created)
{
    if (created)
        *created = false;
    LONG rc = findKey(parent, name, child);
    if (rc != ERROR_FILE_NOT_FOUND)
        return rc;
    if ((rc = writeAllowed()) != ERROR_SUCCESS)
        return rc;
    QString parentPath;
    {
        Use st(statement("SELECT path FROM keys WHERE id = ?1"));
        if (!st)
            return ERROR_CANTOPEN;
        sqlite3_bind_int64(st.get(), 1, parent);
        const int step = st.step();
        if (step != SQLITE_ROW)
            return step == SQLITE_DONE ? ERROR_KEY_DELETED : errorFor(step);
        parentPath = columnText(st.get(), 0);
    }
    // Comes after findKey(), so that merely opening an existing key keeps the caches, and before
    // the INSERT, so that none of them outlives it.
    noteChange();
    Use st(statement("INSERT INTO keys(parent, name, folded, path, class) VALUES(?1, ?2, ?3, ?4, ?5)"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, parent);
    bindText(st.get(), 2, name);
    bindText(st.get(), 3, name.toCaseFolded());
    // Directly below the root, whose path is empty, the path is the name alone: Software, then
    // Software\QorDock one level down.
    bindText(st.get(), 4, parentPath.isEmpty() ? name : parentPath + QLatin1Char('\\') + name);
    bindText(st.get(), 5, className);
    const int step = st.step();
    if (step != SQLITE_DONE)
        return errorFor(step);
    *child = sqlite3_last_insert_rowid(db_);
    if (created)
        *created = true;
    return ERROR_SUCCESS;
}

// Name lengths are counted in QString characters, not UTF-8 bytes: é takes two bytes in the table
// and counts as 1. Data lengths are in bytes and come from length(data), so the data itself is not
// copied out.
LONG UserHive::keyInfo(KeyId key, HiveKeyInfo *info)
{
    *info = HiveKeyInfo();
    {
        Use st(statement("SELECT class FROM keys WHERE id = ?1"));
        if (!st)
            return ERROR_CANTOPEN;
        sqlite3_bind_int64(st.get(), 1, key);
        const int rc = st.step();
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? ERROR_KEY_DELETED : errorFor(rc);
        info->className = columnText(st.get(), 0);
    }
    {
        Use st(statement("SELECT name FROM keys WHERE parent = ?1"));
        if (!st)
            return ERROR_CANTOPEN;
        sqlite3_bind_int64(st.get(), 1, key);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            ++info->subKeys;
            info->maxSubKeyLen = std::max(info->maxSubKeyLen, DWORD(columnText(st.get(), 0).size()));
        }
        if (rc != SQLITE_DONE)
            return errorFor(rc);
    }
    Use st(statement("SELECT name, length(data) FROM key_values WHERE key = ?1"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, key);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        ++info->values;
        info->maxValueNameLen = std::max(info->maxValueNameLen, DWORD(columnText(st.get(), 0).size()));
        info->maxValueLen = std::max(info->maxValueLen, DWORD(sqlite3_column_int64(st.get(), 1)));
    }
    return rc == SQLITE_DONE ? ERROR_SUCCESS : errorFor(rc);
}

// Runs when a transaction begins and ends and before each write, since cached rows hold good only
// within one transaction and between changes. Pointers given out by cachedValues() and
// cachedChildren() are invalid after it.
void UserHive::dropReadCaches()
{
    childCache_ = ChildCache();
    wholeChildren_.valid = false;
    wholeChildren_.byParent.clear();
    // The values of a whole table are thousands of small blocks. They are freed once the event
    // loop runs again (at start-up, once the bar is shown) rather than on the way to it.
    if (!valueCache_.byKey.empty() && QCoreApplication::instance()) {
        // The queued lambda does nothing but own the map, which goes when Qt destroys the call.
        // The shared pointer spares a copy of the map whenever the lambda is copied. With no
        // application object, the assignment below frees the map at once.
        auto held = std::make_shared<ValuesByKey>(std::move(valueCache_.byKey));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [held] {}, Qt::QueuedConnection);
    }
    valueCache_ = ValueCache();
}

// Must be called before a write reaches the tables. It makes outstanding preload tickets stale,
// and written_ sends later subkey lookups in this transaction to the tables.
void UserHive::noteChange()
{
    ++generation_;
    dropReadCaches();
    preloaded_ = Preloaded();
    if (depth_ > 0)
        written_ = true;
}

// index counts from 0 in order of creation. With three subkeys, 0 to 2 are answered and 3 gives
// ERROR_NO_MORE_ITEMS, or ERROR_KEY_DELETED if the key itself is gone. name and className may each
// be null.
LONG UserHive::enumKey(KeyId key, DWORD index, QString *name, QString *className)
{
    if (depth_ > 0 && !written_) {
        LONG rc = ERROR_SUCCESS;
        const ChildCache *cache = cachedChildren(key, &rc);
        if (!cache)
            return rc;
        if (index < cache->children.size()) {
            const Child &child = cache->children[index];
            if (name)
                *name = child.name;
            if (className)
                *className = child.className;
            return ERROR_SUCCESS;
        }
        const LONG exists = keyExists(key);
        return exists == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : exists;
    }
    Use st(statement("SELECT name, class FROM keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, key);
    sqlite3_bind_int64(st.get(), 2, sqlite3_int64(index));
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        if (name)
            *name = columnText(st.get(), 0);
        if (className)
            *className = columnText(st.get(), 1);
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE)
        return errorFor(rc);
    const LONG exists = keyExists(key);
    return exists == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : exists;
}

// A row of (name, type, data) from key_values.
static void readValueRow(sqlite3_stmt *st, HiveValue *value)
{
    value->name = columnText(st, 0);
    value->type = DWORD(sqlite3_column_int64(st, 1));
    value->data = columnBlob(st, 2);
}
// Queries the table at each call, in a transaction too. OFFSET steps over the rows before index,
// so listing n values this way walks about n * n / 2 rows; allValues() reads them in one go.
LONG UserHive::enumValue(KeyId key, DWORD index, HiveValue *value)
{
    Use st(statement("SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, key);
    sqlite3_bind_int64(st.get(), 2, index);
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        readValueRow(st.get(), value);
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE)
        return errorFor(rc);
    const LONG exists = keyExists(key);
    return exists == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : exists;
}

// An empty result needs a second look: a key without values succeeds, a deleted one gives
// ERROR_KEY_DELETED.
LONG UserHive::allValues(KeyId key, std::vector<HiveValue> *values)
{
    values->clear();
    if (depth_ > 0) {
        LONG rc = ERROR_SUCCESS;
        const std::vector<HiveValue> *cached = cachedValues(key, &rc);
        if (!cached)
            return rc;
        if (cached->empty())
            return keyExists(key);
        *values = *cached;
        return ERROR_SUCCESS;
    }
    const LONG rc = readKeyValues(key, values);
    if (rc != ERROR_SUCCESS)
        return rc;
    return values->empty() ? keyExists(key) : ERROR_SUCCESS;
}

LONG UserHive::readKeyValues(KeyId key, std::vector<HiveValue> *into)
{
    into->clear();
    Use st(statement("SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY id"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, key);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        into->emplace_back();
        readValueRow(st.get(), &into->back());
    }
    // On an error the list is emptied, so a caller cannot take part of the values for all of them.
    if (rc != SQLITE_DONE) {
        into->clear();
        return errorFor(rc);
    }
    return ERROR_SUCCESS;
}

// Inside a transaction nothing changes under us: the values of a key are read once.
const std::vector<HiveValue> *UserHive::cachedValues(KeyId key, LONG *rc)
{
    // The pointer returned stays good until another key is asked for or the caches are dropped.
    ValueCache &cache = valueCache_;
    if (cache.whole) {
        static const std::vector<HiveValue> none;
        const auto found = cache.byKey.find(key);
        return found != cache.byKey.end() ? &found->second : &none;
    }
    if (cache.valid && cache.key == key)
        return &cache.values;
    cache.valid = false;
    cache.values.clear();
    // Each key not found in the cache counts as a read. The first two fetch one key each; the
    // third fetches the whole table in one pass, and the repeated call then answers from byKey.
    // Once the transaction has written, keys are fetched singly, since the next write would throw
    // a whole table away.
    if (!written_ && ++cache.keysRead > 2) {
        if ((*rc = readAllValues(&cache.byKey)) != ERROR_SUCCESS)
            return nullptr;
        cache.whole = true;
        return cachedValues(key, rc);
    }
    if ((*rc = readKeyValues(key, &cache.values)) != ERROR_SUCCESS)
        return nullptr;
    cache.key = key;
    cache.valid = true;
    return &cache.values;
}

// Collects the rows of (name, type, data, key) by key; the last step's result.
static int collectValues(sqlite3_stmt *st, UserHive::ValuesByKey *into)
{
    // Returning the last step lets both callers, which use different connections, tell SQLITE_DONE
    // from a read that broke off.
    int step;
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<HiveValue> &values = (*into)[sqlite3_column_int64(st, 3)];
        values.emplace_back();
        readValueRow(st, &values.back());
    }
    return step;
}

LONG UserHive::readAllValues(ValuesByKey *into)
{
    into->clear();
    Use all(statement("SELECT name, type, data, key FROM key_values"));
    if (!all)
        return ERROR_CANTOPEN;
    const int step = collectValues(all.get(), into);
    if (step != SQLITE_DONE) {
        into->clear();
        return errorFor(step);
    }
    return ERROR_SUCCESS;
}

// data_version changes when another connection commits, not for this connection's own commits,
// which generation_ covers instead. It can be compared only with a number from the same
// connection.
bool UserHive::dataVersion(long long *version)
{
    Use st(statement("PRAGMA data_version"));
    if (!st || st.step() != SQLITE_ROW)
        return false;
    *version = sqlite3_column_int64(st.get(), 0);
    return true;
}

// Marks the state a read-ahead is measured against, so it is taken before the reading starts.
// Values left from an earlier read-ahead are dropped. In a transaction, or when the version cannot
// be read, the ticket stays invalid.
UserHive::PreloadTicket UserHive::preloadTicket()
{
    preloaded_ = Preloaded();
    PreloadTicket ticket;
    if (depth_ > 0)
        return ticket;   // the running transaction reads for itself
    ticket.valid = dataVersion(&ticket.dataVersion);
    ticket.generation = generation_;
    return ticket;
}

// Collects the rows of (id, parent, name, class, folded) by parent, in the order read.
static int collectChildren(sqlite3_stmt *st, UserHive::ChildrenByParent *into)
{
    int step;
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        const UserHive::KeyId parent = sqlite3_column_int64(st, 1);
        // Filled in and marked valid like an entry cachedChildren() reads itself, so that it can
        // be handed out in the same way.
        UserHive::ChildCache &cache = (*into)[parent];
        cache.parent = parent;
        cache.valid = true;
        cache.children.push_back(UserHive::Child{columnText(st, 2), columnText(st, 3)});
        cache.byFolded.insert(columnText(st, 4), sqlite3_column_int64(st, 0));
    }
    return step;
}

// Uses a read-only connection of its own and no state of a hive, so it can run on another thread
// without the registry's lock. BEGIN makes both SELECTs see one snapshot; otherwise a save between
// them could pair old values with new keys. On failure both maps are empty.
bool UserHive::readEveryValue(const QString &path, ValuesByKey *into, ChildrenByParent *children)
{
    into->clear();
    children->clear();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // One pass over the table: a small page cache, used again and again, is all it needs.
    sqlite3_exec(db, "PRAGMA cache_size = -64", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "SELECT name, type, data, key FROM key_values", -1, &st,
                                 nullptr) == SQLITE_OK &&
              collectValues(st, into) == SQLITE_DONE;
    sqlite3_finalize(st);
    // Nulled so that the finalize below does not free the first statement twice when the second
    // prepare is skipped.
    st = nullptr;
    // Each key's subkeys in the order they were made, as the listing of one key reads them.
    if (ok)
        ok = sqlite3_prepare_v2(db, "SELECT id, parent, name, class, folded FROM keys "
                                    "WHERE parent IS NOT NULL ORDER BY id",
                                -1, &st, nullptr) == SQLITE_OK &&
             collectChildren(st, children) == SQLITE_DONE;
    sqlite3_finalize(st);
    // COMMIT stands first in the condition so that it runs after a failed read too.
    ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    if (!ok) {
        into->clear();
        children->clear();
    }
    return ok;
}

// Only stores the maps; begin() decides whether they may be used. A ticket taken at generation 7
// is refused once a write, an outermost begin or a close has made it 8, and the next transaction
// then reads for itself.
void UserHive::takePreload(const PreloadTicket &ticket, ValuesByKey &&values, ChildrenByParent &&children)
{
    // Our own writes since the ticket may or may not be in what was read; a transaction begun
    // since has read for itself.
    if (!ticket.valid || ticket.generation != generation_ || !db_)
        return;
    preloaded_.valid = true;
    preloaded_.dataVersion = ticket.dataVersion;
    preloaded_.byKey = std::move(values);
    preloaded_.children = std::move(children);
}

// Inside a transaction, written to or not, the value comes from cachedValues(); outside one, a
// single row is queried by its folded name. *value is set only on success.
LONG UserHive::getValue(KeyId key, const QString &name, HiveValue *value)
{
    if (depth_ > 0) {
        LONG rc = ERROR_SUCCESS;
        const std::vector<HiveValue> *values = cachedValues(key, &rc);
        if (!values)
            return rc;
        // A caller that asks for values in stored order goes on from the last hit; a different
        // list starts at 0.
        size_t from = lastFound_.values == values->data() ? lastFound_.next : 0;
        if (const HiveValue *found = findValue(*values, name, &from)) {
            lastFound_ = {values->data(), from};
            *value = *found;
            return ERROR_SUCCESS;
        }
        const LONG exists = keyExists(key);
        return exists == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : exists;
    }
    Use st(statement("SELECT name, type, data FROM key_values WHERE key = ?1 AND folded = ?2"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, key);
    bindText(st.get(), 2, name.toCaseFolded());
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        readValueRow(st.get(), value);
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE)
        return errorFor(rc);
    const LONG exists = keyExists(key);
    return exists == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : exists;
}

// Setting WIDTH where Width is stored updates that row: type and data change, while name and id
// stay, so the value also keeps its place in the listing.
LONG UserHive::setValue(KeyId key, const QString &name, DWORD type, const QByteArray &data)
{
    noteChange();
    LONG rc = writeAllowed();
    if (rc != ERROR_SUCCESS)
        return rc;
    if ((rc = keyExists(key)) != ERROR_SUCCESS)
        return rc;
    // The name keeps the case it was first written with, as the registry does.
    Use st(statement("INSERT INTO key_values(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                     " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, key);
    bindText(st.get(), 2, name);
    bindText(st.get(), 3, name.toCaseFolded());
    sqlite3_bind_int64(st.get(), 4, type);
    // A zero-length blob must not become NULL.
    if (data.isEmpty())
        sqlite3_bind_zeroblob(st.get(), 5, 0);
    else
        sqlite3_bind_blob(st.get(), 5, data.constData(), int(data.size()), SQLITE_TRANSIENT);
    return errorFor(st.step());
}

LONG UserHive::deleteValue(KeyId key, const QString &name)
{
    noteChange();
    LONG rc = writeAllowed();
    if (rc != ERROR_SUCCESS)
        return rc;
    if ((rc = keyExists(key)) != ERROR_SUCCESS)
        return rc;
    Use st(statement("DELETE FROM key_values WHERE key = ?1 AND folded = ?2"));
    if (!st)
        return ERROR_CANTOPEN;
    sqlite3_bind_int64(st.get(), 1, key);
    bindText(st.get(), 2, name.toCaseFolded());
    const int step = st.step();
    if (step != SQLITE_DONE)
        return errorFor(step);
    // A DELETE that matches no row is still a success to SQLite; the count of changed rows tells
    // the difference.
    return sqlite3_changes(db_) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Refuses a key with subkeys, then removes its values and its row as one transaction, values first
// because they refer to the key. Inside a caller's transaction this one is nested, so a failure in
// the deletes dooms the caller's as well.
LONG UserHive::deleteKey(KeyId parent, const QString &name)
{
    noteChange();
    LONG rc = writeAllowed();
    if (rc != ERROR_SUCCESS)
        return rc;
    KeyId child = 0;
    if ((rc = findKey(parent, name, &child)) != ERROR_SUCCESS)
        return rc;
    {
        Use st(statement("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1"));
        if (!st)
            return ERROR_CANTOPEN;
        sqlite3_bind_int64(st.get(), 1, child);
        const int step = st.step();
        if (step == SQLITE_ROW)
            return ERROR_ACCESS_DENIED;
        if (step != SQLITE_DONE)
            return errorFor(step);
    }
    // A failed begin has still raised depth_, which the rollback lowers again.
    if ((rc = beginTransaction()) != ERROR_SUCCESS) {
        rollbackTransaction();
        return rc;
    }
    for (const char *sql : {"DELETE FROM key_values WHERE key = ?1", "DELETE FROM keys WHERE id = ?1"}) {
        Use st(statement(sql));
        if (!st) {
            rollbackTransaction();
            return ERROR_CANTOPEN;
        }
        sqlite3_bind_int64(st.get(), 1, child);
        const int step = st.step();
        if (step != SQLITE_DONE) {
            rollbackTransaction();
            return errorFor(step);
        }
    }
    return commitTransaction();
}

// IMMEDIATE takes the write lock now, so another instance's save waits for this one.
LONG UserHive::beginTransaction() { return begin("BEGIN IMMEDIATE"); }

// DEFERRED takes no write lock, so two instances can read at the same time.
LONG UserHive::beginReadTransaction() { return begin("BEGIN DEFERRED"); }

// Nested transactions join the outermost one, which alone talks to SQLite.
LONG UserHive::begin(const char *sql)
{
    dropReadCaches();
    if (!db_)
        return ERROR_CANTOPEN;
    // depth_ goes up on failure too, so each call made on an open database must be matched by one
    // commit or rollback.
    if (depth_++ > 0)
        return doomed_ ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
    // Values read ahead that arrive once this has begun would serve no load but the next one.
    ++generation_;
    written_ = false;
    const LONG rc = exec(sql);
    doomed_ = rc != ERROR_SUCCESS;
    if (preloaded_.valid) {
        // Taken out whether it fits or not: a read-ahead serves one transaction at most.
        Preloaded read = std::exchange(preloaded_, Preloaded());
        // Asking the version starts the snapshot this transaction reads: the values read ahead
        // are the ones it would read itself when no other connection has committed since.
        long long version = 0;
        if (rc == ERROR_SUCCESS && dataVersion(&version) && version == read.dataVersion) {
            valueCache_.whole = true;
            valueCache_.byKey = std::move(read.byKey);
            wholeChildren_.valid = true;
            wholeChildren_.byParent = std::move(read.children);
        }
    }
    return rc;
}

// An outer begin makes depth_ 1 and a nested one 2. If the nested scope rolls back, depth_ returns
// to 1 with doomed_ set; the outer commit brings it to 0, rolls everything back and returns
// ERROR_REGISTRY_IO_FAILED. A nested commit stores nothing by itself.
LONG UserHive::commitTransaction()
{
    dropReadCaches();
    if (!db_ || depth_ == 0)
        return ERROR_CANTOPEN;
    if (--depth_ > 0)
        return doomed_ ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
    if (doomed_) {
        doomed_ = false;
        // SQLite is in autocommit mode when no transaction is open, as after a failed BEGIN or
        // when it has rolled back by itself; ROLLBACK would then be an error.
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK");
        return ERROR_REGISTRY_IO_FAILED;
    }
    const LONG rc = exec("COMMIT");
    // A COMMIT that found the database busy leaves the transaction open, and the next BEGIN would
    // fail inside it.
    if (rc != ERROR_SUCCESS && !sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    return rc;
}

void UserHive::rollbackTransaction()
{
    dropReadCaches();
    if (!db_ || depth_ == 0)
        return;
    // A nested scope has no BEGIN of its own to undo, so it dooms the outermost transaction; the
    // work is undone when that one ends.
    if (--depth_ > 0) {
        doomed_ = true;
        return;
    }
    doomed_ = false;
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
}

}  // namespace platform

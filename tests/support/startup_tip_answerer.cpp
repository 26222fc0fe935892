/*
 * A worker thread closes the tips while the test's thread registers bars with watch() and asks for
 * the outcome with answered(). The two share bars_, guarded by mutex_, and the stop_ flag. The
 * worker polls the window list, matches tips by title and process id, asks them to close and marks
 * a bar answered when it sees the window go. Separately, tipExpected() predicts from the stored
 * settings whether a tip will come at all, trying the user's database first and the defaults file
 * next.
 */
#include "tests/support/startup_tip_answerer.h"

#include "platform/registry/regedit4_reader.h"
#include "tests/support/temp_env.h"
#include "tests/support/x_session.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr const char *kSettingsPath = "Software\\QOR Applications by Corvalen\\QorDock";
constexpr DWORD kDword = 4;

// ShowTips as the bar reads it: a REG_DWORD of 1 to 4 bytes over the default 1.
std::optional<bool> showTipsOf(DWORD type, const QByteArray &data)
{
    // Another type or size counts as no usable value, and the callers then keep what they had.
    if (type != kDword || data.isEmpty() || data.size() > 4)
        return std::nullopt;
    // Short data replaces only the first bytes of the 1. On a little-endian machine the single
    // byte 00 gives 0, so off, while the bytes 00 01 give 256, so on.
    std::uint32_t value = 1;
    std::memcpy(&value, data.constData(), size_t(data.size()));
    return value != 0;
}

// The user's settings key in the database, read without changing the file. nullopt: no key.
std::optional<bool> userShowTips(const QString &database)
{
    if (!QFileInfo(database).isFile())
        return std::nullopt;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too;
        // closing a null one does nothing.
        sqlite3_close(db);
        return std::nullopt;
    }
    // The database may be locked by another connection, so a query waits up to 2 seconds before it
    // gives up.
    sqlite3_busy_timeout(db, 2000);
    std::optional<bool> result;
    sqlite3_stmt *key = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE lower(path) = lower(?1)", -1, &key,
                           nullptr) == SQLITE_OK) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, which suits a constant that
        // outlives the statement.
        sqlite3_bind_text(key, 1, kSettingsPath, -1, SQLITE_STATIC);
        if (sqlite3_step(key) == SQLITE_ROW) {
            result = true;   // a key without the value keeps the default
            const sqlite3_int64 id = sqlite3_column_int64(key, 0);
            sqlite3_stmt *value = nullptr;
            if (sqlite3_prepare_v2(db,
                                   "SELECT type, data FROM key_values WHERE key = ?1 AND "
                                   "lower(name) = 'showtips'",
                                   -1, &value, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(value, 1, id);
                if (sqlite3_step(value) == SQLITE_ROW) {
                    // The bytes are copied because SQLite's own buffer ends with the statement. An
                    // empty blob becomes an empty array, which showTipsOf() turns down.
                    const QByteArray data(static_cast<const char *>(sqlite3_column_blob(value, 1)),
                                          sqlite3_column_bytes(value, 1));
                    if (auto on = showTipsOf(DWORD(sqlite3_column_int(value, 0)), data))
                        result = on;
                }
            }
            sqlite3_finalize(value);
        }
    }
    // Statements must be finalized before sqlite3_close(), which otherwise refuses to close.
    // Finalizing a null statement does nothing, so a failed prepare needs no branch of its own.
    sqlite3_finalize(key);
    sqlite3_close(db);
    return result;
}

std::optional<bool> defaultShowTips(const QString &defaultsFile)
{
    QFile file(defaultsFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString error;
    const auto document = platform::readRegedit4(file.readAll(), &error);
    if (!document)
        return std::nullopt;
    const QString wanted = QStringLiteral("HKEY_USERS\\.DEFAULT\\") + kSettingsPath;
    for (const platform::Regedit4Key &key : document->keys) {
        if (key.path.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // A key without a usable ShowTips means on. The first key with the wanted path decides,
        // and within it a later usable ShowTips overrides an earlier one.
        bool on = true;
        for (const platform::HiveValue &value : key.values)
            if (value.name.compare(QLatin1String("ShowTips"), Qt::CaseInsensitive) == 0)
                on = showTipsOf(value.type, value.data).value_or(on);
        return on;
    }
    return std::nullopt;
}

}  // namespace

StartupTipAnswerer::StartupTipAnswerer(const XSession &session, const QString &display)
    : session_(session)
{
    // Started in the body, when all members exist. The display name is copied into the thread, but
    // session_ is a reference, so the session must outlive this object.
    thread_ = std::thread([this, display] { run(display); });
}

StartupTipAnswerer::~StartupTipAnswerer()
{
    // The flag must be set before the join, or the loop in run() would never end. The join can
    // last as long as the pass under way.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void StartupTipAnswerer::watch(qint64 pid)
{
    std::lock_guard lock(mutex_);
    // Watching a pid again sets it back to unanswered, so a reused process id gets its tip closed
    // too.
    bars_[pid] = false;
}

bool StartupTipAnswerer::watching(qint64 pid) const
{
    std::lock_guard lock(mutex_);
    return bars_.count(pid) != 0;
}

bool StartupTipAnswerer::answered(qint64 pid) const
{
    std::lock_guard lock(mutex_);
    const auto found = bars_.find(pid);
    return found != bars_.end() && found->second;
}

bool StartupTipAnswerer::tipExpected(const TempEnv &env)
{
    // A result of false is still an answer and ends the search; only nullopt moves on to the next
    // source.
    if (auto user = userShowTips(env.configHome() + "/qordock/registry.db"))
        return *user;
    if (auto defaults = defaultShowTips(env.configDirs() + "/qordock/default.reg"))
        return *defaults;
    return true;   // a first start
}

void StartupTipAnswerer::run(const QString &display)
{
    // Made in the worker itself, so this connection is not shared with the test's thread.
    E2eDesktop desktop(session_);
    // Xvfb may still be busy with the test's own connection; a few tries are enough.
    for (int i = 0; i < 50 && !desktop.connect(display); ++i) {
        if (stop_)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::map<XWindowId, QDeadlineTimer> asked;   // tips asked to close, until they are gone
    while (!stop_) {
        // The pids are copied under the lock and the X calls are made without it, so watch() and
        // answered() do not have to wait for a slow window.
        std::vector<qint64> waiting;
        {
            std::lock_guard lock(mutex_);
            for (const auto &[pid, done] : bars_)
                if (!done)
                    waiting.push_back(pid);
        }
        if (!waiting.empty() && desktop.connected()) {
            for (const XWindowInfo &w : desktop.listWindows()) {
                if (!w.viewable || w.title != tipTitle())
                    continue;
                // Bars already answered are not in waiting, which is why a tip opened later from
                // the menu stays open.
                const auto pid = desktop.windowPid(w.id);
                if (!pid || std::find(waiting.begin(), waiting.end(), *pid) == waiting.end())
                    continue;
                // Asked again when it is still there after a while (it may not have been
                // ready for the request).
                auto found = asked.find(w.id);
                // A first sighting or an expired timer sends the request. A pass that finds the
                // tip still open takes about 250 ms, so a stubborn window is asked again after
                // roughly four passes, not on each one.
                if (found == asked.end() || found->second.hasExpired()) {
                    desktop.requestClose(w.id);
                    asked[w.id] = QDeadlineTimer(1000);
                }
                if (desktop.waitForWindowGone(w.id, 200)) {
                    std::lock_guard lock(mutex_);
                    bars_[*pid] = true;
                    // X can reuse window ids, so a later tip with the same id must not inherit
                    // this timer.
                    asked.erase(w.id);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Saving and loading the settings of a bar with 500 items, each against its floor: the same
// rows written with plain SQLite inserts in one transaction, and read back with plain point
// reads, in a database of the same folder. The figure is the bar's time, "ratio" over the floor.
#include "app/app_state.h"
#include "app/settings_store.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_key.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kItems = 500;
const QString kSettingsKey = QStringLiteral("Software\\QOR Applications by Corvalen\\QorDock");

// One registry value. The key field holds the full path from kSettingsKey down, so that key and
// name together are unique, as the primary key of the floor's table demands.
struct Row {
    QString key;
    QString name;
    DWORD type = 0;
    QByteArray data;
};

// Every value under the settings key, as the floor writes and reads them.
void collectRows(platform::HKEY key, const QString &path, std::vector<Row> &rows)
{
    // The index runs until the call returns anything but ERROR_SUCCESS, so a key without values
    // adds no rows and the walk goes on to its subkeys.
    for (DWORD i = 0;; ++i) {
        QString name;
        DWORD type = 0, size = 0;
        // With a null data pointer the call yields only the name, the type and the size. The query
        // below then fills a buffer of just that size.
        if (platform::RegEnumValue(key, i, &name, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        QByteArray data(qsizetype(size), '\0');
        platform::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE *>(data.data()),
                                  &size);
        rows.push_back({path, name, type, data});
    }
    // Depth first: the values of a key come before those of its subkeys. A subkey S under path P
    // gives rows whose key is P\S.
    for (DWORD i = 0;; ++i) {
        QString sub;
        if (platform::RegEnumKeyEx(key, i, &sub, nullptr) != ERROR_SUCCESS)
            break;
        platform::RegistryKey child;
        if (child.open(key, sub, platform::KEY_READ) == ERROR_SUCCESS)
            collectRows(child, path + "\\" + sub, rows);
    }
}

class Settings500 {
public:
    // The order matters. The environment is set before any state is made, the items are saved
    // before the rows are collected, and the floor comes last because it is filled from those
    // rows. sqlite3_open creates a missing file but not a missing folder, so the config folder
    // must exist by then.
    Settings500()
    {
        env_.set("XDG_CONFIG_HOME", env_.root() + "/config");
        fresh();
        appState->dataPath = env_.root() + "/";
        // The pointers are not kept: the constructor of BarItem appends each item to the Items of
        // the bar it is given.
        for (int i = 0; i < kItems; ++i)
            new BarItem(appState->barWindow, QString("/usr/bin/program%1").arg(i), "/tmp",
                        "--option value", QString("/usr/share/icons/p%1.png").arg(i), 0,
                        QString("Program %1").arg(i), 1, 0, 0, 0, 0, 1, i, nullptr, 0, 0, 0x20);
        saveSettings();
        platform::RegistryKey key;
        key.open(platform::HKEY_CURRENT_USER, kSettingsKey, platform::KEY_READ);
        collectRows(key, kSettingsKey, rows_);
        openFloor();
    }
    ~Settings500()
    {
        // Statements go before the connection, since sqlite3_close refuses to close while one is
        // still open. Finalizing a null statement does nothing.
        for (sqlite3_stmt *st : {insert_, select_})
            sqlite3_finalize(st);
        sqlite3_close(floor_);
    }

    // A fresh application state with an empty main bar, as at a start.
    void fresh()
    {
        if (appState) {
            // The loop ends only because destroying a bar's window takes the bar out of bars.
            while (!appState->bars.empty())
                appState->bars.back()->DestroyWindow();
            delete appState;
        }
        appState = new AppState;
        // This flag lives outside AppState, so replacing the state does not reset it.
        settingsLoaded = 0;
        appState->barWindow = new BarWindow(0, FALSE);
    }

    size_t rowCount() const { return rows_.size(); }

    void floorInsert()
    {
        // The delete shares the transaction with the inserts: each round fills an empty table
        // without primary-key conflicts and pays for one commit. Its cost is part of the floor.
        sqlite3_exec(floor_, "BEGIN IMMEDIATE; DELETE FROM settings;", nullptr, nullptr, nullptr);
        for (const Row &r : rows_) {
            const QByteArray key = r.key.toUtf8(), name = r.name.toUtf8();
            sqlite3_bind_text(insert_, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert_, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert_, 3, r.type);
            // An empty value still passes a non-null pointer with length 0, which binds an empty
            // blob. A null pointer would bind NULL and fail the NOT NULL constraint.
            sqlite3_bind_blob(insert_, 4, r.data.constData(), int(r.data.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert_);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(insert_);
        }
        sqlite3_exec(floor_, "COMMIT", nullptr, nullptr, nullptr);
    }

    qint64 floorRead()
    {
        qint64 bytes = 0;
        // One read transaction spans all the selects; otherwise each would take and release the
        // database lock by itself.
        sqlite3_exec(floor_, "BEGIN", nullptr, nullptr, nullptr);
        for (const Row &r : rows_) {
            const QByteArray key = r.key.toUtf8(), name = r.name.toUtf8();
            sqlite3_bind_text(select_, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(select_, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            // The column's memory is valid only until the reset, so the bytes are copied here.
            // Their sum gives the caller a result that depends on every read.
            if (sqlite3_step(select_) == SQLITE_ROW)
                bytes += QByteArray(static_cast<const char *>(sqlite3_column_blob(select_, 1)),
                                    sqlite3_column_bytes(select_, 1)).size();
            sqlite3_reset(select_);
        }
        sqlite3_exec(floor_, "COMMIT", nullptr, nullptr, nullptr);
        return bytes;
    }

private:
    void openFloor()
    {
        const QByteArray path = QFile::encodeName(env_.root() + "/config/floor.db");
        sqlite3_open(path.constData(), &floor_);
        // The table must exist before the statements are prepared, because SQLite compiles them
        // against the schema.
        sqlite3_exec(floor_,
                     "CREATE TABLE settings(key TEXT NOT NULL, name TEXT NOT NULL,"
                     " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, name))",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(floor_, "INSERT INTO settings VALUES(?1, ?2, ?3, ?4)", -1, &insert_,
                           nullptr);
        sqlite3_prepare_v2(floor_, "SELECT type, data FROM settings WHERE key = ?1 AND name = ?2",
                           -1, &select_, nullptr);
        // Fills the table at once, so floorRead finds its rows even when the load benchmark runs
        // alone.
        floorInsert();
    }

    // Declared first and therefore destroyed last, after the destructor has closed the database in
    // its folder.
    TempEnv env_;
    ScriptedResponder responder_;
    std::vector<Row> rows_;
    sqlite3 *floor_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
    sqlite3_stmt *select_ = nullptr;
};

Settings500 &settings()
{
    // Built on the first call and then shared, however often the library calls a benchmark
    // function to settle its iteration count.
    static Settings500 s;
    return s;
}

template <class Setup, class Bar, class Floor>
void compare(benchmark::State &state, Setup setup, Bar bar, Floor floor)
{
    QElapsedTimer clock;
    double barNs = 0, floorNs = 0;
    for (auto _ : state) {
        // Floor and bar take turns within each iteration, so both meet similar machine conditions.
        // The set-up before each stays outside the clock.
        setup();
        clock.start();
        floor();
        floorNs += double(clock.nsecsElapsed());
        setup();
        clock.start();
        bar();
        const double ns = double(clock.nsecsElapsed());
        barNs += ns;
        state.SetIterationTime(ns / 1e9);
    }
    // The counter is divided by the iterations: 30,000,000 ns over 10 iterations gives 30 / 10 = 3
    // ms. The ratio is taken from the sums, so 12 ms against 4 ms gives 3.
    state.counters["floor_ms"] = benchmark::Counter(floorNs / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = floorNs > 0 ? barNs / floorNs : 0;
    state.counters["rows"] = double(settings().rowCount());
}

// The settings part of saveAll: every option and every item, one transaction.
void BM_SaveSettings500Items(benchmark::State &state)
{
    // Fetched before compare starts its clock, so building the 500 items is not timed.
    Settings500 &s = settings();
    compare(state, [] {}, [] { saveAll(FALSE, FALSE); }, [&] { s.floorInsert(); });
}
BENCHMARK(BM_SaveSettings500Items)->UseManualTime()->Unit(benchmark::kMillisecond);

// The load of start-up: every option and the 500 items made on a fresh bar.
void BM_LoadSettings500Items(benchmark::State &state)
{
    Settings500 &s = settings();
    // The fresh state lets each load start from an empty bar instead of adding to the items of the
    // previous round.
    compare(state, [&] { s.fresh(); }, [] { loadSettings(); },
            [&] { benchmark::DoNotOptimize(s.floorRead()); });
}
BENCHMARK(BM_LoadSettings500Items)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

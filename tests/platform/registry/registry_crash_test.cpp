// A save that is killed half-way, two instances saving at once, and settings files that are
// not databases. The writing instance is this test program started again with
// QD_REGISTRY_CHILD set: it runs childMain() before any test and never returns to them.
#include "platform/registry/registry.h"
#include "platform/registry/registry_key.h"
#include "platform/registry/registry_transaction.h"
#include "tests/platform/registry/registry_test_util.h"
#include "tests/support/temp_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform;
using namespace regtest;

namespace {

// Three tests kill, finish or overlap a large save; the other three give the registry code files
// it cannot use. For the save tests the fixture commits 300 old values, then starts a second
// process that replaces them and adds 6000 more in one transaction, pausing at item 3000. The
// child prints "half", and the parent either kills it or sends "commit" and waits for "done".
// generation() then accepts only the complete old or the complete new contents. The bad-file tests
// put a file in place before opening the settings key, then check where its bytes end up and what
// is reported.
constexpr int kOldValues = 300;
constexpr int kNewValues = 6000;
// Large enough that the half-written transaction no longer fits the page cache and reaches the
// database file before the kill.
const QByteArray kPayload(1024, 'n');

// The index is part of the data, as in "old-7", so a value restored under the wrong name is
// noticed too. No result can equal "replaced", which keeps the two counts in generation() apart.
QByteArray oldData(int i) { return QByteArray("old-") + QByteArray::number(i); }

// The child: one transaction writing kNewValues values and replacing every old one; it stops
// half-way to say "half" and waits for a line: "commit" finishes and commits.
int childMain()
{
    RegistryTransaction save;
    if (!save.active()) {
        std::printf("no transaction\n");
        return 3;
    }
    RegistryKey settings;
    if (settings.create(HKEY_CURRENT_USER, kSettings, "QOR") != ERROR_SUCCESS)
        return 4;
    for (int i = 0; i < kOldValues; ++i)
        if (setRaw(settings, QString("Old%1").arg(i), REG_SZ, "replaced") != ERROR_SUCCESS)
            return 5;
    for (int i = 0; i < kNewValues; ++i) {
        if (i == kNewValues / 2) {
            std::printf("half\n");
            // Standard output is a pipe here and therefore buffered. Without the flush the parent
            // would wait for "half" while this process waits for its answer.
            std::fflush(stdout);
            std::string line;
            if (!std::getline(std::cin, line) || line != "commit")
                return 6;
        }
        RegistryKey item;
        // Values go round 50 subkeys: New0, New50 and New100 all land in APP0, 120 values in each
        // by the end. generation() looks them up by the same i % 50, so the two must change
        // together.
        if (item.create(settings, QString("APP%1").arg(i % 50), "QOR") != ERROR_SUCCESS
            || setRaw(item, QString("New%1").arg(i), REG_BINARY, kPayload) != ERROR_SUCCESS)
            return 7;
    }
    if (save.commit() != ERROR_SUCCESS)
        return 8;
    std::printf("done\n");
    // The process leaves through std::_Exit, which need not flush stdio, so "done" has to be
    // pushed out here.
    std::fflush(stdout);
    return 0;
}

// Initialising this constant runs the child before main(). It must stay below kPayload: objects in
// one source file are constructed in order of definition, and childMain() needs the payload ready.
const bool kIsChild = [] {
    if (std::getenv("QD_REGISTRY_CHILD"))
        std::_Exit(childMain());
    return false;
}();

class RegistryCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearRegistryProblems();
        RegistryKey settings;
        ASSERT_EQ(settings.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
        RegistryTransaction save;
        for (int i = 0; i < kOldValues; ++i)
            ASSERT_EQ(setRaw(settings, QString("Old%1").arg(i), REG_SZ, oldData(i)), ERROR_SUCCESS);
        ASSERT_EQ(save.commit(), ERROR_SUCCESS);
    }

    // On return the child has replaced the old values, written New0 to New2999 and is blocked on
    // its input with the transaction still open.
    void startChild()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QD_REGISTRY_CHILD", "1");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(waitFor("half"));
    }

    // Output is collected across reads because a pipe may deliver a word in pieces. The 60 seconds
    // apply to each wait, not to the whole call, and a child that ends without saying the word
    // also gives false.
    bool waitFor(const QByteArray &word)
    {
        QByteArray out;
        while (!out.contains(word)) {
            if (!child.waitForReadyRead(60000))
                return false;
            out += child.readAllStandardOutput();
        }
        return true;
    }

    // Whether every value of the settings key is all old (0) or all new (1); -1 for a mixture.
    int generation()
    {
        RegistryKey settings;
        EXPECT_EQ(settings.open(HKEY_CURRENT_USER, kSettings), ERROR_SUCCESS);
        int oldOnes = 0, replaced = 0;
        for (int i = 0; i < kOldValues; ++i) {
            const Read r = readRaw(settings, QString("Old%1").arg(i));
            EXPECT_EQ(r.rc, ERROR_SUCCESS) << i;
            oldOnes += r.bytes == oldData(i);
            replaced += r.bytes == "replaced";
        }
        DWORD subKeys = 0;
        EXPECT_EQ(RegQueryInfoKey(settings, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        int newOnes = 0;
        for (int i = 0; i < kNewValues; ++i) {
            RegistryKey item;
            if (item.open(settings, QString("APP%1").arg(i % 50)) == ERROR_SUCCESS)
                newOnes += readRaw(item, QString("New%1").arg(i)).bytes == kPayload;
        }
        // The old state counts as 300, 0, 0, 0 and the new one as 0, 300, 50, 6000. A single
        // leaked write, say 299 and 1, matches neither and fails the test. Values with other names
        // are not counted, so "SecondInstance" does not disturb the result.
        if (oldOnes == kOldValues && replaced == 0 && subKeys == 0 && newOnes == 0)
            return 0;
        if (oldOnes == 0 && replaced == kOldValues && subKeys == 50 && newOnes == kNewValues)
            return 1;
        ADD_FAILURE() << "old " << oldOnes << " replaced " << replaced << " subkeys " << subKeys
                      << " new " << newOnes;
        return -1;
    }

    // Declared before the process so that it is destroyed after it: QProcess kills a child still
    // running and waits for it before the temporary environment goes.
    TempEnv env;
    QProcess child;
};

TEST_F(RegistryCrash, AKillDuringASaveLeavesThePreviousContents)
{
    startChild();
    const qint64 before = QFileInfo(userHivePath()).size();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // The interrupted save had already reached the files on disk.
    EXPECT_TRUE(QFileInfo::exists(userHivePath() + "-journal"));
    EXPECT_GT(before, 0);
    // This read makes SQLite roll the unfinished transaction back from the journal, which also
    // removes the journal. The check that the journal exists therefore has to come first.
    EXPECT_EQ(generation(), 0);
    EXPECT_TRUE(registryProblems().isEmpty()) << registryProblems().join("\n").toStdString();
}

TEST_F(RegistryCrash, AFinishedSaveIsThereWhole)
{
    startChild();
    child.write("commit\n");
    ASSERT_TRUE(waitFor("done"));
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(generation(), 1);
}

TEST_F(RegistryCrash, ASecondInstanceWaitsForTheSaveInProgress)
{
    startChild();
    // While the child holds its save open, ours has to wait for it.
    std::atomic<bool> started{false};
    LONG ours = -1;
    std::thread other([&] {
        RegistryTransaction save;
        // Set only once the constructor above has returned, so a value still false after the pause
        // below means this thread has not got its transaction yet.
        started = true;
        RegistryKey settings;
        LONG rc = settings.create(HKEY_CURRENT_USER, kSettings, "QOR");
        if (rc == ERROR_SUCCESS)
            rc = setText(settings, "SecondInstance", "after");
        ours = rc == ERROR_SUCCESS ? save.commit() : rc;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(started.load());
    child.write("commit\n");
    ASSERT_TRUE(waitFor("done"));
    // Joining is possible only after the child was told to commit, since the thread waits for that
    // transaction. The join also makes the plain variable ours ready to read.
    other.join();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(ours, ERROR_SUCCESS);
    EXPECT_EQ(generation(), 1);
    RegistryKey settings;
    ASSERT_EQ(settings.open(HKEY_CURRENT_USER, kSettings), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(settings, "SecondInstance").bytes, "after");
}

// The maker receives the test's environment so that it can create files there; an empty result
// means the sample could not be made.
struct BadFile {
    const char *what;
    std::function<QByteArray(const TempEnv &)> bytes;
};

// A real settings database, cut short.
QByteArray truncatedDatabase(const TempEnv &)
{
    QByteArray whole;
    {
        // A nested environment gives the sample a database path of its own. The caller's path must
        // be in force again after this block, which the test checks against userHivePath().
        TempEnv scratch;
        RegistryKey settings;
        EXPECT_EQ(settings.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
        RegistryTransaction save;
        // 2000 values of 200 bytes make at least 400,000 bytes, so a third of the file keeps the
        // SQLite header but lacks many of the pages it refers to.
        for (int i = 0; i < 2000; ++i)
            EXPECT_EQ(setRaw(settings, QString("V%1").arg(i), REG_BINARY, QByteArray(200, 'v')), ERROR_SUCCESS);
        EXPECT_EQ(save.commit(), ERROR_SUCCESS);
        settings.close();
        whole = fileBytes(userHivePath());
    }
    return whole.left(whole.size() / 3);
}

// Another program's SQLite database.
QByteArray foreignDatabase(const TempEnv &env)
{
    const QString path = env.root() + "/foreign.db";
    sqlite3 *db = nullptr;
    bool made = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                            "INSERT INTO notes(text) VALUES('x');", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed after a failure as well, because sqlite3_open normally hands out a handle even then;
    // closing null does nothing.
    sqlite3_close(db);
    return made ? fileBytes(path) : QByteArray();
}

TEST(RegistryBadDatabase, IsKeptAsideReportedAndReplaced)
{
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i)
        garbage.append(char((i * 7919) % 251));
    const BadFile cases[] = {
        {"garbage bytes", [&](const TempEnv &) { return garbage; }},
        {"a text file", [](const TempEnv &) { return QByteArray("REGEDIT4\n[HKEY_CURRENT_USER]\n"); }},
        {"a truncated database", truncatedDatabase},
        {"another program's database", foreignDatabase},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.what);
        // A new environment for each case means no earlier ".corrupt" file exists, so the copy
        // gets the name without a number.
        TempEnv env;
        clearRegistryProblems();
        const QByteArray bytes = c.bytes(env);
        if (bytes.isEmpty()) {
            ADD_FAILURE() << "no sample bytes";
            continue;
        }
        const QString path = env.writeFile("config/qordock/registry.db", bytes);
        ASSERT_EQ(path, userHivePath());

        RegistryKey settings;
        // The error is that of a missing key, not of a damaged file: by the time the key is looked
        // up, an empty database has taken the bad one's place.
        EXPECT_EQ(settings.open(HKEY_CURRENT_USER, kSettings), ERROR_FILE_NOT_FOUND);
        const QStringList problems = registryProblems();
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].contains(path)) << problems[0].toStdString();
        EXPECT_TRUE(problems[0].contains(path + ".corrupt")) << problems[0].toStdString();
        EXPECT_EQ(fileBytes(path + ".corrupt"), bytes);

        // The new database works and outlives a reopening.
        ASSERT_EQ(settings.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
        EXPECT_EQ(setText(settings, "Name", "fresh"), ERROR_SUCCESS);
        EXPECT_EQ(readRaw(settings, "Name").bytes, "fresh");
        EXPECT_EQ(registryProblems().size(), 1);
    }
}

TEST(RegistryBadDatabase, AnEarlierCopyAsideIsNotOverwritten)
{
    TempEnv env;
    clearRegistryProblems();
    const QString path = env.writeFile("config/qordock/registry.db", "second bad file");
    env.writeFile("config/qordock/registry.db.corrupt", "first bad file");
    RegistryKey settings;
    EXPECT_EQ(settings.open(HKEY_CURRENT_USER, kSettings), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(fileBytes(path + ".corrupt"), "first bad file");
    // With ".corrupt" taken, the copy gets a number instead, and the report has to give that name.
    EXPECT_EQ(fileBytes(path + ".corrupt.1"), "second bad file");
    ASSERT_EQ(registryProblems().size(), 1);
    EXPECT_TRUE(registryProblems()[0].contains(".corrupt.1"));
}

TEST(RegistryBadDatabase, AnUnusableFolderFailsEveryCallAndSaysSo)
{
    TempEnv env;
    clearRegistryProblems();
    // The hive's folder is taken by a file.
    env.writeFile("config/qordock", "not a folder");
    RegistryKey settings;
    EXPECT_EQ(settings.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_CANTOPEN);
    RegistryTransaction save;
    EXPECT_FALSE(save.active());
    // A caller that never asks active() still learns of the failure from commit().
    EXPECT_NE(save.commit(), ERROR_SUCCESS);
    // The failed create, transaction and commit together leave one report, not one each.
    ASSERT_EQ(registryProblems().size(), 1);
    EXPECT_TRUE(registryProblems()[0].contains("registry.db")) << registryProblems()[0].toStdString();
    EXPECT_EQ(fileBytes(env.root() + "/config/qordock"), "not a folder");
}

}  // namespace

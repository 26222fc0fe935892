#include "platform/registry/registry.h"
#include "platform/registry/registry_hives.h"
#include "platform/registry/registry_key.h"
#include "platform/registry/registry_locations.h"
#include "platform/registry/registry_transaction.h"
#include "platform/registry/user_hive.h"
#include "tests/platform/registry/registry_test_util.h"
#include "tests/support/temp_env.h"

#include <QFileInfo>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace platform;
using namespace regtest;

namespace {

class RegistryValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearRegistryProblems();
        ASSERT_EQ(key.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
    }
    TempEnv env;
    RegistryKey key;
};

TEST_F(RegistryValues, ValueNamesMatchWithoutRegardToCaseAndKeepTheirSpelling)
{
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueEx(key, "IsTopMost", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), 4), ERROR_SUCCESS);
    ASSERT_EQ(setRaw(key, "PopupRect", REG_BINARY, QByteArray(16, '\x07')), ERROR_SUCCESS);

    DWORD value = 0, size = 4, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "IsTopmost", nullptr, &type, reinterpret_cast<BYTE *>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(readRaw(key, "POPUPRECT").bytes, QByteArray(16, '\x07'));

    // Writing under another spelling replaces the data but keeps the first spelling.
    const DWORD zero = 0;
    ASSERT_EQ(RegSetValueEx(key, "ISTOPMOST", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&zero), 4), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(values, 2u);
    QString name;
    ASSERT_EQ(RegEnumValue(key, 0, &name, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(name, "IsTopMost");
    EXPECT_EQ(readRaw(key, "istopmost").bytes, QByteArray(4, '\0'));

    // Key names too.
    RegistryKey again;
    EXPECT_EQ(again.open(HKEY_CURRENT_USER, kSettings.toUpper()), ERROR_SUCCESS);
}

// A read inside a read transaction is answered from the key's values read once; it must match
// names exactly as the database's folded names do outside one, accented letters included.
TEST_F(RegistryValues, NamesMatchAlikeInsideAndOutsideAReadTransaction)
{
    struct Case {
        const char *stored;
        const char *asked;
        bool found;
    };
    const Case cases[] = {
        {"IconPath", "ICONPATH", true},       {"IconPath", "iconpath", true},
        {"IconPath", "IconPat", false},       {"IconPath", "IconPaths", false},
        {"Äpfel", "äPFEL", true},             {"Ωmega", "ωMEGA", true},
        {"Straße", "STRASSE", false},         {"Name1", "NAME1", true},
        {"Kelvin", "\u212Aelvin", true},      {"A", "", false},
    };
    for (const Case &c : cases) {
        RegistryKey k;
        ASSERT_EQ(k.create(key, QString::fromUtf8(c.stored) + "-key", ""), ERROR_SUCCESS);
        ASSERT_EQ(setText(k, QString::fromUtf8(c.stored), "data"), ERROR_SUCCESS);
        const LONG expected = c.found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        EXPECT_EQ(readRaw(k, QString::fromUtf8(c.asked)).rc, expected) << c.stored << " / " << c.asked;
        RegistryReadTransaction read;
        EXPECT_EQ(readRaw(k, QString::fromUtf8(c.asked)).rc, expected)
            << c.stored << " / " << c.asked << " in a read transaction";
    }
}

// A read of N bytes fills min(N, stored) bytes and leaves the rest of the destination alone.
TEST_F(RegistryValues, ShortDwordsFillOnlyTheirBytes)
{
    struct Case {
        QByteArray stored;
        DWORD room;
        LONG rc;
        DWORD reportedSize;
        std::array<uint8_t, 4> after;
    };
    const Case cases[] = {
        {QByteArray("\x03", 1), 4, ERROR_SUCCESS, 1, {0x03, 0xAA, 0xAA, 0xAA}},
        {QByteArray("\x34\x12", 2), 4, ERROR_SUCCESS, 2, {0x34, 0x12, 0xAA, 0xAA}},
        {QByteArray("\x78\x56\x34\x12", 4), 4, ERROR_SUCCESS, 4, {0x78, 0x56, 0x34, 0x12}},
        // Asking for fewer bytes than stored: the low bytes arrive, and the caller learns the size.
        {QByteArray("\x78\x56\x34\x12", 4), 1, ERROR_MORE_DATA, 4, {0x78, 0xAA, 0xAA, 0xAA}},
        {QByteArray("\x78\x56\x34\x12", 2), 2, ERROR_SUCCESS, 2, {0x78, 0x56, 0xAA, 0xAA}},
        {QByteArray(), 4, ERROR_SUCCESS, 0, {0xAA, 0xAA, 0xAA, 0xAA}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toHex().toStdString() + " room " + std::to_string(c.room));
        ASSERT_EQ(setRaw(key, "DateFormat", REG_DWORD, c.stored), ERROR_SUCCESS);
        std::array<uint8_t, 4> dest;
        dest.fill(0xAA);
        DWORD size = c.room, type = 0;
        EXPECT_EQ(RegQueryValueEx(key, "dateformat", nullptr, &type, dest.data(), &size), c.rc);
        EXPECT_EQ(size, c.reportedSize);
        EXPECT_EQ(type, REG_DWORD);
        EXPECT_EQ(dest, c.after);
    }
}

TEST_F(RegistryValues, BinaryAndTextKeepTheirExactByteCounts)
{
    LOGFONT font;
    font.lfHeight = -11;
    font.lfWeight = FW_BOLD;
    std::strcpy(font.lfFaceName, "MS Sans Serif");
    ASSERT_EQ(RegSetValueEx(key, "TitleFont", 0, REG_BINARY, reinterpret_cast<const BYTE *>(&font), sizeof font), ERROR_SUCCESS);
    LOGFONT back;
    DWORD size = sizeof back;
    ASSERT_EQ(RegQueryValueEx(key, "titlefont", nullptr, nullptr, reinterpret_cast<BYTE *>(&back), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 60u);
    EXPECT_EQ(back, font);

    // Text is stored without a terminating zero, and read back with exactly its length.
    ASSERT_EQ(setText(key, "HotText", "Ctrl+Alt+Q"), ERROR_SUCCESS);
    char buffer[500];
    std::memset(buffer, '#', sizeof buffer);
    size = 500;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "HotText", nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(QByteArray(buffer, 11), QByteArray("Ctrl+Alt+Q#"));

    // A text longer than the buffer cannot be read whole.
    ASSERT_EQ(setRaw(key, "Background", REG_SZ, QByteArray(501, 'x')), ERROR_SUCCESS);
    size = 500;
    EXPECT_EQ(RegQueryValueEx(key, "Background", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 501u);

    // An empty text and a value with the empty name.
    ASSERT_EQ(setText(key, "MainGroupName", ""), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, "", "default"), ERROR_SUCCESS);
    Read empty = readRaw(key, "MainGroupName");
    EXPECT_EQ(empty.rc, ERROR_SUCCESS);
    EXPECT_EQ(empty.bytes.size(), 0);
    EXPECT_EQ(readRaw(key, "").bytes, "default");

    // The bytes are in the database, not only in this process.
    QString problem;
    auto fresh = UserHive::open(userHivePath(), &problem);
    ASSERT_TRUE(fresh->usable()) << problem.toStdString();
    Hive::KeyId id = fresh->rootKey();
    for (const QString &part : kSettings.split('\\'))
        ASSERT_EQ(fresh->findKey(id, part, &id), ERROR_SUCCESS);
    HiveValue stored;
    ASSERT_EQ(fresh->getValue(id, "HOTTEXT", &stored), ERROR_SUCCESS);
    EXPECT_EQ(stored.name, "HotText");
    EXPECT_EQ(stored.data, "Ctrl+Alt+Q");
    ASSERT_EQ(fresh->getValue(id, "TitleFont", &stored), ERROR_SUCCESS);
    EXPECT_EQ(stored.data.size(), 60);
}

TEST_F(RegistryValues, SubkeysAreEnumeratedInOrderAndKeepTheirClass)
{
    for (int i = 0; i < 12; ++i) {
        RegistryKey item;
        DWORD disposition = 0;
        ASSERT_EQ(item.create(key, QString("APP%1").arg(i), "QOR", KEY_ALL_ACCESS, &disposition), ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
        ASSERT_EQ(setText(item, "TheApp", QString("prog%1").arg(i)), ERROR_SUCCESS);
    }
    RegistryKey other;
    ASSERT_EQ(other.create(key, "Plain", ""), ERROR_SUCCESS);

    DWORD subKeys = 0, maxLen = 0;
    QString cls;
    ASSERT_EQ(RegQueryInfoKey(key, &cls, &subKeys, &maxLen, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(cls, "QOR");
    EXPECT_EQ(subKeys, 13u);
    EXPECT_EQ(maxLen, 5u);

    QStringList names;
    for (DWORD i = 0;; ++i) {
        QString name, className;
        const LONG rc = RegEnumKeyEx(key, i, &name, &className);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(className, name == "Plain" ? "" : "QOR") << name.toStdString();
        names << name;
        RegistryKey child;
        ASSERT_EQ(child.open(key, name), ERROR_SUCCESS);
        if (name != "Plain") {
            EXPECT_EQ(readRaw(child, "theapp").bytes, "prog" + name.mid(3).toUtf8());
        }
    }
    EXPECT_EQ(names.size(), 13);
    EXPECT_EQ(names.first(), "APP0");
    EXPECT_EQ(names[10], "APP10");
    EXPECT_EQ(names.last(), "Plain");

    // Opening an existing key again says so and leaves its class alone.
    RegistryKey same;
    DWORD disposition = 0;
    ASSERT_EQ(same.create(key, "app3", "OTHER", KEY_ALL_ACCESS, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(RegQueryInfoKey(same, &cls, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(cls, "QOR");

    // Deep paths create every missing key with the class.
    RegistryKey deep;
    ASSERT_EQ(deep.create(HKEY_CURRENT_USER, "Software\\A\\B\\C", "QOR"), ERROR_SUCCESS);
    RegistryKey middle;
    ASSERT_EQ(middle.open(HKEY_CURRENT_USER, "Software\\a\\b"), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryInfoKey(middle, &cls, &subKeys, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(cls, "QOR");
    EXPECT_EQ(subKeys, 1u);
}

// Walking index 0, 1, 2 ... inside a read transaction continues from the last key found;
// what it finds must stay what the index names, also when keys come and go on the way, and
// for keys of two parents walked in turn.
TEST_F(RegistryValues, EnumeratingInsideAReadTransactionFollowsChanges)
{
    RegistryKey a, b;
    ASSERT_EQ(a.create(key, "A", ""), ERROR_SUCCESS);
    ASSERT_EQ(b.create(key, "B", ""), ERROR_SUCCESS);
    for (int i = 0; i < 6; ++i) {
        RegistryKey child;
        ASSERT_EQ(child.create(a, QString("a%1").arg(i), ""), ERROR_SUCCESS);
        ASSERT_EQ(child.create(b, QString("b%1").arg(i), ""), ERROR_SUCCESS);
    }
    const auto nameAt = [](HKEY parent, DWORD index) {
        QString name;
        const LONG rc = RegEnumKeyEx(parent, index, &name, nullptr);
        return rc == ERROR_SUCCESS ? name : QString("rc %1").arg(rc);
    };

    RegistryReadTransaction read;
    EXPECT_EQ(nameAt(a, 0), "a0");
    EXPECT_EQ(nameAt(a, 1), "a1");
    EXPECT_EQ(nameAt(b, 2), "b2");   // another parent in between
    EXPECT_EQ(nameAt(a, 2), "a2");
    EXPECT_EQ(nameAt(a, 3), "a3");
    ASSERT_EQ(RegDeleteKey(a, "a0"), ERROR_SUCCESS);
    EXPECT_EQ(nameAt(a, 4), "a5");   // a1 a2 a3 a4 a5: index 4 is now a5
    RegistryKey late;
    ASSERT_EQ(late.create(a, "a6", ""), ERROR_SUCCESS);
    EXPECT_EQ(nameAt(a, 5), "a6");
    EXPECT_EQ(nameAt(a, 6), QString("rc %1").arg(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(nameAt(a, 1), "a2");   // going back starts afresh
    EXPECT_EQ(nameAt(a, 2), "a3");
}

// Inside a read transaction a key's values are read once; what a read finds must still follow
// every write, whatever key it went to, and names still match without regard to case.
TEST_F(RegistryValues, OpeningKeysInsideAReadTransactionFollowsChanges)
{
    RegistryKey parent;
    ASSERT_EQ(parent.create(key, "Items", ""), ERROR_SUCCESS);
    for (int i = 0; i < 4; ++i) {
        RegistryKey child;
        ASSERT_EQ(child.create(parent, QString("APP%1").arg(i), ""), ERROR_SUCCESS);
    }
    const auto opens = [&](const QString &name) {
        RegistryKey k;
        return k.open(parent, name);
    };

    RegistryReadTransaction read;
    EXPECT_EQ(opens("APP0"), ERROR_SUCCESS);
    EXPECT_EQ(opens("app3"), ERROR_SUCCESS);
    EXPECT_EQ(opens("APP4"), ERROR_FILE_NOT_FOUND);
    RegistryKey made;
    ASSERT_EQ(made.create(parent, "APP4", ""), ERROR_SUCCESS);
    EXPECT_EQ(opens("App4"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKey(parent, "APP1"), ERROR_SUCCESS);
    EXPECT_EQ(opens("APP1"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opens("APP2"), ERROR_SUCCESS);
    // A key whose own key has gone is told apart from one that is only missing.
    RegistryKey inner;
    ASSERT_EQ(inner.create(key, "Gone", ""), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKey(key, "Gone"), ERROR_SUCCESS);
    RegistryKey k;
    EXPECT_EQ(k.open(inner, "Anything"), ERROR_KEY_DELETED);
}

TEST_F(RegistryValues, ReadsInsideAReadTransactionFollowWrites)
{
    RegistryKey a, b;
    ASSERT_EQ(a.create(key, "A", ""), ERROR_SUCCESS);
    ASSERT_EQ(b.create(key, "B", ""), ERROR_SUCCESS);
    ASSERT_EQ(setText(a, "Name", "first"), ERROR_SUCCESS);
    ASSERT_EQ(setText(b, "Name", "other"), ERROR_SUCCESS);

    RegistryReadTransaction read;
    EXPECT_EQ(readRaw(a, "NAME").bytes, "first");
    EXPECT_EQ(readRaw(b, "name").bytes, "other");
    EXPECT_EQ(readRaw(a, "Missing").rc, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(setText(a, "Name", "second"), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(a, "Name").bytes, "second");
    ASSERT_EQ(setText(a, "Missing", "now here"), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(a, "missing").bytes, "now here");
    ASSERT_EQ(RegDeleteValue(a, "Name"), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(a, "Name").rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readRaw(b, "Name").bytes, "other");
    ASSERT_EQ(RegDeleteKey(key, "B"), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(b, "Name").rc, ERROR_KEY_DELETED);
}

// A load reads many keys in one transaction, and from the third key on every key's values come
// from one read of them all: the answers are those of reads outside a transaction, and a write
// in between is seen.
TEST_F(RegistryValues, ManyKeysReadInOneTransactionGiveTheAnswersOfSingleReads)
{
    const int kKeys = 6;
    std::vector<RegistryKey> keys(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_EQ(keys[i].create(key, QString("APP%1").arg(i), ""), ERROR_SUCCESS);
        for (int v = 0; v <= i; ++v)
            ASSERT_EQ(setText(keys[i], QString("Value%1").arg(v), QString("%1.%2").arg(i).arg(v)),
                      ERROR_SUCCESS);
    }
    RegistryKey empty;
    ASSERT_EQ(empty.create(key, "Empty", ""), ERROR_SUCCESS);

    const auto readAll = [&] {
        std::vector<std::pair<LONG, QByteArray>> answers;
        for (int i = 0; i < kKeys; ++i)
            for (int v = 0; v <= kKeys; ++v) {
                const auto r = readRaw(keys[i], QString("VALUE%1").arg(v));
                answers.emplace_back(r.rc, r.bytes);
            }
        const auto none = readRaw(empty, "Value0");
        answers.emplace_back(none.rc, none.bytes);
        return answers;
    };
    const auto outside = readAll();
    EXPECT_EQ(outside[0], std::make_pair(LONG(ERROR_SUCCESS), QByteArray("0.0")));
    EXPECT_EQ(outside[1].first, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(outside.back().first, ERROR_FILE_NOT_FOUND);

    RegistryReadTransaction read;
    EXPECT_EQ(readAll(), outside);
    ASSERT_EQ(setText(keys[4], "Value9", "new"), ERROR_SUCCESS);
    EXPECT_EQ(readAll(), outside);
    EXPECT_EQ(readRaw(keys[4], "value9").bytes, "new");
    ASSERT_EQ(RegDeleteKey(key, "Empty"), ERROR_SUCCESS);
    for (int i = 0; i < kKeys; ++i)
        readRaw(keys[i], "Value0");
    EXPECT_EQ(readRaw(empty, "Value0").rc, ERROR_KEY_DELETED);
}

// Gives every value called "Name" the new data, through a connection other than the registry's.
void renameEverythingElsewhere(const char *data)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(userHiveLocation()).constData(), &other), SQLITE_OK);
    const QByteArray sql = QByteArray("UPDATE key_values SET data = CAST('") + data +
                           "' AS BLOB) WHERE folded = 'name'";
    EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

// The start-up reads the settings ahead on a thread of its own. The next read transaction
// answers from that read only while the file is as it was then: a commit by another connection
// or a write of our own in between is seen.
TEST_F(RegistryValues, SettingsReadAheadAreUsedOnlyWhileNothingHasChanged)
{
    std::vector<RegistryKey> keys(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(keys[i].create(key, QString("APP%1").arg(i), ""), ERROR_SUCCESS);
        ASSERT_EQ(setText(keys[i], "Name", QString("item %1").arg(i)), ERROR_SUCCESS);
    }
    const auto namesRead = [&] {
        RegistryReadTransaction read;
        std::vector<QByteArray> names;
        for (RegistryKey &k : keys)
            names.push_back(readRaw(k, "NAME").bytes);
        EXPECT_EQ(readRaw(keys[0], "Missing").rc, ERROR_FILE_NOT_FOUND);
        return names;
    };
    const std::vector<QByteArray> first = {"item 0", "item 1", "item 2"};

    std::thread([] { preloadUserSettings(); }).join();
    EXPECT_EQ(namesRead(), first);

    preloadUserSettings();
    renameEverythingElsewhere("renamed");
    EXPECT_EQ(namesRead(), std::vector<QByteArray>(3, "renamed"));

    preloadUserSettings();
    ASSERT_EQ(setText(keys[1], "Name", "mine"), ERROR_SUCCESS);
    EXPECT_EQ(namesRead(), (std::vector<QByteArray>{"renamed", "mine", "renamed"}));
}

// Everything is read ahead through a connection of its own while the registry stays free:
// what was read is used only when nothing was written, by this connection or another one,
// from the ticket on.
TEST_F(RegistryValues, SettingsReadAheadWhileOthersWriteAreNotUsed)
{
    std::vector<RegistryKey> keys(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(keys[i].create(key, QString("APP%1").arg(i), ""), ERROR_SUCCESS);
    const auto namesRead = [&] {
        RegistryReadTransaction read;
        std::vector<QByteArray> names;
        for (RegistryKey &k : keys)
            names.push_back(readRaw(k, "NAME").bytes);
        return names;
    };
    const auto writeElsewhere = [] { renameEverythingElsewhere("elsewhere"); };
    const auto writeHere = [&] { ASSERT_EQ(setText(keys[1], "Name", "here"), ERROR_SUCCESS); };
    const auto nothing = [] {};
    const std::vector<QByteArray> elsewhere(3, "elsewhere");
    struct Case {
        const char *what;
        std::function<void()> beforeReading, beforeTaking;
        std::vector<QByteArray> expected;
    } cases[] = {
        {"nothing written", nothing, nothing, {"item 0", "item 1", "item 2"}},
        {"written here before the reading", writeHere, nothing, {"item 0", "here", "item 2"}},
        {"written here after the reading", nothing, writeHere, {"item 0", "here", "item 2"}},
        {"written elsewhere before the reading", writeElsewhere, nothing, elsewhere},
        {"written elsewhere after the reading", nothing, writeElsewhere, elsewhere},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(setText(keys[i], "Name", QString("item %1").arg(i)), ERROR_SUCCESS);
        std::shared_ptr<UserHive> user = RegistryHives::instance().userHive();
        UserHive::PreloadTicket ticket;
        {
            std::lock_guard lock(RegistryHives::instance().mutex());
            ticket = user->preloadTicket();
        }
        ASSERT_TRUE(ticket.valid);
        c.beforeReading();
        UserHive::ValuesByKey values;
        UserHive::ChildrenByParent children;
        ASSERT_TRUE(UserHive::readEveryValue(user->path(), &values, &children));
        c.beforeTaking();
        {
            std::lock_guard lock(RegistryHives::instance().mutex());
            user->takePreload(ticket, std::move(values), std::move(children));
        }
        EXPECT_EQ(namesRead(), c.expected);
    }
}

// The subkeys read ahead with the settings answer the next read transaction's listings and
// openings exactly as the file does: each key's subkeys in the order they were made, with their
// classes, names in any case, keys without subkeys, and a subkey made after the read-ahead.
TEST_F(RegistryValues, SubkeysReadAheadAnswerAsTheFileDoes)
{
    const QStringList made = {"APP1", "Zeta", "APP0", "Alpha\\Inner", "Alpha\\Inner\\Deepest", "Empty"};
    for (const QString &path : made) {
        RegistryKey k;
        ASSERT_EQ(k.create(key, path, path.startsWith("APP") ? "QOR" : ""), ERROR_SUCCESS);
    }
    const QStringList parents = {"", "Alpha", "ALPHA\\inner", "Empty", "Zeta"};
    const QStringList asked = {"app0", "ZETA", "alpha", "Inner", "deepest", "Missing"};
    const auto answers = [&] {
        QStringList out;
        for (const QString &p : parents) {
            RegistryKey parent;
            const LONG opened = p.isEmpty() ? parent.open(key, "", KEY_READ) : parent.open(key, p, KEY_READ);
            out << QString("open %1: %2").arg(p).arg(opened);
            for (DWORD i = 0; i < 6; ++i) {
                QString name, className;
                const LONG rc = RegEnumKeyEx(parent, i, &name, &className);
                out << QString("%1 %2: %3 %4 %5").arg(p).arg(i).arg(rc).arg(name, className);
            }
            for (const QString &a : asked) {
                RegistryKey child;
                out << QString("%1\\%2: %3").arg(p, a).arg(child.open(parent, a, KEY_READ));
            }
        }
        return out;
    };
    const auto readAhead = [&] {
        preloadUserSettings();
        RegistryReadTransaction read;
        return answers();
    };
    const QStringList outside = answers();
    EXPECT_TRUE(outside.contains("Alpha 0: 0 Inner ")) << outside.join("\n").toStdString();
    EXPECT_EQ(readAhead(), outside);

    RegistryKey later;
    ASSERT_EQ(later.create(key, "Alpha\\Later", "QOR"), ERROR_SUCCESS);
    preloadUserSettings();
    RegistryKey again;
    ASSERT_EQ(again.create(key, "Zeta\\Made", ""), ERROR_SUCCESS);
    {
        RegistryReadTransaction read;
        const QStringList inside = answers();
        EXPECT_TRUE(inside.contains("Alpha 1: 0 Later QOR"));
        EXPECT_TRUE(inside.contains("Zeta 0: 0 Made "));
        EXPECT_EQ(inside, answers());
    }
    EXPECT_EQ(readAhead(), answers());
}

// A read transaction begun while the settings are still being read ahead waits for that read,
// and then answers what the file holds, whatever was written while the read was finishing.
TEST_F(RegistryValues, AReadBegunWhileTheSettingsAreReadAheadWaitsAndAnswersWhatIsStored)
{
    std::vector<RegistryKey> keys(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(keys[i].create(key, QString("APP%1").arg(i), ""), ERROR_SUCCESS);
    const auto writeElsewhere = [] { renameEverythingElsewhere("elsewhere"); };
    const auto writeHere = [&] { ASSERT_EQ(setText(keys[1], "Name", "here"), ERROR_SUCCESS); };
    struct Case {
        const char *what;
        std::function<void()> whileReading;
        std::vector<QByteArray> expected;
    } cases[] = {
        {"nothing written", [] {}, {"item 0", "item 1", "item 2"}},
        {"written here", writeHere, {"item 0", "here", "item 2"}},
        {"written elsewhere", writeElsewhere, std::vector<QByteArray>(3, "elsewhere")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(setText(keys[i], "Name", QString("item %1").arg(i)), ERROR_SUCCESS);
        std::promise<void> read, written;
        std::atomic<bool> handedOver{false};
        setSettingsReadAheadHook([&] {
            read.set_value();
            written.get_future().wait();
            // Long enough for the transaction below to be waiting, when it waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            handedOver = true;
        });
        std::thread reader([] { preloadUserSettings(); });
        read.get_future().wait();
        c.whileReading();
        written.set_value();
        std::vector<QByteArray> names;
        bool waited = false;
        {
            RegistryReadTransaction transaction;
            waited = handedOver;
            for (RegistryKey &k : keys)
                names.push_back(readRaw(k, "NAME").bytes);
        }
        reader.join();
        setSettingsReadAheadHook({});
        EXPECT_TRUE(waited);
        EXPECT_EQ(names, c.expected);
    }
}

// Inside a read transaction the values of a key are found in any order and case.
TEST_F(RegistryValues, ValuesReadInAnyOrderInsideATransactionAreTheirOwn)
{
    RegistryKey k;
    ASSERT_EQ(k.create(key, "Order", ""), ERROR_SUCCESS);
    const std::vector<QString> names = {"First", "Second", "Third", "Fourth"};
    for (const QString &n : names)
        ASSERT_EQ(setText(k, n, n.toLower()), ERROR_SUCCESS);
    const std::vector<std::vector<QString>> orders = {
        {"First", "Second", "Third", "Fourth"},
        {"Fourth", "First"},
        {"THIRD", "second", "first", "fourth"},
        {"Second", "Second", "Missing", "Second"},
        {"Fourth", "Missing", "Fourth", "Third", "First"},
    };
    for (const std::vector<QString> &order : orders) {
        RegistryReadTransaction read;
        for (const QString &n : order) {
            SCOPED_TRACE(n.toStdString());
            const auto got = readRaw(k, n);
            if (n == "Missing") {
                EXPECT_EQ(got.rc, ERROR_FILE_NOT_FOUND);
            } else {
                EXPECT_EQ(got.rc, ERROR_SUCCESS);
                EXPECT_EQ(got.bytes, n.toLower().toUtf8());
            }
        }
    }
}

// A key's values read at once answer as RegQueryValueEx on the key does, for every kind of value
// and every buffer, inside a read transaction and outside; the call fails as RegEnumValue does.
TEST_F(RegistryValues, ValuesReadAtOnceAnswerAsEachReadAlone)
{
    RegistryKey k;
    ASSERT_EQ(k.create(key, "AtOnce", ""), ERROR_SUCCESS);
    ASSERT_EQ(setText(k, "Text", "some text"), ERROR_SUCCESS);
    ASSERT_EQ(setRaw(k, "Dword", REG_DWORD, QByteArray("\x01\x02\x03\x04", 4)), ERROR_SUCCESS);
    ASSERT_EQ(setRaw(k, "Short", REG_DWORD, QByteArray("\x07", 1)), ERROR_SUCCESS);
    ASSERT_EQ(setRaw(k, "Blob", REG_BINARY, QByteArray(16, '\x05')), ERROR_SUCCESS);
    ASSERT_EQ(setRaw(k, "Empty", REG_SZ, QByteArray()), ERROR_SUCCESS);
    const QStringList asked = {"Text", "dword", "SHORT", "Blob", "Empty", "Missing", "text", "Blob"};
    for (const bool inTransaction : {false, true}) {
        std::optional<RegistryReadTransaction> read;
        if (inTransaction)
            read.emplace();
        RegistryKeyValues values;
        ASSERT_EQ(RegQueryValues(k, &values), ERROR_SUCCESS);
        EXPECT_EQ(values.size(), 5u);
        for (const QString &name : asked) {
            for (const int room : {-1, 0, 1, 4, 16, 64}) {   // -1: no buffer, only the size asked
                SCOPED_TRACE((name + (inTransaction ? " in a transaction, " : ", ") +
                              QString::number(room) + " bytes").toStdString());
                DWORD alone = 99, atOnce = 99;
                DWORD aloneSize = room < 0 ? 7 : DWORD(room), atOnceSize = aloneSize;
                QByteArray aloneBytes(64, '\xAA'), atOnceBytes(64, '\xAA');
                const LONG rc = RegQueryValueEx(
                    k, name, nullptr, &alone,
                    room < 0 ? nullptr : reinterpret_cast<BYTE *>(aloneBytes.data()), &aloneSize);
                EXPECT_EQ(values.query(name, &atOnce,
                                       room < 0 ? nullptr : reinterpret_cast<BYTE *>(atOnceBytes.data()),
                                       &atOnceSize),
                          rc);
                EXPECT_EQ(atOnce, alone);
                EXPECT_EQ(atOnceSize, aloneSize);
                EXPECT_EQ(atOnceBytes, aloneBytes);
            }
        }
    }

    RegistryKey setOnly;
    ASSERT_EQ(setOnly.open(key, "AtOnce", KEY_SET_VALUE), ERROR_SUCCESS);
    RegistryKeyValues values;
    EXPECT_EQ(RegQueryValues(setOnly, &values), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValues(reinterpret_cast<HKEY>(uintptr_t(0x1234)), &values), ERROR_INVALID_HANDLE);
    RegistryKey empty;
    ASSERT_EQ(empty.create(key, "NoValues", ""), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValues(empty, &values), ERROR_SUCCESS);
    EXPECT_EQ(values.size(), 0u);
    ASSERT_EQ(RegDeleteKey(key, "NoValues"), ERROR_SUCCESS);
    QString name;
    EXPECT_EQ(RegQueryValues(empty, &values), RegEnumValue(empty, 0, &name, nullptr, nullptr, nullptr));
    EXPECT_NE(RegQueryValues(empty, &values), ERROR_SUCCESS);
}

TEST_F(RegistryValues, MissingThingsAndBadCallsGiveWindowsErrors)
{
    struct OpenCase {
        const char *path;
        LONG rc;
    };
    const OpenCase opens[] = {
        {"Software\\Nowhere", ERROR_FILE_NOT_FOUND},
        {"\\Software", ERROR_BAD_PATHNAME},
        {"Software\\\\QOR", ERROR_BAD_PATHNAME},
        {"Software\\", ERROR_SUCCESS},
        {"", ERROR_SUCCESS},
    };
    for (const OpenCase &c : opens) {
        RegistryKey k;
        EXPECT_EQ(k.open(HKEY_CURRENT_USER, c.path), c.rc) << c.path;
        EXPECT_EQ(k.isOpen(), c.rc == ERROR_SUCCESS) << c.path;
    }
    RegistryKey longName;
    EXPECT_EQ(longName.create(key, QString(256, 'k'), ""), ERROR_INVALID_PARAMETER);

    Read missing = readRaw(key, "NoSuchValue");
    EXPECT_EQ(missing.rc, ERROR_FILE_NOT_FOUND);
    QString name;
    EXPECT_EQ(RegEnumValue(key, 0, &name, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyEx(key, 0, &name, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegSetValueEx(key, "X", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);

    // Handles that are not open are refused, not followed.
    HKEY stale = nullptr;
    ASSERT_EQ(RegOpenKeyEx(key, "", 0, KEY_READ, &stale), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(stale), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(stale), ERROR_INVALID_HANDLE);
    EXPECT_EQ(readRaw(stale, "X").rc, ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    // A key opened for reading cannot be written through.
    RegistryKey reader;
    ASSERT_EQ(reader.open(HKEY_CURRENT_USER, kSettings, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(setText(reader, "X", "y"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readRaw(key, "X").rc, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, DeletingValuesAndKeys)
{
    ASSERT_EQ(setText(key, "RUN0", "a"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "run0"), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(key, "RUN0").rc, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(key, "run0"), ERROR_FILE_NOT_FOUND);

    RegistryKey parent, child;
    ASSERT_EQ(parent.create(key, "APP0", "QOR"), ERROR_SUCCESS);
    ASSERT_EQ(child.create(parent, "Inner", "QOR"), ERROR_SUCCESS);
    ASSERT_EQ(setText(child, "V", "v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(key, "APP0"), ERROR_ACCESS_DENIED);   // still has a subkey
    EXPECT_EQ(RegDeleteKey(key, "app0\\inner"), ERROR_SUCCESS);
    // The open handle now speaks of a key that is gone.
    EXPECT_EQ(readRaw(child, "V").rc, ERROR_KEY_DELETED);
    EXPECT_EQ(setText(child, "V", "w"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(key, "APP0"), ERROR_SUCCESS);
    RegistryKey gone;
    EXPECT_EQ(gone.open(key, "APP0"), ERROR_FILE_NOT_FOUND);

    // A new key of the same name starts empty.
    RegistryKey reborn;
    ASSERT_EQ(reborn.create(key, "APP0\\Inner", "QOR"), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(reborn, "V").rc, ERROR_FILE_NOT_FOUND);
}

TEST(RegistryUserHive, IsMadePrivateWhereTheEnvironmentSays)
{
    TempEnv env;
    EXPECT_EQ(userHivePath(), env.configHome() + "/qordock/registry.db");
    RegistryKey key;
    ASSERT_EQ(key.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(env.configHome() + "/qordock").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(userHivePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Without XDG_CONFIG_HOME (or with a relative one) the hive lives in ~/.config.
    env.set("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(userHivePath(), env.home() + "/.config/qordock/registry.db");
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(userHivePath(), env.home() + "/.config/qordock/registry.db");
    RegistryKey other;
    ASSERT_EQ(other.open(HKEY_CURRENT_USER, kSettings), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(other.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
    EXPECT_TRUE(QFileInfo(env.home() + "/.config/qordock/registry.db").isFile());
}

}  // namespace

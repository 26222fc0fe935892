/*
 * Exercises the two read-only registry roots, HKEY_USERS and HKEY_LOCAL_MACHINE, which are filled
 * from default.reg and machine.reg in the folders of XDG_CONFIG_DIRS. Each test writes such a file
 * into a temporary tree, then goes through the registry calls and compares the answers with the
 * text it wrote. The fixture sets the search path before each test, so files must land under
 * first/qordock or second/qordock to be found. Keys are opened after the file is written, and a
 * changed file is expected to show at the next open.
 */
#include "platform/registry/registry.h"
#include "platform/registry/registry_key.h"
#include "tests/platform/registry/registry_test_util.h"
#include "tests/support/temp_env.h"

#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform;
using namespace regtest;

namespace {

const QString kDefaultKey = ".DEFAULT\\" + kSettings;
const char kWinlogon[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// The marker becomes MainGroupName, so a test can tell which file was read. It is pasted in
// unescaped, so it must hold no quote or backslash. The text is exactly 11 lines long, and the
// malformed-file test relies on that count when it appends a line.
QByteArray defaultReg(const char *marker)
{
    return QByteArray("REGEDIT4\r\n\r\n"
                      "[HKEY_USERS\\.DEFAULT\\Software\\QOR Applications by Corvalen\\QorDock]\r\n"
                      ";class=QOR\r\n"
                      "\"IsTopMost\"=dword:00000001\r\n"
                      "\"DateFormat\"=hex(4):03\r\n"
                      "\"MainGroupName\"=\"")
        + marker + "\"\r\n\r\n"
                   "[HKEY_USERS\\.DEFAULT\\Software\\QOR Applications by Corvalen\\QorDock\\APP0]\r\n"
                   ";class=QOR\r\n"
                   "\"TheApp\"=\"C:\\\\WINDOWS\\\\NOTEPAD.EXE\"\r\n";
}

// The ASSERTs return only from this helper; a caller carries on after a failure. Opening read-only
// is enough to set the time and leaves the contents alone.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QString mainGroupName()
{
    RegistryKey key;
    if (key.open(HKEY_USERS, kDefaultKey, KEY_READ) != ERROR_SUCCESS)
        return "<none>";
    return QString::fromUtf8(readRaw(key, "MainGroupName").bytes);
}

class ReadOnlyHives : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The malformed-file test counts exactly one problem, so none may be left over from an
        // earlier test.
        clearRegistryProblems();
        // Three entries separated by colons: first, a relative path that must be passed over, and
        // second. The order makes first win over second.
        env.set("XDG_CONFIG_DIRS", env.root() + "/first:relative/ignored:" + env.root() + "/second");
    }
    TempEnv env;
};

TEST_F(ReadOnlyHives, TheFirstConfigFolderThatHasTheFileWins)
{
    struct Case {
        bool inFirst;
        bool inSecond;
        const char *expected;
    };
    const Case cases[] = {
        {false, false, "<none>"},
        {false, true, "second"},
        {true, true, "first"},
        {true, false, "first"},
    };
    // The rows run in one process with no reset in between, so going from the second row to the
    // third also checks that a file appearing in an earlier folder takes over at once.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        QFile::remove(env.root() + "/first/qordock/default.reg");
        QFile::remove(env.root() + "/second/qordock/default.reg");
        if (c.inFirst)
            env.writeFile("first/qordock/default.reg", defaultReg("first"));
        if (c.inSecond)
            env.writeFile("second/qordock/default.reg", defaultReg("second"));
        EXPECT_EQ(mainGroupName(), c.expected);
    }
    // Without XDG_CONFIG_DIRS the search is /etc/xdg, which a test machine does not fill with
    // our file; the hive is then simply empty.
    env.unset("XDG_CONFIG_DIRS");
    RegistryKey key;
    EXPECT_EQ(key.open(HKEY_USERS, "QorDockTestKeyThatIsNowhere", KEY_READ), ERROR_FILE_NOT_FOUND);
}

TEST_F(ReadOnlyHives, DefaultSettingsReadLikeTheUsersOwn)
{
    env.writeFile("second/qordock/default.reg", defaultReg("Main"));
    RegistryKey key;
    ASSERT_EQ(key.open(HKEY_USERS, kDefaultKey.toLower(), KEY_READ), ERROR_SUCCESS);
    DWORD topmost = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "IsTopmost", nullptr, nullptr, reinterpret_cast<BYTE *>(&topmost), &size), ERROR_SUCCESS);
    EXPECT_EQ(topmost, 1u);
    // The file gives DateFormat as hex(4):03, a DWORD of a single byte. The 0xAA filling shows
    // what was written: byte 0 becomes 3, the size comes back as 1, and byte 1 must still be 0xAA.
    uint8_t dateFormat[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // The size is room on the way in and stored length on the way out, so it is set again before
    // each read.
    size = 4;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "DateFormat", nullptr, &type, dateFormat, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(dateFormat[0], 3);
    EXPECT_EQ(dateFormat[1], 0xAA);

    QString cls, name;
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKey(key, &cls, &subKeys, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // The class comes from the ";class=QOR" line under the section header.
    EXPECT_EQ(cls, "QOR");
    EXPECT_EQ(subKeys, 1u);
    ASSERT_EQ(RegEnumKeyEx(key, 0, &name, &cls), ERROR_SUCCESS);
    EXPECT_EQ(name, "APP0");
    RegistryKey item;
    ASSERT_EQ(item.open(key, name, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(item, "TheApp").bytes, "C:\\WINDOWS\\NOTEPAD.EXE");
}

// A key of the machine-wide defaults read at once holds what each read alone gives.
TEST_F(ReadOnlyHives, DefaultValuesReadAtOnceAreThoseReadOneByOne)
{
    env.writeFile("second/qordock/default.reg", defaultReg("Main"));
    RegistryKey key;
    ASSERT_EQ(key.open(HKEY_USERS, kDefaultKey, KEY_READ), ERROR_SUCCESS);
    RegistryKeyValues values;
    ASSERT_EQ(RegQueryValues(key, &values), ERROR_SUCCESS);
    // IsTopMost, DateFormat and MainGroupName; TheApp belongs to the subkey APP0 and is not
    // counted.
    EXPECT_EQ(values.size(), 3u);
    for (const char *name : {"MainGroupName", "ISTOPMOST", "DateFormat", "Missing"}) {
        SCOPED_TRACE(name);
        const Read alone = readRaw(key, name);
        DWORD type = 0, size = 0;
        // The first query passes no buffer and only learns the size; the second fills a buffer of
        // that size.
        EXPECT_EQ(values.query(QString::fromLatin1(name), &type, nullptr, &size), alone.rc);
        QByteArray bytes(int(size), '\0');
        EXPECT_EQ(values.query(QString::fromLatin1(name), &type, reinterpret_cast<BYTE *>(bytes.data()), &size), alone.rc);
        if (alone.rc == ERROR_SUCCESS) {
            EXPECT_EQ(type, alone.type);
            EXPECT_EQ(bytes, alone.bytes);
        }
    }
}

TEST_F(ReadOnlyHives, WritesAreRefusedAndTheFileIsNeverTouched)
{
    const QString path = env.writeFile("second/qordock/default.reg", defaultReg("Main"));
    // A fixed time in the past, so that any rewrite of the file would show as a newer one.
    setModified(path, QDateTime::fromSecsSinceEpoch(1000000000));
    const QByteArray before = fileBytes(path);

    RegistryKey key;
    EXPECT_EQ(key.create(HKEY_USERS, kDefaultKey, "QOR", KEY_ALL_ACCESS), ERROR_ACCESS_DENIED);
    // Read access alone does not help here: APP9 does not exist, so creating it would add a key.
    EXPECT_EQ(key.create(HKEY_USERS, kDefaultKey + "\\APP9", "QOR", KEY_READ), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key.open(HKEY_USERS, kDefaultKey, KEY_ALL_ACCESS), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key.open(HKEY_USERS, kDefaultKey, KEY_WRITE), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(key.isOpen());

    // Existing keys may still be "created" for reading, as Windows allows.
    DWORD disposition = 0;
    ASSERT_EQ(key.create(HKEY_USERS, kDefaultKey, "QOR", KEY_READ, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(setText(key, "MainGroupName", "changed"), ERROR_ACCESS_DENIED);
    // The predefined root was not opened with KEY_READ, so this refusal does not hang on the
    // access asked for in an open.
    EXPECT_EQ(setText(HKEY_USERS, "Root", "changed"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(key, "IsTopMost"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(key, "APP0"), ERROR_ACCESS_DENIED);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "X", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), 4), ERROR_ACCESS_DENIED);

    EXPECT_EQ(mainGroupName(), "Main");
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), 1000000000);
    // A write must not be diverted into a new file in the preferred folder either.
    EXPECT_FALSE(QFileInfo::exists(env.root() + "/first/qordock/default.reg"));
}

TEST_F(ReadOnlyHives, TheWinlogonShellComesFromTheMachineFile)
{
    env.writeFile("first/qordock/machine.reg",
                  "REGEDIT4\n\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
                  "\"Shell\"=\"C:\\\\QOR\\\\QORHOST.EXE\"\n"
                  // A section of another root in this file is not part of the machine hive.
                  "[HKEY_USERS\\.DEFAULT\\Elsewhere]\n");
    RegistryKey winlogon;
    ASSERT_EQ(winlogon.open(HKEY_LOCAL_MACHINE, kWinlogon, KEY_READ), ERROR_SUCCESS);
    char buffer[500];
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueEx(winlogon, "Shell", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &size), ERROR_SUCCESS);
    // The buffer is not initialised and the size counts no terminating zero, so the text is cut by
    // size.
    EXPECT_EQ(QByteArray(buffer, int(size)), "C:\\QOR\\QORHOST.EXE");
    RegistryKey elsewhere;
    EXPECT_EQ(elsewhere.open(HKEY_LOCAL_MACHINE, ".DEFAULT\\Elsewhere", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(elsewhere.open(HKEY_USERS, ".DEFAULT\\Elsewhere", KEY_READ), ERROR_FILE_NOT_FOUND);

    // The file is read again when it changes.
    env.writeFile("first/qordock/machine.reg",
                  "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
                  "\"Shell\"=\"explorer.exe\"\n");
    // Both writes may fall so close together that their times are equal; moving this one ahead
    // makes the change certain to show.
    setModified(env.root() + "/first/qordock/machine.reg", QDateTime::currentDateTime().addSecs(5));
    RegistryKey again;
    ASSERT_EQ(again.open(HKEY_LOCAL_MACHINE, kWinlogon, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(readRaw(again, "shell").bytes, "explorer.exe");
}

TEST_F(ReadOnlyHives, AMalformedFileGivesAnEmptyHiveAndAProblemToShow)
{
    QByteArray text = defaultReg("Main");
    text.append("\"Broken\"=dword:xyz\r\n");   // line 12
    env.writeFile("first/qordock/default.reg", text);
    EXPECT_EQ(mainGroupName(), "<none>");
    const QStringList problems = registryProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("default.reg")) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains("line 12:")) << problems[0].toStdString();
    // Reported once, however often the hive is opened.
    EXPECT_EQ(mainGroupName(), "<none>");
    EXPECT_EQ(registryProblems().size(), 1);
}

}  // namespace

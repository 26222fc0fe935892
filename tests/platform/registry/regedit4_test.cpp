/*
 * Tests the REGEDIT4 text format at two levels. The reader and writer are checked directly on text
 * and documents, for exact output, for tolerance of other editors' habits and for line numbers in
 * errors. Export and import are then run on real settings in temporary environments, where a round
 * trip must reproduce every byte and type, and a file with any fault must change nothing. Shared
 * tables of value kinds and malformed texts feed these tests, and exporting doubles as the way to
 * compare two whole hives.
 */
#include "platform/registry/regedit4_reader.h"
#include "platform/registry/regedit4_writer.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_file.h"
#include "platform/registry/registry_key.h"
#include "tests/platform/registry/registry_test_util.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>
#include <optional>

using namespace platform;
using namespace regtest;

namespace {

const QByteArray kHeader = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock]\n";

// One value to store: what names the case in failure messages, and data holds the exact bytes that
// must come back.
struct Kind {
    const char *what;
    QString name;
    DWORD type;
    QByteArray data;
};

LOGFONT sampleFont()
{
    LOGFONT font;
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = ANSI_CHARSET;
    // Fills 31 of the 32 places, the longest name that leaves room for the terminating zero. The
    // letters start again after Z.
    for (int i = 0; i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = char('A' + i % 26);
    return font;
}

// Collects the values most likely to be changed by a trip through text: line breaks, bytes that
// are not UTF-8, zeros inside the data, empty data, and dwords shorter than four bytes. The entry
// with an empty name is the key's default value.
std::vector<Kind> valueKinds()
{
    // The list takes the 60 bytes of this structure, 28 of fields and 32 of name, as a copy, so
    // the local font may go out of scope.
    const LOGFONT font = sampleFont();
    return {
        {"plain text", "Name", REG_SZ, "Notes"},
        {"text with escapes", "StartupPath", REG_SZ, "C:\\Program Files\\\"Q\""},
        {"empty text", "MainGroupName", REG_SZ, ""},
        {"UTF-8 text", "Title", REG_SZ, "Gr\xC3\xB6\xC3\x9F" "e"},
        {"text with a line break", "Note", REG_SZ, "one\r\ntwo"},
        {"text with its zero", "Zeroed", REG_SZ, QByteArray("abc\0", 4)},
        {"text that is not UTF-8", "Latin1", REG_SZ, "caf\xE9"},
        {"4-byte dword", "NumApps", REG_DWORD, QByteArray("\x1f\x00\x00\x00", 4)},
        {"1-byte dword", "DateFormat", REG_DWORD, QByteArray("\x03", 1)},
        {"2-byte dword", "HotModifierKey", REG_DWORD, QByteArray("\x10\x01", 2)},
        {"empty dword", "Odd", REG_DWORD, QByteArray()},
        {"60-byte font", "tabfont", REG_BINARY, QByteArray(reinterpret_cast<const char *>(&font), 60)},
        {"rectangle", "MainRect", REG_BINARY, QByteArray("\xce\xff\xff\xff\x00\x00\x00\x00\xc2\x01\x00\x00\x90\x01\x00\x00", 16)},
        {"empty binary", "Nothing", REG_BINARY, QByteArray()},
        {"multi string", "List", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)},
        {"default value", "", REG_SZ, "default"},
        {"name with quote and backslash", "Odd \"name\" \\ here", REG_SZ, "x"},
    };
}

// Everything below the settings key as text, for comparing whole hives.
QByteArray exported(const QString &file)
{
    QString error;
    EXPECT_TRUE(exportUserSettings(file, &error)) << error.toStdString();
    return fileBytes(file);
}

TEST(Regedit4, ExportThenImportGivesIdenticalContents)
{
    // The same list is used to fill the first hive and to check the second.
    const std::vector<Kind> kinds = valueKinds();
    TempEnv first;
    {
        RegistryKey settings;
        ASSERT_EQ(settings.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
        for (const Kind &k : kinds)
            ASSERT_EQ(setRaw(settings, k.name, k.type, k.data), ERROR_SUCCESS) << k.what;
        for (int i = 0; i < 3; ++i) {
            RegistryKey item;
            ASSERT_EQ(item.create(settings, QString("APP%1").arg(i), "QOR"), ERROR_SUCCESS);
            ASSERT_EQ(setRaw(item, "ShowState", REG_DWORD, QByteArray("\x01", 1)), ERROR_SUCCESS);
            ASSERT_EQ(setText(item, "TheApp", QString("C:\\APP%1.EXE").arg(i)), ERROR_SUCCESS);
        }
        RegistryKey classless;
        // An empty class must come back as empty and not take on the class of the keys above it.
        ASSERT_EQ(classless.create(settings, "APP1\\Extra", ""), ERROR_SUCCESS);
        // Outside the settings key: never exported.
        RegistryKey outside;
        ASSERT_EQ(outside.create(HKEY_CURRENT_USER, "Software\\Other", "X"), ERROR_SUCCESS);
        ASSERT_EQ(setText(outside, "Secret", "no"), ERROR_SUCCESS);
    }
    const QString file = first.root() + "/settings.reg";
    const QByteArray text = exported(file);
    ASSERT_TRUE(text.startsWith("REGEDIT4\n"));
    EXPECT_FALSE(text.contains("Secret"));

    // From here on the registry calls work on a new, empty environment. The first one has to stay
    // alive, because the exported file lies in its folder.
    TempEnv second;
    QString error;
    ASSERT_TRUE(importUserSettings(file, &error)) << error.toStdString();
    RegistryKey settings;
    ASSERT_EQ(settings.open(HKEY_CURRENT_USER, kSettings), ERROR_SUCCESS);
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.what);
        const Read r = readRaw(settings, k.name);
        EXPECT_EQ(r.rc, ERROR_SUCCESS);
        EXPECT_EQ(r.type, k.type);
        // Compared as hex so that zeros and bytes that are not text can be read in a failure
        // message.
        EXPECT_EQ(r.bytes.toHex().toStdString(), k.data.toHex().toStdString());
    }
    QString cls;
    RegistryKey extra;
    ASSERT_EQ(extra.open(settings, "APP1\\Extra"), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryInfoKey(extra, &cls, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(cls, "");
    ASSERT_EQ(RegQueryInfoKey(settings, &cls, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(cls, "QOR");
    RegistryKey other;
    EXPECT_EQ(other.open(HKEY_CURRENT_USER, "Software\\Other"), ERROR_FILE_NOT_FOUND);

    // The second hive exports to the very same text.
    EXPECT_EQ(exported(second.root() + "/again.reg").toStdString(), text.toStdString());
}

TEST(Regedit4, WritesTheDocumentedForms)
{
    Regedit4Document doc;
    Regedit4Key key;
    key.path = "HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock";
    key.className = "QOR";
    // The form follows the data. Four bytes make a dword, so 1f 00 00 00 becomes 0000001f; shorter
    // ones need hex(4). Text with a line break or with bytes that are not UTF-8 goes to hex(1),
    // since a quoted string on one line could not carry it.
    key.values = {
        {"NumApps", REG_DWORD, QByteArray("\x1f\x00\x00\x00", 4)},
        {"DateFormat", REG_DWORD, QByteArray("\x03", 1)},
        {"HotModifierKey", REG_DWORD, QByteArray("\x10\x01", 2)},
        {"HotText", REG_SZ, "Ctrl+\"Q\" \\"},
        {"Note", REG_SZ, "a\nb"},
        {"Latin1", REG_SZ, "caf\xE9"},
        {"", REG_SZ, "d"},
        {"Long", REG_BINARY, QByteArray(30, '\xab')},
    };
    doc.keys.push_back(key);
    QString error;
    const auto text = writeRegedit4(doc, &error);
    ASSERT_TRUE(text) << error.toStdString();
    // The name and "hex:" take 11 characters, 22 bytes with commas take 66, and the backslash
    // makes 78. The other 8 of the 30 bytes follow after two spaces, the last one without a comma.
    const QByteArray longLine = "\"Long\"=hex:" + QByteArray("ab,").repeated(22) + "\\\n  "
        + QByteArray("ab,").repeated(7) + "ab\n";
    EXPECT_EQ(text->toStdString(),
              (kHeader + ";class=QOR\n"
                         "\"NumApps\"=dword:0000001f\n"
                         "\"DateFormat\"=hex(4):03\n"
                         "\"HotModifierKey\"=hex(4):10,01\n"
                         "\"HotText\"=\"Ctrl+\\\"Q\\\" \\\\\"\n"
                         "\"Note\"=hex(1):61,0a,62\n"
                         "\"Latin1\"=hex(1):63,61,66,e9\n"
                         "@=\"d\"\n"
               + longLine + "\n")
                  .toStdString());
    // 78 is the length of the full line worked out above, so one more byte on a line would fail
    // here.
    for (const QByteArray &line : text->split('\n'))
        EXPECT_LE(line.size(), 78);

    // A name that no line can hold is refused rather than written wrongly.
    doc.keys[0].values = {{"two\nlines", REG_SZ, "x"}};
    // A quoted name has no hex form to fall back on, unlike the data, so the writer has to return
    // nothing and set the error.
    EXPECT_FALSE(writeRegedit4(doc, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Regedit4, ReadsWhatOtherEditorsWrite)
{
    // Gathers what the writer itself does not produce: a byte order mark, CRLF line ends, spaces
    // around the equals sign, a short dword, a root in lower case and the same key listed twice.
    const QByteArray text = "\xEF\xBB\xBFREGEDIT4\r\n"
                            "; a comment\r\n"
                            "[hkey_current_user\\Software\\A]\r\n"
                            "; not a class: it does not follow the header\r\n"
                            "  \"Spaced\" = dword:1f  \r\n"
                            "\"Bin\"=hex:01,02,\\\r\n"
                            "  03,04,\\\r\n"
                            "  05\r\n"
                            "[HKEY_CURRENT_USER\\Software\\a]\r\n"
                            ";class=Late\r\n"
                            "\"spaced\"=\"again\"\r\n"
                            "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n";
    QString error;
    const auto doc = readRegedit4(text, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    // The two headers differ only in case, so they name one key, and the second section's values
    // are merged into the first.
    ASSERT_EQ(doc->keys.size(), 1u);
    const Regedit4Key &key = doc->keys[0];
    // The root is returned in its standard upper-case form, while the rest of the path keeps the
    // spelling of its first appearance.
    EXPECT_EQ(key.path, "HKEY_CURRENT_USER\\Software\\A");
    // A class comment counts only straight after a key header, and one on the repeated header is
    // still taken.
    EXPECT_EQ(key.className, "Late");
    ASSERT_EQ(key.values.size(), 3u);
    // The later "spaced" replaces the type and data of the earlier value, but the first spelling
    // and position remain.
    EXPECT_EQ(key.values[0].name, "Spaced");
    EXPECT_EQ(key.values[0].type, REG_SZ);
    EXPECT_EQ(key.values[0].data, "again");
    // Joined from three lines: two bytes, two more and a last one.
    EXPECT_EQ(key.values[1].data, QByteArray("\x01\x02\x03\x04\x05"));
    EXPECT_EQ(key.values[1].type, REG_BINARY);
    // hex(b) carries the type number in hex: 11, which is REG_QWORD.
    EXPECT_EQ(key.values[2].type, REG_QWORD);
    EXPECT_EQ(key.values[2].data.size(), 8);
}

// A text that the reader must refuse, with the number, counted from 1, of the line that the error
// has to name.
struct Malformed {
    const char *what;
    QByteArray text;
    int line;
};

std::vector<Malformed> malformedFiles()
{
    // Every bad line comes after good ones, so a partial import would show.
    const QByteArray good = kHeader + "\"Good\"=\"yes\"\n";   // lines 1-4
    return {
        {"no header", "REGEDIT5\n" + good.mid(9), 1},
        {"empty file", "", 1},
        {"value before any key", "REGEDIT4\n\"Good\"=\"yes\"\n", 2},
        {"unterminated text", good + "\"Bad\"=\"open\n", 5},
        {"unknown escape", good + "\"Bad\"=\"C:\\WINDOWS\"\n", 5},
        {"text after the quote", good + "\"Bad\"=\"x\" y\n", 5},
        {"no equals sign", good + "\"Bad\" \"x\"\n", 5},
        {"dword too long", good + "\"Bad\"=dword:000000001\n", 5},
        {"dword not hex", good + "\"Bad\"=dword:0000001g\n", 5},
        {"bad hex byte", good + "\"Bad\"=hex:01,0g\n", 5},
        {"hex byte too long", good + "\"Bad\"=hex:012\n", 5},
        {"empty hex byte", good + "\"Bad\"=hex:01,,02\n", 5},
        {"bad byte on a continuation line", good + "\"Bad\"=hex:01,\\\n  02,\\\n  zz\n", 7},
        {"continuation without a comma", good + "\"Bad\"=hex:01\\\n  02\n", 5},
        {"file ends inside hex", good + "\"Bad\"=hex:01,\\\n", 5},
        {"bad hex type", good + "\"Bad\"=hex(q):01\n", 5},
        {"unknown data", good + "\"Bad\"=word:1\n", 5},
        {"value deletion", good + "\"Good\"=-\n", 5},
        {"key deletion", good + "[-HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock]\n", 5},
        {"key without bracket", good + "[HKEY_CURRENT_USER\\Software\n", 5},
        {"unknown root", good + "[HKEY_NOWHERE\\Software]\n", 5},
        {"empty key name", good + "[HKEY_CURRENT_USER\\Software\\\\X]\n", 5},
        {"stray line", good + "Good=yes\n", 5},
        {"empty value name", good + "\"\"=\"x\"\n", 5},
        {"name not UTF-8", good + "\"N\xff\"=\"x\"\n", 5},
        {"name cut inside a UTF-8 sequence", good + "\"N\xc3\"=\"x\"\n", 5},
    };
}

TEST(Regedit4, EachMalformedLineIsReportedByNumber)
{
    for (const Malformed &m : malformedFiles()) {
        SCOPED_TRACE(m.what);
        QString error;
        EXPECT_FALSE(readRegedit4(m.text, &error));
        // The colon and space belong to the check: they end the number, so a longer one that
        // merely starts with the same digits does not pass.
        EXPECT_TRUE(error.startsWith(QString("line %1: ").arg(m.line))) << error.toStdString();
    }
}

TEST(Regedit4, AMalformedFileImportsNothing)
{
    TempEnv env;
    RegistryKey settings;
    ASSERT_EQ(settings.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
    ASSERT_EQ(setText(settings, "Good", "before"), ERROR_SUCCESS);
    // Taken once, as the state that every failed import below has to leave in place.
    const QByteArray before = exported(env.root() + "/before.reg");

    // The reader's malformed texts are run again through the import, joined by files whose syntax
    // is fine but whose keys lie outside the settings.
    std::vector<Malformed> cases = malformedFiles();
    const QByteArray outside = kHeader + "\"Good\"=\"after\"\n[HKEY_CURRENT_USER\\Software\\Evil]\n\"X\"=\"y\"\n";
    cases.push_back({"key outside the settings", outside, 5});
    // QorDockX begins with the whole settings path, so comparing beginnings is not enough: the
    // path has to end there or go on with a backslash.
    cases.push_back({"key that only starts like the settings",
                     kHeader + "\"Good\"=\"after\"\n[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDockX]\n", 5});
    cases.push_back({"another root", kHeader + "\"Good\"=\"after\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\n", 5});
    for (const Malformed &m : cases) {
        SCOPED_TRACE(m.what);
        const QString file = env.writeFile("bad.reg", m.text);
        QString error;
        EXPECT_FALSE(importUserSettings(file, &error));
        EXPECT_TRUE(error.startsWith(QString("line %1: ").arg(m.line))) << error.toStdString();
        // The whole hive is compared and not just Good, so stray keys or values within the
        // settings would show as well.
        EXPECT_EQ(exported(env.root() + "/after.reg").toStdString(), before.toStdString());
    }
    RegistryKey evil;
    EXPECT_EQ(evil.open(HKEY_CURRENT_USER, "Software\\Evil"), ERROR_FILE_NOT_FOUND);

    QString error;
    EXPECT_FALSE(importUserSettings(env.root() + "/missing.reg", &error));
    // When the file cannot be read there is no line to name, so the message has to give the file
    // instead.
    EXPECT_TRUE(error.contains("missing.reg")) << error.toStdString();
}

TEST(Regedit4, ImportMergesIntoWhatIsStored)
{
    TempEnv env;
    RegistryKey settings;
    ASSERT_EQ(settings.create(HKEY_CURRENT_USER, kSettings, "QOR"), ERROR_SUCCESS);
    // Not mentioned in the file, so the import has to leave it alone.
    ASSERT_EQ(setText(settings, "RUN11", "old history"), ERROR_SUCCESS);
    ASSERT_EQ(setText(settings, "Name", "old"), ERROR_SUCCESS);
    // "NAME" differs from the stored "Name" only in case and so has to replace its value instead
    // of adding a second one.
    const QString file = env.writeFile("part.reg", kHeader + ";class=QOR\n\"NAME\"=\"new\"\n"
                                       "[HKEY_CURRENT_USER\\Software\\QOR Applications by Corvalen\\QorDock\\APP0]\n"
                                       ";class=QOR\n\"ShowState\"=hex(4):01\n");
    QString error;
    ASSERT_TRUE(importUserSettings(file, &error)) << error.toStdString();
    // Read through the key opened before the import, which must see the new contents without being
    // opened again.
    EXPECT_EQ(readRaw(settings, "RUN11").bytes, "old history");
    EXPECT_EQ(readRaw(settings, "name").bytes, "new");
    RegistryKey item;
    ASSERT_EQ(item.open(settings, "APP0"), ERROR_SUCCESS);
    // The single byte from hex(4) is stored as one byte and not widened to four.
    EXPECT_EQ(readRaw(item, "ShowState").bytes, QByteArray("\x01"));

    // No settings yet: export says so instead of writing an empty file.
    TempEnv empty;
    EXPECT_FALSE(exportUserSettings(empty.root() + "/none.reg", &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed export must not leave a file behind that could be taken for saved settings.
    EXPECT_FALSE(QFile::exists(empty.root() + "/none.reg"));
}

}  // namespace

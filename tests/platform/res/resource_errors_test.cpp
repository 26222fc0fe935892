// Faulty scripts fail as a whole and name the line at fault; the build-time check reports it.
#include "platform/res/resource_script.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace platform {
namespace {

// Each malformed script goes through ResourceScript::parse, which must return no value and fill a
// ResourceError with the line at fault and a telling message. The table of BadScript rows drives
// BadScriptTest, one test per row. The tests after it bound nesting and input length and pass a
// null error pointer. The last two run the rccheck program on temporary files and judge it by exit
// code and standard error.
struct BadScript {
    // Becomes the test's name once other characters are replaced by underscores, so two rows must
    // not differ in punctuation alone.
    const char *name;
    const char *text;
    int line;
    // Looked for in any letter case, so keep it specific enough that another error's message would
    // not match.
    const char *messagePart;
};

const BadScript kBadScripts[] = {
    {"unknown keyword", "STRINGTABLE BEGIN 1 \"a\" END\nFROB\n", 2, "FROB"},
    {"unknown resource type", "\n\nX VERSIONINFO\nBEGIN END\n", 3, "VERSIONINFO"},
    {"unterminated string", "STRINGTABLE\nBEGIN\n 1 \"abc\n 2 \"x\"\nEND\n", 3, "unterminated"},
    {"unterminated comment", "/* fine */\n\n/* never\nclosed\n", 3, "comment"},
    {"missing END of string table", "STRINGTABLE\nBEGIN\n 1 \"a\"\n", 2, "END"},
    {"missing END of menu", "M MENU\nBEGIN\n POPUP \"x\"\n BEGIN\n  MENUITEM \"a\", 1\n END\n", 2,
     "END"},
    {"missing END of pop-up", "M MENU\nBEGIN\n POPUP \"x\"\n BEGIN\n  MENUITEM \"a\", 1\n", 4,
     "END"},
    {"missing END of dialog", "D DIALOG 0,0,1,1\nBEGIN\n LTEXT \"a\", 1, 0,0,1,1\n", 2, "END"},
    {"unknown constant", "D DIALOG 0,0,1,1\nSTYLE WS_POPUP |\n  WS_NOSUCH\nBEGIN END\n", 3,
     "WS_NOSUCH"},
    {"bad number", "STRINGTABLE BEGIN\n 12ab \"x\"\nEND\n", 2, "12ab"},
    {"bad hex number", "STRINGTABLE BEGIN\n 0x \"x\"\nEND\n", 2, "0x"},
    {"number too wide", "STRINGTABLE BEGIN\n 4294967296 \"x\"\nEND\n", 2, "32 bits"},
    {"duplicate string id", "#define A 5\nSTRINGTABLE BEGIN\n 5 \"x\"\nEND\nSTRINGTABLE BEGIN\n"
                            " A \"y\"\nEND\n", 6, "line 3"},
    {"string id out of range", "STRINGTABLE BEGIN\n 70000 \"x\"\nEND\n", 2, "70000"},
    {"string without text", "STRINGTABLE BEGIN\n 5\n 6 \"x\"\nEND\n", 3, "text"},
    {"duplicate menu name", "m1 MENU BEGIN END\n\nM1 MENU BEGIN END\n", 3, "line 1"},
    {"duplicate dialog number", "#define D 7\n7 DIALOG 0,0,1,1 BEGIN END\nD DIALOGEX 0,0,1,1 "
                                "BEGIN END\n", 3, "twice"},
    {"duplicate picture of one type", "A ICON \"a.svg\"\nA BITMAP \"a.png\"\na ICON \"b.svg\"\n",
     3, "twice"},
    {"unknown menu option", "M MENU BEGIN\n MENUITEM \"a\", 1, BOLD\nEND\n", 2, "BOLD"},
    {"menu item without id", "M MENU BEGIN\n MENUITEM \"a\"\n MENUITEM \"b\", 2\nEND\n", 3, "','"},
    {"unknown control", "D DIALOG 0,0,1,1\nBEGIN\n BUTTONISH \"a\", 1, 0,0,1,1\nEND\n", 3,
     "BUTTONISH"},
    {"control without height", "D DIALOG 0,0,1,1\nBEGIN\n PUSHBUTTON \"a\", 1, 0,0,1\nEND\n", 4,
     "END"},
    {"coordinate out of range", "D DIALOG 0,0,1,1\nBEGIN\n LTEXT \"a\", 1, 0,0,70000,1\nEND\n", 3,
     "70000"},
    {"unknown dialog statement", "D DIALOG 0,0,1,1\nSTYLE 0\nTITLE \"x\"\nBEGIN END\n", 3,
     "TITLE"},
    {"accelerator of two characters", "A ACCELERATORS BEGIN\n \"ab\", 1\nEND\n", 2, "ab"},
    {"accelerator VIRTKEY and ASCII", "A ACCELERATORS BEGIN\n \"a\", 1, VIRTKEY, ASCII\nEND\n", 2,
     "VIRTKEY"},
    {"accelerator control key as VIRTKEY", "A ACCELERATORS BEGIN\n \"^C\", 1, VIRTKEY\nEND\n", 2,
     "control"},
    {"unknown accelerator option", "A ACCELERATORS BEGIN\n VK_F1, 1, VIRTKEY, META\nEND\n", 2,
     "META"},
    {"stray END", "STRINGTABLE BEGIN 1 \"a\" END\nEND\n", 2, "END"},
    {"bad define value", "#define A 1 2\nSTRINGTABLE BEGIN A \"x\" END\n", 1, "#define"},
    {"define of unknown name", "\n#define A B_UNKNOWN\n", 2, "B_UNKNOWN"},
    {"stray character", "STRINGTABLE BEGIN\n 1 \"a\"\n 2 @ \"b\"\nEND\n", 3, "@"},
    {"picture without file", "A ICON\nB ICON \"b.svg\"\n", 2, "file"},
    {"nested too deeply",
     "M MENU BEGIN\n"
     "POPUP \"1\" BEGIN POPUP \"2\" BEGIN POPUP \"3\" BEGIN POPUP \"4\" BEGIN POPUP \"5\" BEGIN\n"
     "POPUP \"6\" BEGIN POPUP \"7\" BEGIN POPUP \"8\" BEGIN POPUP \"9\" BEGIN POPUP \"10\" BEGIN\n"
     "POPUP \"11\" BEGIN POPUP \"12\" BEGIN POPUP \"13\" BEGIN POPUP \"14\" BEGIN POPUP \"15\" BEGIN\n"
     "POPUP \"16\" BEGIN\n",
     5, "deep"},
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, FailsNamingTheLine)
{
    const BadScript &bad = GetParam();
    // Fresh for each row, so line and message can come only from this parse.
    ResourceError error;
    EXPECT_FALSE(ResourceScript::parse(QByteArray(bad.text), &error).has_value());
    // The message is printed on a mismatch because it usually tells which other check fired first.
    EXPECT_EQ(error.line, bad.line) << error.message.toStdString();
    EXPECT_TRUE(error.message.contains(QString::fromUtf8(bad.messagePart), Qt::CaseInsensitive))
        << error.message.toStdString();
}

// A new row in the table becomes a test without further registration, named like
// Malformed/BadScriptTest.FailsNamingTheLine/bad_number.
INSTANTIATE_TEST_SUITE_P(Malformed, BadScriptTest, ::testing::ValuesIn(kBadScripts),
                         [](const ::testing::TestParamInfo<BadScript> &info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "missing END of pop-up" turns into missing_END_of_pop_up. The cast
                             // matters because isalnum is undefined for negative char values.
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(ResourceErrorsTest, DeepExpressionsAndLongInputsStayBounded)
{
    // Deep parentheses and long chains of unary operators end in an error, not a crashed stack.
    const QByteArray parens = "STRINGTABLE BEGIN " + QByteArray(100000, '(') + "1 \"x\" END";
    // Reused by the parses below, so each check on it has to follow directly after the parse it
    // belongs to.
    ResourceError error;
    // The parentheses are never closed, so this would fail without a depth limit too; the check
    // for "deep" proves that the limit was what stopped it.
    EXPECT_FALSE(ResourceScript::parse(parens, &error).has_value());
    EXPECT_TRUE(error.message.contains(QStringLiteral("deep"))) << error.message.toStdString();
    // An even number of ~ gives back 1, a usable id, so this refusal has to come from the length
    // of the chain.
    const QByteArray minus = "STRINGTABLE BEGIN " + QByteArray(100000, '~') + "1 \"x\" END";
    EXPECT_FALSE(ResourceScript::parse(minus, &error).has_value());

    const QByteArray deepMenu = "M MENU BEGIN " + QByteArray("POPUP \"p\" BEGIN ").repeated(50000);
    EXPECT_FALSE(ResourceScript::parse(deepMenu, &error).has_value());
    EXPECT_EQ(error.line, 1);

    // A long but sound script is read whole.
    QByteArray many = "STRINGTABLE BEGIN\n";
    // Ids run from 0 to 19999, one per line, which also covers id 0 and stays below the 70000
    // refused as out of range.
    for (int i = 0; i < 20000; ++i)
        many += QByteArray::number(i) + " \"text " + QByteArray::number(i) + "\"\n";
    many += "END\n";
    const auto script = ResourceScript::parse(many, &error);
    // Must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(script.has_value()) << error.message.toStdString();
    // The last entry shows that reading did not end early.
    EXPECT_EQ(script->string(19999), QStringLiteral("text 19999"));
}

TEST(ResourceErrorsTest, NullErrorPointerIsAllowed)
{
    // The failing parse is the one that has an error to store, so it matters most here; the next
    // line covers success, with a table that has no entries.
    EXPECT_FALSE(ResourceScript::parse("FROB", nullptr).has_value());
    EXPECT_TRUE(ResourceScript::parse("STRINGTABLE BEGIN END", nullptr).has_value());
}

QString rccheckPath()
{
    // QD_BIN_DIR has to be a string literal set by the build, as it is joined to the rest at
    // compile time. The program must be built before these tests run.
    return QStringLiteral(QD_BIN_DIR "/../buildtools/rccheck");
}

TEST(RccheckTest, ReportsFileLineAndReasonAndFails)
{
    // Deletes the directory and the script in it when the test ends, also after a failed
    // assertion.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bad = dir.filePath(QStringLiteral("bad.rc"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("STRINGTABLE\nBEGIN\n  1 \"one\"\n  2 \"two\n  3 \"three\"\nEND\n");
    // Closing flushes the buffered text; otherwise the other process could read an empty file.
    file.close();

    QProcess check;
    check.start(rccheckPath(), {bad});
    // Also false when the program could not be started, not only after 30 seconds.
    ASSERT_TRUE(check.waitForFinished(30000)) << "rccheck did not run: " << rccheckPath().toStdString();
    // The exit code below has meaning only if the process did not crash.
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 1);
    const QString out = QString::fromLocal8Bit(check.readAllStandardError());
    // The path must come back just as it was passed, with nothing printed before it.
    EXPECT_TRUE(out.startsWith(bad + QStringLiteral(":4: error: "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("unterminated string"))) << out.toStdString();
}

// Without this counterpart, a checker that failed on all input would still pass the exit code
// check above.
TEST(RccheckTest, AcceptsASoundFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.rc"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("STRINGTABLE\nBEGIN\n  1 \"one\"\nEND\n");
    file.close();
    QProcess check;
    check.start(rccheckPath(), {good});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace platform

// GIO reads the desktop entries and mimeapps.list of the environment it first sees and keeps
// them for the life of the process, so each test here runs in a fresh copy of the test program
// (a death-test child) with its own environment.
#include "platform/shell/launch_association.h"
#include "platform/shell/opener.h"
#include "platform/shell/shell_execute.h"
#include "platform/win_constants.h"
#include "tests/platform/shell/launch/launch_test_support.h"
#include "tests/support/fresh_process.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace platform;
using namespace launchtest;

namespace {

// A handler whose Exec is "<recorder> --open %f" must get the document's whole path as one word,
// although "read me.txt" holds a space. The request's parameters are meant for programs, so
// "--not-for-documents" must not show up in the record.
void documentOpensWithTheAssociatedProgramBody()
{
    TempEnv env;
    const QString out = env.root() + "/record";
    // The recorder sleeps one second after its record is in place, so the handler normally still
    // runs when the record is read and the wait at the end has a real exit to see.
    const QString recorder = writeRecorder(env, "bin/recorder", out, 1);
    installTextHandler(env, recorder + " --open");
    const QString doc = env.writeFile("docs/read me.txt", "plain words\n");
    ShellExecuteRequest request;
    request.file = doc;
    request.parameters = "--not-for-documents";
    const LaunchResult result = shellExecute(request);
    ASSERT_TRUE(result.ok()) << result.error << " " << result.detail.toStdString();
    EXPECT_EQ(argsOf(waitForRecord(out)), (QStringList{"--open", doc}));
    // The handler is our child: it is tracked and reaped like any program.
    ASSERT_TRUE(result.process);
    EXPECT_TRUE(waitForProcess(*result.process, 10000));
}

TEST(Association, DocumentOpensWithTheAssociatedProgram)
{
    RUN_IN_FRESH_PROCESS(documentOpensWithTheAssociatedProgramBody);
}

// Looks the program up without starting it. The answer names the program alone, without the
// "--open" of the Exec line, together with the path and the display name of the entry it came
// from.
void findExecutableThroughTheAssociationBody()
{
    TempEnv env;
    const QString recorder = writeRecorder(env, "bin/recorder", env.root() + "/record");
    const QString entry = installTextHandler(env, recorder + " --open");
    const QString doc = env.writeFile("a.txt", "text\n");
    const Association found = findExecutable(doc);
    EXPECT_TRUE(found.found());
    // As with the Windows call of this name, a code above 32 means success and lower values are
    // errors.
    EXPECT_GT(found.code, 32);
    EXPECT_EQ(found.program, recorder);
    EXPECT_EQ(found.desktopEntry, entry);
    EXPECT_EQ(found.name, "Test Editor");

    // The length is given because the bytes include a zero, at which a plain literal would end.
    // Neither the suffix nor these bytes should lead to text/plain, the type that has a handler
    // here.
    const QString odd = env.writeFile("b.qd-no-such-type", QByteArray("\x01\x02\x03\x00\xff", 5));
    EXPECT_EQ(findExecutable(odd).code, SE_ERR_NOASSOC);
    EXPECT_EQ(findExecutable(env.root() + "/missing.txt").code, ERROR_FILE_NOT_FOUND);
    // A missing file in an existing folder and a missing folder give different numbers, so the
    // folder has to be looked at as well.
    EXPECT_EQ(findExecutable(env.root() + "/none/missing.txt").code, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(findExecutable(recorder).program, recorder);  // a program is its own
    ShellExecuteRequest request;
    request.file = odd;
    EXPECT_EQ(shellExecute(request).error, SE_ERR_NOASSOC);
}

TEST(Association, FindExecutableThroughTheAssociation)
{
    RUN_IN_FRESH_PROCESS(findExecutableThroughTheAssociationBody);
}

// An entry given as the file is launched itself, with the parameters taken as its files. The
// relative words are resolved against the request's directory, so "a.txt" arrives as
// <root>/start/a.txt; neither file has to exist for that.
void desktopEntryLaunchedAsSuchWithItsFilesBody()
{
    TempEnv env;
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    const QString out = env.root() + "/record";
    const QString recorder = writeRecorder(env, "bin/recorder", out);
    QDir().mkpath(env.root() + "/start");
    const QString entry = env.writeFile(
        "home/Desktop/Tool.desktop",
        ("[Desktop Entry]\nType=Application\nName=Tool\nExec=" + recorder + " -x %F\n").toUtf8());
    ShellExecuteRequest request;
    request.file = entry;
    request.parameters = "a.txt 'b c.txt'";
    request.directory = env.root() + "/start";
    const LaunchResult result = shellExecute(request);
    ASSERT_TRUE(result.ok()) << result.error << " " << result.detail.toStdString();
    const QStringList record = waitForRecord(out);
    EXPECT_EQ(argsOf(record), (QStringList{"-x", env.root() + "/start/a.txt", env.root() + "/start/b c.txt"}));
    EXPECT_EQ(valueOf(record, "cwd"), QDir(env.root() + "/start").canonicalPath());

    // This entry has no Exec line. The parameters are cleared so that the entry alone can be the
    // cause of the failure.
    const QString broken = env.writeFile("home/Desktop/Broken.desktop", "[Desktop Entry]\nType=Application\nName=B\n");
    request.file = broken;
    request.parameters.clear();
    EXPECT_FALSE(shellExecute(request).ok());
}

TEST(Association, DesktopEntryLaunchedAsSuchWithItsFiles)
{
    RUN_IN_FRESH_PROCESS(desktopEntryLaunchedAsSuchWithItsFilesBody);
}

// The data folder is pointed at a path that is never created, which keeps the machine's installed
// entries out of the lookup. The opener is called directly, so these numbers are its own and not
// those of shellExecute.
void addressWithoutHandlerHasNoAssociationBody()
{
    TempEnv env;
    env.set("XDG_DATA_DIRS", env.root() + "/sys");
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(desktopOpener().openUri("qd-unknown-scheme://x", {}).error, SE_ERR_NOASSOC);
    EXPECT_EQ(desktopOpener().openUri(fileUri(env.root() + "/none.txt"), {}).error, ERROR_FILE_NOT_FOUND);
}

TEST(Association, AddressWithoutHandlerHasNoAssociation)
{
    RUN_IN_FRESH_PROCESS(addressWithoutHandlerHasNoAssociationBody);
}

// These are plain text conversions that need no desktop entries, so they run in the test program
// itself.
TEST(FileUri, SpecialCharactersAreEscaped)
{
    // Slashes stay as separators, while a literal percent sign becomes %25 so that it can't be
    // read back as the start of an escape.
    EXPECT_EQ(fileUri("/tmp/a b#c?d%e"), "file:///tmp/a%20b%23c%3Fd%25e");
    EXPECT_EQ(fileUri("/tmp/../x"), "file:///x");
    EXPECT_TRUE(looksLikeUri("mailto:x@y"));
    EXPECT_FALSE(looksLikeUri("C:\\A.TXT"));
    EXPECT_FALSE(looksLikeUri("/abs/path"));
    // A scheme needs at least two characters before the colon, because a single letter is a drive:
    // "ab:" is an address, "C:" is not. It starts with a letter and may go on with digits, plus,
    // dot and minus, but not with an underscore or a space.
    struct {
        const char *text;
        bool uri;
    } schemes[] = {
        {"ab:", true},        {"x+y.z-1:rest", true}, {"HTTP://h", true}, {"C:", false},
        {"c:/x", false},      {"1ab:x", false},       {"ab", false},      {"", false},
        {":ab", false},       {"a b:x", false},       {"ab_c:x", false},  {"file:///x", true},
    };
    for (const auto &c : schemes)
        EXPECT_EQ(looksLikeUri(QString::fromLatin1(c.text)), c.uri) << c.text;
    // An argument that is already an address passes unchanged; other text is a path below the
    // given folder and is escaped.
    EXPECT_EQ(uriForArgument("http://h/x", "/tmp"), "http://h/x");
    EXPECT_EQ(uriForArgument("x y", "/tmp"), "file:///tmp/x%20y");
}

}  // namespace

/*
 * Runs shellExecute and the calls beside it that print and open things on real files below a
 * temporary root, and checks where each request ends up. Programs really start: a recorder script
 * writes its arguments and folder to a file that the test waits for. Documents, folders, addresses
 * and print jobs land in a RecordingOpener or RecordingPrintBackend instead, whose stored calls
 * are read afterwards. Such a recorder takes calls only while it lives, so it has to be
 * constructed before the call under test.
 */
#include "platform/shell/opener.h"
#include "platform/shell/opener_recording.h"
#include "platform/shell/print_service.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/launch_association.h"
#include "platform/win_constants.h"
#include "tests/platform/shell/launch/launch_test_support.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace platform;
using namespace launchtest;

namespace {

ShellExecuteRequest shell(const QString &file, const QString &parameters = {},
                          const QString &directory = {}, const QString &verb = {})
{
    ShellExecuteRequest r;
    r.verb = verb;
    r.file = file;
    r.parameters = parameters;
    r.directory = directory;
    return r;
}

class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture does not fill this folder, so desktop entries installed on the machine
        // cannot change a result.
        env.set("XDG_DATA_DIRS", env.root() + "/sys");
        env.unset("XDG_CURRENT_DESKTOP");
    }
    TempEnv env;
    RecordingOpener opened;
    RecordingPrintBackend printed;
};

TEST_F(ShellExecuteTest, ProgramsStartDirectlyWithTheirParameters)
{
    const QString out = env.root() + "/record";
    const QString program = writeRecorder(env, "bin/recorder", out);
    QDir().mkpath(env.root() + "/start");
    // The quotes group a b into one word and disappear, while $PATH and the semicolon arrive
    // unchanged. A shell in between would expand the one and split at the other.
    const LaunchResult result = shellExecute(shell(program, "-s \"a b\" $PATH;x", env.root() + "/start"));
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_TRUE(result.process);
    const QStringList record = waitForRecord(out);
    EXPECT_EQ(argsOf(record), (QStringList{"-s", "a b", "$PATH;x"}));
    EXPECT_EQ(valueOf(record, "cwd"), QDir(env.root() + "/start").canonicalPath());
    EXPECT_TRUE(opened.calls().empty());
}

TEST_F(ShellExecuteTest, SymbolicLinksAreTakenForWhatTheyPointAt)
{
    const QString out = env.root() + "/record";
    const QString program = writeRecorder(env, "bin/recorder", out);
    const QString doc = env.writeFile("docs/notes.txt", "text");
    QDir().mkpath(env.root() + "/links");
    ASSERT_TRUE(QFile::link(program, env.root() + "/links/program"));
    ASSERT_TRUE(QFile::link(doc, env.root() + "/links/notes"));
    ASSERT_TRUE(QFile::link(env.root() + "/docs", env.root() + "/links/folder"));
    ASSERT_TRUE(QFile::link(env.root() + "/gone", env.root() + "/links/broken"));

    const LaunchResult started = shellExecute(shell(env.root() + "/links/program", "via-link"));
    ASSERT_TRUE(started.ok()) << started.error;
    EXPECT_TRUE(started.process);
    EXPECT_EQ(argsOf(waitForRecord(out)), QStringList{"via-link"});
    ASSERT_TRUE(shellExecute(shell(env.root() + "/links/notes", "--ignored")).ok());
    ASSERT_TRUE(shellExecute(shell(env.root() + "/links/folder")).ok());
    EXPECT_EQ(shellExecute(shell(env.root() + "/links/broken")).error, ERROR_FILE_NOT_FOUND);
    // Only the document and the folder reach the opener; the started program and the broken link
    // leave no call. The recorded addresses name the links themselves, not the files they lead to.
    const std::vector<OpenerCall> calls = opened.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].target, fileUri(env.root() + "/links/notes"));
    EXPECT_EQ(calls[1].target, fileUri(env.root() + "/links/folder"));
}

TEST_F(ShellExecuteTest, RelativeNamesAreFoundInTheDirectoryAndOnPath)
{
    const QString out = env.root() + "/record";
    writeRecorder(env, "bin/qd-shell-recorder", out);
    // The old PATH stays behind the new folder because the recorder script itself needs cut and mv
    // from it.
    env.set("PATH", env.root() + "/bin:" + qEnvironmentVariable("PATH"));
    ASSERT_TRUE(shellExecute(shell("qd-shell-recorder", "one")).ok());
    EXPECT_EQ(argsOf(waitForRecord(out)), QStringList{"one"});
    // Without this, waitForRecord would at once return the finished record of the first run, with
    // "one" in it.
    QFile::remove(out);
    // A name with a folder part is resolved against the request's directory; PATH cannot supply
    // it, as root/bin has no bin folder below it.
    ASSERT_TRUE(shellExecute(shell("bin/qd-shell-recorder", "two", env.root())).ok());
    EXPECT_EQ(argsOf(waitForRecord(out)), QStringList{"two"});
}

TEST_F(ShellExecuteTest, DocumentsFoldersAndAddressesGoToTheOpenerWithoutParameters)
{
    // The space, # and ? all need escaping in a file address: a bare # would begin a fragment and
    // a bare ? a query.
    const QString doc = env.writeFile("docs/A #1?.TXT", "text");
    QDir().mkpath(env.root() + "/folder");
    ASSERT_TRUE(shellExecute(shell(doc, "--ignored")).ok());
    ASSERT_TRUE(shellExecute(shell(env.root() + "/folder", "", "", "explore")).ok());
    ASSERT_TRUE(shellExecute(shell("https://example.org/a?b=c")).ok());
    ASSERT_TRUE(shellExecute(shell("C:\\")).ok());
    const std::vector<OpenerCall> calls = opened.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, OpenerCall::Uri);
    EXPECT_EQ(calls[0].target, "file://" + QString(QUrl::toPercentEncoding(env.root() + "/docs/A #1?.TXT", "/")));
    EXPECT_TRUE(calls[0].target.endsWith("A%20%231%3F.TXT"));
    EXPECT_EQ(calls[1].target, fileUri(env.root() + "/folder"));
    EXPECT_EQ(calls[2].target, "https://example.org/a?b=c");
    EXPECT_EQ(calls[3].target, "file:///");
}

TEST_F(ShellExecuteTest, DesktopEntriesAreLaunchedWithTheParametersAsFiles)
{
    const QString entry = env.writeFile("home/Desktop/Editor.DESKTOP",
                                        "[Desktop Entry]\nType=Application\nName=Ed\nExec=ed %F\n");
    const QString link = env.writeFile("home/Desktop/site.desktop",
                                       "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/\n");
    ASSERT_TRUE(shellExecute(shell(entry, "a.txt '/x y/b.txt' http://h/", env.root())).ok());
    ASSERT_TRUE(shellExecute(shell(link)).ok());
    // An unclosed quote fails before anything is launched, so the call count below stays at two.
    EXPECT_EQ(shellExecute(shell(entry, "\"open")).error, ERROR_INVALID_PARAMETER);
    const std::vector<OpenerCall> calls = opened.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, OpenerCall::DesktopEntry);
    EXPECT_EQ(calls[0].target, entry);
    EXPECT_EQ(calls[0].uris, (QStringList{fileUri(env.root() + "/a.txt"), "file:///x%20y/b.txt", "http://h/"}));
    EXPECT_EQ(calls[0].directory, env.root());
    EXPECT_EQ(calls[1].kind, OpenerCall::Uri);
    EXPECT_EQ(calls[1].target, "https://example.org/");
}

TEST_F(ShellExecuteTest, FailuresAndTheirNumbers)
{
    const QString notExecutable = env.writeFile("bin/TOOL.EXE", "MZ");
    const QString notExecutableBat = env.writeFile("bin/run.bat", "echo");
    // A missing file in an existing folder and a missing folder have different numbers. The .EXE
    // and .bat files were never made executable; they are refused rather than passed to the opener
    // as documents. An unknown verb, or print on a web address, has no association.
    struct Case {
        ShellExecuteRequest request;
        int error;
    } cases[] = {
        {shell(env.root() + "/missing.txt"), ERROR_FILE_NOT_FOUND},
        {shell(env.root() + "/no-folder/missing.txt"), ERROR_PATH_NOT_FOUND},
        {shell("qd-nothing-of-this-name"), ERROR_FILE_NOT_FOUND},
        {shell(""), ERROR_FILE_NOT_FOUND},
        {shell(notExecutable), ERROR_ACCESS_DENIED},
        {shell(notExecutableBat), ERROR_ACCESS_DENIED},
        {shell(env.root(), "", "", "frobnicate"), SE_ERR_NOASSOC},
        {shell("https://example.org/", "", "", "print"), SE_ERR_NOASSOC},
    };
    for (const Case &c : cases) {
        const LaunchResult result = shellExecute(c.request);
        EXPECT_EQ(result.error, c.error) << c.request.file.toStdString();
        EXPECT_FALSE(result.process);
        EXPECT_FALSE(result.ok());
        // ShellExecute callers on Windows take a value above 32 as success, so every failure must
        // stay at or below it.
        EXPECT_LE(result.shellCode(), 32);
    }
    EXPECT_TRUE(opened.calls().empty());
}

TEST_F(ShellExecuteTest, OpenerErrorsArePassedOn)
{
    opened.setError(SE_ERR_NOASSOC);
    const QString doc = env.writeFile("a.unknown-type", "x");
    EXPECT_EQ(shellExecute(shell(doc)).error, SE_ERR_NOASSOC);
}

TEST_F(ShellExecuteTest, PrintVerbPrintsTheFileThroughTheBackend)
{
    const QString doc = env.writeFile("docs/B.TXT", "text");
    ASSERT_TRUE(shellExecute(shell(doc, "", "", "print")).ok());
    ASSERT_EQ(printed.requests.size(), 1u);
    // The printer field is empty because the verb names none, and the job title is the file name
    // without its folder.
    EXPECT_EQ(printed.requests[0], (PrintRequest{doc, "", "B.TXT"}));
    EXPECT_EQ(shellExecute(shell(env.root() + "/docs", "", "", "print")).error, SE_ERR_NOASSOC);
    printed.error = ERROR_INVALID_PRINTER_NAME;
    EXPECT_EQ(shellExecute(shell(doc, "", "", "print")).error, ERROR_INVALID_PRINTER_NAME);
    EXPECT_TRUE(opened.calls().empty());
}

TEST(PrintService, FilesPrintersAndQueuePages)
{
    TempEnv env;
    env.set("XDG_DATA_DIRS", env.root() + "/sys");
    RecordingPrintBackend printed;
    RecordingOpener opened;
    const QString doc = env.writeFile("A.TXT", "a");
    ASSERT_TRUE(printFile(doc, "laser/duplex").ok());
    EXPECT_EQ(printed.requests.at(0), (PrintRequest{doc, "laser/duplex", "A.TXT"}));
    EXPECT_EQ(printFile(env.root() + "/none.txt").error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(printFile(env.root() + "/none/none.txt").error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(printFile(env.root()).error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(printed.requests.size(), 1u);

    // The part after the slash is dropped from the page address, although printFile above hands
    // "laser/duplex" to the backend whole.
    EXPECT_EQ(cupsPrinterPage("Office Laser/duplex"), "http://localhost:631/printers/Office%20Laser");
    EXPECT_EQ(cupsPrinterPage("a&b?c#d"), "http://localhost:631/printers/a%26b%3Fc%23d");
    ASSERT_TRUE(openPrinterQueue("Office Laser").ok());
    // The order matters: the call above finds no printer tool and falls back to the web page. Once
    // this entry with the Printing category exists below XDG_DATA_DIRS, the same call launches it
    // instead.
    const QString tool = env.writeFile("sys/applications/printers.desktop",
                                       "[Desktop Entry]\nType=Application\nName=Printers\nExec=true\n"
                                       "Categories=Settings;Printing;\n");
    ASSERT_TRUE(openPrinterQueue("Office Laser").ok());
    const std::vector<OpenerCall> calls = opened.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (OpenerCall{OpenerCall::Uri, "http://localhost:631/printers/Office%20Laser", {}, {}}));
    EXPECT_EQ(calls[1], (OpenerCall{OpenerCall::DesktopEntry, tool, {}, {}}));
}

}  // namespace

namespace {

TEST(Opener, FoldersAndAddresses)
{
    TempEnv env;
    RecordingOpener opened;
    ASSERT_TRUE(openFolder(env.root()).ok());
    EXPECT_EQ(openFolder(env.root() + "/none").error, ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(openUri("https://example.org/").ok());
    {
        // The inner recorder takes over until its scope ends, so its address must be absent from
        // the outer list, which holds just the folder and two addresses. The missing folder is not
        // recorded either.
        RecordingOpener inner;
        openUri("https://inner.example/");
        EXPECT_EQ(inner.calls().size(), 1u);
    }
    openUri("https://outer.example/");  // the outer recorder is back in place
    const std::vector<OpenerCall> calls = opened.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].target, fileUri(env.root()));
    EXPECT_EQ(calls[1].target, "https://example.org/");
    EXPECT_EQ(calls[2].target, "https://outer.example/");
}

}  // namespace

/*
 * Starts real child processes and checks what reached them, which Windows error number a refused
 * start gives, and what remains after they end. Many tests write a small script into a temporary
 * environment, start it, and then read its record file or its entry under /proc. Ended children
 * are collected by a reaper in the background, which is shared by all tests of the process. Tests
 * that count threads or descriptors therefore wait until no child is left unreaped before they
 * take a baseline.
 */
#include "platform/shell/process_start.h"
#include "platform/win_constants.h"
#include "tests/platform/shell/launch/launch_test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;
using namespace launchtest;

namespace {

// Builds a request from positions, so a table row needs to name no more than the fields it is
// about. The directory and the parameters are empty by default and the priority is normal.
ProcessRequest request(const QString &program, const QString &parameters = {},
                       const QString &directory = {}, DWORD priority = NORMAL_PRIORITY_CLASS)
{
    ProcessRequest r;
    r.program = program;
    r.parameters = parameters;
    r.directory = directory;
    r.priorityClass = priority;
    return r;
}

// Splits the stat line so that an index is the field's number in the proc manual less one: 2 is
// the state, 3 the parent, 5 the session and 18 the nice value. The first two entries are
// placeholders that keep this numbering. The result is empty when the process is gone, so callers
// check the size or use value().
QStringList procStat(pid_t pid)
{
    QFile file(QString("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    // The name in parentheses may hold spaces; the fields after it are plain.
    return QStringList{"pid", "comm"} + text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// Words are split and unquoted as a POSIX shell would do it, but nothing is expanded or run:
// variables, pipes, backquotes and stars come out as plain text.
TEST(SplitParameters, PosixQuotingRules)
{
    // An unquoted backslash disappears and keeps the next character, so C:\A.TXT turns into
    // C:A.TXT; single quotes preserve it. Inside double quotes it stays before an ordinary letter,
    // as in "c\d". A pair of quotes with nothing between gives one empty word, while empty or
    // blank text gives no words.
    struct Case {
        const char *text;
        QStringList words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b  c", {"a", "b", "c"}},
        {"\"two words\" 'single quoted'", {"two words", "single quoted"}},
        {"back\\ slash \"in \\\"quotes\\\"\"", {"back slash", "in \"quotes\""}},
        {"'a\\b' \"c\\d\"", {"a\\b", "c\\d"}},
        {"$HOME ; echo x | cat && `id` *", {"$HOME", ";", "echo", "x", "|", "cat", "&&", "`id`", "*"}},
        {"C:\\A.TXT", {"C:A.TXT"}},
        {"'C:\\A.TXT'", {"C:\\A.TXT"}},
        {"mixed\"quo\"ted'parts'", {"mixedquotedparts"}},
        {"''", {""}},
    };
    for (const Case &c : cases) {
        const std::optional<QStringList> words = splitParameters(c.text);
        ASSERT_TRUE(words) << c.text;
        EXPECT_EQ(*words, c.words) << c.text;
    }
    // An open quote or a backslash at the very end gives no value at all, not the words read so
    // far.
    for (const char *bad : {"\"open", "it's", "a 'b", "tail\\"})
        EXPECT_FALSE(splitParameters(bad)) << bad;
}

TEST(CreateProcess, ArgumentsReachTheProgramExactly)
{
    TempEnv env;
    const QString out = env.root() + "/record";
    const QString program = writeRecorder(env, "bin/recorder", out);
    // After the C++ escapes are read, the text holds \$x, an empty pair of quotes and end\\. These
    // become the words $x, an empty word and end\, so the expected list has eight entries.
    const QString text = "plain \"with space\" 'single $HOME' semi;colon a|b \\$x \"\" end\\\\";
    const LaunchResult result = createProcess(request(program, text, env.root()));
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_TRUE(result.process);
    const QStringList record = waitForRecord(out);
    EXPECT_EQ(argsOf(record), (QStringList{"plain", "with space", "single $HOME", "semi;colon", "a|b",
                                           "$x", "", "end\\"}));
    // The canonical form is compared because the temporary root may itself be reached through a
    // symbolic link.
    EXPECT_EQ(valueOf(record, "cwd"), QDir(env.root()).canonicalPath());
    // The script renames its record into place before it exits, so a complete record doesn't prove
    // that it has ended. The exit code is read only after this wait.
    EXPECT_TRUE(waitForProcess(*result.process, 10000));
    EXPECT_EQ(result.process->exitCode(), 0);
}

TEST(CreateProcess, WorkingDirectoryAndPathLookup)
{
    TempEnv env;
    const QString out = env.root() + "/record";
    writeRecorder(env, "bin/qd-recorder-on-path", out);
    // The folder is put in front of the old PATH instead of replacing it, since the recorder
    // script itself needs tools such as cut and mv. The program is named without a folder, and its
    // working directory is not the one that holds it.
    env.set("PATH", env.root() + "/bin:" + qEnvironmentVariable("PATH"));
    QDir().mkpath(env.root() + "/work dir");
    const LaunchResult result = createProcess(request("qd-recorder-on-path", "x", env.root() + "/work dir"));
    ASSERT_TRUE(result.ok()) << result.error;
    const QStringList record = waitForRecord(out);
    EXPECT_EQ(valueOf(record, "cwd"), QDir(env.root() + "/work dir").canonicalPath());
    EXPECT_EQ(argsOf(record), QStringList{"x"});
}

// Each refused start must report its number, give no process handle and run nothing. The scripts
// in the table write to one shared output path, so a single look at that path at the end covers
// them.
TEST(CreateProcess, FailuresKeepTheirWindowsNumbersAndStartNothing)
{
    TempEnv env;
    const QString out = env.root() + "/record";
    const QString program = writeRecorder(env, "bin/recorder", out);
    // A working script that lacks the execute permission. It would create the output file if
    // something ran it through a shell anyway.
    const QString plain = env.writeFile("bin/plain-file", "#!/bin/sh\necho x > " + out.toLocal8Bit() + "\n");
    const QString garbage = env.writeFile("bin/garbage", "not a program at all\n");
    // Executable, but with no "#!" line and no binary header, so the kernel refuses the format. A
    // shell would try to read such a file as a script; a direct start has to report the bad
    // format.
    QFile::setPermissions(garbage, QFile::ReadOwner | QFile::ExeOwner);
    // The rows separate a missing file from a missing folder on the way to it. A missing working
    // directory counts as a missing path even though the program exists, and a folder named as the
    // program is denied.
    struct Case {
        ProcessRequest request;
        int code;
    } cases[] = {
        {request(env.root() + "/bin/missing"), ERROR_FILE_NOT_FOUND},
        {request("qd-no-such-program-anywhere"), ERROR_FILE_NOT_FOUND},
        {request(env.root() + "/no-folder/program"), ERROR_PATH_NOT_FOUND},
        {request(program, "", env.root() + "/no-such-dir"), ERROR_PATH_NOT_FOUND},
        {request(plain), ERROR_ACCESS_DENIED},
        {request(env.root() + "/bin"), ERROR_ACCESS_DENIED},
        {request(garbage), ERROR_BAD_FORMAT},
        {request(program, "\"unbalanced"), ERROR_INVALID_PARAMETER},
        {request(program, "it's"), ERROR_INVALID_PARAMETER},
        {request(""), ERROR_FILE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        const LaunchResult result = createProcess(c.request);
        EXPECT_FALSE(result.ok()) << c.request.program.toStdString();
        EXPECT_EQ(result.error, c.code) << c.request.program.toStdString() << " " << c.request.parameters.toStdString();
        EXPECT_FALSE(result.process) << c.request.program.toStdString();
    }
    EXPECT_FALSE(createProcess(request(program, "'x")).detail.isEmpty());
    // A script started by mistake would need a moment to write its record, so its absence is
    // checked only after a pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(QFile::exists(out));
}

TEST(CreateProcess, LowPriorityOwnSessionAndTracking)
{
    TempEnv env;
    // With exec, sleep takes over the shell's pid, so the signal sent further down reaches the
    // sleeping program itself and leaves no child of the shell behind.
    const QString program = env.writeFile("bin/sleeper", "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    const LaunchResult result = createProcess(request(program, "", "", IDLE_PRIORITY_CLASS));
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_TRUE(result.process);
    const pid_t pid = result.process->pid();
    // Read directly after the start, so the nice value and the new session must already be set
    // when createProcess returns.
    const QStringList stat = procStat(pid);
    ASSERT_GT(stat.size(), 19);
    EXPECT_EQ(stat[18], "10");                      // nice
    EXPECT_EQ(stat[5], QString::number(pid));       // session leader
    // The program sleeps for 30 seconds, so this wait runs into its limit and returns false
    // without marking the process as ended.
    EXPECT_FALSE(waitForProcess(*result.process, 100));
    EXPECT_FALSE(result.process->hasExited());
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(waitForProcess(*result.process, 10000));
    // Death by a signal is reported the way shells do it: 128 plus the signal's number, which is
    // 143 for SIGTERM.
    EXPECT_EQ(result.process->exitCode(), 128 + SIGTERM);
    // Reaped: the pid is no longer a zombie of ours.
    EXPECT_TRUE(eventually([&] { return procStat(pid).value(2) != "Z"; }));
}

TEST(CreateProcess, PriorityClasses)
{
    EXPECT_EQ(niceForPriorityClass(IDLE_PRIORITY_CLASS), 10);
    EXPECT_EQ(niceForPriorityClass(NORMAL_PRIORITY_CLASS), 0);
    EXPECT_EQ(niceForPriorityClass(HIGH_PRIORITY_CLASS), -5);
    // Other creation flags may share the value with the priority class and don't change the
    // result. A value without any class, such as 0, counts as normal.
    EXPECT_EQ(niceForPriorityClass(IDLE_PRIORITY_CLASS | CREATE_SEPARATE_WOW_VDM), 10);
    EXPECT_EQ(niceForPriorityClass(0), 0);
    // Without privilege a raised priority is refused and the program still starts.
    TempEnv env;
    const QString out = env.root() + "/record";
    const QString program = writeRecorder(env, "bin/recorder", out);
    const LaunchResult result = createProcess(request(program, "", "", HIGH_PRIORITY_CLASS));
    ASSERT_TRUE(result.ok());
    const QString nice = valueOf(waitForRecord(out), "nice");
    // The value -5 is accepted for root only, and 0 is accepted for root too, since a restricted
    // environment can refuse the raise even there.
    EXPECT_TRUE(nice == "0" || (::geteuid() == 0 && nice == "-5")) << nice.toStdString();
}

TEST(CreateProcess, ChildGetsNoDescriptorsOfOursAndStdinFromDevNull)
{
    TempEnv env;
    int leaky[2];
    ASSERT_EQ(::pipe(leaky), 0);  // deliberately without close-on-exec
    const QString out = env.root() + "/fds";
    // The word after the script becomes $0, here the output path. The shell first writes where its
    // standard input leads and then turns into ls, which lists its own descriptors; an inherited
    // pipe end would show up as a further number.
    const LaunchResult result = createProcessWithArguments(
        "/bin/sh", {"-c", "readlink /proc/self/fd/0 > \"$0\"; exec ls /proc/self/fd >> \"$0\"", out}, "");
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(waitForProcess(*result.process, 10000));
    ::close(leaky[0]);
    ::close(leaky[1]);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // ls sees its standard three and the folder it reads.
    EXPECT_EQ(lines, (QStringList{"/dev/null", "0", "1", "2", "3"}));
}

}  // namespace

namespace {

// System entries are included because descriptors can lead to pipes, sockets and devices. Listing
// the descriptor folder opens a descriptor of its own, so a count is useful only against another
// one taken the same way.
int entriesIn(const char *folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Children of this process that are zombies, read from every /proc/<pid>/stat.
QStringList zombieChildren()
{
    QStringList zombies;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        // A process can end between the listing of /proc and this read. Its stat is then empty,
        // and the size check below skips it.
        const QStringList stat = procStat(entry.toInt());
        if (stat.size() > 3 && stat[3] == self && stat[2] == "Z")
            zombies << entry;
    }
    return zombies;
}

TEST(CreateProcess, ThousandsOfLaunchesLeaveNoDescriptorsThreadsOrZombies)
{
    // The first start makes the reaper's wake-up and epoll descriptors, kept for the process's life;
    // the descriptor baseline is taken after it. The reaper's thread ends when idle, so the
    // thread baseline is taken before any start, once a first thread has come and gone (a
    // sanitizer's run time starts a thread of its own with it).
    std::thread([] {}).join();
    // A reaper thread left idle by an earlier test would leave the baseline one too high.
    ASSERT_TRUE(eventually([] { return unreapedChildCount() == 0; }, 20000));
    // A count of zero says that the children are collected, not that the reaper's thread has gone.
    // The pause gives an idle thread time to end before the threads are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int threadsBefore = entriesIn("/proc/self/task");
    ASSERT_TRUE(createProcessWithArguments("/bin/true", {}, "").ok());
    ASSERT_TRUE(eventually([] { return unreapedChildCount() == 0; }, 20000));
    const int fdsBefore = entriesIn("/proc/self/fd");
    // Each handle is dropped at the end of its round without a wait, so collecting the children
    // can't depend on the caller. Every third round, from 0 to 1998, also makes a refused start,
    // which adds 667 of them.
    for (int i = 0; i < 2000; ++i) {
        const LaunchResult result = createProcessWithArguments("/bin/true", {}, "");
        ASSERT_TRUE(result.ok()) << i << " " << result.error;
        if (i % 3 == 0)
            createProcess(request("/bin/true", "\"broken"));  // refused ones leak nothing either
    }
    // A low-priority start goes through a helper thread; it must not stay behind.
    ASSERT_TRUE(createProcess(request("/bin/true", "", "", IDLE_PRIORITY_CLASS)).ok());
    EXPECT_TRUE(eventually([] { return unreapedChildCount() == 0; }, 20000));
    EXPECT_TRUE(eventually([&] { return entriesIn("/proc/self/task") == threadsBefore; }));
    // Repeats the condition of the polling line above so that a failure prints both numbers.
    EXPECT_EQ(entriesIn("/proc/self/task"), threadsBefore);
    EXPECT_EQ(entriesIn("/proc/self/fd"), fdsBefore);
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(CreateProcess, SeveralThreadsWaitForOneProcess)
{
    const LaunchResult result = createProcessWithArguments("/bin/sleep", {"0.2"}, "");
    ASSERT_TRUE(result.ok());
    // Copies of a handle stand for the same process. Each thread gets its own copy, waits without
    // a time limit, and must be released by the one exit.
    const ProcessHandle handle = *result.process;
    std::atomic<int> returned{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([handle, &returned] {
            if (waitForProcess(handle))
                ++returned;
        });
    for (std::thread &t : waiters)
        t.join();
    EXPECT_EQ(returned, 4);
    EXPECT_TRUE(handle.hasExited());
    EXPECT_GE(handle.pidfd(), 0);  // still ours while the handle lives
    // An empty handle has nothing to wait for and counts as ended.
    EXPECT_TRUE(waitForProcess(ProcessHandle()));
}

// Actions given for a process run once each, only after its end, with the handle already
// saying so; also for children started while the reaper sat idle after an earlier one ended,
// and at once for a process that has ended already.
TEST(CreateProcess, ActionsRunOnceWhenEachProcessEnds)
{
    // Actions can run on a thread other than the test's, so the list is guarded by a mutex and the
    // counter is atomic.
    std::mutex mutex;
    std::vector<int> seen;
    std::atomic<int> notYetEnded{0};
    // The action keeps its own copy of the handle but refers to the local variables, so the test
    // has to see all its actions run before it returns. A handle that doesn't yet report its end
    // is counted here and checked once at the bottom.
    auto watch = [&](const ProcessHandle &handle, int tag) {
        whenProcessEnds(handle, [&, handle, tag] {
            if (!handle.hasExited() || !handle.exitCode())
                ++notYetEnded;
            std::lock_guard lock(mutex);
            seen.push_back(tag);
        });
    };
    auto seenSorted = [&] {
        std::lock_guard lock(mutex);
        std::vector<int> copy = seen;
        std::sort(copy.begin(), copy.end());
        return copy;
    };

    const LaunchResult sleeper = createProcessWithArguments("/bin/sleep", {"0.3"}, "");
    ASSERT_TRUE(sleeper.ok());
    watch(*sleeper.process, 0);
    // A second action for the same process is added to the first and doesn't replace it.
    watch(*sleeper.process, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(seenSorted().empty());   // still running
    ASSERT_TRUE(eventually([&] { return seenSorted().size() == 2; }, 10000));

    // The reaper now waits idle; starts during that spell end and are seen as well.
    for (int round = 0; round < 3; ++round) {
        std::vector<ProcessHandle> handles;
        for (int i = 0; i < 5; ++i) {
            const LaunchResult quick = createProcessWithArguments("/bin/true", {}, "");
            ASSERT_TRUE(quick.ok());
            handles.push_back(*quick.process);
            // The tags run from 10 to 24 over the three rounds; the last one is 10 + 2 * 5 + 4.
            watch(handles.back(), 10 + round * 5 + i);
        }
        // The two sleeper actions stay in the list, so the rounds wait for 7, 12 and 17 entries.
        ASSERT_TRUE(eventually([&] { return seenSorted().size() == size_t(2 + (round + 1) * 5); },
                               10000)) << round;
        // Leaves the reaper without children for a moment, so the next round starts while it is
        // idle.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    const LaunchResult ended = createProcessWithArguments("/bin/true", {}, "");
    ASSERT_TRUE(ended.ok());
    ASSERT_TRUE(waitForProcess(*ended.process, 10000));
    watch(*ended.process, 99);   // runs here and now
    // The list must equal 0, 1, 10 to 24 and 99. Sorting keeps repeats, so an action that ran
    // twice would make the two lists differ.
    std::vector<int> expected{0, 1};
    for (int tag = 10; tag < 25; ++tag)
        expected.push_back(tag);
    expected.push_back(99);
    EXPECT_EQ(seenSorted(), expected);
    EXPECT_EQ(notYetEnded, 0);
    EXPECT_TRUE(eventually([] { return unreapedChildCount() == 0; }, 10000));
}

}  // namespace

/*
 * Tests window messages sent over Unix sockets with both ends in one process. An IpcEndpoint
 * serves an AnsweringWindow, while FindWindow, SendMessage, PostMessage or a bare socket play the
 * other program. Calls that need an answer run through whileServing, because the endpoint that has
 * to answer lives in this same process. The remaining tests cover the socket files themselves:
 * their names, their folder's permissions and their removal.
 */
#include "platform/ipc/ipc_endpoint.h"
#include "platform/ipc/ipc_protocol.h"
#include "platform/ipc/ipc_socket_dir.h"
#include "platform/ipc/remote_window.h"
#include "platform/ui/window.h"
#include "tests/support/temp_env.h"
#include "tests/support/while_serving.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr UINT kQuery = WM_USER + 45;

// Keeps a record of the messages that reach it, so a test can tell what the endpoint delivered and
// what it held back.
class AnsweringWindow : public platform::Window {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before anything is handled and cut to 32 bits, the width of the fields in a
        // request.
        received.push_back({message, uint32_t(wParam), uint32_t(lParam)});
        if (message == kQuery) {
            ++queries;
            // Adding wParam makes the reply prove that the parameter arrived: 2 gives 0x00123458.
            return LRESULT(0x00123456u + wParam);
        }
        return platform::Window::WindowProc(message, wParam, lParam);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back({uint32_t(wParam), lParam});
        return TRUE;
    }
    std::vector<platform::ipc::Request> received;
    // Counts only kQuery, so a request served twice, or one that should have been dropped, shows
    // up.
    int queries = 0;
    std::vector<std::pair<uint32_t, LPARAM>> commands;
};

// Turns the event loop for the whole time and never ends early. It suits steps that give no reply
// to wait for.
void spin(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Returns a connected descriptor that the caller has to close, or -1. It goes round SendMessage so
// that a test can send incomplete requests and read the raw reply.
int connectRaw(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    // The address is zeroed above, so the path copied below is followed by its terminator.
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket file whose listener has gone, as an ended process leaves it.
void leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    // bind creates the file, and closing the descriptor does not remove it; only an unlink does.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::listen(fd, 1);
    ::close(fd);
}

// env is declared before window, so the test's own environment is in place before the window is
// made and stays until the window is gone.
class IpcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateEx(0, "MiniQOR", WS_POPUP, RECT{0, 0, 50, 50}));
    }
    TempEnv env;
    AnsweringWindow window;
};

TEST_F(IpcTest, SendMessageGetsTheWindowsResult)
{
    platform::IpcEndpoint endpoint(&window, "MINIQOR");
    ASSERT_TRUE(endpoint.isListening()) << endpoint.errorString().toStdString();
    // The file name carries class and process id, which is what parseIpcSocketName takes apart
    // again.
    EXPECT_EQ(QFileInfo(endpoint.socketPath()).fileName(),
              QString("MINIQOR.%1").arg(::getpid()));

    // The empty second argument leaves the title open, so the class alone decides.
    const auto found = whileServing([] { return platform::FindWindow("MINIQOR", {}); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, ::getpid());
    const uint32_t reply = whileServing([&] { return platform::SendMessage(*found, kQuery, 2, 0); });
    EXPECT_EQ(reply, 0x00123458u);
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received.back().message, kQuery);
    EXPECT_EQ(window.received.back().wParam, 2u);
}

TEST_F(IpcTest, TitleIsAskedWithGetTextAndFindsTheWindow)
{
    window.SetWindowText(QString::fromUtf8("MiniQOR \xc3\xa9"));
    platform::IpcEndpoint endpoint(&window, "MINIQOR");
    ASSERT_TRUE(endpoint.isListening());

    const auto byTitle = whileServing([] {
        return platform::FindWindow({}, QString::fromUtf8("MiniQOR \xc3\xa9"));
    });
    ASSERT_TRUE(byTitle);
    EXPECT_EQ(byTitle->className, "MINIQOR");
    // The class fits and the title does not: when both are given, both have to match.
    EXPECT_FALSE(whileServing([] { return platform::FindWindow("MINIQOR", "Other"); }));
    EXPECT_FALSE(whileServing([] { return platform::FindWindow("QorDock", {}); }));

    // A small buffer gets a shortened title, never half a character.
    const auto shortReply = whileServing([&] {
        const int fd = connectRaw(byTitle->socketPath);
        // The title is 10 bytes long, 8 for "MiniQOR " and 2 for the accented letter. A WM_GETTEXT
        // size of 10 counts the terminator, which leaves 9 bytes, so the letter is dropped whole
        // and 8 remain.
        const auto bytes = platform::ipc::encodeRequest({WM_GETTEXT, 10, 0});
        ::send(fd, bytes.data(), bytes.size(), 0);
        std::vector<unsigned char> reply(64);
        std::size_t have = 0;
        // A stream may hand over the reply in pieces, so reading goes on until the endpoint closes
        // the connection or the 64 bytes are full.
        for (ssize_t n; (n = ::recv(fd, reply.data() + have, reply.size() - have, 0)) > 0;)
            have += std::size_t(n);
        ::close(fd);
        reply.resize(have);
        return reply;
    });
    // The reply is a four-byte length followed by the text, so there must be four bytes before the
    // length is read.
    ASSERT_GE(shortReply.size(), 4u);
    EXPECT_EQ(platform::ipc::getUint32(shortReply.data()), 8u);
    EXPECT_EQ(std::string(shortReply.begin() + 4, shortReply.end()), "MiniQOR ");
}

TEST_F(IpcTest, PostedCommandArrivesAsAMenuCommand)
{
    platform::IpcEndpoint endpoint(&window, "QorDock");
    ASSERT_TRUE(endpoint.isListening());
    const auto found = whileServing([] { return platform::FindWindow("QorDock", {}); });
    ASSERT_TRUE(found);
    // The control handle of another process means nothing here.
    EXPECT_TRUE(platform::PostMessage(*found, WM_COMMAND, 40019, 0xdeadbeef));
    // PostMessage returns without waiting for the window, so the loop has to run for a while
    // before the command can be expected.
    spin(300ms);
    ASSERT_EQ(window.commands.size(), 1u);
    EXPECT_EQ(window.commands[0].first, 40019u);
    // The handle 0xdeadbeef was sent, and the endpoint must replace it with 0.
    EXPECT_EQ(window.commands[0].second, 0);
}

TEST_F(IpcTest, MessagesCarryingOurAddressesAreNotDelivered)
{
    window.SetWindowText("Kept");
    platform::IpcEndpoint endpoint(&window, "QorDock");
    // Built by hand from the socket path, so no search is involved and the messages go straight to
    // this endpoint.
    const platform::RemoteWindow remote{endpoint.socketPath(), "QorDock", ::getpid()};
    // Only the few messages meant for other processes are delivered: the rest carry addresses
    // in our memory or stand for the user's own input (the bar's private 1027 names an item).
    for (UINT message : {WM_SETTEXT, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING, WM_ERASEBKGND,
                         WM_SETFOCUS, WM_ACTIVATE, WM_USER + 3, WM_KEYDOWN, WM_LBUTTONDOWN,
                         WM_TIMER}) {
        whileServing([&] { return platform::SendMessage(remote, message, 0x1000, 0x1000); });
        // Goes through everything received so far, not just the last entry, because the window may
        // get other messages in between.
        for (const auto &r : window.received)
            EXPECT_NE(r.message, message) << message;
    }
    // A delivered WM_SETTEXT would have changed the title, so this checks the effect as well as
    // the record.
    EXPECT_EQ(window.GetWindowText(), "Kept");
}

TEST_F(IpcTest, ShortMessageIsIgnoredAndServingGoesOn)
{
    platform::IpcEndpoint endpoint(&window, "MINIQOR");
    const platform::RemoteWindow remote{endpoint.socketPath(), "MINIQOR", ::getpid()};
    // One peer sends five bytes and hangs up, another sends five bytes and stays silent.
    const int gone = connectRaw(endpoint.socketPath());
    // The five bytes sent on each connection are kQuery, 1024 + 45 = 0x42D with the low byte
    // first, and a single byte of the next field. Acting on the message number before the request
    // is complete would raise the query count.
    const int silent = connectRaw(endpoint.socketPath());
    ASSERT_GE(gone, 0);
    ASSERT_GE(silent, 0);
    ::send(gone, "\x2d\x04\x00\x00\x01", 5, 0);
    ::send(silent, "\x2d\x04\x00\x00\x01", 5, 0);
    ::close(gone);
    // Gives the endpoint time to take in both broken requests before the proper one comes.
    spin(100ms);
    EXPECT_EQ(whileServing([&] { return platform::SendMessage(remote, kQuery); }), 0x00123456u);
    // Exactly one query: the complete request was answered although the silent peer was still
    // connected.
    EXPECT_EQ(window.queries, 1);

    // The silent peer is dropped after the read time-out.
    spin(std::chrono::milliseconds(platform::IpcEndpoint::kReadTimeoutMs + 300));
    char byte;
    // With MSG_DONTWAIT a result of 0 means the other side has closed; a connection still open
    // would give -1.
    EXPECT_EQ(::recv(silent, &byte, 1, MSG_DONTWAIT), 0);
    ::close(silent);
    EXPECT_EQ(window.queries, 1);
}

TEST_F(IpcTest, NoAnswerIsZero)
{
    // A listener that never serves: SendMessage gives up after its time-out.
    const QString path = *platform::ipcSocketDir() + "/MINIQOR." + QString::number(::getpid());
    // Connecting succeeds because the kernel queues the connection for a listening socket, though
    // nothing here ever accepts it. What runs out is the wait for the answer.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(path).constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::listen(fd, 4);
    const platform::RemoteWindow remote{path, "MINIQOR", ::getpid()};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::SendMessage(remote, kQuery, 0, 0, 300), 0u);
    // The limit passed is 300 ms. The lower bound of 250 leaves some slack, yet still catches a
    // call that fails at once and returns 0 for another reason.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    ::close(fd);
    ::unlink(QFile::encodeName(path).constData());
}

TEST_F(IpcTest, StaleSocketsAreRemoved)
{
    const QString dir = *platform::ipcSocketDir();
    // One whose process has ended, one of a live process whose listener has gone.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // waitpid has collected the child, so its id no longer belongs to a process, not even to a
    // zombie.
    const QString ended = dir + "/QorDock." + QString::number(child);
    const QString closed = dir + "/QorDock." + QString::number(::getpid());
    // An ended process's socket of another class goes too: a search for one class must not
    // leave the folder growing with the others.
    const QString endedOther = dir + "/MINIQOR." + QString::number(child);
    leaveStaleSocket(ended);
    leaveStaleSocket(closed);
    leaveStaleSocket(endedOther);
    // Without this the checks below would also pass if the files had never been there.
    ASSERT_TRUE(QFile::exists(ended));

    // The search itself does the clearing: it finds no window, and removes the dead sockets it
    // comes across.
    EXPECT_FALSE(platform::FindWindow("QorDock", {}));
    EXPECT_FALSE(QFile::exists(ended));
    EXPECT_FALSE(QFile::exists(closed));
    EXPECT_FALSE(QFile::exists(endedOther));
}

TEST_F(IpcTest, SocketFileGoesWithTheEndpointAndIsPrivate)
{
    QString path;
    {
        platform::IpcEndpoint endpoint(&window, "QorDock");
        path = endpoint.socketPath();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        // No permission bit may be set for the group or for others.
        EXPECT_EQ(st.st_mode & 0077, 0u);
        struct stat folder {};
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder), 0);
        // The wider mask takes in the set-id and sticky bits too, so the folder's mode has to be
        // 0700 and nothing more.
        EXPECT_EQ(folder.st_mode & 07777, 0700u);
    }
    // The endpoint's destructor ran at the end of the block and has to take the file with it.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(IpcSocketDir, RefusesFoldersThatAreNotPrivate)
{
    // prepare puts something unsuitable at the place of the socket folder before the code under
    // test first looks there.
    struct Case {
        const char *name;
        void (*prepare)(const QString &runtime);
    };
    // The modes are set with chmod so that the umask has no say. One execute bit for others, 0701,
    // is already too much, and a link is refused even though the folder it leads to has mode 0700.
    const Case cases[] = {
        {"mode 0755", [](const QString &r) { QDir().mkpath(r + "/qordock"); ::chmod(QFile::encodeName(r + "/qordock").constData(), 0755); }},
        {"mode 0701", [](const QString &r) { QDir().mkpath(r + "/qordock"); ::chmod(QFile::encodeName(r + "/qordock").constData(), 0701); }},
        {"a symbolic link", [](const QString &r) { QDir().mkpath(r + "/elsewhere"); ::chmod(QFile::encodeName(r + "/elsewhere").constData(), 0700); QFile::link(r + "/elsewhere", r + "/qordock"); }},
        {"a file", [](const QString &r) { QFile f(r + "/qordock"); f.open(QIODevice::WriteOnly); }},
    };
    for (const Case &c : cases) {
        // A new environment for each case, so that nothing prepared for one is met by the next.
        TempEnv env;
        c.prepare(env.runtimeDir());
        QString error;
        EXPECT_FALSE(platform::ipcSocketDir(&error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        AnsweringWindow window;
        ASSERT_TRUE(window.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 10, 10}));
        platform::IpcEndpoint endpoint(&window, "QorDock");
        // The endpoint can still be constructed without a usable folder; it just does not listen,
        // so owners have to ask isListening.
        EXPECT_FALSE(endpoint.isListening()) << c.name;
        EXPECT_FALSE(platform::FindWindow("QorDock", {})) << c.name;
    }
    TempEnv env;
    // Without a runtime folder there is no fallback to another place: the call gives nothing.
    env.unset("XDG_RUNTIME_DIR");
    EXPECT_FALSE(platform::ipcSocketDir());
}

TEST(IpcSocketName, ParsesOnlyClassDotPid)
{
    struct Case {
        const char *name;
        bool ok;
        const char *className;
        pid_t pid;
    };
    // The last dot separates the two parts, so "a.b.7" is class "a.b" with process 7. The number
    // must be positive plain decimal: a sign, a leading zero or a trailing letter makes the name
    // invalid.
    const Case cases[] = {
        {"QorDock.12345", true, "QorDock", 12345}, {"a.b.7", true, "a.b", 7},
        {"QorDock.", false, "", 0},                {".12", false, "", 0},
        {"QorDock.0", false, "", 0},               {"QorDock.-3", false, "", 0},
        {"QorDock.012", false, "", 0},             {"QorDock.12x", false, "", 0},
        {"QorDock", false, "", 0},
    };
    for (const Case &c : cases) {
        QString className;
        pid_t pid = 0;
        EXPECT_EQ(platform::parseIpcSocketName(c.name, &className, &pid), c.ok) << c.name;
        // The outputs are compared only after success; what a refused name leaves in them is not
        // laid down here.
        if (c.ok) {
            EXPECT_EQ(className, c.className);
            EXPECT_EQ(pid, c.pid);
        }
    }
    // The class becomes part of a file name, so a slash or a bare dot name would point somewhere
    // else.
    for (const char *bad : {"", "a/b", ".", ".."})
        EXPECT_FALSE(platform::isValidIpcClassName(bad)) << bad;
}

}  // namespace

namespace {

TEST_F(IpcTest, ADestroyedWindowWhoseWidgetLingersAnswersNothing)
{
    // As the bar makes it: the endpoint goes with the window's widget, which the event loop
    // deletes some time after the window is destroyed.
    auto *endpoint = new platform::IpcEndpoint(&window, "MINIQOR",
                                               static_cast<QObject *>(window.widget()));
    ASSERT_TRUE(endpoint->isListening());
    const auto found = whileServing([] { return platform::FindWindow("MINIQOR", {}); });
    ASSERT_TRUE(found);
    EXPECT_TRUE(platform::IsWindow(*found));

    // From here until the deferred delete the endpoint still exists, so the request reaches a
    // living socket whose window is gone and must be answered with 0.
    window.DestroyWindow();
    const int before = window.queries;
    const uint32_t reply = whileServing([&] { return platform::SendMessage(*found, kQuery, 2, 0); });
    EXPECT_EQ(reply, 0u);
    EXPECT_EQ(window.queries, before);
    // Qt holds deferred deletes back when no event loop is running, so they are delivered
    // explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The widget, and the endpoint with it, are gone now.
    EXPECT_FALSE(platform::IsWindow(*found));
}

}  // namespace

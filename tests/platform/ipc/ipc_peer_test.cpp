// A peer of another user is refused. Changing user needs root; elsewhere the check is shown
// to accept our own peers only.
#include "platform/ipc/ipc_endpoint.h"
#include "platform/ipc/ipc_protocol.h"
#include "platform/ui/window.h"
#include "tests/support/temp_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CountingWindow : public platform::Window {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counts the one message that the peer sends and leaves the rest to the base class, so
        // window creation does not disturb the count.
        if (message != WM_USER + 45)
            return platform::Window::WindowProc(message, wParam, lParam);
        ++delivered;
        return 77;
    }
    int delivered = 0;
};

// A child process of user uid listening on an abstract socket: it accepts one connection, sends a
// message and exits 0 when it got a reply, 1 when the connection was closed unanswered.
pid_t startPeer(uid_t uid, const std::string &name)
{
    // The pipe tells the parent that the child is listening. The parent closes its own writing end
    // before it reads, so a child that fails early ends the read instead of blocking it.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        // The group is changed first: once the user is no longer root, setgid would be refused.
        if (uid != ::geteuid() && (::setgid(65534) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte, so the copy begins at index 1 and no file is
        // created.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        // Every byte within the length counts as part of an abstract name, so the exact size is
        // passed and not that of the whole structure. connectToPeer must compute the same.
        const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(fd, 1) != 0)
            ::_exit(4);
        ::write(ready[1], "r", 1);
        // The roles are crossed: the child accepts the connection but then speaks as the client.
        const int conn = ::accept(fd, nullptr, nullptr);
        const auto bytes = platform::ipc::encodeRequest({WM_USER + 45, 0, 0});
        ::send(conn, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        unsigned char reply[4];
        // After three seconds without a reply the child gives up and exits with 1, so the parent's
        // wait ends.
        timeval tv{3, 0};
        ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::_exit(::recv(conn, reply, 4, MSG_WAITALL) == 4 ? 0 : 1);
    }
    ::close(ready[1]);
    char byte;
    ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return pid;
}

int connectToPeer(const std::string &name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Hands fd to the endpoint, and the tests do not close it afterwards. Returns the child's exit
// code, or -1 if a signal ended it.
int serveAndWait(platform::IpcEndpoint &endpoint, int fd, pid_t peer)
{
    endpoint.serveConnection(fd);
    int status = 0;
    // Polls instead of blocking, so that the event loop can run while the child waits for its
    // reply.
    while (::waitpid(peer, &status, WNOHANG) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(IpcPeer, OwnPeerIsAnsweredOtherUserIsRefused)
{
    TempEnv env;
    CountingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "W", WS_POPUP, RECT{0, 0, 10, 10}));
    platform::IpcEndpoint endpoint(&window, "QorDock");
    const std::string base = "qordock-peer-test-" + std::to_string(::getpid());

    const pid_t own = startPeer(::geteuid(), base + "-own");
    const int ownFd = connectToPeer(base + "-own");
    ASSERT_GE(ownFd, 0);
    EXPECT_TRUE(platform::IpcEndpoint::peerIsAllowed(ownFd));
    EXPECT_EQ(serveAndWait(endpoint, ownFd, own), 0);
    EXPECT_EQ(window.delivered, 1);

    // Placed after the first half, so an ordinary user still gets the check of an own peer.
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing user needs root";
    const pid_t other = startPeer(65534, base + "-other");
    const int otherFd = connectToPeer(base + "-other");
    ASSERT_GE(otherFd, 0);
    EXPECT_EQ(platform::IpcEndpoint::peerUid(otherFd), std::optional<uid_t>(65534));
    EXPECT_FALSE(platform::IpcEndpoint::peerIsAllowed(otherFd));
    EXPECT_EQ(serveAndWait(endpoint, otherFd, other), 1);
    // Still 1 from the first half: the refused peer's message did not reach the window.
    EXPECT_EQ(window.delivered, 1);
}

TEST(IpcPeer, NotASocketIsRefused)
{
    // A pipe has no peer whose user could be asked for, and that must count as a refusal.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_FALSE(platform::IpcEndpoint::peerIsAllowed(fds[0]));
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace

/*
 * Runs the connect, send and receive steps on non-blocking Unix sockets against an absolute
 * deadline. A step first tries the system call and, when the socket is not ready, sleeps in
 * waitFor until the deadline, so one time point can bound connect, write and read together.
 * connectTo reports Ok only after the user id of the peer has matched ours. Both transfer
 * directions share one loop, and listenAt makes the serving end with the same socket flags.
 */
#include "platform/ipc/ipc_socket_io.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::ipc {

Socket::~Socket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Socket &Socket::operator=(Socket &&other) noexcept
{
    // The argument empties other first, then reset closes the descriptor held here, so each
    // descriptor keeps one owner.
    if (this != &other)
        reset(other.release());
    return *this;
}

void Socket::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

int Socket::release()
{
    const int fd = fd_;
    // From here the caller has to close the descriptor; the -1 keeps the destructor from doing so.
    fd_ = -1;
    return fd;
}

int remainingMs(Clock::time_point deadline)
{
    // The cast cuts off fractions, so 0.9 ms left becomes 0. A passed deadline also gives 0,
    // because poll would take a negative timeout as waiting without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out anew on each round, so signals that interrupt poll do not
        // lengthen the wait.
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        // 0 means the time is up. Of the errors, only an interruption by a signal is tried again.
        if (n == 0 || errno != EINTR)
            return false;
    }
}

namespace {

bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray encoded = QFile::encodeName(path);
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    // The size must stay below that of sun_path so that a zero byte remains after the name; the
    // struct was cleared above, which supplies it.
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, encoded.constData(), std::size_t(encoded.size()));
    return true;
}

}  // namespace

Connect connectTo(const QString &path, Socket &socket, Clock::time_point deadline)
{
    sockaddr_un address;
    if (!socketAddress(path, &address))
        return Connect::Failed;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Connect::Failed;
    // The caller's Socket owns the descriptor from here on, so the later failure returns need no
    // close.
    socket.reset(fd);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // Refused is kept apart from Failed because FindWindow deletes the socket file on it.
        if (errno == ECONNREFUSED || errno == ENOENT)
            return Connect::Refused;
        if (errno != EINPROGRESS && errno != EAGAIN)
            return Connect::Failed;
        if (!waitFor(fd, POLLOUT, deadline))
            return Connect::Failed;
        // Being writable only says that the attempt has ended; SO_ERROR says how.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return error == ECONNREFUSED ? Connect::Refused : Connect::Failed;
    }
    // Only our own processes may answer us.
    const std::optional<uid_t> uid = peerUid(fd);
    if (!uid)
        return Connect::Failed;
    if (*uid != ::geteuid())
        return Connect::OtherUser;
    return Connect::Ok;
}

namespace {

// Moves size bytes through step (one send or recv of what is left), waiting on the deadline
// whenever the socket is not ready.
template <typename Step>
bool transferAll(int fd, short events, std::size_t size, Clock::time_point deadline, Step step)
{
    std::size_t done = 0;
    // A size of 0 succeeds without a call to step. If 4 of 10 bytes went through, the next call is
    // step(4, 6).
    while (done < size) {
        const ssize_t n = step(done, size - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, events, deadline))
            continue;
        // Reached on a real error, on a passed deadline, and when recv returns 0 because the peer
        // closed before all bytes came.
        return false;
    }
    return true;
}

}  // namespace

bool writeAll(int fd, const void *data, std::size_t size, Clock::time_point deadline)
{
    auto bytes = static_cast<const unsigned char *>(data);
    return transferAll(fd, POLLOUT, size, deadline, [&](std::size_t done, std::size_t left) {
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // process.
        return ::send(fd, bytes + done, left, MSG_NOSIGNAL);
    });
}

bool readAll(int fd, void *data, std::size_t size, Clock::time_point deadline)
{
    auto bytes = static_cast<unsigned char *>(data);
    return transferAll(fd, POLLIN, size, deadline, [&](std::size_t done, std::size_t left) {
        return ::recv(fd, bytes + done, left, 0);
    });
}

std::optional<uid_t> peerUid(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool peerIsOurUser(int fd)
{
    const std::optional<uid_t> uid = peerUid(fd);
    // A peer whose user id cannot be read counts as not ours.
    return uid && *uid == ::geteuid();
}

int listenAt(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return -1;
    };
    sockaddr_un address;
    if (!socketAddress(path, &address))
        return fail(QStringLiteral("the path is too long for a socket"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The mask leaves the new socket file at most mode 0600. It belongs to the whole process, so
    // it is put back right after bind.
    const mode_t oldMask = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    const int bindErrno = errno;
    ::umask(oldMask);
    if (!bound || ::listen(fd, 16) != 0) {
        // The reason is read before close, which may change errno.
        const QString why = QString::fromLocal8Bit(std::strerror(bound ? errno : bindErrno));
        ::close(fd);
        // Only a file that this call has bound is removed; when bind failed, a file at the path
        // belongs to someone else.
        if (bound)
            ::unlink(address.sun_path);
        return fail(why);
    }
    return fd;
}

}  // namespace platform::ipc

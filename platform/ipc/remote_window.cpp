#include "platform/ipc/remote_window.h"

#include "platform/ipc/ipc_protocol.h"
#include "platform/ipc/ipc_socket_dir.h"
#include "platform/win_constants.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

enum class Connect { Ok, Refused, Failed };

class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() { if (fd_ >= 0) ::close(fd_); }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return fd_; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
private:
    int fd_;
};

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

Connect connectTo(const QString &path, Socket &socket, Clock::time_point deadline)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return Connect::Failed;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Connect::Failed;
    socket.reset(fd);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (errno == ECONNREFUSED || errno == ENOENT)
            return Connect::Refused;
        if (errno != EINPROGRESS && errno != EAGAIN)
            return Connect::Failed;
        if (!waitFor(fd, POLLOUT, deadline))
            return Connect::Failed;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return error == ECONNREFUSED ? Connect::Refused : Connect::Failed;
    }
    // Only our own processes may answer for our windows.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || credentials.uid != ::geteuid())
        return Connect::Failed;
    return Connect::Ok;
}

bool writeAll(int fd, const unsigned char *data, std::size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

bool readAll(int fd, unsigned char *data, std::size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLIN, deadline))
            continue;
        return false;
    }
    return true;
}

bool processIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Sends one request; on success the socket is left open for the reply.
bool sendRequest(const RemoteWindow &window, const ipc::Request &request, Socket &socket,
                 Clock::time_point deadline)
{
    if (connectTo(window.socketPath, socket, deadline) != Connect::Ok)
        return false;
    const auto bytes = ipc::encodeRequest(request);
    return writeAll(socket.fd(), bytes.data(), bytes.size(), deadline);
}

}  // namespace

std::optional<RemoteWindow> FindWindow(const QString &className, const QString &title)
{
    if (!className.isEmpty() && !isValidIpcClassName(className))
        return std::nullopt;
    const std::optional<QString> dir = ipcSocketDir();
    if (!dir)
        return std::nullopt;
    const QStringList names = QDir(*dir).entryList(QDir::System | QDir::Files, QDir::Name);
    for (const QString &name : names) {
        RemoteWindow candidate;
        if (!parseIpcSocketName(name, &candidate.className, &candidate.pid))
            continue;
        if (!className.isEmpty() && candidate.className != className)
            continue;
        candidate.socketPath = *dir + '/' + name;
        if (processIsGone(candidate.pid)) {
            QFile::remove(candidate.socketPath);
            continue;
        }
        if (title.isEmpty()) {
            Socket probe;
            const Connect state = connectTo(candidate.socketPath, probe,
                                            Clock::now() + std::chrono::milliseconds(500));
            if (state == Connect::Refused)
                QFile::remove(candidate.socketPath);
            if (state == Connect::Ok)
                return candidate;
            continue;
        }
        const std::optional<QString> text = GetWindowText(candidate);
        if (text && *text == title)
            return candidate;
        if (!text) {
            Socket probe;
            if (connectTo(candidate.socketPath, probe, Clock::now()) == Connect::Refused)
                QFile::remove(candidate.socketPath);
        }
    }
    return std::nullopt;
}

uint32_t SendMessage(const RemoteWindow &window, UINT message, uint32_t wParam, uint32_t lParam,
                     int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Socket socket;
    if (!sendRequest(window, {message, wParam, lParam}, socket, deadline))
        return 0;
    unsigned char reply[ipc::kReplySize];
    if (!readAll(socket.fd(), reply, sizeof reply, deadline))
        return 0;
    return ipc::getUint32(reply);
}

bool IsWindow(const RemoteWindow &window)
{
    struct stat st {};
    return !window.socketPath.isEmpty() &&
           ::lstat(QFile::encodeName(window.socketPath).constData(), &st) == 0 &&
           S_ISSOCK(st.st_mode) && window.pid > 0 && !processIsGone(window.pid);
}

bool PostMessage(const RemoteWindow &window, UINT message, uint32_t wParam, uint32_t lParam)
{
    Socket socket;
    return sendRequest(window, {message, wParam, lParam}, socket,
                       Clock::now() + std::chrono::milliseconds(2000));
}

std::optional<QString> GetWindowText(const RemoteWindow &window, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Socket socket;
    if (!sendRequest(window, {WM_GETTEXT, uint32_t(ipc::kMaxTextBytes + 1), 0}, socket, deadline))
        return std::nullopt;
    unsigned char reply[ipc::kReplySize];
    if (!readAll(socket.fd(), reply, sizeof reply, deadline))
        return std::nullopt;
    const uint32_t length = ipc::getUint32(reply);
    if (length > ipc::kMaxTextBytes)
        return std::nullopt;
    QByteArray text(qsizetype(length), '\0');
    if (!readAll(socket.fd(), reinterpret_cast<unsigned char *>(text.data()), length, deadline))
        return std::nullopt;
    return QString::fromUtf8(text);
}

}  // namespace platform

/*
 * Finds the windows of other processes through the socket files in one folder and exchanges
 * messages with them. FindWindow reads class and process id from each file name, removes stale
 * files and compares titles through GetWindowText. Each message uses a connection of its own,
 * opened and written by sendRequest; SendMessage and GetWindowText then read the reply from it,
 * while PostMessage closes it unread. One deadline covers a whole exchange, from connect to the
 * last byte.
 */
#include "platform/ipc/remote_window.h"

#include "platform/ipc/ipc_protocol.h"
#include "platform/ipc/ipc_socket_dir.h"
#include "platform/ipc/ipc_socket_io.h"
#include "platform/win_constants.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using namespace ipc;

bool processIsGone(pid_t pid)
{
    // Signal 0 delivers nothing and only tests for the process. An error other than ESRCH, such as
    // EPERM, means that it exists.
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
    // QDir::System is needed because Qt counts sockets as system files. Sorting by name makes the
    // first match depend on the file name, not on age.
    const QStringList names = QDir(*dir).entryList(QDir::System | QDir::Files, QDir::Name);
    for (const QString &name : names) {
        RemoteWindow candidate;
        if (!parseIpcSocketName(name, &candidate.className, &candidate.pid))
            continue;
        candidate.socketPath = *dir + '/' + name;
        // The socket of a process that has ended is removed whatever its class, so that the
        // folder does not grow with every program that was killed.
        if (processIsGone(candidate.pid)) {
            QFile::remove(candidate.socketPath);
            continue;
        }
        if (!className.isEmpty() && candidate.className != className)
            continue;
        // With no title to compare, a successful connect is enough and no request is sent. Each
        // candidate may take up to 500 ms.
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
        // GetWindowText does not tell why it failed, so a second connect, with no time to wait,
        // finds out. Only Refused removes the file; a window that was merely slow keeps it.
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
    // A failure and a genuine result of 0 look the same to the caller.
    if (!readAll(socket.fd(), reply, sizeof reply, deadline))
        return 0;
    return ipc::getUint32(reply);
}

bool IsWindow(const RemoteWindow &window)
{
    struct stat st {};
    // No connection is made, so a window that no longer answers still counts. lstat does not
    // follow links, and the pid must be positive because kill takes 0 and negative numbers as
    // process groups.
    return !window.socketPath.isEmpty() &&
           ::lstat(QFile::encodeName(window.socketPath).constData(), &st) == 0 &&
           S_ISSOCK(st.st_mode) && window.pid > 0 && !processIsGone(window.pid);
}

bool PostMessage(const RemoteWindow &window, UINT message, uint32_t wParam, uint32_t lParam)
{
    Socket socket;
    // True means that the request was written, not that it was handled; the socket closes on
    // return.
    return sendRequest(window, {message, wParam, lParam}, socket,
                       Clock::now() + std::chrono::milliseconds(2000));
}

std::optional<QString> GetWindowText(const RemoteWindow &window, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Socket socket;
    // WM_GETTEXT counts the terminating zero in its wParam, hence one more than the longest text
    // accepted below.
    if (!sendRequest(window, {WM_GETTEXT, uint32_t(ipc::kMaxTextBytes + 1), 0}, socket, deadline))
        return std::nullopt;
    unsigned char reply[ipc::kReplySize];
    if (!readAll(socket.fd(), reply, sizeof reply, deadline))
        return std::nullopt;
    const uint32_t length = ipc::getUint32(reply);
    // The length comes from the other process, so it is bounded before memory is set aside for it.
    if (length > ipc::kMaxTextBytes)
        return std::nullopt;
    QByteArray text(qsizetype(length), '\0');
    // A length of 0 reads nothing and gives an empty string, which differs from nullopt.
    if (!readAll(socket.fd(), reinterpret_cast<unsigned char *>(text.data()), length, deadline))
        return std::nullopt;
    return QString::fromUtf8(text);
}

}  // namespace platform

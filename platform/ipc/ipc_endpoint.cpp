#include "platform/ipc/ipc_endpoint.h"

#include "platform/ipc/ipc_protocol.h"
#include "platform/ipc/ipc_socket_dir.h"
#include "platform/ipc/ipc_socket_io.h"
#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

struct IpcEndpoint::Connection {
    int fd = -1;
    unsigned char buffer[ipc::kRequestSize] = {};
    std::size_t have = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> timeout;
    ~Connection()
    {
        notifier.reset();
        timeout.reset();
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

IpcEndpoint::IpcEndpoint(Window *window, const QString &className, QObject *parent)
    : QObject(parent), window_(window), windowWidget_(window ? window->widget() : nullptr)
{
    if (!window_) {
        error_ = QStringLiteral("no window");
        return;
    }
    if (!isValidIpcClassName(className)) {
        error_ = QStringLiteral("invalid class name");
        return;
    }
    const std::optional<QString> dir = ipcSocketDir(&error_);
    if (!dir)
        return;
    const QString path = *dir + '/' + ipcSocketName(className, ::getpid());
    // A socket of this name can only be left over from an ended process that had our id.
    ::unlink(QFile::encodeName(path).constData());
    const int fd = ipc::listenAt(path, &error_);
    if (fd < 0)
        return;
    listenFd_ = fd;
    socketPath_ = path;
    listenNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, &IpcEndpoint::acceptPending);
    // A program that ends with its windows still open (the end of the session) never destroys
    // them: the name goes when the event loop ends, so no other program finds a dead socket.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        const QByteArray name = QFile::encodeName(path);
        connect(app, &QCoreApplication::aboutToQuit, this, [name] { ::unlink(name.constData()); });
    }
}

IpcEndpoint::~IpcEndpoint()
{
    connections_.clear();
    delete listenNotifier_;
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(QFile::encodeName(socketPath_).constData());
    }
}

std::optional<uid_t> IpcEndpoint::peerUid(int fd)
{
    return ipc::peerUid(fd);
}

bool IpcEndpoint::peerIsAllowed(int fd)
{
    return ipc::peerIsOurUser(fd);
}

void IpcEndpoint::acceptPending()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;   // EAGAIN: none left; other errors: try again on the next notice
        serveConnection(fd);
    }
}

void IpcEndpoint::serveConnection(int fd)
{
    if (fd < 0)
        return;
    if (!peerIsAllowed(fd) || connections_.size() >= kMaxConnections || !setNonBlocking(fd)) {
        ::close(fd);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection *raw = connection.get();
    connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(connection->notifier.get(), &QSocketNotifier::activated, this,
            [this, raw] { readFrom(raw); });
    connection->timeout = std::make_unique<QTimer>();
    connection->timeout->setSingleShot(true);
    connect(connection->timeout.get(), &QTimer::timeout, this, [this, raw] { drop(raw); });
    connection->timeout->start(kReadTimeoutMs);
    connections_.push_back(std::move(connection));
    // Data may already be waiting.
    readFrom(raw);
}

void IpcEndpoint::readFrom(Connection *connection)
{
    while (connection->have < ipc::kRequestSize) {
        const ssize_t n = ::recv(connection->fd, connection->buffer + connection->have,
                                 ipc::kRequestSize - connection->have, 0);
        if (n > 0) {
            connection->have += std::size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        drop(connection);   // the peer ended before a whole message
        return;
    }
    dispatch(connection);
}

void IpcEndpoint::dispatch(Connection *connection)
{
    // Take the connection out first: the window may run a nested event loop or destroy us.
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [connection](const auto &c) { return c.get() == connection; });
    if (it == connections_.end())
        return;
    std::unique_ptr<Connection> owned = std::move(*it);
    connections_.erase(it);
    retire(*owned);

    const ipc::Request request = ipc::decodeRequest(owned->buffer);
    QByteArray text;
    const uint32_t result = deliver(request.message, request.wParam, request.lParam, &text);

    unsigned char reply[ipc::kReplySize];
    ipc::putUint32(reply, result);
    QByteArray bytes(reinterpret_cast<const char *>(reply), sizeof reply);
    bytes += text;
    // A small reply fits the socket buffer; a peer that posted has gone and that is fine.
    (void)::send(owned->fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

uint32_t IpcEndpoint::deliver(uint32_t message, uint32_t wParam, uint32_t lParam, QByteArray *text)
{
    // A destroyed window's widget lingers until the event loop deletes it.
    if (!window_ || windowWidget_.isNull() || !Window::IsLiveWindow(window_))
        return 0;
    switch (message) {
    case WM_GETTEXT: {
        // The peer's buffer is not ours: answer with the title's bytes instead.
        QByteArray title = window_->GetWindowText().toUtf8();
        std::size_t limit = std::min<std::size_t>(ipc::kMaxTextBytes, wParam ? wParam - 1 : 0);
        if (std::size_t(title.size()) > limit) {
            title.truncate(qsizetype(limit));
            // Never cut a UTF-8 sequence in the middle.
            while (!title.isEmpty() && (uchar(title.back()) & 0xC0) == 0x80)
                title.chop(1);
            if (!title.isEmpty() && (uchar(title.back()) & 0x80))
                title.chop(1);
        }
        *text = title;
        return uint32_t(title.size());
    }
    case WM_GETTEXTLENGTH:
        return uint32_t(window_->GetWindowText().toUtf8().size());
    case WM_COMMAND:
        // From another process it is a menu command: there is no control of ours to name.
        return uint32_t(window_->WindowProc(WM_COMMAND, WPARAM(wParam), 0));
    case WM_CLOSE:
        return uint32_t(window_->WindowProc(WM_CLOSE, 0, 0));
    case ipc::kCompanionQuery:
        return uint32_t(window_->WindowProc(message, WPARAM(wParam), LPARAM(int32_t(lParam))));
    default:
        // Anything else is not for other processes: many messages carry addresses in our own
        // memory (WM_SETTEXT, WM_GETMINMAXINFO, the bar's private messages ...) or stand for
        // input that only the user gives.
        return 0;
    }
}

void IpcEndpoint::drop(Connection *connection)
{
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [connection](const auto &c) { return c.get() == connection; });
    if (it == connections_.end())
        return;
    std::unique_ptr<Connection> owned = std::move(*it);
    connections_.erase(it);
    retire(*owned);
}

void IpcEndpoint::retire(Connection &connection)
{
    // This may run inside the notifier's or the timer's own signal: let Qt delete them later.
    if (connection.notifier) {
        connection.notifier->setEnabled(false);
        connection.notifier.release()->deleteLater();
    }
    if (connection.timeout) {
        connection.timeout->stop();
        connection.timeout.release()->deleteLater();
    }
}

}  // namespace platform

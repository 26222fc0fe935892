/*
 * Runs a local socket server on one thread that polls a wake pipe, the listener and the open
 * conversations. Accepted sockets, and those handed in through serveConnection, go through admit;
 * readFrom then gathers bytes into frames and answer calls the handlers and writes the reply.
 * Other threads share only the pending list, under its lock, and the stop flag, and a byte in the
 * pipe tells the loop to look at them. Because handlers run inside the loop, a slow one delays the
 * other conversations.
 */
#include "platform/ipc/dde_server.h"

#include "platform/ipc/dde_protocol.h"
#include "platform/ipc/ipc_socket_io.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using ipc::Clock;

struct Conversation {
    ipc::Socket socket;
    QByteArray buffer;
    bool connected = false;
    QString topic;
    // Meaningful only while buffer holds bytes: the moment the unfinished frame began.
    Clock::time_point frameStarted;
};

}  // namespace

struct DdeServer::Private {
    QString service;
    DdeServiceHandlers handlers;
    QString path;
    QString error;
    ipc::Socket listener;
    // run() polls and drains end 0; the other threads write to end 1.
    int wake[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    // Guards pending alone. The conversations need no lock because only the server thread touches
    // them.
    std::mutex pendingLock;
    std::vector<int> pending;
    std::vector<std::unique_ptr<Conversation>> conversations;
    std::thread thread;

    void run();
    void admit(int fd);
    // False when the conversation is to end.
    bool readFrom(Conversation &c);
    bool answer(Conversation &c, const dde::FrameHeader &header, const QByteArray &payload);
};

DdeServer::DdeServer(const QString &service, DdeServiceHandlers handlers)
    : d(std::make_unique<Private>())
{
    d->service = service;
    d->handlers = std::move(handlers);
    const std::optional<QString> path = ddeServiceSocketPath(service, &d->error);
    if (!path)
        return;
    // Only a refused probe lets the start go on to the unlink, so a server that still answers
    // keeps its socket file.
    ipc::Socket probe;
    const ipc::Connect state =
        ipc::connectTo(*path, probe, Clock::now() + std::chrono::milliseconds(500));
    if (state != ipc::Connect::Refused) {
        d->error = *path + QStringLiteral(": the service is already served");
        return;
    }
    ::unlink(QFile::encodeName(*path).constData());   // left behind by a server that ended
    const int fd = ipc::listenAt(*path, &d->error);
    if (fd < 0)
        return;
    // Non-blocking ends let run() drain the pipe until a read fails, and keep a full pipe from
    // stalling a writer.
    if (::pipe2(d->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        d->error = QStringLiteral("no pipe");
        ::close(fd);
        ::unlink(QFile::encodeName(*path).constData());
        return;
    }
    d->listener.reset(fd);
    d->path = *path;
    // Started last, because run() uses the pipe, listener and handlers without a lock. The raw
    // pointer stays good since the destructor joins before d is freed.
    d->thread = std::thread([p = d.get()] { p->run(); });
}

DdeServer::~DdeServer()
{
    if (d->thread.joinable()) {
        // Set before the byte is written, so the woken loop finds the flag and returns instead of
        // polling again.
        d->stopping = true;
        const char byte = 'q';
        (void)::write(d->wake[1], &byte, 1);
        d->thread.join();
    }
    // The listener is set only once this object has bound the path, so a failed start does not
    // remove another server's socket.
    if (d->listener.isValid())
        ::unlink(QFile::encodeName(d->path).constData());
    // Sockets handed over but never admitted. The thread has ended, so no lock is needed.
    for (int fd : d->pending)
        ::close(fd);
    for (int fd : d->wake)
        if (fd >= 0)
            ::close(fd);
}

bool DdeServer::isServing() const { return d->thread.joinable(); }
QString DdeServer::socketPath() const { return d->path; }
QString DdeServer::errorString() const { return d->error; }

void DdeServer::serveConnection(int fd)
{
    if (fd < 0)
        return;
    // The descriptor is taken over even when nothing serves, so the caller must not close it.
    if (!isServing()) {
        ::close(fd);
        return;
    }
    {
        std::lock_guard guard(d->pendingLock);
        d->pending.push_back(fd);
    }
    const char byte = 'c';
    (void)::write(d->wake[1], &byte, 1);
}

void DdeServer::Private::admit(int fd)
{
    // Conversations that end in the current pass still count here, because run() drops them only
    // at the end of the pass.
    if (!ipc::peerIsOurUser(fd) || int(conversations.size()) >= kMaxConversations) {
        ::close(fd);
        return;
    }
    // A handed-in socket may be blocking, and readFrom, which reads until EAGAIN, would then hang
    // the whole server.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    auto c = std::make_unique<Conversation>();
    c->socket.reset(fd);
    conversations.push_back(std::move(c));
}

void DdeServer::Private::run()
{
    while (!stopping) {
        std::vector<pollfd> fds;
        // The order matters: slot 0 is the pipe, slot 1 the listener, and conversation i sits at
        // slot i + 2.
        fds.push_back({wake[0], POLLIN, 0});
        fds.push_back({listener.fd(), POLLIN, 0});
        int timeout = -1;
        const auto now = Clock::now();
        for (const auto &c : conversations) {
            fds.push_back({c->socket.fd(), POLLIN, 0});
            if (!c->buffer.isEmpty()) {
                const auto deadline = c->frameStarted + std::chrono::milliseconds(kFrameTimeoutMs);
                // Kept at 1 or more, since poll takes a negative timeout as no limit. With 1500 ms
                // and 300 ms left on two unfinished frames, the wait is 300 ms.
                const int left = std::max(1, ipc::remainingMs(deadline));
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }
        }
        (void)now;
        const int n = ::poll(fds.data(), nfds_t(fds.size()), timeout);
        if (n < 0 && errno != EINTR)
            return;
        if (stopping)
            return;
        if (fds[0].revents & POLLIN) {
            char bytes[64];
            while (::read(wake[0], bytes, sizeof bytes) > 0) {
            }
            // Swapped out under the lock, so admit runs without holding up serveConnection.
            std::vector<int> taken;
            {
                std::lock_guard guard(pendingLock);
                taken.swap(pending);
            }
            for (int fd : taken)
                admit(fd);
        }
        if (fds[1].revents & POLLIN) {
            for (;;) {
                const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                admit(fd);
            }
        }
        // Conversations admitted just now were not polled: their entries come after these.
        std::vector<bool> keep(conversations.size(), true);
        for (std::size_t i = 0; i < conversations.size(); ++i) {
            Conversation &c = *conversations[i];
            // With three polled conversations fds has 5 entries; one admitted in this pass has i =
            // 3 and slot 5, is skipped, and is read after the next poll.
            const std::size_t slot = i + 2;
            if (slot < fds.size() && fds[slot].fd == c.socket.fd()
                && (fds[slot].revents & (POLLIN | POLLHUP | POLLERR)))
                keep[i] = readFrom(c);
            // Checked for silent conversations too. Bytes that trickle in do not move
            // frameStarted, so they win no extra time.
            if (keep[i] && !c.buffer.isEmpty()
                && Clock::now() - c.frameStarted >= std::chrono::milliseconds(kFrameTimeoutMs))
                keep[i] = false;
        }
        // Conversations not moved across are destroyed with the old vector when the pass ends.
        std::vector<std::unique_ptr<Conversation>> kept;
        for (std::size_t i = 0; i < conversations.size(); ++i)
            if (keep[i])
                kept.push_back(std::move(conversations[i]));
        conversations.swap(kept);
    }
}

bool DdeServer::Private::readFrom(Conversation &c)
{
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(c.socket.fd(), chunk, sizeof chunk, 0);
        if (n > 0) {
            if (c.buffer.isEmpty())
                c.frameStarted = Clock::now();
            c.buffer.append(chunk, n);
            // The limit is two largest frames, (12 + 65536) * 2 = 131096 bytes, tested before any
            // frame of this read is answered.
            if (c.buffer.size() > qsizetype(dde::kHeaderSize + dde::kMaxFramePayload) * 2)
                return false;   // a client that does not wait for its answers
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return false;   // the client ended the conversation
    }
    // One read may bring several frames. From 40 bytes holding two frames with 5-byte payloads, 17
    // bytes each, both are answered and 6 bytes stay for later.
    while (c.buffer.size() >= qsizetype(dde::kHeaderSize)) {
        dde::FrameHeader header;
        if (!dde::decodeFrameHeader(reinterpret_cast<const unsigned char *>(c.buffer.constData()),
                                    &header))
            return false;
        const qsizetype whole = qsizetype(dde::kHeaderSize + header.length);
        if (c.buffer.size() < whole)
            break;
        const QByteArray payload = c.buffer.mid(dde::kHeaderSize, header.length);
        c.buffer.remove(0, whole);
        // Leftover bytes belong to the next frame, which gets its own time limit from here.
        c.frameStarted = Clock::now();
        if (!answer(c, header, payload))
            return false;
    }
    return true;
}

bool DdeServer::Private::answer(Conversation &c, const dde::FrameHeader &header,
                                const QByteArray &payload)
{
    bool done = false;
    bool keep = true;
    QByteArray data;
    switch (header.kind) {
    case dde::FrameKind::Connect:
        // Frames out of order end the conversation with no reply: a second Connect here, a Request
        // or Execute before Connect below.
        if (c.connected)
            return false;
        c.topic = QString::fromUtf8(payload);
        // Without an acceptTopic handler every topic is accepted. A refused topic still gets its
        // status 0 reply before the conversation ends.
        done = !handlers.acceptTopic || handlers.acceptTopic(c.topic);
        c.connected = done;
        keep = done;
        break;
    case dde::FrameKind::Request: {
        if (!c.connected)
            return false;
        std::optional<QByteArray> reply;
        if (handlers.request)
            reply = handlers.request(c.topic, QString::fromUtf8(payload), header.format);
        // No value, or one over the limit, is answered as refused with no data, and the
        // conversation goes on. An empty byte array counts as done.
        done = reply && reply->size() <= qsizetype(dde::kMaxReplyData);
        if (done)
            data = *reply;
        break;
    }
    case dde::FrameKind::Execute:
        if (!c.connected)
            return false;
        // The command is passed on as raw bytes, unlike topics and items, which are decoded as
        // UTF-8.
        done = handlers.execute && handlers.execute(c.topic, payload);
        break;
    }
    const QByteArray reply = dde::encodeReply(done, data);
    // The deadline matters because the other conversations wait while this reply is written.
    if (!ipc::writeAll(c.socket.fd(), reply.constData(), std::size_t(reply.size()),
                       Clock::now() + std::chrono::milliseconds(kFrameTimeoutMs)))
        return false;
    return keep;
}

}  // namespace platform

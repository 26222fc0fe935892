#pragma once
// A companion window for tests, served by a thread of the test itself in the private socket
// folder under the name of the companion's class and the test's own process id.
#include "platform/ipc/ipc_socket_dir.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// A companion window of our own: answers its title, and the resource query with a fixed word,
// by closing without an answer, or by holding the query until released.
class FakeCompanion {
public:
    enum class Mode { Answer, Close, Hold };

    FakeCompanion(Mode mode, uint32_t reply = 0) : mode_(mode), reply_(reply)
    {
        const std::optional<QString> dir = platform::ipcSocketDir();
        EXPECT_TRUE(dir);
        path_ = *dir + "/" + platform::ipcSocketName("MINIQOR", ::getpid());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path_);
        std::memcpy(address.sun_path, p.constData(), std::size_t(p.size()) + 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 8), 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeCompanion() { kill(); }

    // The companion goes as a killed one does: its socket closes and disappears.
    void kill()
    {
        if (!thread_.joinable())
            return;
        stop_ = true;
        release();
        thread_.join();
        ::close(fd_);
        ::unlink(QFile::encodeName(path_).constData());
    }
    // The word the next queries are answered with.
    void setReply(uint32_t reply) { reply_ = reply; }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Waits until a resource query is being held.
    bool waitHeld(int ms)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return held_; });
    }
    bool holding()
    {
        std::lock_guard lock(mutex_);
        return held_ && !released_;
    }
    int queries() const { return queries_; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                continue;
            unsigned char request[12];
            if (::recv(c, request, sizeof request, MSG_WAITALL) == 12)
                answer(c, request[0] | request[1] << 8);
            ::close(c);
        }
    }
    void answer(int c, uint32_t message)
    {
        if (message == 0x000D) {
            send(c, 7, "MiniQOR");
            return;
        }
        if (message != 0x0400 + 45)
            return send(c, 0, "");
        ++queries_;
        if (mode_ == Mode::Answer)
            send(c, reply_.load(), "");
        if (mode_ == Mode::Hold) {
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
    }
    static void send(int c, uint32_t value, const char *text)
    {
        unsigned char bytes[4] = {uchar(value), uchar(value >> 8), uchar(value >> 16),
                                  uchar(value >> 24)};
        (void)::send(c, bytes, 4, MSG_NOSIGNAL);
        (void)::send(c, text, std::strlen(text), MSG_NOSIGNAL);
    }

    Mode mode_;
    std::atomic<uint32_t> reply_;
    QString path_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> queries_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};


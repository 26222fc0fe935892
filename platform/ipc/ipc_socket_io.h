#pragma once
// Blocking Unix-socket steps with a deadline, shared by the clients of the private socket
// folders: connect (checking that the other end runs as our user), send, receive.
#include <QString>
#include <chrono>
#include <cstddef>
#include <optional>
#include <sys/types.h>

namespace platform::ipc {

using Clock = std::chrono::steady_clock;

// Owns a file descriptor.
class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    Socket(Socket &&other) noexcept : fd_(other.release()) {}
    Socket &operator=(Socket &&other) noexcept;
    int fd() const { return fd_; }
    bool isValid() const { return fd_ >= 0; }
    void reset(int fd = -1);
    int release();
private:
    int fd_;
};

enum class Connect {
    Ok,
    Refused,     // nobody listens there (no socket file, or one left behind)
    OtherUser,   // the listener runs as another user
    Failed,      // anything else, including the deadline passing
};

int remainingMs(Clock::time_point deadline);
// Waits until fd is ready for events (or hung up); false when the deadline passed first.
bool waitFor(int fd, short events, Clock::time_point deadline);
Connect connectTo(const QString &path, Socket &socket, Clock::time_point deadline);
bool writeAll(int fd, const void *data, std::size_t size, Clock::time_point deadline);
bool readAll(int fd, void *data, std::size_t size, Clock::time_point deadline);

// The user id of the process at the other end of a Unix socket.
std::optional<uid_t> peerUid(int fd);
bool peerIsOurUser(int fd);

// A non-blocking listening socket bound at path, readable and writable by the owner only;
// -1 (with the reason in *error) when it cannot be made. An existing file at path is an error.
int listenAt(const QString &path, QString *error);

}  // namespace platform::ipc

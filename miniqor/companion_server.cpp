/*
 * Answers small requests over a Unix stream socket, one per connection. open() has to succeed
 * before run(), which waits, accepts, compares the peer's user id with ours and hands the
 * connection to serve(). That reads twelve bytes, lets answer() work out the reply and sends it
 * back. answer() itself knows nothing of sockets and only drives the meter. A close request just
 * sets a flag, so its reply goes out before run() leaves its loop and removes the socket.
 */
#include "miniqor/companion_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace miniqor {

namespace {

constexpr uint32_t kGetText = 0x000D;
constexpr uint32_t kGetTextLength = 0x000E;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kCommand = 0x0111;
constexpr uint32_t kSortFile = 101;
constexpr uint32_t kExit = 102;
constexpr std::size_t kMaxTextBytes = 1024;
constexpr int kReadTimeoutMs = 2000;

void put32(unsigned char *out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get32(const unsigned char *in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

bool fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

// Reads exactly size bytes or gives up at the deadline of the connection.
bool readAll(int fd, unsigned char *buffer, std::size_t size)
{
    std::size_t have = 0;
    // A stream may deliver the request in pieces, so it is gathered until size bytes are there.
    while (have < size) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kReadTimeoutMs);
        if (ready <= 0) {
            if (ready < 0 && errno == EINTR)
                continue;
            return false;
        }
        const ssize_t n = ::recv(fd, buffer + have, size - have, 0);
        // Zero means the peer closed its end early; the partial request is then given up like an
        // error.
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        have += std::size_t(n);
    }
    return true;
}

// The user id comes from the kernel, not from anything the peer sends. If it cannot be had, the
// peer counts as a stranger.
bool peerIsOurs(int fd)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
           length == sizeof cred && cred.uid == ::geteuid();
}

}  // namespace

Answer answer(uint32_t message, uint32_t wParam, uint32_t, ResourceMeter &meter)
{
    Answer a;
    switch (message) {
    case kResourceQuery:
        a.result = meter.query();
        break;
    case kGetText: {
        // wParam counts the terminating zero, which is not sent: 5 gives "Mini" and the result 4,
        // 8 gives the whole title. The test for 0 keeps the subtraction from wrapping to a huge
        // limit.
        const std::size_t limit = std::min<std::size_t>(kMaxTextBytes, wParam ? wParam - 1 : 0);
        a.text = std::string(kTitle).substr(0, limit);
        a.result = uint32_t(a.text.size());
        break;
    }
    case kGetTextLength:
        a.result = uint32_t(std::strlen(kTitle));
        break;
    // The low 16 bits pick the command. The ignored query still moves the meter's starting point,
    // so the next resource query covers only the time since this one.
    case kCommand:
        // "E&xit" asks itself for the resources and ignores the answer; "&Sort File" does
        // nothing.
        if ((wParam & 0xFFFF) == kExit)
            (void)meter.query();
        else if ((wParam & 0xFFFF) == kSortFile)
            break;
        break;
    case kClose:
        a.close = true;
        break;
    default:
        break;
    }
    return a;
}

CompanionServer::~CompanionServer()
{
    shutDown();
}

// Runs at the end of run() and again in the destructor; the -1 and the empty path make the second
// call do nothing.
void CompanionServer::shutDown()
{
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
}

bool CompanionServer::open(std::string *error)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return fail(error, "XDG_RUNTIME_DIR is not set");
    const std::string dir = std::string(runtime) + "/qordock";
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(error, dir + ": " + std::strerror(errno));
    struct stat st {};
    // lstat() does not follow links, so a symbolic link of this name is refused even when it leads
    // to a folder.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(error, dir + " is not a folder");
    // The folder may have existed before, so owner and mode are checked too. The mask includes the
    // set-id and sticky bits: 02700 is refused.
    if (st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
        return fail(error, dir + " is not private to this user");

    const std::string path = dir + "/" + kClassName + "." + std::to_string(::getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused as well, since the copy below includes the terminating
    // zero.
    if (path.size() >= sizeof address.sun_path)
        return fail(error, "socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(error, std::string("socket: ") + std::strerror(errno));
    // A socket of an earlier process with our pid is stale by definition.
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(path.c_str());
    // bind() creates the socket file with the mode the umask leaves, here 0600. The umask belongs
    // to the whole process, so it is put back at once.
    const mode_t old = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::umask(old);
    if (!bound || ::listen(fd, 16) != 0) {
        // The text is taken before close(), which may change errno.
        const std::string why = std::strerror(errno);
        ::close(fd);
        return fail(error, path + ": " + why);
    }
    listenFd_ = fd;
    path_ = path;
    return true;
}

int CompanionServer::run(volatile int *stop, int idleTimeoutMs, const sigset_t *waitMask)
{
    while (!closing_ && !(stop && *stop)) {
        pollfd p{listenFd_, POLLIN, 0};
        // 2500 ms become 2 s and 500000000 ns. A negative time-out is passed as null instead,
        // which waits without limit.
        timespec timeout{idleTimeoutMs / 1000, long(idleTimeoutMs % 1000) * 1000000L};
        const int ready = ::ppoll(&p, 1, idleTimeoutMs < 0 ? nullptr : &timeout, waitMask);
        // A time-out and an interrupting signal both lead back to the loop condition, where *stop
        // is read again.
        if (ready <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (peerIsOurs(fd))
            serve(fd);
        ::close(fd);
    }
    // The window is gone: nobody may find it any more.
    shutDown();
    return 0;
}

void CompanionServer::serve(int fd)
{
    unsigned char request[12];
    if (!readAll(fd, request, sizeof request))
        return;
    const Answer a = answer(get32(request), get32(request + 4), get32(request + 8), meter_);
    // Number and text share one buffer and one send that does not block, so a peer that does not
    // read cannot hold up the loop. For the full title that is 07 00 00 00 and seven letters, with
    // no terminator.
    std::string reply(4, '\0');
    put32(reinterpret_cast<unsigned char *>(reply.data()), a.result);
    reply += a.text;
    (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (a.close)
        closing_ = true;
}

}  // namespace miniqor

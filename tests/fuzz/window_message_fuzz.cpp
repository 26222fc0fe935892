// Window messages come from any process of the user. The first byte splits the input: that many
// bytes (at most the rest) arrive at a window's socket as a peer's request; what is left is the
// reply a peer gives to our WM_GETTEXT and SendMessage. Whatever arrives must give an answer,
// a bounded title, or nothing.
#include "platform/ipc/ipc_endpoint.h"
#include "platform/ipc/ipc_protocol.h"
#include "platform/ipc/remote_window.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Swallows what would end it, so that one window serves every input.
class FuzzWindow : public platform::Window {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CLOSE || message == WM_COMMAND || message == WM_DESTROY)
            return 0;
        return platform::Window::WindowProc(message, wParam, lParam);
    }
};

QTemporaryDir &scratchFolder()
{
    static QTemporaryDir dir;
    return dir;
}

struct Setup {
    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        static int argc = 1;
        static char name[] = "window_message_fuzz";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        // A title longer than any reply and with multi-byte characters, to cut anywhere.
        QString title;
        for (int i = 0; i < 300; ++i)
            title += QStringLiteral("Mini\u00e9\u20ac");
        window.CreateEx(0, title, WS_POPUP, RECT{0, 0, 40, 40});
        endpoint = new platform::IpcEndpoint(&window, QStringLiteral("FUZZ"));
        peerPath = runtime.path() + QStringLiteral("/peer");
        listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(peerPath);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        if (::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listenFd, 4) != 0)
            std::abort();
    }
    // The set-up lives as long as the process; a static folder is still removed at its exit.
    QTemporaryDir &runtime = scratchFolder();
    QApplication *app = nullptr;
    FuzzWindow window;
    platform::IpcEndpoint *endpoint = nullptr;
    QString peerPath;
    int listenFd = -1;
};

Setup &setup()
{
    static Setup *s = new Setup;
    return *s;
}

// Our window's side: the peer's bytes, then its end of the connection.
void serveRequest(Setup &s, const QByteArray &request)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    (void)::send(fds[0], request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    ::shutdown(fds[0], SHUT_WR);
    s.endpoint->serveConnection(fds[1]);
    QCoreApplication::processEvents();
    char reply[4 + platform::ipc::kMaxTextBytes + 16];
    const ssize_t n = ::recv(fds[0], reply, sizeof reply, MSG_DONTWAIT);
    if (n > ssize_t(4 + platform::ipc::kMaxTextBytes))
        std::abort();   // a title longer than any reply may be
    ::close(fds[0]);
}

// Our side as the asking one: a peer that answers each request with the given bytes.
void askPeer(Setup &s, const QByteArray &answer)
{
    auto answerTwice = [&s, answer] {
        for (int i = 0; i < 2; ++i) {
            const int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            char request[platform::ipc::kRequestSize];
            (void)::recv(fd, request, sizeof request, MSG_WAITALL);
            (void)::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(fd);
        }
    };
    std::thread peer(answerTwice);
    const platform::RemoteWindow remote{s.peerPath, QStringLiteral("FUZZ"), ::getpid()};
    if (const std::optional<QString> text = platform::GetWindowText(remote, 500))
        if (text->toUtf8().size() > qsizetype(platform::ipc::kMaxTextBytes) * 3)
            std::abort();
    (void)platform::SendMessage(remote, WM_USER + 45, 1, 0, 500);
    peer.join();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Setup &s = setup();
    if (size == 0)
        return 0;
    const size_t split = std::min<size_t>(data[0], size - 1);
    serveRequest(s, QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(split)));
    askPeer(s, QByteArray(reinterpret_cast<const char *>(data + 1 + split),
                          qsizetype(size - 1 - split)));
    return 0;
}

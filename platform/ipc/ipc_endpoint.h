#pragma once
// Makes a window addressable by other processes of the same user: a Unix stream socket named
// "CLASS.PID" in the private socket folder. Each connection carries one message, which goes to
// the window's WindowProc as SendMessage would; the result is written back. Connections are
// served in the Qt event loop. The endpoint must not outlive its window; its socket file is
// removed when it is destroyed or when the application's event loop ends.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace platform {

class Window;

class IpcEndpoint : public QObject {
    Q_OBJECT
public:
    IpcEndpoint(Window *window, const QString &className, QObject *parent = nullptr);
    ~IpcEndpoint() override;

    bool isListening() const { return listenFd_ >= 0; }
    QString socketPath() const { return socketPath_; }
    QString errorString() const { return error_; }

    // Serves one connected socket (the endpoint takes it over and closes it), as it does for
    // every accepted peer; a peer of another user is closed unanswered.
    void serveConnection(int fd);

    // The user id of the process at the other end of a Unix socket.
    static std::optional<uid_t> peerUid(int fd);
    static bool peerIsAllowed(int fd);

    // How long a peer may take to send its message.
    static constexpr int kReadTimeoutMs = 1000;
    // Connections served at once; more are closed at once.
    static constexpr std::size_t kMaxConnections = 16;

private:
    struct Connection;
    void acceptPending();
    void readFrom(Connection *connection);
    void dispatch(Connection *connection);
    void drop(Connection *connection);
    static void retire(Connection &connection);
    uint32_t deliver(uint32_t message, uint32_t wParam, uint32_t lParam, QByteArray *text);

    Window *window_ = nullptr;
    QPointer<QWidget> windowWidget_;   // tells when the window has gone
    int listenFd_ = -1;
    QString socketPath_;
    QString error_;
    QSocketNotifier *listenNotifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace platform

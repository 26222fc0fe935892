#pragma once
// Serves a DDE service to the clients of the same user: listens on the socket
// $XDG_RUNTIME_DIR/qordock-dde/SERVICE and answers each conversation's frames with the
// handlers, which run on the server's own thread, one at a time. A client of another user is
// closed unanswered; a frame that does not arrive whole in time ends its conversation. The
// socket is removed when the server is destroyed.
#include "platform/ipc/dde_client.h"

#include <QString>
#include <memory>

namespace platform {

class DdeServer {
public:
    DdeServer(const QString &service, DdeServiceHandlers handlers);
    ~DdeServer();
    DdeServer(const DdeServer &) = delete;
    DdeServer &operator=(const DdeServer &) = delete;

    // False when the socket could not be made, or another live process serves the name.
    bool isServing() const;
    QString socketPath() const;
    QString errorString() const;

    // Serves a connected socket as an accepted one (the server takes it over).
    void serveConnection(int fd);

    // How long the rest of a begun frame may take to arrive.
    static constexpr int kFrameTimeoutMs = 2000;
    // Conversations served at once; more are closed at once.
    static constexpr int kMaxConversations = 16;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace platform

#pragma once
// Windows of other processes of the same user, reached through their sockets in the private
// socket folder (see IpcEndpoint).
#include "platform/win_types.h"

#include <QString>
#include <optional>
#include <sys/types.h>

namespace platform {

struct RemoteWindow {
    QString socketPath;
    QString className;
    pid_t pid = 0;
};

// The first window of the class whose title is title; an empty className or title matches any.
// Sockets left behind by ended processes are removed on the way.
std::optional<RemoteWindow> FindWindow(const QString &className, const QString &title);

// Delivers the message and waits for its 32-bit result, timeoutMs at most; no answer is 0.
uint32_t SendMessage(const RemoteWindow &window, UINT message, uint32_t wParam = 0,
                     uint32_t lParam = 0, int timeoutMs = 2000);
// Delivers the message without waiting for the result; false when it could not be handed over.
bool PostMessage(const RemoteWindow &window, UINT message, uint32_t wParam = 0,
                 uint32_t lParam = 0);
// Whether the window still exists: its socket is there and its process has not ended.
bool IsWindow(const RemoteWindow &window);
// The window's title (WM_GETTEXT); nullopt when it did not answer.
std::optional<QString> GetWindowText(const RemoteWindow &window, int timeoutMs = 2000);

}  // namespace platform

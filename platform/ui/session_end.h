#pragma once
// The end of the desktop session reaching the program as WM_QUERYENDSESSION. SIGTERM and SIGHUP
// (what logind and session managers send at log-off) ask every top-level window and then end
// the message loop with code 0, whatever the windows answer: a signal cannot be refused. The
// session manager's request to save its clients' data only asks. The signal handler does
// nothing but write to a pipe; the asking happens on the user-interface thread.
#include "platform/win_types.h"

#include <memory>

constexpr LPARAM ENDSESSION_LOGOFF = LPARAM(0x80000000u);

namespace platform {

class SessionEndWatcher {
public:
    // Needs the Qt application. Only one watcher watches at a time; a signal whose disposition
    // was inherited as ignored (nohup) stays ignored.
    SessionEndWatcher();
    // Gives the signals back their previous dispositions.
    ~SessionEndWatcher();
    SessionEndWatcher(const SessionEndWatcher &) = delete;
    SessionEndWatcher &operator=(const SessionEndWatcher &) = delete;

    bool watching() const;
    // What the session manager's save request does: ask the windows, no more.
    void saveRequested();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Sends WM_QUERYENDSESSION(0, ENDSESSION_LOGOFF) to every live top-level window, oldest first;
// a window destroyed meanwhile is skipped. TRUE when every one answered nonzero. UI thread.
BOOL queryEndSession();

}  // namespace platform

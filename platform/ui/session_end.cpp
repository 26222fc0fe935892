/*
 * Asks the top-level windows whether the session may end when SIGTERM or SIGHUP arrives or Qt
 * reports a session save, and quits afterwards if a signal was the cause. The signal handler just
 * writes a byte to a pipe; a socket notifier on the other end wakes the event loop, where it is
 * possible to call windows. One watcher at a time owns the handlers and the notifier, and its
 * destructor puts the previous handlers back.
 */
#include "platform/ui/session_end.h"

#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "platform/ui/window_private.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

// The self-pipe lives as long as the process: a signal may come in at any moment.
int pipeFds[2] = {-1, -1};
// A separate copy of the write end, of the type a signal handler may read; it stays -1 until the
// pipe exists.
volatile sig_atomic_t signalWriteFd = -1;

// Limited to write, which is async-signal-safe, and errno is put back because the interrupted code
// may be about to read it.
extern "C" void onSessionEndSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = signalWriteFd;
    if (fd >= 0) {
        // A full pipe already has a wake-up waiting.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool ensurePipe()
{
    if (pipeFds[0] >= 0)
        return true;
    // Non-blocking on both ends: a full pipe cannot hang the handler, and drainPipe stops when
    // read finds nothing. Close-on-exec keeps the pipe out of programs started from here.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return false;
    }
    signalWriteFd = pipeFds[1];
    return true;
}

// Reads what the pipe holds; true when a signal that ends the program was among it.
bool drainPipe()
{
    bool ending = false;
    unsigned char buffer[64];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                ending = ending || buffer[i] == SIGTERM || buffer[i] == SIGHUP;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return ending;
    }
}

class SessionEndWatcher *watcherInstance = nullptr;

}  // namespace

BOOL queryEndSession()
{
    // The serial is stored beside the pointer because the address alone cannot tell a window from
    // a later one at the same place.
    std::vector<std::pair<Window *, uint64_t>> targets;
    for (Window *w : Window::TopLevelWindows())
        targets.emplace_back(w, windowSerial(w));
    BOOL all = TRUE;
    for (const auto &[window, serial] : targets) {
        // An earlier answer may have destroyed this one, or another window may now live there.
        if (!serial || windowSerial(window) != serial)
            continue;
        // A refusal does not stop the round; the remaining windows are still asked.
        if (!window->SendMessage(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF))
            all = FALSE;
    }
    return all;
}

struct SessionEndWatcher::Private {
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previous[kSignalCount] = {};
    bool installed[kSignalCount] = {};
    QMetaObject::Connection saveConnection;
    bool asking = false;
    bool quitPending = false;
    bool quitting = false;

    void wake()
    {
        if (drainPipe())
            quitPending = true;
        // Runs even if no ending signal was read; quitPending decides whether a quit follows.
        run();
    }

    void run()
    {
        // If a handler runs a nested event loop and a signal arrives there, wake sets quitPending
        // and returns here; the outer call then sees the flag after its round and quits, without
        // asking the windows twice.
        if (asking || quitting)
            return;   // a request that comes while the windows are asked joins that round
        asking = true;
        // The answer is not used: after a signal the program quits even if a window said no.
        queryEndSession();
        asking = false;
        if (quitPending) {
            quitPending = false;
            quitting = true;
            Application::Quit(0);
        }
    }
};

SessionEndWatcher::SessionEndWatcher() : d(std::make_unique<Private>())
{
    // A second watcher, or one without an application object or a pipe, stays inert, and
    // watching() is false for it.
    if (watcherInstance || !QCoreApplication::instance() || !ensurePipe())
        return;
    watcherInstance = this;
    drainPipe();   // what came while nobody watched is not for us
    d->notifier = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(),
                     [this] { d->wake(); });

    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current = {};
        // A signal the process was started to ignore, as under nohup, stays ignored.
        if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onSessionEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // Marks the signals whose old action was saved, so the destructor restores those and
        // leaves the others alone.
        if (sigaction(kSignals[i], &action, &d->previous[i]) == 0)
            d->installed[i] = true;
    }

#if QT_CONFIG(sessionmanager)
    // The notifier is the context object, so the connection cannot outlast it. A save request asks
    // the windows but does not set quitPending, so it does not quit by itself.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        d->saveConnection = QObject::connect(gui, &QGuiApplication::commitDataRequest,
                                             d->notifier.get(),
                                             [this](QSessionManager &) { saveRequested(); });
#endif
}

SessionEndWatcher::~SessionEndWatcher()
{
    if (watcherInstance != this)
        return;
    // The old handlers come back first, so no new bytes arrive from ours while the notifier goes
    // and the pipe is emptied. The pipe itself stays open for a later watcher.
    for (int i = 0; i < kSignalCount; ++i)
        if (d->installed[i])
            sigaction(kSignals[i], &d->previous[i], nullptr);
    QObject::disconnect(d->saveConnection);
    d->notifier.reset();
    drainPipe();
    watcherInstance = nullptr;
}

bool SessionEndWatcher::watching() const { return watcherInstance == this; }

void SessionEndWatcher::saveRequested()
{
    if (watching())
        d->run();
}

}  // namespace platform

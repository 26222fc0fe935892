// MiniQOR, the resource companion of QorDock. It answers the bar's resource query; the bar
// starts it hidden at start-up and closes it when it leaves. Started with "--bar PID" it also
// ends when that bar's process ends, however the bar ended.
#include "miniqor/companion_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

volatile int stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

// A process id in decimal, nothing else.
bool parsePid(const char *text, pid_t *pid)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value <= 1 || value > 0x3FFFFFFF)
        return false;
    *pid = pid_t(value);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    pid_t bar = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("usage: miniqor [--bar PID]\nThe resource companion of QorDock; the bar "
                      "starts it. With --bar it ends when that process ends.");
            return 0;
        }
        if (std::strcmp(argv[i], "--bar") == 0 && i + 1 < argc) {
            if (!parsePid(argv[++i], &bar)) {
                std::fprintf(stderr, "miniqor: not a process id: %s\n", argv[i]);
                return 2;
            }
        }
    }

    std::signal(SIGPIPE, SIG_IGN);
    // The signals that end it stay blocked except while it waits for a request.
    sigset_t endSignals, waitMask;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &endSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    if (bar) {
        // The bar starts it directly: when the bar goes, the kernel sends SIGTERM. A bar that
        // went before this was asked for is seen in the parent having changed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != bar)
            return 0;
    }

    miniqor::CompanionServer server;
    std::string error;
    if (!server.open(&error)) {
        std::fprintf(stderr, "miniqor: %s\n", error.c_str());
        return 1;
    }
    return server.run(&stopRequested, -1, &waitMask);
}

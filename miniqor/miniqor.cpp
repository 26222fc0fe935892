// MiniQOR, the resource companion of QorDock. It answers the bar's resource query; the bar
// starts it hidden at start-up and closes it when it leaves.
#include "miniqor/companion_server.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile int stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: miniqor\nThe resource companion of QorDock; the bar starts it.");
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    miniqor::CompanionServer server;
    std::string error;
    if (!server.open(&error)) {
        std::fprintf(stderr, "miniqor: %s\n", error.c_str());
        return 1;
    }
    return server.run(&stopRequested);
}

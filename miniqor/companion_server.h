#pragma once
// The companion's one window, as other processes of the same user see it: a socket named
// "MINIQOR.<pid>" in $XDG_RUNTIME_DIR/qordock (a folder of ours, mode 0700), answering one
// request per connection. A request is three little-endian 32-bit numbers (message, wParam,
// lParam); the reply is the 32-bit result, for WM_GETTEXT followed by the title's bytes.
#include "miniqor/resource_meter.h"

#include <csignal>
#include <cstdint>
#include <string>

namespace miniqor {

constexpr uint32_t kResourceQuery = 0x0400 + 45;
constexpr const char *kClassName = "MINIQOR";
constexpr const char *kTitle = "MiniQOR";

// What a request is answered with; close is set when the window is to go (WM_CLOSE).
struct Answer {
    uint32_t result = 0;
    std::string text;   // only for WM_GETTEXT
    bool close = false;
};

// The window procedure: the resource query, the title, the two menu commands, WM_CLOSE; every
// other message is answered 0.
Answer answer(uint32_t message, uint32_t wParam, uint32_t lParam, ResourceMeter &meter);

class CompanionServer {
public:
    CompanionServer() = default;
    ~CompanionServer();
    CompanionServer(const CompanionServer &) = delete;
    CompanionServer &operator=(const CompanionServer &) = delete;

    // Creates the socket; false with the reason in *error.
    bool open(std::string *error);
    // Serves until WM_CLOSE arrives or *stop becomes non-zero (a signal), then removes the
    // socket; returns 0. Between requests it sleeps until one comes, a signal arrives or
    // idleTimeoutMs pass (-1: no time-out). With waitMask the wait unblocks exactly those
    // signals that the mask leaves open, so a signal cannot slip in before the wait begins.
    int run(volatile int *stop, int idleTimeoutMs = -1, const sigset_t *waitMask = nullptr);
    const std::string &socketPath() const { return path_; }

private:
    void serve(int fd);
    void shutDown();
    int listenFd_ = -1;
    std::string path_;
    ResourceMeter meter_;
    bool closing_ = false;
};

}  // namespace miniqor

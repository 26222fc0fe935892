#pragma once
// A started child process, for tracking (WaitForSingleObject on a process handle).
//
// Every child the layer starts is adopted by one reaper: a thread that exists only while
// adopted children are still running (and a second after), waits on their pidfds (or, on a kernel without them,
// looks every 50 ms) and reaps each one as it ends, so no zombie is left whether or not anybody
// tracks it. Only adopted pids are ever waited for; children of other code (QProcess, GLib) are
// never reaped here. Handles are cheap to copy; the pidfd stays open while a handle or the
// reaper still holds it.
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace platform {

namespace detail {
struct ChildState;
}

class ProcessHandle {
public:
    ProcessHandle() = default;

    bool isValid() const { return state_ != nullptr; }
    pid_t pid() const;
    // A pidfd of the process (valid while this handle lives), or -1 where the kernel has none.
    int pidfd() const;
    bool hasExited() const;
    // The exit code, or 128 + signal number for a process killed by a signal; nullopt while
    // it runs.
    std::optional<int> exitCode() const;

private:
    friend ProcessHandle adoptChildProcess(pid_t pid);
    friend bool waitForProcess(const ProcessHandle &process, int timeoutMs);
    friend void whenProcessEnds(const ProcessHandle &process, std::function<void()> action);
    explicit ProcessHandle(std::shared_ptr<detail::ChildState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::ChildState> state_;
};

// Hands a child of this process (just started, not yet waited for) to the reaper.
ProcessHandle adoptChildProcess(pid_t pid);

// Blocks until the process has ended (timeoutMs < 0: without limit); true when it has.
// Safe to call from any thread, by several threads at once. An invalid handle returns true.
bool waitForProcess(const ProcessHandle &process, int timeoutMs = -1);

// Runs action once the process has ended and been reaped: on the reaper's thread, or at once on
// the calling thread when it has ended already (or the handle is invalid). No thread is started
// for it, and the action must not block: it holds up the reaping of the other children.
void whenProcessEnds(const ProcessHandle &process, std::function<void()> action);

// Adopted children that have not been reaped yet.
int unreapedChildCount();

}  // namespace platform

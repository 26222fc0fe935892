#include "platform/shell/process_handle.h"

#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace detail {

struct ChildState {
    pid_t pid = 0;
    int pidfd = -1;
    std::mutex mutex;
    std::condition_variable ended;
    bool exited = false;
    int exitCode = 0;
    // Run on the reaper's thread once the process has been reaped.
    std::vector<std::function<void()>> onEnd;

    ~ChildState()
    {
        if (pidfd >= 0)
            ::close(pidfd);
    }
};

}  // namespace detail

namespace {

using detail::ChildState;

constexpr int kIdleMs = 1000;

int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        // pidfd_open sets close-on-exec by itself; make sure of it all the same.
        return int(fd);
    }
#endif
    return -1;
}

// Owned by nobody and never destroyed: its thread may still be finishing while the program
// exits, and a destroyed mutex under it would be worse than the few bytes.
class Reaper {
public:
    static Reaper &instance()
    {
        static Reaper *reaper = new Reaper;
        return *reaper;
    }

    void adopt(const std::shared_ptr<ChildState> &child)
    {
        std::lock_guard lock(mutex_);
        children_.push_back(child);
        if (!running_) {
            running_ = true;
            std::thread([this] { run(); }).detach();
        } else {
            wake();
        }
    }

    int count()
    {
        std::lock_guard lock(mutex_);
        return int(children_.size());
    }

private:
    Reaper() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void wake()
    {
        if (wakeFd_ >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
        }
    }

    // True when the child has ended; what was to be run at its end is added to ended.
    static bool reap(ChildState &child, std::vector<std::function<void()>> &ended)
    {
        int status = 0;
        pid_t r;
        do
            r = ::waitpid(child.pid, &status, WNOHANG);
        while (r < 0 && errno == EINTR);
        if (r == 0)
            return false;
        int code = -1;
        if (r == child.pid) {
            if (WIFEXITED(status))
                code = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                code = 128 + WTERMSIG(status);
        }
        // r < 0 (ECHILD): someone else reaped it; it has ended all the same.
        {
            std::lock_guard lock(child.mutex);
            child.exited = true;
            child.exitCode = code;
            for (auto &action : child.onEnd)
                ended.push_back(std::move(action));
            child.onEnd.clear();
        }
        child.ended.notify_all();
        return true;
    }

    void run()
    {
        std::vector<pollfd> fds;
        std::vector<std::shared_ptr<ChildState>> watched;
        std::vector<std::function<void()>> ended;
        bool idle = false;
        for (;;) {
            fds.clear();
            watched.clear();
            bool anyWithoutPidfd = false;
            {
                std::unique_lock lock(mutex_);
                // Reap what has ended; the thread ends when nothing is left to watch.
                for (auto it = children_.begin(); it != children_.end();) {
                    if (reap(**it, ended))
                        it = children_.erase(it);
                    else
                        ++it;
                }
                if (!ended.empty()) {
                    // Outside the lock: an action may start or adopt another child.
                    lock.unlock();
                    for (auto &action : ended)
                        action();
                    ended.clear();
                    continue;
                }
                // A short idle spell first: starting a thread for every launch of a burst
                // would cost more than the launch itself.
                if (children_.empty()) {
                    if (idle) {
                        running_ = false;
                        return;
                    }
                    idle = true;
                } else {
                    idle = false;
                }
                fds.push_back({wakeFd_, POLLIN, 0});
                for (const auto &child : children_) {
                    if (child->pidfd >= 0) {
                        fds.push_back({child->pidfd, POLLIN, 0});
                        watched.push_back(child);
                    } else {
                        anyWithoutPidfd = true;
                    }
                }
            }
            const int timeout = idle ? kIdleMs : anyWithoutPidfd || wakeFd_ < 0 ? 50 : -1;
            const int n = ::poll(fds.data(), nfds_t(fds.size()), timeout);
            if (n > 0 && (fds[0].revents & POLLIN)) {
                uint64_t value;
                [[maybe_unused]] ssize_t r = ::read(wakeFd_, &value, sizeof value);
            }
        }
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<ChildState>> children_;
    bool running_ = false;
    int wakeFd_ = -1;
};

}  // namespace

pid_t ProcessHandle::pid() const
{
    return state_ ? state_->pid : 0;
}

int ProcessHandle::pidfd() const
{
    return state_ ? state_->pidfd : -1;
}

bool ProcessHandle::hasExited() const
{
    if (!state_)
        return true;
    std::lock_guard lock(state_->mutex);
    return state_->exited;
}

std::optional<int> ProcessHandle::exitCode() const
{
    if (!state_)
        return std::nullopt;
    std::lock_guard lock(state_->mutex);
    if (!state_->exited)
        return std::nullopt;
    return state_->exitCode;
}

ProcessHandle adoptChildProcess(pid_t pid)
{
    auto state = std::make_shared<ChildState>();
    state->pid = pid;
    state->pidfd = openPidfd(pid);
    Reaper::instance().adopt(state);
    return ProcessHandle(std::move(state));
}

bool waitForProcess(const ProcessHandle &process, int timeoutMs)
{
    ChildState *state = process.state_.get();
    if (!state)
        return true;
    std::unique_lock lock(state->mutex);
    if (timeoutMs < 0) {
        state->ended.wait(lock, [state] { return state->exited; });
        return true;
    }
    return state->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [state] { return state->exited; });
}

void whenProcessEnds(const ProcessHandle &process, std::function<void()> action)
{
    ChildState *state = process.state_.get();
    if (!state) {
        action();
        return;
    }
    {
        std::lock_guard lock(state->mutex);
        if (!state->exited) {
            state->onEnd.push_back(std::move(action));
            return;
        }
    }
    action();
}

int unreapedChildCount()
{
    return Reaper::instance().count();
}

}  // namespace platform

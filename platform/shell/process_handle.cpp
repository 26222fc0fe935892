#include "platform/shell/process_handle.h"

#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/epoll.h>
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
    // In the reaper's epoll set (the reaper's lock guards it).
    bool watched = false;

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
        // A pidfd joins the set the thread already waits on, so the thread is not woken now
        // (that would take the processor from the caller in the middle of a start).
        if (child->pidfd >= 0 && epollFd_ >= 0) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.fd = child->pidfd;
            child->watched = ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, child->pidfd, &event) == 0;
        }
        if (!running_) {
            running_ = true;
            std::thread([this] { run(); }).detach();
        } else if (!child->watched) {
            wake();
        }
    }

    int count()
    {
        std::lock_guard lock(mutex_);
        return int(children_.size());
    }

private:
    Reaper()
        : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), epollFd_(::epoll_create1(EPOLL_CLOEXEC))
    {
        if (epollFd_ >= 0 && wakeFd_ >= 0) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.fd = wakeFd_;
            if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &event) != 0) {
                ::close(epollFd_);
                epollFd_ = -1;
            }
        }
    }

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

    void forget(ChildState &child)
    {
        if (child.watched)
            ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, child.pidfd, nullptr);
        child.watched = false;
    }

    void run()
    {
        std::vector<std::function<void()>> ended;
        epoll_event events[16];
        bool idle = false;
        for (;;) {
            bool anyUnwatched = false;
            {
                std::unique_lock lock(mutex_);
                // Reap what has ended; the thread ends when nothing is left to watch.
                for (auto it = children_.begin(); it != children_.end();) {
                    if (reap(**it, ended)) {
                        forget(**it);
                        it = children_.erase(it);
                        // Children are adopted without waking this thread: one that ended
                        // proves the idle spell over.
                        idle = false;
                    } else {
                        anyUnwatched = anyUnwatched || !(*it)->watched;
                        ++it;
                    }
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
            }
            // Children without a pidfd (an old kernel) are looked at every 50 ms.
            const int timeout = idle ? kIdleMs : anyUnwatched || wakeFd_ < 0 ? 50 : -1;
            if (epollFd_ < 0) {
                ::poll(nullptr, 0, timeout);
                continue;
            }
            const int n = ::epoll_wait(epollFd_, events, 16, timeout);
            for (int i = 0; i < n; ++i) {
                if (events[i].data.fd == wakeFd_) {
                    uint64_t value;
                    [[maybe_unused]] ssize_t r = ::read(wakeFd_, &value, sizeof value);
                }
            }
        }
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<ChildState>> children_;
    bool running_ = false;
    int wakeFd_ = -1;
    int epollFd_ = -1;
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

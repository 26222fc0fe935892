#include "app/resource_poll.h"

#include "app/app_state.h"
#include "platform/ipc/ipc_protocol.h"
#include "platform/ipc/remote_window.h"
#include "platform/ui/application.h"
#include "tools/clock_window.h"
#include "tools/memory_window.h"
#include "tools/resource_window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

const QString kCompanionClass = QStringLiteral("MINIQOR");
const QString kCompanionTitle = QStringLiteral("MiniQOR");

// Looked up while unknown, then kept for the rest of the process, also after it has gone.
std::mutex companionMutex;
std::optional<platform::RemoteWindow> companionWindow;

std::atomic<int> polls{0};
std::atomic<void (*)()> driveRefresher{nullptr};
// Polls posted before a reset or a stop find a newer generation and do nothing.
std::atomic<uint64_t> generation{0};

struct PollThread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};
std::unique_ptr<PollThread> pollThread;   // started and stopped on the user-interface thread

// Returns a copy, so the mutex is not held while a caller waits for the companion's reply.
std::optional<platform::RemoteWindow> knownCompanion()
{
    std::lock_guard lock(companionMutex);
    return companionWindow;
}

// The user-interface thread's share of a poll.
void applyPoll(bool answered, uint32_t reply)
{
    AppState *s = appState;
    if (!s)
        return;
    if (answered && s->resourceTool) {
        ResourceWindow *tool = s->resourceTool;
        // One byte per figure: a reply of 0x00324B5A gives user 90, system 75 and GDI 50.
        tool->userPercent = BYTE(reply & 0xFF);
        tool->systemPercent = BYTE((reply >> 8) & 0xFF);
        tool->gdiPercent = BYTE((reply >> 16) & 0xFF);
        // A query that timed out also gives 0, so the before and after figures wait for the first
        // non-zero reply.
        if (tool->baselinePending && reply != 0) {
            tool->baselinePending = false;
            tool->userBefore = tool->userAfter = tool->userPercent;
            tool->systemBefore = tool->systemAfter = tool->systemPercent;
            tool->gdiBefore = tool->gdiAfter = tool->gdiPercent;
        }
    }
    if (s->clockTool) {
        s->clockTool->Invalidate(TRUE);
        s->clockTool->CheckChime(clockNow());
    }
    if (s->resourceTool)
        s->resourceTool->Invalidate(TRUE);
    // Text is drawn without a background of its own: only the gauges may skip the erase.
    if (s->memoryTool) {
        if (s->memToolIsGraph)
            s->memoryTool->refreshMemoryTool();
        else
            s->memoryTool->Invalidate(TRUE);
    }
}

void pollLoop(PollThread *self, int intervalMs)
{
    for (;;) {
        {
            std::lock_guard lock(self->mutex);
            if (self->stop)
                return;
        }
        // Called without the lock, so that a stop can be requested while the query is waiting.
        pollResources();
        std::unique_lock lock(self->mutex);
        // The stop flag is tested before sleeping, so a stop requested during the poll ends the
        // loop at once. The interval starts after the poll, which makes the full period slightly
        // longer.
        if (self->wake.wait_for(lock, std::chrono::milliseconds(intervalMs),
                                [self] { return self->stop; }))
            return;
    }
}

}  // namespace

uint32_t queryCompanion()
{
    const std::optional<platform::RemoteWindow> companion = knownCompanion();
    if (!companion)
        return 0;
    return platform::SendMessage(*companion, platform::ipc::kCompanionQuery, 0, 0, 2000);
}

bool companionAlive()
{
    const std::optional<platform::RemoteWindow> companion = knownCompanion();
    return companion && platform::IsWindow(*companion);
}

void pollResources()
{
    if (!knownCompanion()) {
        // Only windows of the companion's class are asked for their title. Asked, the bar's own
        // windows would have to answer from the user-interface thread, and that thread waits
        // for this one when the bar ends.
        std::optional<platform::RemoteWindow> found = platform::FindWindow(kCompanionClass, kCompanionTitle);
        if (!found)
            found = platform::FindWindow(kCompanionClass, kCompanionTitle);
        if (found) {
            std::lock_guard lock(companionMutex);
            if (!companionWindow)
                companionWindow = found;
        }
    }
    bool answered = false;
    uint32_t reply = 0;
    if (ResourceWindow::Exists() && companionAlive()) {
        reply = queryCompanion();
        answered = true;
    }
    const uint64_t poll = generation.load();
    platform::message_queue::runOnUiThread(
        [=] {
            if (poll == generation.load())
                applyPoll(answered, reply);
        },
        false);
    if (++polls > 20) {
        polls = 0;
        if (void (*refresh)() = driveRefresher.load())
            refresh();
    }
}

int pollCount()
{
    return polls.load();
}

void startResourcePollThread(int intervalMs)
{
    // A second start changes nothing, not even the interval.
    if (pollThread)
        return;
    pollThread = std::make_unique<PollThread>();
    pollThread->thread = std::thread(pollLoop, pollThread.get(), intervalMs);
}

void stopResourcePollThread()
{
    if (!pollThread)
        return;
    {
        // Setting the flag under the lock keeps the notification from falling between the thread's
        // test and its sleep, which would delay the stop by an interval.
        std::lock_guard lock(pollThread->mutex);
        pollThread->stop = true;
    }
    pollThread->wake.notify_all();
    pollThread->thread.join();
    // The thread uses this object through a plain pointer, so it is freed only after the join.
    pollThread.reset();
    ++generation;
}

bool resourcePollRunning()
{
    return pollThread != nullptr;
}

void setDriveRefresher(void (*refresh)())
{
    driveRefresher = refresh;
}

void resetResourcePoll()
{
    std::lock_guard lock(companionMutex);
    companionWindow.reset();
    polls = 0;
    ++generation;
}

namespace {

// A poll thread still running when the program ends is stopped, never abandoned.
struct StopAtExit {
    // Destroying a joinable std::thread ends the program abruptly. As the last static declared
    // here, this one is destroyed first, while the others still exist.
    ~StopAtExit() { stopResourcePollThread(); }
} stopAtExit;

}  // namespace

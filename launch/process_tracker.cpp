#include "launch/process_tracker.h"

#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/shell/process_handle.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

namespace {

std::atomic<int> liveWaits{0};
std::atomic<int> pendingTracks{0};

void processEnded(BarItem *item, uint64_t serial, BarWindow *owner)
{
    pendingTracks.fetch_sub(1);
    // The pointer is only compared until the bar is known to hold an item of that serial: an
    // item made later at the same address is another item.
    if (!platform::Window::IsLiveWindow(owner) || IndexOfItem(owner, item) < 0 ||
        item->Serial != serial)
        return;
    std::atomic_ref<int> count(item->RunningCount);
    int now = count.load();
    while (now > 0 && !count.compare_exchange_weak(now, now - 1)) {
    }
    if (count.load() == 0) {
        // The bar repaints on 1027 as well; the item's cell is marked here so that the mark
        // goes even on a bar that does not look at the message.
        owner->InvalidateRect(&item->ItemRect, TRUE);
        owner->PostMessage(kProcessEndedMessage, 0, LPARAM(item));
    }
}

}  // namespace

void TrackProcess(BarItem *item, const platform::ProcessHandle &process)
{
    if (!item || !item->Owner || !process.isValid())
        return;
    BarWindow *owner = item->Owner;
    item->ProcessHandle = process.pid();
    if (std::atomic_ref<int>(item->RunningCount).fetch_add(1) + 1 == 1)
        owner->InvalidateRect(&item->ItemRect, TRUE);

    pendingTracks.fetch_add(1);
    liveWaits.fetch_add(1);
    const uint64_t serial = item->Serial;
    // The reaper's one thread does the waiting: a thread of its own for every start would cost
    // more than the start.
    platform::whenProcessEnds(process, [item, serial, owner] {
        platform::message_queue::runOnUiThread(
            [item, serial, owner] { processEnded(item, serial, owner); }, false);
        liveWaits.fetch_sub(1);
    });
}

int trackingWaitCount()
{
    return liveWaits.load();
}

int pendingTrackCount()
{
    return pendingTracks.load();
}

bool waitForTrackingIdle(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (pendingTracks.load() > 0 || liveWaits.load() > 0) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

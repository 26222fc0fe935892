#pragma once
// Watching programs started from program items while "Track Running Apps" is on: the thread
// that reaps the layer's children waits for them all and reports each end. The item's
// RunningCount rises when tracking starts and falls when the process ends; at 0 the owner bar
// gets message 1027 (wParam 0, lParam the item) and repaints the item without its running mark.
//
// The waiting thread never touches the item or the bar. When a process ends it hands the
// item's address to the user-interface thread, which first checks that the bar still exists
// and still holds that item (items are deleted only on that thread), so an item deleted while
// its program ran is left alone.
#include "platform/win_constants.h"

class BarItem;

namespace platform {
class ProcessHandle;
}

constexpr UINT kProcessEndedMessage = WM_USER + 3;

// On the user-interface thread, right after the start.
void TrackProcess(BarItem *item, const platform::ProcessHandle &process);

// Tracked processes whose end has not been seen yet.
int trackingWaitCount();
// Tracked processes whose end has not been handled on the user-interface thread yet.
int pendingTrackCount();
// Processes the user-interface thread's events until every tracked process has been handled
// and every wait has ended, or timeoutMs passed; true when idle.
bool waitForTrackingIdle(int timeoutMs);

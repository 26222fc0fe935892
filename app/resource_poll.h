#pragma once
// The bar's poll of its resource companion: every two seconds the poll thread finds the
// companion's window (by its title, while none is known), asks it for the free-resource
// percentages, and has the user-interface thread store them into the resource tool and repaint
// the clock, resource and memory tools. Every 21st poll refreshes the drive items. The poll
// thread never touches a window itself.
#include <cstdint>

// The companion's answer to the resource query: User in bits 0-7, System in 8-15, GDI in 16-23;
// 0 when it does not answer within two seconds or no companion window is known. Blocks the
// calling thread while it waits.
uint32_t queryCompanion();
// A companion window is known and still there.
bool companionAlive();

// One poll. Runs on the poll thread (tests call it directly); what it does to windows is
// posted to the user-interface thread.
void pollResources();
// Polls since the last drive refresh, 0 to 20.
int pollCount();

// Starts the poll thread (one poll at once, then one every intervalMs); stopping wakes it and
// waits for it to end, at most for the query it is waiting on.
void startResourcePollThread(int intervalMs = 2000);
void stopResourcePollThread();
bool resourcePollRunning();

// What the 21st poll calls, on the poll thread, to refresh the drive items; null for none.
void setDriveRefresher(void (*refresh)());

// Forgets the companion window and the poll count, as at start-up.
void resetResourcePoll();

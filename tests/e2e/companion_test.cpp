// The bar starts its resource companion, which answers the resource query, and closing the bar
// closes the companion too.
#include "platform/ipc/remote_window.h"
#include "tests/support/e2e_test.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Checks the companion's life from outside, by looking up its window through the platform layer.
// waitForCompanion polls every 50 ms until the window's presence matches what was asked or the
// time is up, then returns the last lookup. With present false, an empty result is therefore the
// success and a value means the companion is still there.
std::optional<platform::RemoteWindow> waitForCompanion(bool present, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        std::optional<platform::RemoteWindow> found = platform::FindWindow("MINIQOR", {});
        if (found.has_value() == present || deadline.hasExpired())
            return found;
        QThread::msleep(50);
    }
}

using CompanionEndToEnd = E2eTest;

TEST_F(CompanionEndToEnd, StartsWithTheBarAnswersAndLeavesWithIt)
{
    const std::optional<XWindowId> barWindow = startBarAnsweringFirstStart();
    ASSERT_TRUE(barWindow) << text(desktop().describeWindows());
    // The bar is taken to be the process the session started last, so this reference has to be
    // bound before anything else is started. Its pid shows that the companion is a separate
    // process.
    E2eProcess &bar = *session().processes().back();

    const std::optional<platform::RemoteWindow> companion = waitForCompanion(true, 10000);
    ASSERT_TRUE(companion) << "no companion socket";
    EXPECT_NE(companion->pid, bar.pid());
    EXPECT_EQ(platform::GetWindowText(*companion), std::optional<QString>("MiniQOR"));
    EXPECT_EQ(platform::FindWindow({}, "MiniQOR")->pid, companion->pid);
    const uint32_t reply = platform::SendMessage(*companion, 0x0400 + 45);
    EXPECT_NE(reply, 0u);
    EXPECT_EQ(reply >> 24, 0u);

    // Close the bar from its own menu command; it asks first.
    ASSERT_NO_FATAL_FAILURE(closeBarAnsweringYes());
    const std::optional<int> exit = bar.waitForExit(15000);
    ASSERT_TRUE(exit) << text(bar.describe());
    EXPECT_EQ(*exit, 0);
    EXPECT_FALSE(waitForCompanion(false, 5000)) << "the companion outlived the bar";
}

}  // namespace

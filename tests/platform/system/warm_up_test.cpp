#include "platform/system/warm_up.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

TEST(WarmUp, RunsEveryJobAtOnceAndWaitsForThemAll)
{
    // Each job waits for the other: they only finish when they run side by side.
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    const auto job = [&] {
        ++arrived;
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (arrived < 2 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(1ms);
        if (arrived == 2)
            ++finished;
    };
    WarmUp warmUp({job, job});
    warmUp.wait();
    EXPECT_EQ(finished, 2);
    warmUp.wait();   // a second wait has nothing left to wait for
}

TEST(WarmUp, EndingWaitsForTheJobsStillRunning)
{
    std::atomic<bool> done{false};
    {
        WarmUp warmUp({[&] {
            std::this_thread::sleep_for(50ms);
            done = true;
        }});
    }
    EXPECT_TRUE(done);
}

// The start-up's side thread: it ends whether or not the application object was announced, and
// what it prepared is there for the main thread.
#include "platform/ui/start_up_warm_up.h"

#include "platform/res/resource_script.h"

#include <QFontDatabase>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace platform;

namespace {

// Runs f on a thread of its own and says whether it returned within the limit, so that a
// thread that never ends fails the test instead of hanging the suite.
template <typename F>
bool endsWithin(F f, std::chrono::seconds limit = std::chrono::seconds(20))
{
    auto done = std::async(std::launch::async, f);
    return done.wait_for(limit) == std::future_status::ready;
}

TEST(StartUpWarmUp, EndsWhenDestroyedWithoutTheApplicationBeingAnnounced)
{
    EXPECT_TRUE(endsWithin([] { StartUpWarmUp warmUp; }));
}

TEST(StartUpWarmUp, FillsTheFontDatabaseOnceTheApplicationIsAnnounced)
{
    EXPECT_TRUE(endsWithin([] {
        StartUpWarmUp warmUp;
        warmUp.applicationReady();
    }));
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_FALSE(resources().string(500).value_or(QString()).isEmpty());
}

}  // namespace

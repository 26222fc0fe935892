#pragma once
// Runs a test body in a fresh copy of the test program (a death-test child), for code that
// keeps what it first sees for the life of the process (GIO reads the desktop entries and
// mimeapps.list of the environment it first meets). Failures in the child reach the parent's
// report through stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace freshprocess {

class FailuresToStderr : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (result.failed())
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                         result.line_number(), result.summary());
    }
};

[[noreturn]] inline void runAndExit(const std::function<void()> &body)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresToStderr);
    body();
    std::fflush(stderr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace freshprocess

// Inside a TEST: body runs in the child, which must end without a failure.
#define RUN_IN_FRESH_PROCESS(body)                                                              \
    do {                                                                                        \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                         \
        EXPECT_EXIT(::freshprocess::runAndExit(body), ::testing::ExitedWithCode(0), "");        \
    } while (0)

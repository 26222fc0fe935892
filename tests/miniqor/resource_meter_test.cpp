// The companion's resource figures: what it reads from the kernel's tables and the percentages
// it makes of them.
#include "miniqor/resource_meter.h"
#include "tests/support/temp_env.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace miniqor;

namespace {

TEST(ResourceMeter, TheFirstCpuLineGivesUserKernelAndTotalTimes)
{
    struct Case {
        const char *text;
        bool ok;
        CpuTimes times;
    };
    const Case cases[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"cpu  10 2 30 400 5 6 7 8 100 100\ncpu0 1 1 1 1\n", true, {12, 43, 468}},
        {"cpu 1 2 3 4\n", true, {3, 3, 10}},
        {"cpu0 1 2 3 4\n", false, {}},          // a single processor's line is not the sum
        {"intr 1 2 3\n", false, {}},
        {"cpu 1 2 3\n", false, {}},              // too few fields
        {"cpu 1 x 3 4\n", false, {}},
        {"cpu 99999999999999999999999 1 1 1\n", false, {}},   // out of range
        {"", false, {}},
    };
    for (const Case &c : cases) {
        CpuTimes times;
        EXPECT_EQ(parseCpuTimes(c.text, &times), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(times.user, c.times.user) << c.text;
            EXPECT_EQ(times.kernel, c.times.kernel) << c.text;
            EXPECT_EQ(times.total, c.times.total) << c.text;
        }
    }
}

TEST(ResourceMeter, FreeSharesAreWholePercentsRoundedDown)
{
    struct Case {
        uint64_t busy, total;
        int percent;
    };
    const Case cases[] = {
        {0, 100, 100}, {1, 100, 99}, {1, 1000, 99}, {50, 100, 50}, {999, 1000, 0},
        {100, 100, 0}, {200, 100, 0}, {0, 0, 100},
        // Counters far beyond 32 bits do not overflow the arithmetic.
        {uint64_t(1) << 62, uint64_t(1) << 63, 50},
        {1000, 9223372036854775807ull, 99},
    };
    for (const Case &c : cases)
        EXPECT_EQ(freePercent(c.busy, c.total), c.percent) << c.busy << "/" << c.total;
}

TEST(ResourceMeter, TheReplyPacksUserSystemAndGdiFromTheLowByte)
{
    EXPECT_EQ(packReply(0x11, 0x22, 0x33), 0x00332211u);
    EXPECT_EQ(packReply(100, 100, 100), 0x00646464u);
    EXPECT_EQ(packReply(0, 0, 0), 0u);
}

TEST(ResourceMeter, EachQueryMeasuresTheTimeSinceThePreviousOne)
{
    TempEnv env;
    const QString stat = env.writeFile("stat", "cpu  100 0 50 850 0 0 0 0 0 0\n");
    const QString files = env.writeFile("file-nr", "1000\t0\t4000\n");
    const QByteArray statPath = stat.toLocal8Bit(), filesPath = files.toLocal8Bit();
    ResourceMeter meter(statPath.constData(), filesPath.constData());

    // Since boot: 10 % user, 5 % kernel; a quarter of the file table in use.
    EXPECT_EQ(meter.query(), packReply(90, 95, 75));

    // Then 100 ticks more, 60 of them in user mode and 20 in the kernel.
    env.writeFile("stat", "cpu  160 0 70 870 0 0 0 0 0 0\n");
    env.writeFile("file-nr", "1100 100 4000\n");
    EXPECT_EQ(meter.query(), packReply(40, 80, 75));

    // Nothing elapsed: all free.
    EXPECT_EQ(meter.query(), packReply(100, 100, 75));
}

TEST(ResourceMeter, WhatCannotBeReadCountsAsFree)
{
    TempEnv env;
    const QByteArray missing = (env.root() + "/missing").toLocal8Bit();
    const QByteArray garbage = env.writeFile("garbage", "not a table\n").toLocal8Bit();
    const QByteArray zeroMax = env.writeFile("zero", "10 0 0\n").toLocal8Bit();
    EXPECT_EQ(ResourceMeter(missing.constData(), missing.constData()).query(), packReply(100, 100, 100));
    EXPECT_EQ(ResourceMeter(garbage.constData(), zeroMax.constData()).query(), packReply(100, 100, 100));

    // Counters that go backwards (a wrapped or replaced file) are not subtracted.
    const QByteArray stat = env.writeFile("stat", "cpu 500 0 500 1000\n").toLocal8Bit();
    ResourceMeter meter(stat.constData(), missing.constData());
    EXPECT_EQ(meter.query(), packReply(75, 75, 100));
    env.writeFile("stat", "cpu 10 0 10 20\n");
    EXPECT_EQ(meter.query(), packReply(100, 100, 100));
}

}  // namespace

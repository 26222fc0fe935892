/*
 * Checks the figures on memory, processors, names and time that the platform layer derives from
 * the system. Most tests pass fixed text in the style of /proc files, or fixed times and locales,
 * to the parsing and formatting functions, so results can be compared exactly. The functions that
 * read the running machine are tested mainly for relations that must hold anywhere, such as
 * available memory not exceeding the total.
 */
#include "platform/system/memory_status.h"
#include "platform/system/system_info.h"
#include "platform/system/time_format.h"
#include "platform/win_constants.h"

#include <gtest/gtest.h>
#include <thread>

using namespace platform;

namespace {

// MemAvailable differs on purpose from MemFree + Buffers + Cached, which would be 5100000 kB, so
// the test shows which of them was used. SwapCached must not be taken for Cached, and the last
// line has no unit.
const QByteArray kMeminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         2000000 kB\n"
    "MemAvailable:    4000000 kB\n"
    "Buffers:          100000 kB\n"
    "Cached:          3000000 kB\n"
    "SwapCached:            0 kB\n"
    "SwapTotal:       8388608 kB\n"
    "SwapFree:        6291456 kB\n"
    "HugePages_Total:       0\n";

TEST(MemoryStatus, FiguresFromMeminfoAre64BitBytes)
{
    const MemoryStatus s = memoryStatusFrom(kMeminfo, kUserAddressSpace, 300ull << 20);
    EXPECT_EQ(s.totalPhys, 16000000ull * 1024);  // beyond 4 GiB: no wrap
    EXPECT_EQ(s.availPhys, 4000000ull * 1024);
    EXPECT_EQ(s.totalPageFile, 8388608ull * 1024);
    EXPECT_EQ(s.availPageFile, 6291456ull * 1024);
    // 12000000 of 16000000 kB are not available, which is 75 percent.
    EXPECT_EQ(s.memoryLoad, 75u);
    EXPECT_EQ(s.totalVirtual, 128ull << 40);
    // The address space limit less the 300 MiB passed in as the process's size.
    EXPECT_EQ(s.availVirtual, (128ull << 40) - (300ull << 20));
}

TEST(MemoryStatus, OldKernelsAndOddInput)
{
    // Without MemAvailable: MemFree + Buffers + Cached.
    const MemoryStatus old = memoryStatusFrom(
        "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\n", 4096, 8192);
    // 100 + 50 + 250 kB. With 400 of 1000 kB available, the load below is 60 percent.
    EXPECT_EQ(old.availPhys, 400u * 1024);
    EXPECT_EQ(old.memoryLoad, 60u);
    EXPECT_EQ(old.totalPageFile, 0u);
    // Unsigned 4096 - 8192 would wrap round to a huge figure, so the result has to stop at 0.
    EXPECT_EQ(old.availVirtual, 0u) << "a VmSize beyond the limit leaves nothing";

    // No line gives a usable total. The load must come out as 0 and not from a division by zero.
    const MemoryStatus empty = memoryStatusFrom("garbage\n:\nMemTotal: lots kB\n", 0, 0);
    EXPECT_EQ(empty.totalPhys, 0u);
    EXPECT_EQ(empty.memoryLoad, 0u);

    // Available figures above their totals are cut down to them: 500 kB to 100 kB, and 9 kB of
    // swap to 1 kB.
    const MemoryStatus clamped =
        memoryStatusFrom("MemTotal: 100 kB\nMemAvailable: 500 kB\nSwapTotal: 1 kB\nSwapFree: 9 kB\n", 0, 0);
    EXPECT_EQ(clamped.availPhys, clamped.totalPhys);
    EXPECT_EQ(clamped.availPageFile, clamped.totalPageFile);
}

TEST(MemoryStatus, VmSizeAndTheLiveFigures)
{
    // VmPeak comes first with a larger figure and must not be picked up instead.
    EXPECT_EQ(vmSizeFromStatus("Name:\tx\nVmPeak:\t  9000 kB\nVmSize:\t  8000 kB\n"), 8000u * 1024);
    EXPECT_EQ(vmSizeFromStatus("Name:\tx\n"), 0u);
    const MemoryStatus s = GlobalMemoryStatus();
    EXPECT_GT(s.totalPhys, 0u);
    EXPECT_LE(s.availPhys, s.totalPhys);
    EXPECT_LE(s.memoryLoad, 100u);
    EXPECT_GT(s.totalVirtual, 0u);
    EXPECT_LT(s.availVirtual, s.totalVirtual) << "this process uses some of its address space";
}

TEST(ProcessorInfo, TypesFromCpuinfo)
{
    // The count is the number of "processor" lines, so the Alpha text, which has none, gives 0.
    // Families above 5 still report the Pentium type, for AMD as well, and the ARM texts give type
    // 0. In the old ARM text the capitalised "Processor" line supplies the model and is not
    // counted, hence 1.
    struct {
        const char *what;
        QByteArray text;
        DWORD count;
        DWORD type;
        const char *model;
    } cases[] = {
        {"modern x86",
         "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel name\t: Intel(R) Xeon(R) CPU\n\n"
         "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel name\t: Intel(R) Xeon(R) CPU\n",
         2, PROCESSOR_INTEL_PENTIUM, "Intel(R) Xeon(R) CPU"},
        {"AMD family 25", "processor : 0\nvendor_id : AuthenticAMD\ncpu family : 25\nmodel name : AMD EPYC\n",
         1, PROCESSOR_INTEL_PENTIUM, "AMD EPYC"},
        {"a 486", "processor : 0\nvendor_id : GenuineIntel\ncpu family : 4\nmodel name : 486DX\n", 1,
         PROCESSOR_INTEL_486, "486DX"},
        {"a 386", "processor : 0\nvendor_id : GenuineIntel\ncpu family : 3\n", 1, PROCESSOR_INTEL_386, ""},
        {"a Pentium", "processor : 0\nvendor_id : GenuineIntel\ncpu family : 5\n", 1,
         PROCESSOR_INTEL_PENTIUM, ""},
        {"Alpha", "cpu\t\t\t: Alpha\ncpu model\t\t: EV4\n", 0, PROCESSOR_ALPHA_21064, "EV4"},
        {"arm64", "processor\t: 0\nBogoMIPS\t: 50.00\nCPU implementer\t: 0x41\n", 1, 0, ""},
        {"old arm", "Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\n", 1, 0,
         "ARMv7 Processor rev 4 (v7l)"},
        {"empty", "", 0, 0, ""},
    };
    for (const auto &c : cases) {
        const ProcessorInfo info = processorInfoFrom(c.text);
        EXPECT_EQ(info.count, c.count) << c.what;
        EXPECT_EQ(info.type, c.type) << c.what;
        EXPECT_EQ(info.model, QString(c.model)) << c.what;
    }
}

TEST(ProcessorInfo, LiveCountIsTheOnlineProcessors)
{
    const ProcessorInfo info = processorInfo();
    // The processors online, not those this process may use: a CI job limited to some of
    // them still counts all of them (Qt's ideal thread count follows the affinity mask).
    EXPECT_EQ(info.count, std::thread::hardware_concurrency());
}

TEST(SystemFacts, ComputerAndUserNames)
{
    // Names are cut to 15 characters.
    EXPECT_EQ(computerNameFrom("a-very-long-host-name.example.org"), "a-very-long-hos");
    EXPECT_EQ(computerNameFrom("box"), "box");
    EXPECT_LE(computerName().size(), kMaxComputerNameLength);
    EXPECT_FALSE(computerName().isEmpty());
    EXPECT_FALSE(userName().isEmpty());
}

TEST(TimeFormat, HoursAndMinutesWithoutSecondsOrMarker)
{
    // The seconds, 42, occur nowhere else in the time, so finding them in a result would show that
    // they were not left out.
    const QTime t(13, 5, 42);
    EXPECT_EQ(shortTimeText(t, QLocale(QLocale::German, QLocale::Germany)), "13:05");
    EXPECT_EQ(shortTimeText(t, QLocale(QLocale::English, QLocale::UnitedStates)), "1:05");
    EXPECT_EQ(shortTimeText(QTime(9, 7, 1), QLocale(QLocale::English, QLocale::UnitedKingdom)), "09:07");
    // Only the digits are checked here, leaving the rest of the Korean format open.
    const QString text = shortTimeText(t, QLocale(QLocale::Korean, QLocale::SouthKorea));
    EXPECT_FALSE(text.contains("42"));
    EXPECT_TRUE(text.contains("05")) << text.toStdString();
}

TEST(TimeFormat, ShortDates)
{
    // Day and month differ, so a swapped order would show. The German form pads the day to two
    // digits, the American one does not, and both shorten the year to 96.
    const QDate d(1996, 12, 5);
    EXPECT_EQ(shortDateText(d, QLocale(QLocale::German, QLocale::Germany)), "05.12.96");
    EXPECT_EQ(shortDateText(d, QLocale(QLocale::English, QLocale::UnitedStates)), "12/5/96");
    EXPECT_FALSE(currentShortDateText().isEmpty());
    EXPECT_FALSE(currentShortTimeText().isEmpty());
}

}  // namespace

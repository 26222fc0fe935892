#include "tests/launch/engine/launch_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

using namespace launchtest;

namespace {

using ProcessTracking = LaunchFixture;

TEST_F(ProcessTracking, CountRisesWhileTheProgramRunsAndFallsToZeroWhenItEnds)
{
    BarItem *it = item(recorder("slow", 1));
    Launch(it, 0);
    Launch(it, 0);
    EXPECT_EQ(it->RunningCount, 2);
    EXPECT_NE(it->ProcessHandle, 0);

    pumpUntil([&] { return !bar->ended.empty(); });
    ASSERT_TRUE(waitForTrackingIdle(15000));
    QCoreApplication::processEvents();
    EXPECT_EQ(it->RunningCount, 0);
    // Message 1027 comes once the count is back at 0, carrying the item.
    EXPECT_EQ(bar->ended, std::vector<LPARAM>{LPARAM(it)});
}

TEST_F(ProcessTracking, NothingIsTrackedWhenTrackingIsOff)
{
    appState->trackApps = 0;
    BarItem *it = item(recorder("slow", 1));
    Launch(it, 0);
    EXPECT_EQ(it->RunningCount, 0);
    EXPECT_EQ(pendingTrackCount(), 0);
    EXPECT_EQ(trackingWaitCount(), 0);
    waitForRecord(outputOf("slow"));
}

TEST_F(ProcessTracking, OnlyProgramItemsAreTracked)
{
    // The run tool starts programs too, but never marks itself running.
    BarItem *run = item("QORRUN");
    const QString program = recorder("slow", 1);
    responder.answerDialog([&](platform::Dialog &dialog) {
        dialog.SetDlgItemText(1342, program);
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    Launch(run, 0);
    EXPECT_FALSE(waitForRecord(outputOf("slow")).isEmpty());
    EXPECT_EQ(run->RunningCount, 0);
    EXPECT_EQ(pendingTrackCount(), 0);
}

TEST_F(ProcessTracking, StopTrackingClearsTheMarkForGood)
{
    BarItem *it = item(recorder("slow", 1));
    Launch(it, 0);
    ASSERT_EQ(it->RunningCount, 1);
    StopTracking(it);
    EXPECT_EQ(it->RunningCount, 0);
    ASSERT_TRUE(waitForTrackingIdle(15000));
    QCoreApplication::processEvents();
    EXPECT_EQ(it->RunningCount, 0);
}

// The item lives in storage the test keeps, so that after its destruction the bytes can be
// filled with a canary and checked: a tracking thread or a late handler that touched the
// deleted item would change them (and AddressSanitizer builds would see the access).
TEST_F(ProcessTracking, ItemDeletedWhileItsProgramRunsIsNeverTouched)
{
    const QString program = recorder("slow", 1);
    auto storage = std::make_unique<unsigned char[]>(sizeof(BarItem) + alignof(BarItem));
    void *raw = storage.get();
    size_t space = sizeof(BarItem) + alignof(BarItem);
    void *place = std::align(alignof(BarItem), sizeof(BarItem), raw, space);
    BarItem *it = new (place) BarItem(bar, program, {}, {}, {}, 0, {}, 1, 0, 0, 0, 0, 1, -1,
                                      nullptr, 0, 0, 0x20);
    BarItem *other = item(program);
    Launch(it, 0);
    Launch(other, 0);
    ASSERT_EQ(it->RunningCount, 1);

    bar->Items.erase(std::find(bar->Items.begin(), bar->Items.end(), it));
    it->~BarItem();
    std::memset(place, 0xA5, sizeof(BarItem));

    ASSERT_TRUE(waitForTrackingIdle(15000));
    QCoreApplication::processEvents();
    const auto *bytes = static_cast<const unsigned char *>(place);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(BarItem), [](unsigned char b) { return b == 0xA5; }));
    // The item still on the bar is handled as usual; the deleted one gets no message.
    EXPECT_EQ(other->RunningCount, 0);
    EXPECT_EQ(bar->ended, std::vector<LPARAM>{LPARAM(other)});
}

// A new item made at the very address of a deleted one, on the same bar, is another item: the
// end of the deleted item's program must not count it down.
TEST_F(ProcessTracking, ANewItemAtADeletedItemsAddressKeepsItsOwnCount)
{
    const QString program = recorder("slow", 1);
    auto storage = std::make_unique<unsigned char[]>(sizeof(BarItem) + alignof(BarItem));
    void *raw = storage.get();
    size_t space = sizeof(BarItem) + alignof(BarItem);
    void *place = std::align(alignof(BarItem), sizeof(BarItem), raw, space);
    BarItem *it = new (place) BarItem(bar, program, {}, {}, {}, 0, {}, 1, 0, 0, 0, 0, 1, -1,
                                      nullptr, 0, 0, 0x20);
    Launch(it, 0);
    ASSERT_EQ(it->RunningCount, 1);

    bar->Items.erase(std::find(bar->Items.begin(), bar->Items.end(), it));
    it->~BarItem();
    BarItem *successor = new (place) BarItem(bar, "/bin/true", {}, {}, {}, 0, {}, 1, 0, 0, 0, 0,
                                             1, -1, nullptr, 0, 0, 0x20);
    ASSERT_EQ(static_cast<void *>(successor), place);
    successor->RunningCount = 1;   // as if its own program were running

    ASSERT_TRUE(waitForTrackingIdle(15000));
    QCoreApplication::processEvents();
    EXPECT_EQ(successor->RunningCount, 1);
    EXPECT_TRUE(bar->ended.empty());
    successor->RunningCount = 0;
    bar->Items.erase(std::find(bar->Items.begin(), bar->Items.end(), successor));
    successor->~BarItem();
}

TEST_F(ProcessTracking, BarClosedWhileItsProgramRunsIsLeftAlone)
{
    BarWindow *popup = new BarWindow(4, FALSE);
    BarItem *it = new BarItem(popup, recorder("slow", 1), {}, {}, {}, 0, {}, 1, 4, 0, 0, 0, 1, -1,
                              nullptr, 0, 0, 0x20);
    Launch(it, 0);
    ASSERT_EQ(it->RunningCount, 1);
    popup->DestroyWindow();
    EXPECT_TRUE(waitForTrackingIdle(15000));
}

}  // namespace

// Drive items: what they ask, the sizes they show, their gauge and bubble, and the refresh
// from another thread that never waits on a drive and never reaches an item that has gone.
#include "tests/tools/drive_fixture.h"

#include "bar/popup_bars.h"
#include "launch/bubble_window.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/stock_objects.h"
#include "tools/drive_item.h"

#include <QCoreApplication>
#include <QImage>
#include <thread>

using namespace platform;

namespace {

constexpr uint64_t GB = uint64_t(1) << 30;

TEST(FormatDiskSize, UnitsOf1049BytesAsKilobytesThenMegabytes)
{
    const std::pair<uint64_t, const char *> cases[] = {
        {0, "0KB"},
        {1048, "0KB"},
        {999 * 1049, "999KB"},
        {1000 * 1049 - 1, "999KB"},
        {1000 * 1049, "1.0MB"},
        {1234 * 1049, "1.2MB"},
        {1299 * 1049, "1.2MB"},              // truncated, not rounded
        {250'000'000'000ull, "238322.2MB"},  // a 250 GB disk at its true size
        {uint64_t(5) << 40, "5240760.8MB"},  // 5 TiB
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(formatDiskSize(bytes), QString::fromLatin1(text)) << bytes;
}

class DriveItemTest : public DriveFixture {
protected:
    void SetUp() override
    {
        DriveFixture::SetUp();
        setFigures("/", 250'000'000'000ull, 100'000'000'000ull);
        setFigures("/media/usb", 8 * GB, 6 * GB);
        setFigures("/data", 2 * GB, 1 * GB);
        setFigures("/mnt/share", 1000 * 1049 * 4096ull, 0);
    }

    DriveItem *drive(const QString &path, BYTE group = 0, const QString &name = {})
    {
        auto *item = new DriveItem(path, group, 0, name.isEmpty() ? path : name, nullptr);
        EXPECT_TRUE(waitForDiskQueries(5000));
        return item;
    }
};

TEST_F(DriveItemTest, QueryDiskTakesEveryFormOfRoot)
{
    struct Case {
        QString path;
        int number;
        uint64_t total;
        bool ok;
    };
    const Case cases[] = {
        {"c", 0, 250'000'000'000ull / 4096 * 4096, true},   // a letter alone, any case
        {"", 3, 250'000'000'000ull / 4096 * 4096, true},    // no path: the drive's number
        {"D:\\", 0, 8 * GB, true},
        {"/data", 0, 2 * GB, true},                           // a mount point
        {"\\\\server\\share\\", 0, 1000 * 1049 * 4096ull, true},
        {"Q", 0, 100, false},                                 // no such drive
        {"/nowhere", 0, 100, false},
        {"\\\\other\\share\\", 0, 100, false},
    };
    for (const Case &c : cases) {
        DiskInfo disk;
        EXPECT_EQ(queryDisk(c.path, c.number, &disk), c.ok) << c.path.toStdString();
        EXPECT_EQ(disk.total, c.total) << c.path.toStdString();
        EXPECT_EQ(disk.bytesPerSector, c.ok ? 512u : 0u) << c.path.toStdString();
        if (!c.ok)
            EXPECT_EQ(disk.free, 0u);
    }
}

TEST_F(DriveItemTest, MadeOnTheMainBarAndListed)
{
    DriveItem *item = drive("C");
    ASSERT_EQ(mainBar->Items.size(), 1u);
    EXPECT_EQ(mainBar->Items[0], item);
    EXPECT_EQ(item->TheApp, "QORDRIVE");
    EXPECT_EQ(item->Kind, ToolKind::Drive);
    EXPECT_EQ(item->Priority, 32u);
    EXPECT_EQ(item->ICFIndex, -1);
    EXPECT_EQ(appState->driveItems, std::vector<DriveItem *>{item});
    DeleteFromBar(item, FALSE, FALSE);
    EXPECT_TRUE(appState->driveItems.empty());
}

TEST_F(DriveItemTest, ALowerCaseLetterIsUpperCasedAndAsksThatDrive)
{
    DriveItem *item = drive("d");
    EXPECT_EQ(item->CommandLine, "D");
    EXPECT_EQ(item->disk.total, 8 * GB);
    EXPECT_EQ(item->totalText, formatDiskSize(8 * GB));
    EXPECT_EQ(item->freeText, formatDiskSize(6 * GB));
}

TEST_F(DriveItemTest, ANetworkPathGetsItsTrailingSeparator)
{
    // In a group that is not shown: given its separator, but neither refreshed nor upper-cased.
    DriveItem *item = drive("\\\\server\\share", 3);
    EXPECT_EQ(item->CommandLine, "\\\\server\\share\\");
    // Out of sight it keeps the plain unit counts of its first answer.
    EXPECT_EQ(item->totalText, "4096000");
    EXPECT_EQ(item->freeText, "0");
    EXPECT_EQ(drive("\\\\server\\share\\", 3)->CommandLine, "\\\\server\\share\\");
    EXPECT_EQ(drive("\\\\", 3)->CommandLine, "\\\\");
}

TEST_F(DriveItemTest, AMountPointKeepsItsCase)
{
    DriveItem *item = drive("/data");
    EXPECT_EQ(item->CommandLine, "/data");
    EXPECT_EQ(item->totalText, "2047.1MB");
}

TEST_F(DriveItemTest, ADriveOver4GBShowsItsTrueSize)
{
    DriveItem *item = drive("C");
    EXPECT_EQ(item->disk.total, 250'000'000'000ull / 4096 * 4096);
    EXPECT_EQ(item->totalText, "238322.2MB");
    EXPECT_EQ(item->freeText, "95328.8MB");
}

TEST_F(DriveItemTest, ADriveThatCannotBeAskedShowsNothingFreeOfNothing)
{
    DriveItem *item = drive("Q");
    EXPECT_EQ(item->disk.total, 100u);
    EXPECT_EQ(item->disk.free, 0u);
    EXPECT_EQ(item->totalText, "0KB");
    EXPECT_EQ(item->freeText, "0KB");
}

TEST_F(DriveItemTest, RefreshFromAnotherThreadUpdatesShownItemsOnly)
{
    DriveItem *shown = drive("E");
    DriveItem *hidden = drive("D", 4);
    EXPECT_EQ(shown->totalText, "2047.1MB");
    const QString hiddenText = hidden->totalText;
    setFigures("/data", 4 * GB, 3 * GB);
    setFigures("/media/usb", 16 * GB, 1 * GB);
    std::thread poll([] { refreshDriveItems(); });
    poll.join();
    EXPECT_EQ(shown->totalText, "2047.1MB") << "nothing changes until the user interface runs";
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitForDiskQueries(5000));
    EXPECT_EQ(shown->totalText, "4094.3MB");
    EXPECT_EQ(shown->freeText, "3070.7MB");
    EXPECT_EQ(hidden->totalText, hiddenText);

    mainBar->CurrentGroup = 4;
    refreshDriveItems();
    ASSERT_TRUE(waitForDiskQueries(5000));
    EXPECT_EQ(hidden->totalText, "16377.3MB");
}

TEST_F(DriveItemTest, AHangingMountNeverHoldsUpTheBarOrOtherDrives)
{
    hang("/media/usb");
    DriveItem *stuck = new DriveItem("D", 0, 0, "D", nullptr);   // returns at once
    DriveItem *fine = new DriveItem("E", 0, 0, "E", nullptr);
    EXPECT_FALSE(waitForDiskQueries(300));
    EXPECT_EQ(fine->totalText, "2047.1MB");
    EXPECT_TRUE(stuck->totalText.isEmpty());
    // Asking again while the first question hangs starts no second one.
    stuck->refreshDrive();
    stuck->refreshDrive();
    release();
    ASSERT_TRUE(waitForDiskQueries(5000));
    EXPECT_EQ(stuck->totalText, formatDiskSize(8 * GB));
}

TEST_F(DriveItemTest, AnAnswerForAnItemThatHasGoneIsDropped)
{
    DriveItem *other = drive("E");
    hang("/media/usb");
    DriveItem *item = new DriveItem("D", 0, 0, "D", nullptr);
    // Gone while its drive is still being asked.
    DeleteFromBar(item, FALSE, FALSE);
    setFigures("/data", 4 * GB, 2 * GB);
    refreshDriveItems();
    release();
    ASSERT_TRUE(waitForDiskQueries(5000));
    EXPECT_EQ(appState->driveItems, std::vector<DriveItem *>{other});
    EXPECT_EQ(other->totalText, "4094.3MB");
}

TEST_F(DriveItemTest, TheBubbleGivesTotalAndFree)
{
    DriveItem *item = drive("C", 0, "System");
    item->SetItemRect(RECT{0, 0, 40, 40});
    item->Shown = 1;
    mainBar->ShowWindow(SW_SHOWNOACTIVATE);
    appState->showTitles = 1;
    item->OnMouseMove(0, 5, 5);
    EXPECT_EQ(appState->bubble, nullptr) << "no bubble with titles under the icons only";
    appState->showTitles = 2;
    item->OnMouseMove(0, 5, 5);
    ASSERT_NE(appState->bubble, nullptr);
    EXPECT_EQ(appState->bubble->targetItem(), item);
    EXPECT_EQ(appState->bubble->firstLine(), "System");
    EXPECT_EQ(appState->bubble->secondLine(), "Total: 238322.2MB  Free: 95328.8MB");
}

class DriveDrawTest : public DriveItemTest {
protected:
    void SetUp() override
    {
        DriveItemTest::SetUp();
        appState->iconPixels = 32;
        appState->iconSize = 0;
        appState->graphBrush = std::make_unique<Brush>(RGB(0, 0, 255));
        appState->graphAlertBrush = std::make_unique<Brush>(RGB(255, 0, 0));
        appState->gridPen = std::make_unique<Pen>(PS_SOLID, 1, RGB(127, 127, 127));
    }

    // Counts of free (blue) and used (red) pixels in the item's gauge row.
    std::pair<int, int> paint(DriveItem *item)
    {
        item->ItemRect = RECT{10, 10, 50, 50};
        item->Shown = 1;
        canvas = QImage(70, 70, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(qRgb(192, 192, 192));
        DeviceContext dc(canvas);
        item->Draw(&dc);
        int blue = 0, red = 0;
        // The gauge runs from 24 to 32 below the cell's top.
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb p = canvas.pixel(x, 10 + 28);
            blue += p == qRgb(0, 0, 255);
            red += p == qRgb(255, 0, 0);
        }
        return {blue, red};
    }

    QImage canvas;
};

TEST_F(DriveDrawTest, TheGaugeSplitsAtTheFreeShare)
{
    // E: is half free; the gauge spans x 2..36 of the cell (34 pixels).
    const auto [blue, red] = paint(drive("E"));
    EXPECT_EQ(blue, 16);   // from 3 up to the split at 2 + 17, less its grey edge
    EXPECT_EQ(red, 15);    // from the split + 1 up to the white right edge at 35
}

// A popup bar's copy, a Ctrl-drag copy or a copy to another group is a drive item too: it
// draws the gauge and the poll's refresh reaches it.
TEST_F(DriveDrawTest, CopiesForOtherBarsAndGroupsAreDriveItemsWithTheirGauge)
{
    DriveItem *item = drive("E");
    const auto original = paint(item);
    BarItem *copy = item->copyTo(mainBar, FALSE);
    BarItem *popupCopy = CopyToBar(mainBar, item, 2, FALSE);
    for (BarItem *c : {copy, popupCopy}) {
        auto *driveCopy = dynamic_cast<DriveItem *>(c);
        ASSERT_NE(driveCopy, nullptr);
        EXPECT_EQ(driveCopy->CommandLine, item->CommandLine);
        EXPECT_EQ(paint(driveCopy), original);
    }
    EXPECT_EQ(appState->driveItems.size(), 3u);
    DeleteFromBar(copy, FALSE, FALSE);
    DeleteFromBar(popupCopy, FALSE, FALSE);
    EXPECT_EQ(appState->driveItems, std::vector<DriveItem *>{item});
}

TEST_F(DriveDrawTest, MonochromeDrawsOnlyTheFreePart)
{
    appState->mono = 1;
    const auto [blue, red] = paint(drive("E"));
    EXPECT_EQ(blue, 16);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(canvas.pixel(10 + 30, 10 + 28), qRgb(192, 192, 192)) << "the used part is left alone";
}

TEST_F(DriveDrawTest, ADriveThatCannotBeAskedIsAllUsed)
{
    const auto [blue, red] = paint(drive("Q"));
    EXPECT_EQ(blue, 0);
    EXPECT_EQ(red, 32);
}

TEST_F(DriveDrawTest, AnEmptyFileSystemDrawsWithoutDividingByZero)
{
    setFigures("/data", 0, 0);
    const auto [blue, red] = paint(drive("E"));
    EXPECT_EQ(blue, 0);
    EXPECT_EQ(red, 32);
}

TEST_F(DriveDrawTest, AHiddenItemPaintsNothing)
{
    DriveItem *item = drive("E");
    item->ItemRect = RECT{10, 10, 50, 50};
    item->Shown = 0;
    canvas = QImage(70, 70, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(qRgb(192, 192, 192));
    DeviceContext dc(canvas);
    item->Draw(&dc);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(canvas.pixel(x, y), qRgb(192, 192, 192));
}

}  // namespace

// Drives on the real bar: the first-run C: item's gauge and bubble, and Disk Information opened
// by its command, both showing the root file system as statvfs gives it.
#include "tests/support/e2e_test.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

namespace {

class DrivesE2e : public E2eTest {
protected:
    static QString shotPath(const QString &name)
    {
        const QString folder = outputFolder() + "/DrivesE2e";
        QDir().mkpath(folder);
        return folder + "/" + name;
    }
};

// A row of gauge colours (free blue, used red) inside area: where it starts, how long it is
// and how much of it is free.
struct GaugeRun {
    QPoint start;
    int length = 0;
    int free = 0;
};

GaugeRun longestRunInRow(const QImage &shot, const QRect &area, int y)
{
    GaugeRun best;
    GaugeRun run;
    for (int x = area.left(); x <= area.right() + 1; ++x) {
        const QRgb p = x <= area.right() ? shot.pixel(x, y) | 0xFF000000 : 0;
        const bool blue = p == qRgb(0, 0, 255);
        const bool red = p == qRgb(255, 0, 0);
        // The grey and white edge between the two parts belongs to the run.
        const bool edge = run.length > 0 &&
                          (p == qRgb(127, 127, 127) || p == qRgb(255, 255, 255));
        if (blue || red || edge) {
            if (run.length == 0)
                run.start = QPoint(x, y);
            ++run.length;
            run.free += blue;
            continue;
        }
        if (run.length > best.length)
            best = run;
        run = {};
    }
    return best;
}

// The gauge of the last item on a bar of one column: the memory tool's gauges are in a fixed
// cell above the items, so of the bands of rows holding gauge colours the lowest is the drive
// item's; its longest row is the gauge.
GaugeRun lastGauge(const QImage &shot, const QRect &area)
{
    GaugeRun best, band;
    for (int y = area.bottom(); y >= area.top(); --y) {
        const GaugeRun row = longestRunInRow(shot, area, y);
        if (row.length >= 20) {
            if (row.length > band.length)
                band = row;
        } else if (band.length > 0) {
            best = band;
            break;
        }
    }
    return best;
}

double rootFreeShare()
{
    struct statvfs st {};
    if (::statvfs("/", &st) != 0 || st.f_blocks == 0)
        return -1;
    return double(st.f_bavail) / double(st.f_blocks);
}

TEST_F(DrivesE2e, TheFirstRunRootDriveShowsItsGaugeAndBubble)
{
    const std::optional<XWindowId> bar = startBarAnsweringFirstStart();
    ASSERT_TRUE(bar) << desktop().describeWindows().toStdString();
    QThread::msleep(1000);
    const auto rect = desktop().windowGeometry(*bar);
    ASSERT_TRUE(rect);
    const QImage shot = desktop().grabScreen();
    ASSERT_FALSE(shot.isNull());
    shot.save(shotPath("bar.png"));

    const GaugeRun gauge = lastGauge(shot, *rect);
    ASSERT_GE(gauge.length, 20) << "no drive gauge on the bar";
    const double share = rootFreeShare();
    ASSERT_GE(share, 0);
    EXPECT_NEAR(double(gauge.free) / gauge.length, share, 0.1);

    // The pointer on the item brings up its bubble.
    const QPoint onItem = gauge.start + QPoint(gauge.length / 2, -8);
    desktop().moveMouse(onItem - QPoint(3, 0));
    desktop().moveMouse(onItem);
    const std::optional<XWindowId> bubble = desktop().findWindow("Bubble", 5000);
    ASSERT_TRUE(bubble) << desktop().describeWindows().toStdString();
    QThread::msleep(300);
    desktop().screenshot(shotPath("bubble.png"));
    const auto bubbleRect = desktop().windowGeometry(*bubble);
    ASSERT_TRUE(bubbleRect);
    // Two lines: the name and "Total: ...  Free: ...".
    EXPECT_GE(bubbleRect->height(), 20);
}

TEST_F(DrivesE2e, DiskInformationOpensOnTheRootDrive)
{
    const std::optional<XWindowId> bar = startBarAnsweringFirstStart();
    ASSERT_TRUE(bar) << desktop().describeWindows().toStdString();
    const ToolResult sent = session().run(program("qordock"), {"--send-command", "40036"}, 20000);
    ASSERT_TRUE(sent.ok()) << sent.describe().toStdString();
    const std::optional<XWindowId> dialog = desktop().findWindow("Disk Information", 10000);
    ASSERT_TRUE(dialog) << desktop().describeWindows().toStdString();
    QThread::msleep(800);
    const auto rect = desktop().windowGeometry(*dialog);
    ASSERT_TRUE(rect);
    const QImage shot = desktop().grabScreen();
    shot.save(shotPath("disk-information.png"));

    const GaugeRun gauge = lastGauge(shot, *rect);
    ASSERT_GE(gauge.length, 100) << "no gauge on the page";
    EXPECT_NEAR(double(gauge.free) / gauge.length, rootFreeShare(), 0.05);

    desktop().activate(*dialog);
    desktop().key("Escape");
    EXPECT_TRUE(desktop().waitForWindowGone(*dialog, 5000));
}

}  // namespace

// The fixed tools on the real bar with its real companion: the pointer brings up their bubbles,
// a right click their menus, and a double click on the monitors the Resource Tracker and System
// Information.
#include "tests/support/e2e_test.h"

#include <QDir>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class MonitorsE2e : public E2eTest {
protected:
    static QString shotPath(const QString &name)
    {
        const QString folder = outputFolder() + "/MonitorsE2e";
        QDir().mkpath(folder);
        return folder + "/" + name;
    }

    // Opens the dialog titled title with a double click at at, and closes it again.
    void opensWithADoubleClick(QPoint at, const QString &title, const QString &shot)
    {
        ASSERT_TRUE(desktop().doubleClick(at));
        const std::optional<XWindowId> dialog = desktop().findWindow(title, 10000);
        ASSERT_TRUE(dialog) << title.toStdString() << "\n" << desktop().describeWindows().toStdString();
        QThread::msleep(500);
        desktop().screenshot(shotPath(shot));
        desktop().activate(*dialog);
        desktop().key("Escape");
        EXPECT_TRUE(desktop().waitForWindowGone(*dialog, 5000)) << title.toStdString();
    }

    void rightClickOpensAMenu(QPoint at, const char *what)
    {
        const std::set<XWindowId> before = barMenus();
        ASSERT_TRUE(desktop().rightClick(at));
        const std::optional<XWindowId> menu = waitForNewMenu(before);
        ASSERT_TRUE(menu) << "a right click on the " << what << " opened no menu\n"
                          << desktop().describeWindows().toStdString();
        desktop().key("Escape");
        EXPECT_TRUE(desktop().waitForWindowGone(*menu, 5000)) << what;
    }

    void bubbleComesUpAt(QPoint at)
    {
        desktop().moveMouse(at - QPoint(3, 0));
        desktop().moveMouse(at);
        const std::optional<XWindowId> bubble = desktop().findWindow("Bubble", 5000);
        ASSERT_TRUE(bubble) << desktop().describeWindows().toStdString();
        // Away from every tool, so that the bubble goes before the next one is asked for.
        desktop().moveMouse(QPoint(900, 700));
        EXPECT_TRUE(desktop().waitForWindowGone(*bubble, 5000));
    }
};

bool isGaugeColour(QRgb p)
{
    p |= 0xFF000000;
    return p == qRgb(0, 0, 255) || p == qRgb(255, 0, 0);
}

// The memory tool is the first cell from the top whose rows hold long runs of gauge colours;
// the resource tool's bars (blue, or red when low) stand in the cell above it.
struct Tools {
    QRect memoryBand;   // the rows and columns of the memory tool's gauges
    QPoint resource;    // the middle of the resource tool's bars
};

std::optional<Tools> findTools(const QImage &shot, const QRect &bar)
{
    Tools tools;
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        int best = 0, bestStart = 0, run = 0;
        for (int x = bar.left(); x <= bar.right(); ++x) {
            run = isGaugeColour(shot.pixel(x, y)) ? run + 1 : 0;
            if (run > best) {
                best = run;
                bestStart = x - run + 1;
            }
        }
        const bool gaugeRow = best >= 20;
        if (gaugeRow)
            tools.memoryBand |= QRect(bestStart, y, best, 1);
        else if (!tools.memoryBand.isNull() && y - tools.memoryBand.bottom() > 6)
            break;   // past the memory tool
    }
    if (tools.memoryBand.isNull())
        return std::nullopt;
    int count = 0;
    QPoint sum;
    for (int y = bar.top(); y < tools.memoryBand.top() - 2; ++y)
        for (int x = tools.memoryBand.left(); x <= tools.memoryBand.right(); ++x)
            if (isGaugeColour(shot.pixel(x, y))) {
                sum += QPoint(x, y);
                ++count;
            }
    if (count < 20)
        return std::nullopt;
    tools.resource = sum / count;
    return tools;
}

TEST_F(MonitorsE2e, TheirBubblesComeUpAndADoubleClickOpensTheirDialogs)
{
    const std::optional<XWindowId> bar = startBarAnsweringFirstStart();
    ASSERT_TRUE(bar) << desktop().describeWindows().toStdString();
    // The poll has found the companion and its answer is drawn as the resource tool's bars.
    QThread::msleep(3000);
    const auto rect = desktop().windowGeometry(*bar);
    ASSERT_TRUE(rect);
    const QImage shot = desktop().grabScreen();
    ASSERT_FALSE(shot.isNull());
    shot.save(shotPath("bar.png"));
    const std::optional<Tools> tools = findTools(shot, *rect);
    ASSERT_TRUE(tools) << "no memory gauges or resource bars on the bar";
    const QPoint memory = tools->memoryBand.center();

    // The clock's cell lies above the resource tool's as that one lies above the memory tool's.
    const QPoint clock = tools->resource - (memory - tools->resource);

    bubbleComesUpAt(memory);
    bubbleComesUpAt(tools->resource);
    bubbleComesUpAt(clock);
    rightClickOpensAMenu(clock, "clock");             // the bar's menu
    rightClickOpensAMenu(tools->resource, "resource tool");   // the window list
    rightClickOpensAMenu(memory, "memory tool");
    opensWithADoubleClick(memory, "System Information", "system-information.png");
    opensWithADoubleClick(tools->resource, "Resource Tracker", "resource-tracker.png");
}

}  // namespace

// The items of the first-run bar paint their icons into their cells on a real X server.
#include "tests/support/e2e_test.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using BarItemsE2e = E2eTest;

TEST_F(BarItemsE2e, CellsShowTheIconsOfTheirItems)
{
    const std::optional<XWindowId> barWindow = startBarAnsweringFirstStart();
    ASSERT_TRUE(barWindow) << desktop().describeWindows().toStdString();
    QThread::msleep(700);

    const auto rect = desktop().windowGeometry(*barWindow);
    ASSERT_TRUE(rect);
    const QString folder = outputFolder() + "/BarItemsE2e.CellsShowTheIconsOfTheirItems";
    QDir().mkpath(folder);
    ASSERT_TRUE(desktop().screenshot(folder + "/bar-items.png"));
    const QImage shot = QImage(folder + "/bar-items.png").copy(*rect);
    ASSERT_FALSE(shot.isNull());

    // Frames, face and tabs are grey, black and white; icons bring colour. Each cell is
    // outlined in black, so count coloured pixels inside black-outlined cells.
    int coloured = 0;
    int cellsWithColour = 0;
    const int cell = 34;
    for (int top = 0; top + cell <= shot.height(); ++top)
        for (int left = 0; left + cell <= shot.width(); ++left) {
            // A cell's outline: black corners at both ends of its top and left edges.
            const auto black = [&](int x, int y) {
                const QColor c(shot.pixel(x, y));
                return c.red() < 30 && c.green() < 30 && c.blue() < 30;
            };
            if (!black(left, top) || !black(left + cell - 1, top) || !black(left, top + cell - 1) ||
                !black(left + cell / 2, top) || !black(left, top + cell / 2))
                continue;
            int here = 0;
            for (int y = top + 3; y < top + cell - 3; ++y)
                for (int x = left + 3; x < left + cell - 3; ++x)
                    if (QColor(shot.pixel(x, y)).hsvSaturation() > 90)
                        ++here;
            coloured += here;
            cellsWithColour += here > 20 ? 1 : 0;
        }
    EXPECT_GE(cellsWithColour, 2) << coloured << " coloured pixels in outlined cells";
}

}  // namespace

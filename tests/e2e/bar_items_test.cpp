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

class BarItemsE2e : public E2eTest {
protected:
    std::optional<XWindowId> startBar()
    {
        E2eProcess &bar = session().start(program("qordock"));
        if (!bar.started())
            return std::nullopt;
        const QString dataFolder = session().env().home() + "/qordock-data";
        QDeadlineTimer deadline(15000);
        std::optional<XWindowId> barWindow;
        while (!deadline.hasExpired() && bar.running()) {
            barWindow = desktop().findWindow(QRegularExpression::escape("QorDock Pro V2.1"), 0);
            if (barWindow)
                break;
            if (auto dialog = desktop().findWindow("Data Path", 0)) {
                desktop().activate(*dialog);
                desktop().type(dataFolder);
                desktop().key("Return");
                desktop().waitForWindowGone(*dialog, 3000);
            } else if (auto box = desktop().findWindow("QorDock", 0)) {
                desktop().activate(*box);
                desktop().key("Return");
                desktop().waitForWindowGone(*box, 3000);
            } else {
                QThread::msleep(100);
            }
        }
        if (barWindow) {
            if (auto question = desktop().findWindow("QorDock Setup", 3000)) {
                desktop().activate(*question);
                desktop().key("alt+n");
                desktop().waitForWindowGone(*question, 3000);
            }
        }
        return barWindow;
    }
};

TEST_F(BarItemsE2e, CellsShowTheIconsOfTheirItems)
{
    const std::optional<XWindowId> barWindow = startBar();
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

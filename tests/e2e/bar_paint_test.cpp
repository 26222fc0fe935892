// The bar a new user sees on the first start: the group tabs along the left edge, the cells of
// the items, and the fixed tools, painted on a real X server.
#include "tests/support/e2e_test.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <vector>

namespace {

bool isBlack(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
}

}  // namespace

using BarPaintE2e = E2eTest;

TEST_F(BarPaintE2e, TheFirstRunBarShowsLeftTabsAndItsCells)
{
    const std::optional<XWindowId> barWindow = startBarAnsweringFirstStart();
    ASSERT_TRUE(barWindow) << text(desktop().describeWindows());
    QThread::msleep(700);   // the last relayout and paint after the questions

    const auto rect = desktop().windowGeometry(*barWindow);
    ASSERT_TRUE(rect);
    const QString folder = outputFolder() + "/BarPaintE2e.TheFirstRunBarShowsLeftTabsAndItsCells";
    QDir().mkpath(folder);
    ASSERT_TRUE(desktop().screenshot(folder + "/first-run-bar.png"));
    const QImage shot = QImage(folder + "/first-run-bar.png").copy(*rect);
    ASSERT_FALSE(shot.isNull());

    // The client area starts below the caption inside the 4-pixel frame.
    const QRect client(4, 4 + 18, shot.width() - 8, shot.height() - 8 - 18);
    ASSERT_GT(client.width(), 40);
    ASSERT_GT(client.height(), 40);

    // Left tabs: the base line of the tab column runs down to the bottom of the client area,
    // a little to the right of the left edge.
    int baseLine = -1;
    for (int x = client.left(); x < client.left() + 80 && baseLine < 0; ++x)
        if (isBlack(shot.pixel(x, client.bottom() - 1)) && isBlack(shot.pixel(x, client.bottom() - 6)))
            baseLine = x;
    ASSERT_GE(baseLine, 0) << "no tab base line near the left edge";

    // To the right of the strip: the cells, each framed with a light top edge two pixels
    // below its top, one cell height (34 + 6) apart.
    const int x = baseLine + 12;
    std::vector<int> tops;
    for (int y = client.top(); y < client.bottom(); ++y) {
        const QColor c(shot.pixel(x, y));
        const QColor above(shot.pixel(x, y - 1));
        if (c.lightness() > 240 && above.lightness() <= 240)
            tops.push_back(y);
    }
    int fullCells = 0;
    for (size_t i = 1; i < tops.size(); ++i)
        fullCells += tops[i] - tops[i - 1] == 40 ? 1 : 0;
    EXPECT_GE(fullCells, 3) << "no run of item cells right of the tabs (" << tops.size()
                            << " light edges)";
}

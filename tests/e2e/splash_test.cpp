// The start-up picture on a real X server: it is on the screen while the start-up runs, before
// the program's event loop has ever run.
#include "tests/support/e2e_test.h"

#include <QRegularExpression>
#include <QThread>

namespace {

class SplashOnScreen : public E2eTest {};

TEST_F(SplashOnScreen, ThePictureIsOnTheScreenBeforeTheEventLoopRuns)
{
    E2eProcess &probe = session().start(program("qordock_present_probe"));
    QRegularExpressionMatch shown;
    for (int i = 0; i < 150 && !shown.hasMatch(); ++i) {
        QThread::msleep(100);
        shown = QRegularExpression("shown (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)").match(probe.stdoutText());
    }
    ASSERT_TRUE(shown.hasMatch()) << text(probe.describe()) << text(probe.stderrText());
    const QRect outer(QPoint(shown.captured(1).toInt(), shown.captured(2).toInt()),
                      QPoint(shown.captured(3).toInt() - 1, shown.captured(4).toInt() - 1));
    ASSERT_GT(outer.width(), 40);
    ASSERT_GT(outer.height(), 60);
    QThread::msleep(300);   // time for a display that would show it late
    // The picture's navy sky and its teal ground, inside the window's frame.
    const struct {
        QPoint at;
        QColor colour;
    } expected[] = {
        {outer.topLeft() + QPoint(outer.width() - 12, 12), QColor(0, 0, 128)},
        {outer.bottomLeft() + QPoint(outer.width() / 2, -12), QColor(0, 128, 128)},
    };
    for (const auto &e : expected) {
        const std::optional<QColor> got = desktop().pixel(e.at.x(), e.at.y());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->rgb() & 0xFFFFFFu, e.colour.rgb() & 0xFFFFFFu)
            << e.at.x() << "," << e.at.y() << " is " << text(got->name());
    }
    probe.kill(2000);
}

}  // namespace

// The clock on a real X server: the analog dial at two fixed times (the bar run under
// libfaketime) with its hands where the time says, and the digital time red for a second after
// a launch.
#include "platform/ipc/remote_window.h"
#include "tests/support/e2e_test.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

const char *const kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

bool darkAt(const QImage &image, int x, int y)
{
    const QColor c(image.pixel(x, y));
    return c.red() < 90 && c.green() < 90 && c.blue() < 90;
}

// Dark pixels along the ray from the centre at the angle (degrees clockwise from 12), between
// the radii from and to (pixels).
int darkAlong(const QImage &image, QPoint centre, double degrees, int from, int to)
{
    int n = 0;
    const double a = degrees * M_PI / 180.0;
    for (int r = from; r <= to; ++r) {
        const int x = centre.x() + int(std::lround(std::sin(a) * r));
        const int y = centre.y() - int(std::lround(std::cos(a) * r));
        n += darkAt(image, x, y) ? 1 : 0;
    }
    return n;
}

bool redAt(const QImage &image, int x, int y)
{
    const QColor c(image.pixel(x, y));
    return c.red() > 190 && c.green() < 70 && c.blue() < 70;
}

class ClockEndToEnd : public E2eTest {
protected:
    // The first fixed cell: the bar of the first start has one column, right of its tabs.
    static QRect clockRect(const QRect &frame)
    {
        return QRect(frame.left() + frame.width() - 4 - 40, frame.top() + 4 + 18 + 1, 40, 40);
    }
    QImage shot(const QString &name)
    {
        const QString folder = outputFolder() + "/ClockEndToEnd";
        QDir().mkpath(folder);
        const QString path = folder + "/" + name + ".png";
        if (!desktop().screenshot(path))
            return {};
        return QImage(path);
    }
    // A first start, closed from the bar's menu so that its settings are saved; then the
    // settings exported, changed by edit, and imported again.
    void firstStartWithSettings(const std::function<QString(QString)> &edit)
    {
        ASSERT_TRUE(startBarAnsweringFirstStart()) << text(desktop().describeWindows());
        E2eProcess &first = *session().processes().back();
        ASSERT_NO_FATAL_FAILURE(closeBarAnsweringYes());
        ASSERT_TRUE(first.waitForExit(15000)) << text(first.describe());

        const QString file = session().env().root() + "/settings.reg";
        ToolResult r = session().run(program("qordock"), {"--export-registry", file}, 20000);
        ASSERT_TRUE(r.ok()) << text(r.describe());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString before = QString::fromUtf8(f.readAll());
        f.close();
        const QString after = edit(before);
        ASSERT_NE(after, before);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(after.toUtf8());
        f.close();
        r = session().run(program("qordock"), {"--import-registry", file}, 20000);
        ASSERT_TRUE(r.ok()) << text(r.describe());
    }
    std::optional<XWindowId> startAt(const QString &time)
    {
        session().setChildVariable("LD_PRELOAD", kFakeTime);
        session().setChildVariable("FAKETIME", time);
        session().setChildVariable("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        std::optional<XWindowId> bar = startBarAnsweringFirstStart();
        session().setChildVariable("LD_PRELOAD", {});
        session().setChildVariable("FAKETIME", {});
        return bar;
    }
};

QString withDial(QString settings)
{
    settings.replace(QRegularExpression(R"("DateFormat"=[^\r\n]*)"), R"("DateFormat"=hex(4):01)");
    return settings;
}

TEST_F(ClockEndToEnd, TheDialShowsTheFixedTimes)
{
    if (!QFileInfo::exists(kFakeTime))
        GTEST_SKIP() << "libfaketime is not installed";
    firstStartWithSettings(withDial);
    if (HasFatalFailure())
        return;

    struct Case {
        const char *time;
        const char *name;
        double hour, minute;   // degrees clockwise from 12
    } cases[] = {{"2026-03-14 03:00:00", "dial-0300", 90, 0}, {"2026-03-14 09:30:00", "dial-0930", 285, 180}};
    for (const Case &c : cases) {
        const std::optional<XWindowId> bar = startAt(c.time);
        ASSERT_TRUE(bar) << text(desktop().describeWindows());
        E2eProcess &process = *session().processes().back();
        QThread::msleep(2500);
        const std::optional<QRect> frame = desktop().windowGeometry(*bar);
        ASSERT_TRUE(frame);
        const QImage image = shot(c.name);
        ASSERT_FALSE(image.isNull());
        const QRect clock = clockRect(*frame);
        const QPoint centre(clock.left() + 20, clock.top() + 20);
        // The window is 40 pixels: hands of 8 (hour) and 16 (minute) pixels.
        EXPECT_GE(darkAlong(image, centre, c.hour, 3, 7), 3) << c.name << ": the hour hand";
        EXPECT_GE(darkAlong(image, centre, c.minute, 9, 15), 5) << c.name << ": the minute hand";
        for (double empty : {c.hour + 90, c.hour + 180, c.hour + 270})
            if (std::fmod(empty - c.minute + 360, 360) > 20 && std::fmod(c.minute - empty + 360, 360) > 20) {
                EXPECT_LE(darkAlong(image, centre, empty, 4, 7), 1) << c.name << ": nothing at " << empty;
            }
        process.kill();
    }
}

// The items that would start something of the machine start /bin/true instead.
QString harmlessItems(QString settings)
{
    settings.replace(QRegularExpression(R"re("TheApp"="(QORDRIVE[^"]*|WINHELP\.EXE)")re"),
                     R"("TheApp"="/bin/true")");
    return settings;
}

TEST_F(ClockEndToEnd, AfterALaunchTheTimeIsRedForASecond)
{
    firstStartWithSettings(harmlessItems);
    if (HasFatalFailure())
        return;
    const std::optional<XWindowId> bar = startBarAnsweringFirstStart();
    ASSERT_TRUE(bar) << text(desktop().describeWindows());
    QThread::msleep(1000);
    const std::optional<QRect> frame = desktop().windowGeometry(*bar);
    ASSERT_TRUE(frame);
    const QRect clock = clockRect(*frame);
    const auto redPixels = [&](const QImage &image) {
        int n = 0;
        for (int y = clock.top(); y < clock.top() + 22; ++y)
            for (int x = clock.left(); x <= clock.right(); ++x)
                n += redAt(image, x, y) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(redPixels(shot("digital-before")), 0);

    // The first item after the four fixed tools, a program item, started by a double click.
    QElapsedTimer sinceClick;
    ASSERT_TRUE(desktop().doubleClick(QPoint(clock.center().x(), clock.top() + 4 * 40 + 20)));
    sinceClick.start();
    int red = 0;
    while (red == 0 && sinceClick.elapsed() < 900)
        red = redPixels(desktop().grabScreen());
    EXPECT_GT(red, 0) << "the time turns red";
    shot("digital-notice");
    QThread::msleep(std::max<qint64>(0, 2500 - sinceClick.elapsed()));
    EXPECT_EQ(redPixels(shot("digital-after")), 0) << "and is black again after a second";
}

TEST_F(ClockEndToEnd, AKilledBarTakesItsCompanionWithIt)
{
    ASSERT_TRUE(startBarAnsweringFirstStart()) << text(desktop().describeWindows());
    E2eProcess &bar = *session().processes().back();
    QDeadlineTimer found(10000);
    std::optional<platform::RemoteWindow> companion;
    while (!companion && !found.hasExpired()) {
        companion = platform::FindWindow("MINIQOR", {});
        QThread::msleep(50);
    }
    ASSERT_TRUE(companion);
    ASSERT_EQ(::kill(pid_t(bar.pid()), SIGKILL), 0);
    QDeadlineTimer gone(1000);
    bool ended = false;
    while (!ended && !gone.hasExpired()) {
        ended = ::kill(companion->pid, 0) != 0 && errno == ESRCH;
        // A companion that has ended but not been collected yet is a zombie: ended too.
        if (!ended) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(companion->pid));
            ended = stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
        }
        if (!ended)
            QThread::msleep(20);
    }
    EXPECT_TRUE(ended) << "the companion outlived its killed bar";
}

}  // namespace

// Launch soak: LAUNCHES (default 10000) clicks' worth of Launch on a program item (/bin/true)
// with "Track Running Apps" on. Threads, descriptors, memory and zombie children are measured
// after a warm-up and again at the end, each time once every tracked program has ended and
// been handled; any growth fails the run.
//   launch_soak [LAUNCHES]
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/launch_engine.h"
#include "launch/process_tracker.h"
#include "platform/shell/process_handle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

struct Figures {
    int threads = 0;
    int descriptors = 0;
    long rssKb = 0;
    size_t heapBytes = 0;   // allocated and not freed
    int zombies = 0;        // ended children nobody waited for
};

long statusField(const QByteArray &status, const char *name)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLong();
    return -1;
}

int zombieChildren()
{
    int zombies = 0;
    const QString self = QString::number(getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // After the command name: state, parent pid, ...
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1() && fields[0] == "Z")
            ++zombies;
    }
    return zombies;
}

// Once nothing is running any more: every tracked program handled, every child reaped, and
// the reaper's thread given time to end, so that two measurements see the same quiet state.
void settle()
{
    waitForTrackingIdle(30000);
    QElapsedTimer timer;
    timer.start();
    while (platform::unreapedChildCount() > 0 && timer.elapsed() < 30000)
        QThread::msleep(5);
    QThread::msleep(1500);
    QCoreApplication::processEvents();
}

Figures measure()
{
    settle();
    Figures f;
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        f.threads = int(statusField(text, "Threads:"));
        f.rssKb = statusField(text, "VmRSS:");
    }
    f.descriptors = int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size());
    f.heapBytes = mallinfo2().uordblks;
    f.zombies = zombieChildren();
    return f;
}

void print(const char *when, const Figures &f)
{
    std::printf("%-7s threads %3d  descriptors %3d  zombies %3d  rss %7ld kB  heap %9zu bytes\n",
                when, f.threads, f.descriptors, f.zombies, f.rssKb, f.heapBytes);
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int launches = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;

    appState = new AppState;
    appState->barWindow = new BarWindow(0, FALSE);
    appState->trackApps = 1;
    launchServices().altKeyDown = [] { return false; };
    BarItem *item = new BarItem(appState->barWindow, "/bin/true", {}, {}, {}, 0, "true", 1, 0, 0,
                                0, 0, 1, -1, nullptr, 0, 0, 0x20);

    // Warm-up: whatever is made once (the reaper, Qt's caches, timers) is made here.
    for (int i = 0; i < 200; ++i)
        Launch(item, 0);
    const Figures before = measure();
    print("before", before);

    QElapsedTimer timer;
    timer.start();
    // In bursts, as a user's clicks come, with the tracked programs ending in between.
    constexpr int kBurst = 50;
    for (int done = 0; done < launches;) {
        for (int i = 0; i < kBurst && done < launches; ++i, ++done)
            Launch(item, 0);
        waitForTrackingIdle(30000);
    }
    const double seconds = timer.elapsed() / 1000.0;
    const Figures after = measure();
    print("after", after);
    std::printf("%d launches in %.1f s; running count at the end %d\n", launches, seconds,
                item->RunningCount);

    // The heap may settle a little differently from one measurement to the other; a leak of
    // even a few bytes per launch is far above that.
    const size_t heapSlack = 256 * 1024;
    bool grew = false;
    auto fail = [&](const char *what) {
        std::printf("growth: %s\n", what);
        grew = true;
    };
    if (after.threads > before.threads)
        fail("threads");
    if (after.descriptors > before.descriptors)
        fail("descriptors");
    if (after.zombies > 0)
        fail("zombies");
    if (after.heapBytes > before.heapBytes + heapSlack)
        fail("heap memory");
    if (item->RunningCount != 0)
        fail("the item still counts running programs");
    if (!grew)
        std::printf("no growth\n");
    return grew ? 1 : 0;
}

// The idle bar: the main bar with its clock, resource and memory tools, the two-second poll
// running against a real companion, left alone for a while. Reported per minute: the processor
// time of the bar's process and of the companion; and the bar's resident memory against that
// of a bare Qt window measured first in the same process.
// Targets: the bar under 600 ms of processor time a minute (1 %), the companion under 60 ms a
// minute, and the bar's tools adding under 16 MiB to a bare window.
// QD_IDLE_SECONDS sets how long the bar idles (default 30).
#include "app/app_state.h"
#include "app/default_fonts.h"
#include "app/resource_poll.h"
#include "bar/bar_window.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/pen.h"
#include "platform/ui/application.h"
#include "tools/fixed_tools.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

double selfCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// utime + stime of another process, from /proc/PID/stat.
double processCpuMs(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return 0;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_IdleBar(benchmark::State &state)
{
    const char *secondsText = std::getenv("QD_IDLE_SECONDS");
    const int seconds = secondsText ? std::max(4, std::atoi(secondsText)) : 30;
    QTemporaryDir runtime;
    runtime.setAutoRemove(true);
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    const QString companionPath =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/miniqor");
    if (!QFileInfo(companionPath).isExecutable()) {
        state.SkipWithError("miniqor is not built");
        return;
    }

    for (auto _ : state) {
        // A bare window first, for comparison.
        auto bare = std::make_unique<QWidget>();
        bare->resize(100, 100);
        bare->show();
        runEventLoopFor(500);
        const double bareKiB = residentKiB();

        appState = new AppState;
        appState->graphBrush = std::make_unique<platform::Brush>(RGB(0, 0, 255));
        appState->graphAlertBrush = std::make_unique<platform::Brush>(RGB(255, 0, 0));
        appState->gridPen = std::make_unique<platform::Pen>(PS_SOLID, 1, RGB(127, 127, 127));
        makeDefaultFonts(*appState);
        appState->barWindow = new BarWindow(0, FALSE);
        BarWindow *bar = appState->barWindow;
        createClockTool(bar);
        createResourceTool(bar);
        createMemoryTool(bar);
        bar->Ready = 1;
        bar->MoveWindow(10, 10, 60, 160, TRUE);
        bar->ShowWindow(SW_SHOWNORMAL);
        bar->ShowGroup(0);

        const std::string program = companionPath.toStdString();
        const std::string barPid = std::to_string(getpid());
        char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>("--bar"),
                        const_cast<char *>(barPid.c_str()), nullptr};
        pid_t companion = 0;
        if (posix_spawn(&companion, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("miniqor could not be started");
            break;
        }
        runEventLoopFor(500);
        startResourcePollThread(2000);
        runEventLoopFor(1000);   // settle: the companion is found and asked once

        const double barBefore = selfCpuMs();
        const double companionBefore = processCpuMs(companion);
        runEventLoopFor(seconds * 1000);
        const double barMs = selfCpuMs() - barBefore;
        const double companionMs = processCpuMs(companion) - companionBefore;
        const double barKiB = residentKiB();

        stopResourcePollThread();
        kill(companion, SIGTERM);
        waitpid(companion, nullptr, 0);
        bar->DestroyWindow();
        bare.reset();
        delete appState;
        appState = nullptr;

        const double perMinute = 60.0 / seconds;
        state.counters["bar_cpu_ms_per_min"] = barMs * perMinute;
        state.counters["companion_cpu_ms_per_min"] = companionMs * perMinute;
        state.counters["bare_window_rss_kib"] = bareKiB;
        state.counters["bar_rss_kib"] = barKiB;
        state.counters["bar_over_bare_kib"] = barKiB - bareKiB;
    }
}
BENCHMARK(BM_IdleBar)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Launch overhead: a click's Launch of a program item (/bin/true) to the started process,
// against a plain posix_spawn and waitpid of the same program (spawn_bench compares the
// layer's createProcess with posix_spawn in more detail).
#include "bench/spawn_like_the_bar.h"
#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/launch_engine.h"
#include "launch/process_tracker.h"
#include "platform/shell/process_handle.h"

#include <QElapsedTimer>
#include <QThread>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

BarItem *programItem()
{
    static BarItem *item = [] {
        appState = new AppState;
        appState->barWindow = new BarWindow(0, FALSE);
        launchServices().altKeyDown = [] { return false; };
        return new BarItem(appState->barWindow, "/bin/true", {}, {}, {}, 0, "true", 1, 0, 0, 0, 0,
                           1, -1, nullptr, 0, 0, 0x20);
    }();
    return item;
}

void waitForChildren()
{
    while (platform::unreapedChildCount() > 0)
        QThread::usleep(200);
}

// Launch returns once the program has been started (tracking off: nothing waits for it).
void BM_LaunchProgramItem(benchmark::State &state)
{
    BarItem *item = programItem();
    appState->trackApps = 0;
    for (auto _ : state) {
        Launch(item, 0);
        state.PauseTiming();
        waitForChildren();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchProgramItem)->UseRealTime()->Unit(benchmark::kMicrosecond);

// With tracking on, through the end of the process and the running mark taken off again.
void BM_LaunchTrackedUntilEnded(benchmark::State &state)
{
    BarItem *item = programItem();
    appState->trackApps = 1;
    for (auto _ : state) {
        Launch(item, 0);
        waitForTrackingIdle(10000);
    }
}
BENCHMARK(BM_LaunchTrackedUntilEnded)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PlainPosixSpawnAndWait(benchmark::State &state)
{
    char program[] = "/bin/true";
    char *argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("posix_spawn failed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_PlainPosixSpawnAndWait)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The figure of the suite: a click's Launch (tracking on, as by default) to the started
// process, against posix_spawn of the same program with the same work; each repetition does
// both, the reaping of the children left out of both times.
void BM_LaunchAgainstPosixSpawn(benchmark::State &state)
{
    BarItem *item = programItem();
    appState->trackApps = 1;
    char program[] = "/bin/true";
    char *argv[] = {program, nullptr};
    QElapsedTimer clock;
    double launchNs = 0, spawnNs = 0;
    for (auto _ : state) {
        clock.start();
        pid_t pid = 0;
        if (spawnLikeTheBar(&pid, program, argv) != 0) {
            state.SkipWithError("posix_spawn failed");
            break;
        }
        spawnNs += double(clock.nsecsElapsed());
        int status = 0;
        waitpid(pid, &status, 0);
        clock.start();
        Launch(item, 0);
        const double ns = double(clock.nsecsElapsed());
        launchNs += ns;
        state.SetIterationTime(ns / 1e9);
        waitForTrackingIdle(10000);
        waitForChildren();
    }
    state.counters["floor_us"] = benchmark::Counter(spawnNs / 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = spawnNs > 0 ? launchNs / spawnNs : 0;
}
BENCHMARK(BM_LaunchAgainstPosixSpawn)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// One whole paint of a main bar showing 500 items, in CPU time of the painting thread; the bar
// is sized to show every item (25 columns of 20 rows). BM_PaintBar500ItemsWithTitles draws the
// titles under the icons as well.
#include "app/app_state.h"
#include "bar/bar_layout.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "platform/ui/window.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_env.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

BarWindow *bar500()
{
    static TempEnv env;
    static ScriptedResponder responder;
    static BarWindow *bar = [] {
        appState = new AppState;
        appState->autoSize = 2;
        // Titles as bubbles, as a new bar has them.
        appState->showTitles = 2;
        auto *b = new BarWindow(0, FALSE);
        appState->barWindow = b;
        for (int i = 0; i < 500; ++i)
            new BarItem(b, QString("/usr/bin/program%1").arg(i), "", "", "", 0,
                        QString("Program %1").arg(i), 1, 0, 0, 0, 0, 1, -1, nullptr, 0, 0, 0x20);
        b->Ready = 1;
        b->MoveWindow(0, 0, 25 * gridCellWidth(FALSE) + 40, 20 * gridCellHeight(FALSE) + 80, TRUE);
        b->ShowGroup(0);
        b->ShowWindow(SW_SHOWNOACTIVATE);
        // Fonts and glyph caches are made by the first paints; the figure is a paint after.
        for (int i = 0; i < 3; ++i) {
            b->Invalidate(TRUE);
            b->UpdateWindow();
        }
        return b;
    }();
    return bar;
}

void BM_PaintBar500Items(benchmark::State &state)
{
    BarWindow *bar = bar500();
    for (auto _ : state) {
        bar->Invalidate(TRUE);
        const double start = threadCpuSeconds();
        bar->UpdateWindow();
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    state.counters["target_ms"] = 1.0;
    state.counters["items_shown"] = double(bar->Items.size());
}
BENCHMARK(BM_PaintBar500Items)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PaintBar500ItemsWithTitles(benchmark::State &state)
{
    BarWindow *bar = bar500();
    appState->showTitles = 1;
    appState->titleHeight = 15;
    for (auto _ : state) {
        bar->Invalidate(TRUE);
        const double start = threadCpuSeconds();
        bar->UpdateWindow();
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    appState->showTitles = 2;
    appState->titleHeight = 0;
}
BENCHMARK(BM_PaintBar500ItemsWithTitles)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bar500();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

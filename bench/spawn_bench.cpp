// Spawn overhead: the direct start of /bin/true, waited for, against a plain posix_spawn and
// waitpid of the same program.
#include "bench/spawn_like_the_bar.h"
#include "platform/shell/process_start.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

void BM_CreateProcess(benchmark::State &state)
{
    for (auto _ : state) {
        platform::LaunchResult result = platform::createProcessWithArguments("/bin/true", {}, {});
        if (!result.ok() || !result.process) {
            state.SkipWithError("createProcess failed");
            break;
        }
        platform::waitForProcess(*result.process);
    }
}
BENCHMARK(BM_CreateProcess)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_CreateProcessWithParameters(benchmark::State &state)
{
    platform::ProcessRequest request;
    request.program = "/bin/true";
    request.parameters = "-a \"b c\" 'd e' f\\ g";
    for (auto _ : state) {
        platform::LaunchResult result = platform::createProcess(request);
        if (!result.ok()) {
            state.SkipWithError("createProcess failed");
            break;
        }
        platform::waitForProcess(*result.process);
    }
}
BENCHMARK(BM_CreateProcessWithParameters)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PlainPosixSpawn(benchmark::State &state)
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
BENCHMARK(BM_PlainPosixSpawn)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same child set-up as createProcess (own session, stdin from /dev/null, no inherited
// descriptors, default signal handling), to tell its cost from the layer's.
void BM_PosixSpawnSameSetup(benchmark::State &state)
{
    char program[] = "/bin/true";
    char *argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (spawnLikeTheBar(&pid, program, argv) != 0) {
            state.SkipWithError("posix_spawn failed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_PosixSpawnSameSetup)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Spawn overhead: the direct start of /bin/true, waited for, against a plain posix_spawn and
// waitpid of the same program.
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
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        const int error = posix_spawn(&pid, program, &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) {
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

#pragma once
// Starting a program directly (CreateProcess): the program and its parameters, split by the
// POSIX shell quoting rules and never run through a shell.
//
// The child gets its own session (so it outlives the bar and its terminal), stdin from
// /dev/null, stdout and stderr of the bar, and no other descriptor of the bar. Its priority
// class becomes a nice value set as soon as it is started. A show state cannot be handed to an
// X program on its command line or in its environment: the child keeps its own (the caller may
// still change the window once it appears).
#include "platform/shell/launch_result.h"
#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The nice value of a priority class: IDLE_PRIORITY_CLASS (0x40) 10, HIGH_PRIORITY_CLASS
// (0x80) -5, REALTIME_PRIORITY_CLASS -10; NORMAL_PRIORITY_CLASS and anything else 0. Other
// creation flags mixed in (CREATE_SEPARATE_WOW_VDM) are ignored.
int niceForPriorityClass(DWORD priorityClass);

// Sets the nice value of a running process (SetPriorityClass after a start through the shell);
// false when refused (raising the priority needs a privilege the bar normally lacks, and a
// refusal is then ignored by the callers). Nice values belong to threads: this reaches the
// process's main thread, so threads it started before keep theirs. createProcess gives the
// priority from the start instead.
bool setPriorityClass(const ProcessHandle &process, DWORD priorityClass);

// Splits a parameter text by the POSIX shell rules (quotes, backslashes; $, ;, | and globs are
// plain characters). nullopt for unbalanced quotes or a trailing backslash. Empty or blank
// text gives an empty list.
std::optional<QStringList> splitParameters(const QString &parameters);

struct ProcessRequest {
    QString program;      // absolute, relative to the current directory, or a name on PATH
    QString parameters;   // split by splitParameters
    QString directory;    // working directory; the current one when empty
    int showState = 1;    // SW_SHOWNORMAL; see above
    DWORD priorityClass = 0x20;
};

// The program as it will be run: an absolute path, relative paths made absolute against the
// current directory, bare names looked up on PATH. Empty when a bare name is not on PATH.
QString resolveProgram(const QString &program);

// Starts the program. Failures: 2 program not found, 3 its folder or the working directory
// missing, 5 not executable (or not permitted), 11 not a program this system can run,
// 87 unbalanced quotes in the parameters (detail says so); nothing is started then.
LaunchResult createProcess(const ProcessRequest &request);
// The same with the arguments already split.
LaunchResult createProcessWithArguments(const QString &program, const QStringList &arguments,
                                        const QString &directory, DWORD priorityClass = 0x20);

}  // namespace platform

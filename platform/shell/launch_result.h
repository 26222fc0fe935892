#pragma once
// The outcome of starting a program or opening a document. Errors keep their Windows numbers
// (2 file not found, 3 path not found, 5 access denied, 8 out of memory, 11 bad format,
// 31 no association, 87 bad parameters ...); 0 means done. Permission denied is always a
// failure here: nothing was started. shellCode() gives the ShellExecute form (above 32 done).
#include "platform/shell/process_handle.h"

#include <QString>
#include <optional>

namespace platform {

constexpr int kLaunchSucceeded = 42;

struct LaunchResult {
    int error = 0;
    // The started process when it is ours to watch (programs, most desktop entries); none for
    // documents opened by an already running application or through D-Bus activation.
    std::optional<ProcessHandle> process;
    // What went wrong in words, for the cases the Windows number alone does not say.
    QString detail;
    // The process was started with the priority class asked for (no SetPriorityClass needed).
    bool priorityGiven = false;

    bool ok() const { return error == 0; }
    int shellCode() const { return ok() ? kLaunchSucceeded : error; }

    static LaunchResult failure(int error, const QString &detail = {})
    {
        LaunchResult r;
        r.error = error;
        r.detail = detail;
        return r;
    }
};

// The Windows number for an errno of a failed start (ENOENT 2, ENOTDIR 3, EACCES 5 ...).
int launchErrorFromErrno(int error);

}  // namespace platform

#pragma once
// The shell path of starting things (ShellExecuteEx).
//
// - An address ("http://...", "mailto:...") opens with the handler of its scheme.
// - A drive root ("D:\") or a folder opens in the default file manager ("explore" alike).
// - A desktop entry (".desktop" in any case) is launched as such, the parameters as its files;
//   a Link entry opens its address.
// - An executable file, or a name with a program extension (.EXE .COM .BAT .PIF .CMD in any
//   case), is started directly with the parameters split by the POSIX quoting rules
//   (process_start.h); one that may not be executed gives 5 and nothing starts.
// - Any other file is a document: it opens with the default application of its type and the
//   parameters are not used. The "print" verb prints it (print_service.h).
// - A name that is not found, relative to the directory and then on PATH, and that is one of
//   the well-known Windows programs runs its counterpart (windows_programs.h); else 2 (3 when
//   its folder is missing).
// A show state cannot be handed on (see process_start.h); it is accepted for the callers' sake.
#include "platform/shell/launch_result.h"
#include "platform/win_types.h"

#include <QString>

namespace platform {

struct ShellExecuteRequest {
    QString verb;        // "", "open", "explore" or "print"; anything else gives 31
    QString file;
    QString parameters;
    QString directory;   // working directory and base of a relative file; current when empty
    int showState = 1;   // SW_SHOWNORMAL
    // Given to a program started directly from its start on (result.priorityGiven); other
    // routes leave it to the caller.
    DWORD priorityClass = 0x20;
};

LaunchResult shellExecute(const ShellExecuteRequest &request);

// The upper-cased name ends in .EXE, .COM, .BAT, .PIF or .CMD.
bool hasProgramExtension(const QString &file);

}  // namespace platform

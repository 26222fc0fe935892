#pragma once
// Everything from a request to run an item to a started process: the dispatch by tool kind,
// start directory and show state, the parameter prompt, the shell or direct start, priorities,
// the run sound, the clock's launch notice, error reports, files dropped on an item, and the
// shell folders.
#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <functional>

class BarItem;
namespace platform {
class DropFiles;
}

// What launching needs from parts that live elsewhere (the bubble, group popups, notes, the
// session's exit dialog, the run sound, the Alt key). Each has a working default; tests and the
// owning parts may replace them.
struct LaunchServices {
    std::function<void()> hideBubble;
    std::function<void(BarItem *)> openGroupPopup;
    std::function<void(BarItem *)> openNote;
    std::function<void()> minimizeMainBar;   // default: the main bar shown minimised
    std::function<void()> exitWindows;
    std::function<void(const QString &)> playSound;   // default: asynchronous, libcanberra
    std::function<bool()> altKeyDown;                 // default: the Alt key as it is now
    // Told of every start just before it happens (default: nobody).
    std::function<void(const QString &program, int showState, bool direct)> starting;
};
LaunchServices &launchServices();

// Called by item clicks (flags of the mouse event; x, y of a double click, else 0), menu
// commands, hot keys and the start-up group. MK_SHIFT starts minimised and, for group items,
// opens a popup bar, as MK_CONTROL does.
void Launch(BarItem *item, UINT flags, int x = 0, int y = 0);
// Non-empty parameters replace CommandLine for this one launch.
void LaunchWithParameters(BarItem *item, UINT flags, const QString &parameters);

// 0 when started, else the error number (2 not found, 3 bad path, 31 no association,
// 5 not permitted, 87 unbalanced quotes in the parameters ...). Not direct: through the shell
// (documents opened without the parameters). Direct: the program itself, or a document's
// associated program with the document as its first argument, then the parameters.
int StartProcess(const QString &startDirectory, const QString &program, const QString &parameters,
                 int showState, const QString &title, BarItem *item, bool direct);

// Files dropped on an item: 0 when the item takes none, else 1 (a failure was reported).
int DropFilesOnItem(BarItem *item, const QStringList &files);
// The same for a drop handle, whose file names it reads whole and which it finishes.
int DropFilesOnItem(BarItem *item, platform::DropFiles *drop);

// "Stop Tracking": the running mark goes; threads still waiting finish without effect.
void StopTracking(BarItem *item);

// Opens the queue of every printer whose name or description contains name.
void OpenPrinter(const QString &name);
// The network (kind 13), fonts (14) or computer (any other) folder in the file manager.
void OpenShellFolder(int kind);

// Handles every pending event of the user-interface thread.
void PumpMessages();

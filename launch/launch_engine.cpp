/*
 * Turns a click, a menu request or a file drop on an item into a started process, an opened window
 * or folder, or an error message. Launch first settles the kinds that need no launch sequence and
 * returns; the rest pass the notice, the optional prompt, the sound and the start directory on
 * their way to a start. Program starts meet in startProcessResult, which picks the shell or the
 * direct route. The routes report through a LaunchResult, so Launch can show failures in one place
 * at its end. The replaceable hooks live in one shared LaunchServices object.
 */
#include "launch/launch_engine.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/item_paths.h"
#include "items/tool_kind.h"
#include "launch/launch_error.h"
#include "launch/launch_notice.h"
#include "launch/process_tracker.h"
#include "launch/prompt_dialog.h"
#include "launch/run_command.h"
#include "launch/run_tool_dialog.h"
#include "platform/shell/launch_association.h"
#include "platform/shell/opener.h"
#include "platform/shell/paths.h"
#include "platform/shell/print_service.h"
#include "platform/shell/printers.h"
#include "platform/shell/process_start.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/sound.h"
#include "platform/shell/windows_programs.h"
#include "platform/ui/drop_files.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "tools/note_window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <atomic>

namespace {

// The lambdas read appState when they are called, not when they are built, so the table may be
// made before there is an application state or a bar. Hooks with nothing to do still get an empty
// lambda, because Launch calls them untested and calling an unset std::function throws. The
// starting hook is left unset and is tested before use.
LaunchServices makeDefaultServices()
{
    LaunchServices s;
    s.hideBubble = [] {};
    s.openGroupPopup = [](BarItem *item) {
        if (appState && appState->barWindow)
            appState->barWindow->OpenGroupPopup(item);
    };
    s.openNote = [](BarItem *item) {
        if (appState)
            createNote(item, appState->notesFont, nullptr, TRUE);
    };
    s.minimizeMainBar = [] {
        if (appState && appState->barWindow)
            appState->barWindow->ShowWindow(SW_SHOWMINIMIZED);
    };
    s.exitWindows = [] {};
    s.playSound = [](const QString &file) { platform::playSound(file); };
    // The key-down bit is the sign bit of the result, so a negative value means that Alt is held
    // at the moment of the call.
    s.altKeyDown = [] { return platform::GetAsyncKeyState(VK_MENU) < 0; };
    return s;
}

QString expanded(const QString &text)
{
    return QString(ExpandPath(text));
}

// A successful start may come without a process handle; it then simply goes untracked, as there is
// nothing to wait for.
void trackIfWanted(BarItem *item, const platform::LaunchResult &result)
{
    if (appState && appState->trackApps && item && item->Kind == ToolKind::Program && result.process)
        TrackProcess(item, *result.process);
}

// The item may be null: the request then keeps its own default priority and nothing is tracked.
platform::LaunchResult startThroughShell(const QString &startDirectory, const QString &program,
                                         const QString &parameters, int showState, BarItem *item)
{
    platform::ShellExecuteRequest request;
    request.file = expanded(program);
    request.directory = expanded(startDirectory);
    // Documents are opened without the parameters.
    if (IsLaunchable(request.file))
        request.parameters = expanded(parameters);
    request.showState = showState;
    if (item)
        request.priorityClass = item->Priority;
    platform::LaunchResult result = platform::shellExecute(request);
    if (!result.ok())
        return result;
    // The priority in the request may not have been applied by the route the shell took. In that
    // case it is set on the running process, which needs a handle to act on.
    if (item && result.process && !result.priorityGiven)
        platform::setPriorityClass(*result.process, item->Priority);
    trackIfWanted(item, result);
    return result;
}

// A launchable file is the command itself, while a document becomes the first argument of its
// associated program. With notes.txt and the parameters -r -n, the argument list is notes.txt, -r,
// -n.
platform::LaunchResult startDirectly(const QString &startDirectory, const QString &program,
                                     const QString &parameters, BarItem *item)
{
    const QString file = expanded(program);
    QString command = file;
    QStringList arguments;
    if (!IsLaunchable(file)) {
        const platform::Association association = platform::findExecutable(file);
        // Two failures are kept apart: a failed lookup passes on its own code, and a lookup that
        // succeeds without naming a program becomes 31, no association.
        if (!association.found())
            return platform::LaunchResult::failure(association.code);
        if (association.program.isEmpty())
            return platform::LaunchResult::failure(SE_ERR_NOASSOC);
        command = association.program;
        arguments << file;
    }
    const QString text = expanded(parameters);
    // The parameters are split before anything starts, so unbalanced quotes end in error 87 with
    // no process created.
    const std::optional<QStringList> split = platform::splitParameters(text);
    if (!split)
        return platform::LaunchResult::failure(
            ERROR_INVALID_PARAMETER, QStringLiteral("Mismatched quotation marks in the parameters."));
    arguments << *split;

    const QString directory = expanded(startDirectory);
    const DWORD priority = item ? item->Priority : DWORD(0x20);
    platform::LaunchResult result;
    // Equal sizes mean that no document was put in front of the parameters: for -r -n that is 2
    // and 2, against 3 and 2 with a document. Only then is a command that resolves to no file
    // tried as a known Windows program. It receives the unsplit text, since that call takes one
    // parameter string.
    if (platform::resolveProgram(command).isEmpty() && arguments.size() == split->size()) {
        if (const auto known = platform::windowsProgramFromName(command)) {
            result = platform::launchWindowsProgram(*known, text, directory);
            // launchWindowsProgram takes no priority, unlike createProcessWithArguments below, so
            // it is set once the process exists.
            if (result.ok() && result.process)
                platform::setPriorityClass(*result.process, priority);
            trackIfWanted(item, result);
            return result;
        }
    }
    result = platform::createProcessWithArguments(command, arguments, directory, priority);
    if (result.ok())
        trackIfWanted(item, result);
    return result;
}

platform::LaunchResult startProcessResult(const QString &startDirectory, const QString &program,
                                          const QString &parameters, int showState, BarItem *item,
                                          bool direct)
{
    // The hook sees the program as it was passed in, before expansion, and also hears of starts
    // that then fail.
    if (const auto &starting = launchServices().starting)
        starting(program, showState, direct);
    return direct ? startDirectly(startDirectory, program, parameters, item)
                  : startThroughShell(startDirectory, program, parameters, showState, item);
}

// A page dropped from a browser keeps its address in CommandLine; it opens in the application
// registered for its scheme and is never run as a program.
platform::LaunchResult openAddress(const QString &address)
{
    // Trimming comes before the quote test so that outer spaces cannot hide the quotes. The length
    // test keeps a lone quote from counting as both the opening and the closing one.
    QString trimmed = address.trimmed();
    // Browsers answer with the address in double quotes, and it is kept as they gave it.
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('"')) && trimmed.endsWith(QLatin1Char('"')))
        trimmed = trimmed.mid(1, trimmed.size() - 2).trimmed();
    if (!platform::looksLikeUri(trimmed))
        return platform::LaunchResult::failure(ERROR_FILE_NOT_FOUND);
    return platform::openUri(trimmed);
}

// The program of an item with the dropped files as its arguments, each one whole.
platform::LaunchResult runWithFiles(const QString &theApp, const QStringList &files)
{
    const QString program = expanded(theApp);
    // The upper-case copy lets the suffix tests ignore case, while program keeps its own case for
    // the file system.
    const QString upper = program.toUpper();
    if (upper.endsWith(QLatin1String(".DESKTOP")) || upper.contains(QLatin1String(".LNK"))) {
        QStringList uris;
        for (const QString &file : files)
            uris << platform::fileUri(file);
        return platform::opener().launchDesktopEntry(program, uris, {});
    }
    const QString resolved = platform::resolveProgram(program);
    if (!resolved.isEmpty() && platform::isExecutableFile(resolved))
        return platform::createProcessWithArguments(resolved, files, {});
    // A native executable has already been started above, so the Windows names are consulted only
    // when no such file exists. A file that exists but cannot be executed falls through to the bad
    // format error (11), which has its own explanation, string 31.
    if (resolved.isEmpty() || !QFileInfo::exists(resolved)) {
        if (const auto known = platform::windowsProgramFromName(program)) {
            QStringList quoted;
            for (const QString &file : files) {
                // The names are joined into one string, so a quote inside a name would end its
                // quoting early and break it into other arguments. The files a b and c become "a
                // b" "c".
                if (file.contains(QLatin1Char('"')))
                    return platform::LaunchResult::failure(ERROR_INVALID_PARAMETER);
                quoted << QLatin1Char('"') + file + QLatin1Char('"');
            }
            return platform::launchWindowsProgram(*known, quoted.join(QLatin1Char(' ')), {});
        }
        return platform::LaunchResult::failure(ERROR_FILE_NOT_FOUND);
    }
    return platform::LaunchResult::failure(ERROR_BAD_FORMAT);
}

// Puts the item's CommandLine back on every way out of a scope, early returns included, so that
// typed or prompted parameters last for one launch. The item must not be null and must outlive the
// keeper. Keepers may nest: the inner one restores the outer call's text, then the outer one
// restores the original.
class CommandLineKeeper {
public:
    explicit CommandLineKeeper(BarItem *item) : item_(item), saved_(item->CommandLine) {}
    ~CommandLineKeeper() { item_->CommandLine = saved_; }

private:
    BarItem *item_;
    QString saved_;
};

}  // namespace

// The table is built on the first call and handed out by reference, so a hook replaced through it
// takes effect for later launches.
LaunchServices &launchServices()
{
    static LaunchServices services = makeDefaultServices();
    return services;
}

void Launch(BarItem *item, UINT flags, int x, int y)
{
    if (!item || !appState)
        return;
    // With single-click launching on, a call that carries a position, as a double click does, is
    // dropped, so the item is not launched a second time. Callers without a position pass 0, 0 and
    // go through.
    if ((appState->singleLClick || appState->singleRClick) && (x != 0 || y != 0))
        return;
    // Created after the null test, since its constructor reads the item, and before the code below
    // that may overwrite CommandLine.
    CommandLineKeeper keeper(item);
    LaunchServices &services = launchServices();
    services.hideBubble();
    if (item == appState->configItem || item->Kind == ToolKind::Config)
        return;

    BarWindow *owner = item->Owner;
    const int showState = (flags & MK_SHIFT) ? SW_SHOWMINIMIZED : item->ShowState;
    QString program = item->TheApp;
    QString startDirectory;
    QString typedCommand;
    const bool runTool = program.contains(QLatin1String("QORRUN"));
    if (runTool) {
        const QString identifier = item->TheApp;
        // The dialog hands back the typed command in TheApp. Clearing it first keeps the tool's
        // identifier from being taken for a command, and the identifier is restored before any of
        // the returns below, so the item is still the run tool next time.
        item->TheApp.clear();
        RunToolDialog dialog(owner, item);
        dialog.DoModal();
        const QString typed = item->TheApp;
        typedCommand = typed;
        item->TheApp = identifier;
        if (typed.isEmpty())
            return;
        const std::optional<RunCommand> command = ParseRunCommand(typed);
        if (!command) {
            platform::MessageBox(owner, loadString(37), QStringLiteral("RUN Tool"), MB_OK);
            return;
        }
        program = command->program;
        // A command without parameters leaves the item's own CommandLine in force.
        if (command->hasParameters)
            item->CommandLine = command->parameters;
        startDirectory = command->startDirectory;
    } else {
        // Program and Drive alone leave this switch by break. The other kinds finish here and
        // return, so this function gives them no launch notice, prompt, run sound or change of
        // directory.
        switch (item->Kind) {
        case ToolKind::Program:
        case ToolKind::Drive:
            startDirectory = item->StartupPath;
            break;
        case ToolKind::Print:
            platform::MessageBox(owner, loadString(9), QStringLiteral("QorDock Print Tool"), MB_OK);
            return;
        case ToolKind::Exit:
            services.exitWindows();
            return;
        case ToolKind::Group:
            // Either the item's own NewVDM setting or a held Shift or Ctrl asks for a popup;
            // otherwise the main bar itself switches to the group.
            if (item->NewVDM || (flags & (MK_SHIFT | MK_CONTROL)))
                services.openGroupPopup(item);
            else if (appState->barWindow)
                appState->barWindow->ShowGroup(item->Group);
            return;
        case ToolKind::Note:
            services.openNote(item);
            return;
        case ToolKind::Printers:
            OpenPrinter(item->Name);
            return;
        case ToolKind::Computer:
        case ToolKind::Network:
        case ToolKind::Fonts:
            OpenShellFolder(item->Kind);
            return;
        case ToolKind::Url: {
            platform::ShellExecuteRequest request;
            request.verb = QStringLiteral("open");
            request.file = item->TheApp;
            request.showState = SW_HIDE;
            platform::shellExecute(request);
            return;
        }
        default:
            return;
        }
    }

    startLaunchNotice(owner, kLaunchNoticeMs);
    if (appState->minimizeWin && appState->barWindow && !appState->barWindow->IsIconic())
        services.minimizeMainBar();
    repaintClock(true);
    // Pending events are handled now so that the notice can be painted before the start, which may
    // keep this thread busy.
    PumpMessages();

    if (item->PAlways) {
        // The prompt is created with launch off, so it only returns the text. With launch on, its
        // OK would launch the current item and this function would then start a second one.
        // Cancelling leaves before the sound and the directory change; the notice already set ends
        // by its timer.
        PromptDialog prompt(owner, FALSE, {}, {}, nullptr);
        if (prompt.DoModal() != IDOK)
            return;
        item->CommandLine = prompt.text();
    }

    if (appState->barWindow && appState->barWindow->RunSound[0])
        services.playSound(QString::fromLocal8Bit(appState->barWindow->RunSound));

    // The start directory is entered in its own case: this file system does not ignore case.
    // Without one the bar stays where it is, and there is nothing to come back to.
    QString previousDirectory;
    bool directoryEntered = true;
    if (!startDirectory.isEmpty()) {
        previousDirectory = platform::currentDirectory();
        if (!platform::setCurrentDirectory(expanded(startDirectory))) {
            platform::MessageBox(owner, startDirectory, QStringLiteral("Error switching directory"), MB_OK);
            directoryEntered = false;
        }
    }
    // A start directory that cannot be entered is not handed on: the launch goes on here.
    const QString itemDirectory = directoryEntered ? item->StartupPath : QString();

    platform::LaunchResult result;
    // This name appears in the error message and is removed from the run history; the branches
    // below replace it where the program started is not what the item shows.
    QString subject = program;
    if (runTool) {
        // The typed program is passed here, because TheApp holds the tool's identifier again by
        // now. The run tool takes the shell route whether or not Alt is held.
        result = startProcessResult(item->StartupPath, program, item->CommandLine, showState, item, false);
        item->NewVDM = 0;
    } else if (item->Kind == ToolKind::Drive) {
        QString parameters = item->CommandLine;
        // A bare drive letter is completed to its root: C becomes C:\, while longer text is passed
        // on unchanged.
        if (parameters.size() == 1)
            parameters += QStringLiteral(":\\");
        result = startProcessResult(itemDirectory, QStringLiteral("EXPLORER.EXE"), parameters,
                                    showState, item, false);
        subject = item->TheApp;
    } else if (item->TheApp.contains(QLatin1String("QORURL"))) {
        result = openAddress(item->CommandLine);
        subject = item->CommandLine;
    } else {
        // Alt is read at this point, after the prompt and the sound, so it must still be held now
        // to choose the direct route.
        const bool direct = services.altKeyDown();
        result = startProcessResult(itemDirectory, item->TheApp, item->CommandLine, showState, item,
                                    direct);
    }
    // The process-wide directory is restored once the start call has returned, before any error
    // box is shown.
    if (!previousDirectory.isEmpty())
        platform::setCurrentDirectory(previousDirectory);

    // Here a refused start (5) started nothing, so it is reported like every other failure.
    if (!result.ok()) {
        QString text = subject;
        if (result.error == ERROR_INVALID_PARAMETER && !result.detail.isEmpty())
            text += QLatin1Char('\n') + result.detail;
        ShowLaunchError(result.error, text);
        appState->runHistory.removeAll(subject);
        // The typed command itself goes too, parameters and all: a failed command does not
        // stay in the run tool's list.
        if (!typedCommand.isEmpty())
            appState->runHistory.removeAll(typedCommand);
    }

    // Events were handled during the launch, so the owner may have been closed meanwhile. It must
    // be found live before CurrentGroup is read.
    if (appState->returnToTop && owner && platform::Window::IsLiveWindow(owner) && owner->CurrentGroup != 0)
        owner->ShowGroup(0);
}

void LaunchWithParameters(BarItem *item, UINT flags, const QString &parameters)
{
    if (!item)
        return;
    // Empty parameters do not blank the command line: the item then runs with its own.
    if (parameters.isEmpty()) {
        Launch(item, flags, 0, 0);
        return;
    }
    CommandLineKeeper keeper(item);
    item->CommandLine = parameters;
    Launch(item, flags, 0, 0);
}

int StartProcess(const QString &startDirectory, const QString &program, const QString &parameters,
                 int showState, const QString &title, BarItem *item, bool direct)
{
    Q_UNUSED(title);   // no window title can be handed to an X program at its start
    // Callers get the number alone; the process handle and any detail text are dropped.
    return startProcessResult(startDirectory, program, parameters, showState, item, direct).error;
}

int DropFilesOnItem(BarItem *item, const QStringList &files)
{
    if (!item || !appState)
        return 0;
    for (const char *tool : {"QORRUN", "QOREXIT", "QORNOTE", "QORPERF"})
        if (item->TheApp.contains(QLatin1String(tool)))
            return 0;
    if (item == appState->configItem || item->Kind == ToolKind::Config)
        return 0;

    // The notice is set even for an empty list, which still counts as taken by the item and
    // returns 1.
    startLaunchNotice(item->Owner, kDropNoticeMs);
    repaintClock(true);
    if (files.isEmpty())
        return 1;

    platform::LaunchResult result;
    if (item->TheApp.contains(QLatin1String("QORPRINT"))) {
        // Only the last of several dropped files is printed.
        platform::ShellExecuteRequest request;
        request.verb = QStringLiteral("print");
        // The early return above guarantees at least one name here.
        request.file = files.last();
        request.showState = SW_HIDE;
        result = platform::shellExecute(request);
    } else {
        result = runWithFiles(item->TheApp, files);
    }
    if (!result.ok())
        ShowLaunchError(result.error);
    return 1;
}

int DropFilesOnItem(BarItem *item, platform::DropFiles *drop)
{
    // The names are handed on whole: a program given a cut name would open another file.
    QStringList files;
    const UINT count = platform::DragQueryFile(drop, platform::kDropQueryCount, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        QString file;
        // The inner call, given no buffer, returns the length of the name, and the outer call uses
        // it as the size to read.
        platform::DragQueryFile(drop, i, &file, platform::DragQueryFile(drop, i, nullptr, 0));
        files << file;
    }
    // The handle is finished after the names are copied and before they are used, so it is
    // released even when the item takes no files.
    platform::DragFinish(drop);
    return DropFilesOnItem(item, files);
}

void StopTracking(BarItem *item)
{
    if (!item)
        return;
    // The store is atomic like the tracker's own updates. The tracker lowers the count only while
    // it is above 0, so after a drop from 3 to 0 the three later ends do not make it negative.
    std::atomic_ref<int>(item->RunningCount).store(0);
    if (item->Owner)
        item->Owner->InvalidateRect(&item->ItemRect, TRUE);
}

// The match is by substring and heeds case, so one name may open several queues. A name found
// nowhere opens none and shows no message.
void OpenPrinter(const QString &name)
{
    for (const platform::Printer &printer : platform::printers())
        if (printer.name.contains(name) || printer.description.contains(name))
            platform::openPrinterQueue(printer.name);
}

void OpenShellFolder(int kind)
{
    // Failures are ignored: the folder simply does not open.
    if (kind == ToolKind::Network) {
        platform::openUri(QStringLiteral("network:///"));
    } else if (kind == ToolKind::Fonts) {
        // Fonts have a real directory to open, while the network and the computer are virtual
        // places reached by URI; the computer falls back to the root directory when its URI cannot
        // be opened.
        platform::openFolder(platform::fontsDirectory());
    } else if (!platform::openUri(QStringLiteral("computer:///")).ok()) {
        platform::openFolder(QStringLiteral("/"));
    }
}

void PumpMessages()
{
    // Events already posted are delivered first, then whatever else is waiting. Handlers run
    // inside this call, so state read before it may have changed afterwards.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

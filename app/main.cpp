// The bar program: the registry options and --send-command run without a display; everything
// else starts the bar.
#include "app/bar_app.h"
#include "app/command_line.h"
#include "platform/ipc/remote_window.h"
#include "platform/registry/registry_file.h"
#include "platform/win_constants.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Anything other than ExportRegistry imports, so main must call this only for the two registry
// actions. Returns the exit status, 1 after printing the error.
int runRegistryAction(const CommandLine &options)
{
    QString error;
    const bool ok = options.action == CommandLine::Action::ExportRegistry
                        ? platform::exportUserSettings(options.file, &error)
                        : platform::importUserSettings(options.file, &error);
    if (!ok) {
        std::fprintf(stderr, "qordock: %s: %s\n", options.file.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

// The command is posted, not sent, so status 0 means that it was queued for the bar, not that it
// was carried out.
int sendCommand(int command)
{
    const std::optional<platform::RemoteWindow> bar = platform::FindWindow(QStringLiteral("QorDock"), {});
    if (!bar || !platform::PostMessage(*bar, WM_COMMAND, uint32_t(command), 0)) {
        std::fputs("qordock: no bar is running\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    // argv[0] is the program's own name and is not an argument.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine options = parseCommandLine(arguments);

    switch (options.action) {
    case CommandLine::Action::Help:
        std::fputs(commandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Invalid:
        std::fprintf(stderr, "qordock: %s\n\n%s", options.problem.toLocal8Bit().constData(),
                     commandLineHelp().toLocal8Bit().constData());
        // Status 2 marks a wrong command line, apart from the 1 of an action that failed.
        return 2;
    case CommandLine::Action::ExportRegistry:
    case CommandLine::Action::ImportRegistry: {
        // The application object lives only for this action; the bar itself starts without one
        // having been made here.
        QCoreApplication app(argc, argv);
        return runRegistryAction(options);
    }
    case CommandLine::Action::SendCommand:
        return sendCommand(options.command);
    case CommandLine::Action::Run:
        break;
    }
    // Reached only for Run, since the other cases return.
    return BarApp::run(argc, argv, options.text);
}

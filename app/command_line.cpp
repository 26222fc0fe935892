/*
 * Turns the argument list into one CommandLine value, reading from left to right. At most one
 * action is accepted; the first error ends parsing with an Invalid result, and --help ends it with
 * Help. Arguments that are neither options nor option values are joined into the text later
 * searched for the mono switch.
 */
#include "app/command_line.h"

#include <algorithm>

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    QStringList rest;
    // Starts from a fresh CommandLine, so a refusal carries no file or command gathered earlier.
    auto refuse = [](const QString &why) {
        CommandLine refused;
        refused.action = CommandLine::Action::Invalid;
        refused.problem = why;
        return refused;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Wins over an action already read, but not over an error found further left.
        if (arg == "--help" || arg == "-h") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (arg == "--export-registry" || arg == "--import-registry") {
            if (result.action != CommandLine::Action::Run)
                return refuse("only one of --export-registry, --import-registry and --send-command may be given");
            // The next argument is taken as FILE whatever it looks like, even with a leading dash;
            // only a missing or empty one is refused.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                return refuse(arg + " needs a FILE");
            result.action = arg == "--export-registry" ? CommandLine::Action::ExportRegistry
                                                       : CommandLine::Action::ImportRegistry;
            result.file = arguments[++i];
            continue;
        }
        if (arg == "--send-command") {
            if (result.action != CommandLine::Action::Run)
                return refuse("--send-command cannot be combined with another action");
            if (i + 1 >= arguments.size())
                return refuse("--send-command needs a number N");
            const QString number = arguments[++i];
            bool ok = false;
            const uint value = number.toUInt(&ok, 10);
            // toUInt alone also accepts forms such as "+5" or surrounding spaces; this check
            // limits N to plain digits.
            const bool digitsOnly = !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) {
                return c >= '0' && c <= '9';
            });
            // The limit is that of a 16-bit command number: 65535 passes, 65536 is refused.
            if (!ok || !digitsOnly || value > 65535)
                return refuse("--send-command needs a number from 0 to 65535, not " + number);
            result.action = CommandLine::Action::SendCommand;
            result.command = int(value);
            continue;
        }
        // Catches a lone "-" too, so no text word can begin with a dash.
        if (arg.startsWith('-'))
            return refuse("unknown option " + arg);
        rest << arg;
    }
    result.text = rest.join(' ');
    return result;
}

QString commandLineHelp()
{
    return QStringLiteral(
        "Usage: qordock [OPTION] [mono]\n"
        "QorDock, the application launcher bar.\n"
        "\n"
        "  -h, --help                 show this help and exit\n"
        "      --export-registry FILE write the settings to FILE as a REGEDIT4 text file\n"
        "      --import-registry FILE read the settings from a REGEDIT4 text file\n"
        "      --send-command N       deliver menu command N (0 to 65535) to the running bar\n"
        "\n"
        "Without an option the bar starts. The word mono (or MONO) anywhere on the command\n"
        "line selects monochrome colours.\n");
}

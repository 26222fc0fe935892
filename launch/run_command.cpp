/*
 * Splits a typed run command into its parts by text alone, without looking at the file system. A
 * leading quote makes the quoted part the program; otherwise the program ends at the first space.
 */
#include "launch/run_command.h"

namespace {

QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

std::optional<RunCommand> ParseRunCommand(const QString &text)
{
    RunCommand command;
    if (text.startsWith(QLatin1Char('"'))) {
        // The closing quote is looked for from the third character on, so `""` alone is
        // mismatched too.
        const qsizetype close = text.indexOf(QLatin1Char('"'), 2);
        if (close < 0)
            return std::nullopt;
        // For "C:\My Apps\a.exe" -x the closing quote is at 17, so the program is the 16
        // characters before it and the parameters are -x. An empty rest still counts as parameters
        // and replaces the item's own.
        command.program = text.mid(1, close - 1);
        command.parameters = trimSpaces(text.mid(close + 1).left(999));
        command.hasParameters = true;
    } else {
        // A text beginning with a space is taken whole.
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        if (space > 0) {
            command.program = text.left(space);
            command.parameters = text.mid(space + 1).left(300);
            command.hasParameters = true;
        } else {
            command.program = text;
        }
    }
    // A missing separator gives -1, so the larger index is the last separator of either kind.
    const qsizetype slash = std::max(command.program.lastIndexOf(QLatin1Char('/')),
                                     command.program.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        command.startDirectory = command.program.left(slash + 1);
    return command;
}

/*
 * Turns the bytes of a Program Manager answer into text, lines, names and at last the fields of a
 * bar item. An item line travels behind its padded name in one list entry, and both are later
 * taken out again at fixed columns. The line is then parsed, and its command line is divided into
 * program and parameters. The functions share no changing state, and a line without the expected
 * quote-comma pairs gives nullopt.
 */
#include "progman/progman_answers.h"

#include "app/text_routines.h"
#include "items/item_paths.h"
#include "launch/item_properties_dialog.h"

#include <climits>

namespace {

const QString quoteComma = QStringLiteral("\",");

// Up to and including the last separator; Windows-style paths use backslashes.
QString folderOf(const QString &program)
{
    const qsizetype cut = std::max(program.lastIndexOf(QLatin1Char('/')),
                                   program.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : program.left(cut + 1);
}

}  // namespace

QString progmanAnswerText(const QByteArray &bytes)
{
    QByteArray text = bytes.left(kProgmanAnswerMaxBytes);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return QString::fromUtf8(text);
}

QStringList progmanAnswerLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF ends a line twice; the second end finds nothing collected and is dropped, so
            // blank lines never shift the positions of the others.
            if (!line.isEmpty())
                lines << line;
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString progmanGroupRequestName(const QString &listedGroup)
{
    QString name = listedGroup.left(255);
    // In "Tools (Common)" the suffix starts at 6 and the cut at 5 takes the space before it too.
    // With a start below 2 no name would be left, so the text stays whole.
    const qsizetype common = name.lastIndexOf(QLatin1String("(Common)"));
    if (common >= 2)
        name.truncate(common - 1);
    return name;
}

std::optional<QString> progmanItemLineName(const QString &line)
{
    const qsizetype end = line.indexOf(quoteComma);
    // A pair at 0 would make the length below -1, which mid() takes to mean the whole rest of the
    // line.
    if (end < 1)
        return std::nullopt;
    return line.mid(1, end - 1);
}

QString itemListEntry(const QString &name, const QString &line)
{
    return name.leftJustified(kProgmanNameChars, QLatin1Char(' ')) + QStringLiteral(" \t") + line;
}

QString itemListEntryName(const QString &entry)
{
    return trimSpaces(entry.left(kProgmanNameChars));
}

QString itemListEntryLine(const QString &entry)
{
    // After a name of up to 50 characters this starts at the tab; a longer name leaves its tail in
    // front as well. parseProgmanItemLine gets past both because it searches for the first
    // quote-comma pair.
    return entry.mid(kProgmanNameChars + 1);
}

std::optional<ProgmanItemLine> parseProgmanItemLine(const QString &raw)
{
    // In "Notes","N.EXE a.txt",C:\W,N.ICO,0,0,2 the first pair is at 6, so the command's opening
    // quote has to stand at 8.
    const qsizetype nameEnd = raw.indexOf(quoteComma);
    if (nameEnd < 0)
        return std::nullopt;
    const qsizetype open = nameEnd + 2;
    if (open >= raw.size() || raw[open] != QLatin1Char('"'))
        return std::nullopt;
    const qsizetype start = open + 1;
    const qsizetype commandEnd = raw.indexOf(quoteComma, start);
    if (commandEnd < 0)
        return std::nullopt;
    ProgmanItemLine line;
    line.commandLine = trimSpaces(raw.mid(start, commandEnd - start));
    const QStringList rest = raw.mid(commandEnd + 2).split(QLatin1Char(','));
    // A short line is accepted: absent fields read as empty, and an absent icon index becomes 0.
    auto field = [&rest](int i) { return i < rest.size() ? rest[i] : QString(); };
    line.directory = field(0);
    line.iconPath = field(1);
    line.x = field(2);
    line.y = field(3);
    line.iconIndex = progmanAtoi(field(4));
    return line;
}

int progmanAtoi(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || (text[i] >= QLatin1Char('\t') && text[i] <= QLatin1Char('\r'))))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Holding the value at 2147483648 keeps long inputs from overflowing, yet leaves room for
        // -2147483648, which is a valid int.
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

ImportedItem importedItemOf(const ProgmanItemLine &line, const ProgmanFindExecutable &findExecutable)
{
    ImportedItem item;
    const QString &command = line.commandLine;
    const qsizetype space = command.indexOf(QLatin1Char(' '));
    if (space >= 0 && !command.startsWith(QLatin1Char('"'))) {
        item.program = command.left(space);
        item.parameters = command.mid(space + 1);
    } else {
        // Paths keep their case here: only the tests look at them in upper case.
        item.program = command;
        if (!IsLaunchable(item.program) && findExecutable) {
            QString executable = findExecutable(item.program);
            if (!executable.isEmpty()) {
                const QString document = item.program;
                const qsizetype placeholder = executable.indexOf(QLatin1String(" %1"));
                if (placeholder >= 0)
                    executable.truncate(placeholder);
                item.parameters = document;
                item.program = executable;
                // A result that is the document plus at most four characters, such as C:\WRITE.EXE
                // for C:\WRITE, is the program itself and must not get its own name as a
                // parameter.
                if (executable.toUpper().contains(document.toUpper())
                    && executable.size() - document.size() < 5)
                    item.parameters.clear();
            }
        }
    }
    // Completed before the icon and directory are worked out, because both fall back on this path.
    item.program = ItemPropertiesDialog::programPath(item.program);

    item.iconIndex = line.iconIndex;
    item.iconPath = line.iconPath;
    if (!item.iconPath.contains(QLatin1Char('.')))
        item.iconPath = item.program;
    if (item.iconPath.toUpper().contains(QLatin1String("PROGMAN.EXE")) && item.iconIndex == 0)
        item.iconPath = item.program;
    item.iconPath = ItemPropertiesDialog::programPath(item.iconPath);

    item.directory = line.directory;
    if (item.directory.isEmpty())
        item.directory = folderOf(item.program);
    if (item.directory.size() > 2 && item.directory.startsWith(QLatin1Char('"')))
        item.directory = item.directory.mid(1, item.directory.size() - 2);
    return item;
}

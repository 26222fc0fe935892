/*
 * Plays Program Manager for the bar's import and export, with the desktop's application menu as
 * its store. Requests are answered with the list of groups or the item lines of one group, in the
 * layout that the import parses. Commands are parsed as a whole and then run in order. CreateGroup
 * and ShowGroup set current_, which AddItem needs; since one service object is shared by the
 * handlers, it lasts from one command text to the next.
 */
#include "progman/progman_service.h"

#include "platform/ipc/dde_client.h"
#include "platform/shell/app_menu_folder.h"
#include "platform/shell/desktop_entry_index.h"
#include "platform/shell/paths.h"
#include "platform/shell/process_start.h"
#include "platform/shell/shortcut.h"
#include "platform/shell/windows_programs.h"

#include <QFileInfo>
#include <memory>

namespace {

QString oneLine(QString text)
{
    // A line break inside a field would split the item line for the reader, which ends lines at
    // every CR and LF.
    for (QChar &c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text;
}

// The line of one entry in the layout the import reads: "name","command",directory,icon,x,y,
// index. Fields that would end early where they should not are left out; an entry whose
// command would is skipped.
std::optional<QString> itemLineOf(const platform::InstalledEntry &installed)
{
    const std::optional<platform::Shortcut> shortcut = platform::readShortcut(installed.filePath);
    // An entry that cannot be read, has no target or is a plain link has no command to offer and
    // gets no line.
    if (!shortcut || shortcut->target.isEmpty() || installed.entry.type == QLatin1String("Link"))
        return std::nullopt;
    QString command = shortcut->target;
    if (!shortcut->arguments.isEmpty())
        command += QLatin1Char(' ') + shortcut->arguments;
    // The reader takes a command line up to its first space as the program: a program whose path
    // holds a space is given as its entry instead, which runs it with its arguments.
    if (shortcut->target.contains(QLatin1Char(' ')) && !installed.filePath.contains(QLatin1Char(' ')))
        command = installed.filePath;
    command = oneLine(command);
    // The reader ends the command at the first quote-comma pair. Changing the text would change
    // what is run, so the entry is dropped; a name, below, is merely altered.
    if (command.contains(QLatin1String("\",")))
        return std::nullopt;
    QString name = oneLine(shortcut->name);
    name.replace(QLatin1String("\","), QLatin1String("',"));
    QString directory = oneLine(shortcut->workingDirectory);
    // The reader splits these fields at commas: /srv/a,b would give the directory /srv/a and the
    // icon b, and push the index out of place. Leaving the field empty keeps the others where they
    // belong.
    if (directory.contains(QLatin1Char(',')))
        directory.clear();
    // A theme icon is found through the entry itself.
    QString icon = QFileInfo(shortcut->icon).isAbsolute() ? shortcut->icon : installed.filePath;
    icon = oneLine(icon);
    if (icon.contains(QLatin1Char(',')))
        icon.clear();
    return QStringLiteral("\"%1\",\"%2\",%3,%4,0,0,%5")
        .arg(name, command, directory, icon)
        .arg(platform::appMenuIconIndex(installed.filePath));
}

bool isShown(const platform::DesktopEntry &entry)
{
    return !entry.noDisplay && entry.isShownInCurrentDesktop();
}

// The program of an AddItem command line and its arguments. An absolute program path may hold
// spaces: the longest start of the line that names a file is taken, else the first word.
QStringList commandWords(const QString &commandLine)
{
    const QString line = commandLine.trimmed();
    if (line.isEmpty())
        return {};
    // For "/opt/My App/run -x" the whole line is tried first, then the part before the space at
    // 15, "/opt/My App/run". If that exists, "-x" is left as its argument. A line that does not
    // start with a slash skips the search.
    qsizetype cut = line.startsWith(QLatin1Char('/')) ? line.size() : 0;
    while (cut > 0) {
        const QString program = line.left(cut);
        if (QFileInfo::exists(program)) {
            QStringList words{program};
            const std::optional<QStringList> rest = platform::splitParameters(line.mid(cut));
            // Text that cannot be split into parameters is passed on as one argument, so nothing
            // of it is lost.
            if (rest)
                words += *rest;
            else if (!line.mid(cut).trimmed().isEmpty())
                words << line.mid(cut).trimmed();
            return words;
        }
        // Starting one before the cut finds the next space to the left; starting at the cut would
        // find the same one forever.
        cut = line.lastIndexOf(QLatin1Char(' '), cut - 1);
    }
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    QStringList words{space < 0 ? line : line.left(space)};
    if (space >= 0) {
        const std::optional<QStringList> rest = platform::splitParameters(line.mid(space + 1));
        if (rest)
            words += *rest;
        else
            words << line.mid(space + 1).trimmed();
    }
    return words;
}

// A well-known Windows program that names nothing here runs as its counterpart among the
// installed entries, as the bar runs it; its parameters are Windows ones. The programs that
// take switches rather than files keep their name (their entry stays hidden, see TryExec).
std::optional<QStringList> counterpartCommand(const QString &line, const QString &program)
{
    // A program that exists or can be resolved here is run as it is and never replaced.
    if (QFileInfo::exists(program) || !platform::resolveProgramPath(program).isEmpty())
        return std::nullopt;
    const std::optional<platform::WindowsProgram> known = platform::windowsProgramFromName(program);
    using P = platform::WindowsProgram;
    if (!known || *known == P::Explorer || *known == P::Control || *known == P::Regedit
        || *known == P::Winhelp)
        return std::nullopt;
    const std::optional<platform::InstalledEntry> counterpart = platform::counterpartEntry(*known);
    if (!counterpart)
        return std::nullopt;
    QStringList words = counterpart->entry.command();
    if (words.isEmpty())
        return std::nullopt;
    // Relies on the line beginning with the program exactly as commandWords returned it; the rest
    // after that length is the parameters.
    const std::optional<QStringList> parameters =
        platform::splitWindowsParameters(line.mid(program.size()));
    if (!parameters)
        return std::nullopt;
    for (const QString &parameter : *parameters)
        words << platform::nativePathFromWindows(parameter);
    return words;
}

// A document, a folder or an address is opened by the desktop's default application.
QStringList runnableCommand(QStringList words)
{
    // The list must not be empty. This reference points into it, so both tests are finished before
    // prepend() moves the contents.
    const QString &program = words.first();
    const QFileInfo info(program);
    const bool looksLikeAddress = program.contains(QLatin1String("://"));
    // Only something that exists can count as a document; a bare command name that is no file in
    // the working directory stays as given.
    const bool document = info.exists() && (info.isDir() || !platform::isExecutableFile(program));
    if (looksLikeAddress || document)
        words.prepend(QStringLiteral("xdg-open"));
    return words;
}

}  // namespace

const QStringList &mainMenuCategories()
{
    // The order here is also the order in which groupsAnswer lists the categories.
    static const QStringList categories = {
        QStringLiteral("AudioVideo"), QStringLiteral("Audio"),    QStringLiteral("Video"),
        QStringLiteral("Development"), QStringLiteral("Education"), QStringLiteral("Game"),
        QStringLiteral("Graphics"),   QStringLiteral("Network"),  QStringLiteral("Office"),
        QStringLiteral("Science"),    QStringLiteral("Settings"), QStringLiteral("System"),
        QStringLiteral("Utility")};
    return categories;
}

std::optional<std::vector<ProgmanCommand>> parseProgmanCommands(const QString &text)
{
    // All or nothing: the first syntax error gives nullopt, even when complete commands came
    // before it. [CreateGroup("My ""X""",0)] gives the name CreateGroup and the arguments My "X"
    // and 0.
    std::vector<ProgmanCommand> commands;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipSpaces = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    skipSpaces();
    while (i < n) {
        if (text[i] != QLatin1Char('['))
            return std::nullopt;
        ++i;
        ProgmanCommand command;
        // Stopping at the closing bracket as well admits a command without parentheses, which then
        // has no arguments.
        while (i < n && text[i] != QLatin1Char('(') && text[i] != QLatin1Char(']'))
            command.name += text[i++];
        command.name = command.name.trimmed();
        if (command.name.isEmpty() || i >= n)
            return std::nullopt;
        if (text[i] == QLatin1Char('(')) {
            ++i;
            // Each pass reads one argument, and empty ones are kept so that positions hold:
            // 0,,,C:\W gives four arguments, the middle two empty. Empty parentheses give one
            // empty argument.
            for (;;) {
                skipSpaces();
                QString argument;
                if (i < n && text[i] == QLatin1Char('"')) {
                    ++i;
                    for (;;) {
                        if (i >= n)
                            return std::nullopt;
                        if (text[i] == QLatin1Char('"')) {
                            // Two quotes in a row stand for one quote in the text; a single one
                            // closes the argument.
                            if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                                argument += QLatin1Char('"');
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        argument += text[i++];
                    }
                    skipSpaces();
                } else {
                    while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char(')'))
                        argument += text[i++];
                    // Only unquoted arguments are trimmed; spaces inside quotes belong to the
                    // text.
                    argument = argument.trimmed();
                }
                // The text may have ended inside the argument or in the spaces after it, so this
                // has to precede the look at the next character.
                if (i >= n)
                    return std::nullopt;
                command.arguments << argument;
                if (text[i] == QLatin1Char(',')) {
                    ++i;
                    continue;
                }
                if (text[i] == QLatin1Char(')')) {
                    ++i;
                    break;
                }
                // After an argument only a comma or a closing parenthesis may follow, so "a"b is
                // refused.
                return std::nullopt;
            }
            skipSpaces();
        }
        if (i >= n || text[i] != QLatin1Char(']'))
            return std::nullopt;
        ++i;
        commands.push_back(std::move(command));
        skipSpaces();
    }
    if (commands.empty())
        return std::nullopt;
    return commands;
}

QByteArray ProgmanService::groupsAnswer() const
{
    QStringList groups;
    const std::vector<platform::InstalledEntry> entries = platform::installedDesktopEntries();
    for (const QString &category : mainMenuCategories()) {
        // A category is offered only when at least one visible entry with a program belongs to it,
        // which spares the user empty groups.
        const bool used = std::any_of(entries.begin(), entries.end(), [&](const auto &e) {
            return isShown(e.entry) && e.entry.categories.contains(category)
                   && !e.entry.program().isEmpty();
        });
        if (used)
            groups << category;
    }
    // A folder with the name of a listed category is not listed twice; groupAnswer then answers
    // that name from the folder.
    for (const QString &folder : platform::appMenuFolderNames())
        if (!groups.contains(folder))
            groups << oneLine(folder);
    QByteArray answer;
    for (const QString &group : groups)
        answer += group.toUtf8() + "\r\n";
    return answer;
}

std::optional<QByteArray> ProgmanService::groupAnswer(const QString &group) const
{
    std::vector<platform::InstalledEntry> entries;
    // Folders are looked up first, so one that shares its name with a category hides the category.
    if (platform::appMenuFolderExists(group)) {
        entries = platform::appMenuFolderEntries(group);
    } else if (mainMenuCategories().contains(group)) {
        for (platform::InstalledEntry &e : platform::desktopEntriesInCategory(group))
            entries.push_back(std::move(e));
    } else {
        // Nullopt leaves the request unanswered, which the import reports as an error; a known
        // group without items still gets its header line.
        return std::nullopt;
    }
    QStringList lines;
    for (const platform::InstalledEntry &e : entries)
        if (const std::optional<QString> line = itemLineOf(e))
            lines << *line;
    QString name = oneLine(group);
    name.replace(QLatin1String("\","), QLatin1String("',"));
    // The count is that of the lines really written, not of the entries, since itemLineOf may skip
    // some. That is why the lines are built before this header, for example "Office",,2.
    QByteArray answer = QStringLiteral("\"%1\",,%2\r\n").arg(name).arg(lines.size()).toUtf8();
    for (const QString &line : lines)
        answer += line.toUtf8() + "\r\n";
    return answer;
}

bool ProgmanService::execute(const QString &text)
{
    // Parsing comes first, so a syntax error anywhere means that no command runs. A command that
    // fails later stops the rest, but the effects of those before it remain.
    const std::optional<std::vector<ProgmanCommand>> commands = parseProgmanCommands(text);
    if (!commands)
        return false;
    for (const ProgmanCommand &command : *commands)
        if (!run(command))
            return false;
    return true;
}

bool ProgmanService::run(const ProgmanCommand &command)
{
    const QString name = command.name.toLower();
    // value() gives an empty string when there is no such argument, so a command without arguments
    // needs no check of its own.
    const QString first = command.arguments.value(0);
    if (name == QLatin1String("creategroup")) {
        if (first.isEmpty() || !platform::createAppMenuFolder(first))
            return false;
        // Set only after success; a failed CreateGroup or ShowGroup leaves the former group
        // current for AddItem.
        current_ = first;
        return true;
    }
    if (name == QLatin1String("showgroup")) {
        if (!platform::appMenuFolderExists(first))
            return false;
        current_ = first;
        return true;
    }
    if (name == QLatin1String("additem"))
        return addItem(command.arguments);
    return false;
}

bool ProgmanService::addItem(const QStringList &arguments)
{
    // The folder is looked up again because it may have gone since it was made current.
    if (current_.isEmpty() || !platform::appMenuFolderExists(current_))
        return false;
    const QString line = arguments.value(0).trimmed();
    QStringList words = commandWords(line);
    if (words.isEmpty())
        return false;
    if (std::optional<QStringList> counterpart = counterpartCommand(line, words.first()))
        words = *counterpart;
    platform::AppMenuItem item;
    // The function works on its own copy, so words still starts with the program and not with
    // xdg-open when the name is derived below.
    item.command = runnableCommand(words);
    item.name = arguments.value(1);
    // Without a name the program's file name is used, minus its last suffix: /opt/notes.sh gives
    // notes.
    if (item.name.isEmpty())
        item.name = QFileInfo(words.first()).completeBaseName();
    item.icon = arguments.value(2);
    // Text that is not a number, or no text at all, gives icon index 0.
    item.iconIndex = arguments.value(3).toInt();
    // Arguments 4 and 5 are not read; the export leaves them empty and puts the directory here.
    item.directory = arguments.value(6);
    return platform::addAppMenuItem(current_, item);
}

void registerBuiltinProgmanService()
{
    // The handlers hold this pointer by value, which keeps the service and its current group alive
    // after this function returns.
    auto service = std::make_shared<ProgmanService>();
    platform::DdeServiceHandlers handlers;
    handlers.acceptTopic = [](const QString &topic) {
        return topic.compare(QLatin1String("PROGMAN"), Qt::CaseInsensitive) == 0;
    };
    handlers.request = [service](const QString &, const QString &item, UINT format)
        -> std::optional<QByteArray> {
        if (format != platform::CF_TEXT)
            return std::nullopt;
        // Tested before group names, so a group called "Groups" in any case could not be requested
        // by its name.
        if (item.compare(QLatin1String("GROUPS"), Qt::CaseInsensitive) == 0)
            return service->groupsAnswer();
        return service->groupAnswer(item);
    };
    handlers.execute = [service](const QString &, const QByteArray &command) {
        return service->execute(QString::fromUtf8(command));
    };
    platform::registerBuiltinDdeService(QStringLiteral("PROGMAN"), std::move(handlers));
}

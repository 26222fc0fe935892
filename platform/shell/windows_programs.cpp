/*
 * Turns a Windows program name and its parameter string into the launch of an installed desktop
 * entry. One table ties each name to its enum value and to the categories searched for a
 * counterpart, and both lookups read it. A launch splits the parameters, maps drive paths to
 * native ones, deals with the cases that need no counterpart, and only then finds the entry and
 * applies what is particular to the program. The settings export provider is the one changeable
 * piece of shared state, guarded by a mutex.
 */
#include "platform/shell/windows_programs.h"

#include "platform/shell/help_book.h"
#include "platform/shell/launch_association.h"
#include "platform/shell/opener.h"
#include "platform/shell/paths.h"
#include "platform/shell/process_start.h"
#include "platform/system/drives.h"
#include "platform/win_constants.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <mutex>

namespace platform {

namespace {

struct Choice {
    const char *category;
    const char *nameContains;  // nullptr: any name
};

// Choices are tried from first to last, so their order is the preference. With an empty list
// counterpartEntry finds nothing.
struct Known {
    const char *name;
    WindowsProgram program;
    std::vector<Choice> choices;
};

// A new program needs a row here and a value in WindowsProgram; launchWindowsProgram needs a case
// for it only when its parameters are not simply files to open.
const std::vector<Known> &knownPrograms()
{
    static const std::vector<Known> table = {
        {"EXPLORER", WindowsProgram::Explorer, {{"FileManager", nullptr}}},
        {"CONTROL", WindowsProgram::Control, {{"Settings", "Settings"}, {"Settings", nullptr}}},
        {"NOTEPAD", WindowsProgram::Notepad, {{"TextEditor", nullptr}}},
        {"SYSEDIT", WindowsProgram::Sysedit, {{"TextEditor", nullptr}}},
        {"WORDPAD", WindowsProgram::Wordpad, {{"WordProcessor", nullptr}, {"TextEditor", nullptr}}},
        {"MSPAINT", WindowsProgram::Mspaint, {{"RasterGraphics", nullptr}}},
        {"CALC", WindowsProgram::Calc, {{"Calculator", nullptr}}},
        {"CHARMAP", WindowsProgram::Charmap, {{"Utility", "Character"}}},
        {"SOL", WindowsProgram::Sol, {{"CardGame", nullptr}}},
        {"FREECELL", WindowsProgram::Freecell, {{"CardGame", nullptr}}},
        {"WINMINE", WindowsProgram::Winmine, {{"LogicGame", nullptr}}},
        {"REGEDIT", WindowsProgram::Regedit, {{"TextEditor", nullptr}}},
        {"SNDVOL32", WindowsProgram::Sndvol32, {{"Mixer", nullptr}}},
        {"WINHELP", WindowsProgram::Winhelp, {}},
        {"SCANDSKW", WindowsProgram::Scandskw,
         {{"Filesystem", nullptr}, {"System", "Disk"}, {"Utility", "Disk"}}},
        {"DRVSPACE", WindowsProgram::Drvspace,
         {{"Filesystem", nullptr}, {"System", "Disk"}, {"Utility", "Disk"}}},
    };
    return table;
}

const Known *knownFor(WindowsProgram program)
{
    for (const Known &k : knownPrograms())
        if (k.program == program)
            return &k;
    return nullptr;
}

std::mutex providerMutex;
// Both users hold providerMutex while they touch the function returned here.
SettingsExportProvider &exportProvider()
{
    static SettingsExportProvider provider;
    return provider;
}

bool nameMatches(const DesktopEntry &entry, const char *part)
{
    if (!part)
        return true;
    const QString wanted = QString::fromLatin1(part);
    return entry.name.contains(wanted, Qt::CaseInsensitive)
        || entry.genericName.contains(wanted, Qt::CaseInsensitive);
}

LaunchResult launchWithFiles(const InstalledEntry &entry, const QStringList &files,
                             const QString &directory)
{
    QStringList uris;
    for (const QString &file : files)
        uris << uriForArgument(file, directory);
    return opener().launchDesktopEntry(entry.filePath, uris, directory);
}

}  // namespace

// inWord is kept apart from word so that a pair of quotes with nothing between gives an empty word
// instead of none. Quotes may also open inside a word: /e,"D:\My Data" comes out as the single
// word /e,D:\My Data.
std::optional<QStringList> splitWindowsParameters(const QString &parameters)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

std::optional<WindowsProgram> windowsProgramFromName(const QString &program)
{
    QString name = program.trimmed();
    // An absent separator gives -1, so a bare name is taken from position 0.
    // C:\WINDOWS\Notepad.exe becomes NOTEPAD.EXE here and NOTEPAD once the suffix is cut.
    name = name.mid(int(std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'))) + 1).toUpper();
    if (name.endsWith(QLatin1String(".EXE")))
        name.chop(4);
    for (const Known &k : knownPrograms())
        if (name == QLatin1String(k.name))
            return k.program;
    return std::nullopt;
}

std::optional<InstalledEntry> counterpartEntry(WindowsProgram program)
{
    const Known *known = knownFor(program);
    if (!known)
        return std::nullopt;
    // All entries of one choice are searched before the next choice is looked at, so WORDPAD gets
    // a text editor only when no word processor is found.
    for (const Choice &choice : known->choices)
        for (InstalledEntry &entry : desktopEntriesInCategory(QString::fromLatin1(choice.category)))
            if (nameMatches(entry.entry, choice.nameContains))
                return std::move(entry);
    return std::nullopt;
}

QString nativePathFromWindows(const QString &path)
{
    // A backslash must follow the colon if anything does, so D:A.TXT, which Windows takes relative
    // to the drive's current folder, is not translated.
    static const QRegularExpression drivePath(QStringLiteral("^([A-Za-z]:)(\\\\.*)?$"));
    const QRegularExpressionMatch match = drivePath.match(path);
    if (!match.hasMatch())
        return path;
    const std::optional<QString> mount = driveMountPoint(match.captured(1) + '\\');
    if (!mount)
        return path;
    QString rest = match.captured(2);
    rest.replace('\\', '/');
    // With D: mounted at /mnt/data, D:\DATA\A.TXT is joined as /mnt/data//DATA/A.TXT, and
    // cleanPath removes the doubled slash.
    return QDir::cleanPath(*mount + '/' + rest);
}

void setSettingsExportProvider(SettingsExportProvider provider)
{
    std::lock_guard lock(providerMutex);
    exportProvider() = std::move(provider);
}

LaunchResult launchWindowsProgram(WindowsProgram program, const QString &parameters,
                                  const QString &directory)
{
    const std::optional<QStringList> split = splitWindowsParameters(parameters);
    if (!split)
        return LaunchResult::failure(ERROR_INVALID_PARAMETER,
                                     QStringLiteral("The parameters have mismatched quotation marks."));
    QStringList words;
    for (const QString &word : *split)
        words << nativePathFromWindows(word);

    // This has to come before the entry lookup, which finds nothing for WINHELP and would end in
    // ERROR_FILE_NOT_FOUND.
    if (program == WindowsProgram::Winhelp)
        return openHelpBook(std::nullopt);

    // A settings entry given by name starts even where no general settings program is installed.
    if (program == WindowsProgram::Control) {
        for (const QString &word : words)
            if (word.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
                return opener().launchDesktopEntry(word, {}, directory);
    }

    const std::optional<InstalledEntry> entry = counterpartEntry(program);
    if (!entry)
        return LaunchResult::failure(ERROR_FILE_NOT_FOUND,
                                     QStringLiteral("No counterpart of this program is installed."));

    switch (program) {
    case WindowsProgram::Explorer: {
        // Explorer's switches (/e, /n, /root,X, /select,X) are dropped, keeping a path after a comma.
        QString folder;
        for (QString word : words) {
            // The comma or end required after the switch keeps a path such as /etc from being
            // taken for /e. In /e,D:\DATA the drive does not start the word, so the translation
            // above passed it by; it is done again once the switch is cut off.
            static const QRegularExpression option(QStringLiteral("^/(e|n|root|select)(,|$)"),
                                                   QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = option.match(word);
            if (m.hasMatch())
                word = nativePathFromWindows(word.mid(m.capturedEnd()));
            if (!word.isEmpty() && folder.isEmpty())
                folder = word;
        }
        if (folder.isEmpty())
            folder = homeDirectory();
        // A relative folder is judged from the launch directory, or from the current one when that
        // is empty.
        if (!QFileInfo(QDir(directory.isEmpty() ? QDir::currentPath() : directory).absoluteFilePath(folder)).isDir())
            return LaunchResult::failure(ERROR_PATH_NOT_FOUND);
        return launchWithFiles(*entry, {folder}, directory);
    }
    case WindowsProgram::Control:
        return opener().launchDesktopEntry(entry->filePath, {}, directory);
    case WindowsProgram::Regedit: {
        // The provider is copied under the lock and called after its release, so a slow export
        // does not hold up setSettingsExportProvider, and a provider that calls it cannot
        // deadlock. REGEDIT's own parameters are not passed on.
        SettingsExportProvider provider;
        {
            std::lock_guard lock(providerMutex);
            provider = exportProvider();
        }
        std::optional<QString> exported = provider ? provider() : std::nullopt;
        return launchWithFiles(*entry, exported ? QStringList{*exported} : QStringList{}, directory);
    }
    default:
        return launchWithFiles(*entry, words, directory);
    }
}

}  // namespace platform

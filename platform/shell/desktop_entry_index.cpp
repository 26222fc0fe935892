/*
 * Finds the installed desktop entries and looks them up by category or by program.
 * applicationFolders gives the folders in order of precedence, installedDesktopEntries reads them
 * in that order and lets the first file of an id decide, and the two lookups filter its result.
 * Each call scans the folders again.
 */
#include "platform/shell/desktop_entry_index.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <map>

namespace platform {

namespace {

// Keeps a runaway folder (a symlink loop, a huge tree) from stalling the caller.
constexpr int kMaxFilesPerFolder = 20000;

QString envOr(const char *name, const QString &fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

bool isApplication(const DesktopEntry &entry)
{
    return entry.type.isEmpty() || entry.type == QLatin1String("Application");
}

}  // namespace

QStringList applicationFolders()
{
    QStringList folders;
    const QString home = QDir::homePath();
    // The user's folder goes first and so overrides the system folders.
    folders << envOr("XDG_DATA_HOME", home + "/.local/share") + "/applications";
    const QString dirs = envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &dir : dirs.split(':', Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(dir))
            continue;  // relative entries are invalid and would depend on the current folder
        // Cleaned before the comparison, so "/usr/share/" and "/usr/share" count as one folder.
        const QString folder = QDir::cleanPath(dir) + "/applications";
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

std::vector<InstalledEntry> installedDesktopEntries()
{
    std::map<QString, std::optional<InstalledEntry>> byId;  // nullopt: hidden by an earlier folder
    for (const QString &folder : applicationFolders()) {
        const QDir base(folder);
        if (!base.exists())
            continue;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        int seen = 0;
        while (it.hasNext() && seen++ < kMaxFilesPerFolder) {
            const QString filePath = it.next();
            QString id = base.relativeFilePath(filePath);
            // kde/app.desktop gets the id kde-app.desktop, the same as a file of that name at the
            // top; whichever is met first wins.
            id.replace('/', '-');
            if (byId.count(id))
                continue;
            std::optional<DesktopEntry> entry = readDesktopEntry(filePath);
            // A file that cannot be parsed also holds its id, so an entry in a later folder does
            // not take its place.
            if (!entry || entry->hidden) {
                byId[id] = std::nullopt;
                continue;
            }
            byId[id] = InstalledEntry{id, filePath, *entry};
        }
    }
    std::vector<InstalledEntry> entries;
    // isInstalled is tested only here, so an entry whose TryExec is not found still masks the same
    // id in later folders. The map hands the entries out ordered by id.
    for (auto &[id, entry] : byId)
        if (entry && entry->entry.isInstalled())
            entries.push_back(std::move(*entry));
    return entries;
}

std::vector<InstalledEntry> desktopEntriesInCategory(const QString &category)
{
    std::vector<InstalledEntry> result;
    for (InstalledEntry &e : installedDesktopEntries()) {
        // installedDesktopEntries keeps NoDisplay entries and those meant for other desktops, so
        // they are removed here.
        if (!isApplication(e.entry) || e.entry.noDisplay || !e.entry.isShownInCurrentDesktop())
            continue;
        if (e.entry.categories.contains(category))
            result.push_back(std::move(e));
    }
    return result;
}

// A path is made absolute without a test that it exists, and links are left alone; a bare name
// gives an empty string when it is not on PATH.
QString resolveProgramPath(const QString &program)
{
    if (program.isEmpty())
        return {};
    if (program.contains('/'))
        return QDir::cleanPath(QFileInfo(program).absoluteFilePath());
    return QStandardPaths::findExecutable(program);
}

std::optional<InstalledEntry> desktopEntryForProgram(const QString &program)
{
    const QString wanted = resolveProgramPath(program);
    if (wanted.isEmpty())
        return std::nullopt;
    // Empty when the file does not exist; the isEmpty test in the loop keeps two missing files
    // from matching each other.
    const QString wantedCanonical = QFileInfo(wanted).canonicalFilePath();
    // An exact path wins over a match through symbolic links (multi-call binaries), and an
    // entry that runs the program plainly over one that opens a part of it (settings panels).
    std::optional<InstalledEntry> best;
    int bestRank = INT_MAX;
    for (InstalledEntry &e : installedDesktopEntries()) {
        if (!isApplication(e.entry))
            continue;
        QStringList command = e.entry.command();
        // "env NAME=value program ...": the program is the one env starts.
        if (!command.isEmpty() && QFileInfo(command.first()).fileName() == QLatin1String("env")) {
            command.removeFirst();
            while (!command.isEmpty()
                   && (command.first().contains('=') || command.first().startsWith('-'))) {
                // For env -u LANG A=b app, -u takes LANG along, A=b goes next and app is left.
                const QString option = command.takeFirst();
                if ((option == QLatin1String("-u") || option == QLatin1String("-C"))
                    && !command.isEmpty())
                    command.removeFirst();  // their value
            }
        }
        if (command.isEmpty())
            continue;
        const QString runs = resolveProgramPath(command.first());
        if (runs.isEmpty())
            continue;
        int rank = INT_MAX;
        if (runs == wanted)
            rank = 0;
        else if (!wantedCanonical.isEmpty() && QFileInfo(runs).canonicalFilePath() == wantedCanonical)
            rank = 1 << 20;
        else
            continue;
        // Extra arguments are counted up to 1000, far below the 1048576 of a link match, so any
        // exact match beats any link match. "app %U" adds 0 because field codes are gone, "app
        // --setup" adds 1.
        rank += int(std::min<qsizetype>(command.size() - 1, 1000));
        // Strictly less, so on a tie the entry with the smaller id stays.
        if (rank < bestRank) {
            bestRank = rank;
            best = std::move(e);
        }
    }
    return best;
}

}  // namespace platform

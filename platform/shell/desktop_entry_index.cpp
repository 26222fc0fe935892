#include "platform/shell/desktop_entry_index.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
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
    folders << envOr("XDG_DATA_HOME", home + "/.local/share") + "/applications";
    const QString dirs = envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &dir : dirs.split(':', Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(dir))
            continue;  // relative entries are invalid and would depend on the current folder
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
            id.replace('/', '-');
            if (byId.count(id))
                continue;
            std::optional<DesktopEntry> entry = readDesktopEntry(filePath);
            if (!entry || entry->hidden) {
                byId[id] = std::nullopt;
                continue;
            }
            byId[id] = InstalledEntry{id, filePath, *entry};
        }
    }
    std::vector<InstalledEntry> entries;
    for (auto &[id, entry] : byId)
        if (entry && entry->entry.isInstalled())
            entries.push_back(std::move(*entry));
    return entries;
}

std::vector<InstalledEntry> desktopEntriesInCategory(const QString &category)
{
    std::vector<InstalledEntry> result;
    for (InstalledEntry &e : installedDesktopEntries()) {
        if (!isApplication(e.entry) || e.entry.noDisplay || !e.entry.isShownInCurrentDesktop())
            continue;
        if (e.entry.categories.contains(category))
            result.push_back(std::move(e));
    }
    return result;
}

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
    const QString wantedCanonical = QFileInfo(wanted).canonicalFilePath();
    std::vector<InstalledEntry> entries = installedDesktopEntries();
    // An exact path match wins over one through symbolic links (multi-call binaries).
    std::optional<InstalledEntry> viaLinks;
    for (InstalledEntry &e : entries) {
        if (!isApplication(e.entry))
            continue;
        const QString runs = resolveProgramPath(e.entry.program());
        if (runs.isEmpty())
            continue;
        if (runs == wanted)
            return std::move(e);
        if (!viaLinks && !wantedCanonical.isEmpty()
            && QFileInfo(runs).canonicalFilePath() == wantedCanonical)
            viaLinks = e;
    }
    if (viaLinks)
        return viaLinks;
    return std::nullopt;
}

}  // namespace platform

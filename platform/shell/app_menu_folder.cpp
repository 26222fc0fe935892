/*
 * Turns a folder name into files that the desktop menu reads, and finds those files again later.
 * The name is the one input: its id gives the paths and the category, so nothing is held in memory
 * between calls. createAppMenuFolder has to succeed first, because addAppMenuItem refuses a folder
 * whose two files are not both there. Items are tied to the folder by their category, and the
 * number in their file name gives the order in which appMenuFolderEntries returns them.
 */
#include "platform/shell/app_menu_folder.h"

#include "platform/shell/desktop_entry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <climits>

namespace platform {

namespace {

// A relative value counts as unset, so XDG_DATA_HOME=data gives the fallback and the result does
// not depend on the current folder.
QString envOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() || QDir::isRelativePath(value) ? fallback : value;
}

QString dataHome()
{
    return envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString configHome()
{
    return envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

// The base name has to stay equal to the Directory value that createAppMenuFolder puts in the menu
// file.
QString directoryFile(const QString &name)
{
    return dataHome() + QStringLiteral("/desktop-directories/") + appMenuFolderId(name)
           + QStringLiteral(".directory");
}

QString menuFile(const QString &name)
{
    return configHome() + QStringLiteral("/menus/applications-merged/") + appMenuFolderId(name)
           + QStringLiteral(".menu");
}

QString applicationsFolder()
{
    return dataHome() + QStringLiteral("/applications");
}

// QSaveFile collects the bytes in a temporary file and puts it in place at commit, so a reader
// finds the old file or the complete new one. On an early return the temporary file is dropped and
// the target stays as it was.
bool writeFile(const QString &path, const QByteArray &contents, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error)
            *error = QFileInfo(path).path() + QStringLiteral(": cannot be made");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

const QString kIconIndexKey = QStringLiteral("X-QorDock-IconIndex");

}  // namespace

// "My Tools!" becomes "my-tools-", loses its last dash and ends as "qordock-my-tools-" plus 8 hash
// digits. A name without ASCII letters or digits has an empty stem and gives "qordock-" plus the
// hash.
QString appMenuFolderId(const QString &name)
{
    QString stem;
    for (QChar c : name.toLower()) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (plain)
            stem += c;
        else if (!stem.isEmpty() && !stem.endsWith(QLatin1Char('-')))
            stem += QLatin1Char('-');
        if (stem.size() >= 32)
            break;
    }
    while (stem.endsWith(QLatin1Char('-')))
        stem.chop(1);
    // The hash is taken from the name as given, not from the lowercased stem: "Tools" and "tools"
    // share a stem but get different ids.
    const QByteArray hash =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("qordock-") + (stem.isEmpty() ? QString() : stem + QLatin1Char('-'))
           + QString::fromLatin1(hash);
}

QString appMenuFolderCategory(const QString &name)
{
    // 8 is the length of "qordock-": the id "qordock-tools-1a2b3c4d" gives
    // "X-QorDock-tools-1a2b3c4d".
    return QStringLiteral("X-QorDock-") + appMenuFolderId(name).mid(8);
}

QString escapeDesktopValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Without the doubling, the text C:\new would come back from unescapeDesktopValue with a
        // line break in place of \n.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QLatin1String("\\s");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        else
            out += c;
    }
    return out;
}

// The result still needs escapeDesktopValue before it goes into a file. The word a b$ becomes "a
// b\$" here and "a b\\$" in the file; reading undoes the two layers in reverse order.
QString desktopExecLine(const QStringList &command)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList words;
    for (QString word : command) {
        word.replace(QLatin1Char('%'), QLatin1String("%%"));
        // An empty word must be quoted, since a bare one would vanish when the words are joined
        // with spaces.
        const bool plain = !word.isEmpty()
                           && std::none_of(word.begin(), word.end(),
                                           [](QChar c) { return reserved.contains(c) || c.unicode() < 0x20; });
        if (plain) {
            words << word;
            continue;
        }
        QString quoted;
        for (QChar c : word) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        words << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return words.join(QLatin1Char(' '));
}

bool createAppMenuFolder(const QString &name, QString *error)
{
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("no name");
        return false;
    }
    const QString id = appMenuFolderId(name);
    const QByteArray directory = (QStringLiteral("[Desktop Entry]\nType=Directory\nName=")
                                  + escapeDesktopValue(name)
                                  + QStringLiteral("\nIcon=folder\n"))
                                     .toUtf8();
    // The id and the category are made of letters, digits and dashes: nothing to escape.
    const QByteArray menu =
        QStringLiteral("<Menu>\n"
                       "  <Name>Applications</Name>\n"
                       "  <Menu>\n"
                       "    <Name>%1</Name>\n"
                       "    <Directory>%1.directory</Directory>\n"
                       "    <Include>\n"
                       "      <Category>%2</Category>\n"
                       "    </Include>\n"
                       "  </Menu>\n"
                       "</Menu>\n")
            .arg(id, appMenuFolderCategory(name))
            .toUtf8();
    // Each file is written only when it is missing, so calling again after a failure completes a
    // half-made folder. Until both are there appMenuFolderExists stays false.
    if (!QFileInfo::exists(directoryFile(name)) && !writeFile(directoryFile(name), directory, error))
        return false;
    if (!QFileInfo::exists(menuFile(name)) && !writeFile(menuFile(name), menu, error))
        return false;
    return true;
}

bool appMenuFolderExists(const QString &name)
{
    return !name.isEmpty() && QFileInfo::exists(directoryFile(name))
           && QFileInfo::exists(menuFile(name));
}

QStringList appMenuFolderNames()
{
    QStringList names;
    const QDir folder(dataHome() + QStringLiteral("/desktop-directories"));
    const QStringList files = folder.entryList({QStringLiteral("qordock-*.directory")}, QDir::Files);
    for (const QString &file : files) {
        const std::optional<DesktopEntry> entry = readDesktopEntry(folder.filePath(file));
        // Only a file that is where its own name puts it is ours.
        if (entry && !entry->name.isEmpty() && appMenuFolderId(entry->name) + ".directory" == file
            && appMenuFolderExists(entry->name))
            names << entry->name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool addAppMenuItem(const QString &folderName, const AppMenuItem &item, QString *error)
{
    if (!appMenuFolderExists(folderName) || item.command.isEmpty() || item.command.first().isEmpty()) {
        if (error)
            *error = QStringLiteral("no such folder or no program");
        return false;
    }
    const QString prefix = appMenuFolderId(folderName) + QLatin1Char('-');
    const QDir folder(applicationsFolder());
    int next = 1;
    // The new number is one above the highest in use, and gaps are not filled. For "007.desktop"
    // after the prefix, chopping the 8 characters of ".desktop" leaves "007", so next becomes 8; a
    // rest that is not a number is ignored.
    for (const QString &file : folder.entryList({prefix + QStringLiteral("*.desktop")}, QDir::Files)) {
        bool ok = false;
        const int number = file.mid(prefix.size()).chopped(8).toInt(&ok);
        if (ok)
            next = std::max(next, number + 1);
    }
    // Exec gets two layers, word quoting and then string escapes. TryExec is a single plain
    // string, so its program is neither quoted nor has its % doubled.
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=")
                   + escapeDesktopValue(item.name) + QStringLiteral("\nExec=")
                   + escapeDesktopValue(desktopExecLine(item.command)) + QLatin1Char('\n')
                   // The menu leaves the entry out while its program is not installed.
                   + QStringLiteral("TryExec=") + escapeDesktopValue(item.command.first())
                   + QLatin1Char('\n');
    if (!item.directory.isEmpty())
        text += QStringLiteral("Path=") + escapeDesktopValue(item.directory) + QLatin1Char('\n');
    if (!item.icon.isEmpty())
        text += QStringLiteral("Icon=") + escapeDesktopValue(item.icon) + QLatin1Char('\n');
    // 0 is left out because appMenuIconIndex returns 0 for a missing key anyway.
    if (item.iconIndex != 0)
        text += kIconIndexKey + QLatin1Char('=') + QString::number(item.iconIndex) + QLatin1Char('\n');
    text += QStringLiteral("Categories=") + appMenuFolderCategory(folderName) + QStringLiteral(";\n");
    const QString path = applicationsFolder() + QLatin1Char('/') + prefix
                         + QString::asprintf("%03d", next) + QStringLiteral(".desktop");
    return writeFile(path, text.toUtf8(), error);
}

std::vector<InstalledEntry> appMenuFolderEntries(const QString &folderName)
{
    std::vector<InstalledEntry> entries;
    const QString category = appMenuFolderCategory(folderName);
    const QString prefix = appMenuFolderId(folderName) + QLatin1Char('-');
    // installedDesktopEntries has already dropped hidden entries and those whose TryExec is not
    // found, so an item can be on disk and still be absent here.
    for (InstalledEntry &e : installedDesktopEntries())
        if (e.entry.categories.contains(category))
            entries.push_back(std::move(e));
    // Ours in the order they were added (their numbers), then any other entry of the category.
    auto number = [&prefix](const InstalledEntry &e) {
        bool ok = false;
        const int n = e.id.startsWith(prefix) ? e.id.mid(prefix.size()).chopped(8).toInt(&ok) : 0;
        return ok ? n : INT_MAX;
    };
    // Stable, so entries without a number keep the id order of installedDesktopEntries.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const InstalledEntry &a, const InstalledEntry &b) { return number(a) < number(b); });
    return entries;
}

int appMenuIconIndex(const QString &desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.read(kDesktopEntryMaxFileSize);
    const QByteArray key = kIconIndexKey.toUtf8() + '=';
    // DesktopEntry has no field for this key, so the raw lines are searched. The = in the key
    // stops a longer key from matching, the first match decides, and toInt turns a malformed
    // number into 0.
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toInt();
    return 0;
}

}  // namespace platform

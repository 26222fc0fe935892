/*
 * Reads a desktop entry into the flat form of a shortcut, with the arguments both as a list and as
 * one quoted text. The text is made by quoting each word and joining with spaces, so splitting it
 * by shell rules gives the list again.
 */
#include "platform/shell/shortcut.h"

#include "platform/shell/desktop_entry.h"
#include "platform/shell/desktop_entry_index.h"

#include <QFileInfo>

namespace platform {

bool isShortcutPath(const QString &path)
{
    return path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

// For example, it's becomes 'it'\''s': the quote is closed, an escaped one added, and the quoting
// reopened. An empty word becomes '' because it would vanish on splitting.
QString shellQuote(const QString &word)
{
    if (word.isEmpty())
        return QStringLiteral("''");
    bool plain = true;
    for (QChar c : word) {
        const bool safe = c.isLetterOrNumber() || QStringLiteral("_@%+=:,./-").contains(c);
        // The limit of 128 makes letters such as é count as not plain, so they are quoted.
        plain = plain && safe && c.unicode() < 128;
    }
    if (plain)
        return word;
    QString quoted = word;
    quoted.replace('\'', QLatin1String("'\\''"));
    return '\'' + quoted + '\'';
}

std::optional<Shortcut> readShortcut(const QString &path)
{
    const std::optional<DesktopEntry> entry = readDesktopEntry(path);
    if (!entry)
        return std::nullopt;
    Shortcut s;
    s.workingDirectory = entry->path;
    s.icon = entry->icon;
    s.name = entry->name.isEmpty() ? QFileInfo(path).completeBaseName() : entry->name;
    s.terminal = entry->terminal;
    if (entry->type == QLatin1String("Link")) {
        s.target = entry->url;
        return s;
    }
    const QStringList command = entry->command();
    if (!command.isEmpty()) {
        // A command with a slash is kept as written, and so is a bare name that PATH lacks.
        const QString found = command.first().contains('/') ? QString()
                                                            : resolveProgramPath(command.first());
        s.target = found.isEmpty() ? command.first() : found;
        s.argumentList = command.mid(1);
        QStringList quoted;
        for (const QString &a : s.argumentList)
            quoted << shellQuote(a);
        s.arguments = quoted.join(' ');
    }
    return s;
}

}  // namespace platform

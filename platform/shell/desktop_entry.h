#pragma once
// A freedesktop desktop entry (.desktop file): the keys of its [Desktop Entry] group that the
// bar uses. Reading is bounded (file size, line length, line count); malformed lines and other
// groups are skipped. A file without a [Desktop Entry] group is not an entry.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct DesktopEntry {
    QString type;          // "Application", "Link", "Directory"
    QString name;          // Name, or the Name[xx] of the reader's locale
    QString genericName;   // likewise localised
    QString comment;       // likewise localised
    QString exec;          // the raw Exec value (string escapes undone)
    QString tryExec;
    QString path;          // working directory
    QString icon;
    QString url;           // Type=Link
    QStringList categories;
    QStringList onlyShowIn;
    QStringList notShowIn;
    bool noDisplay = false;
    bool hidden = false;
    bool terminal = false;

    // Exec split into program and arguments by the desktop-entry quoting rules, field codes
    // removed; empty when Exec is missing or malformed.
    QStringList command() const;
    QString program() const;       // command()[0] or empty
    QStringList arguments() const; // command() without the program

    // Not Hidden and, when TryExec is given, TryExec names an executable (on PATH or absolute).
    bool isInstalled() const;
    // The rules of OnlyShowIn and NotShowIn against $XDG_CURRENT_DESKTOP (colon separated).
    bool isShownInCurrentDesktop() const;
};

// Largest file read; anything beyond it is ignored.
constexpr qsizetype kDesktopEntryMaxFileSize = 256 * 1024;
constexpr qsizetype kDesktopEntryMaxLineLength = 8 * 1024;

// The locale names tried for Name[xx], most specific first, from a POSIX locale such as
// "de_CH.UTF-8@euro": de_CH@euro, de_CH, de@euro, de. Empty for "C" and "POSIX".
QStringList desktopEntryLocaleKeys(const QString &posixLocale);
// $LC_ALL, else $LC_MESSAGES, else $LANG.
QString currentMessagesLocale();

std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &text, const QString &posixLocale);
std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &text);  // current locale
std::optional<DesktopEntry> readDesktopEntry(const QString &filePath);

// Splits an Exec value (string escapes already undone) into words: double quotes group, and
// inside them a backslash escapes " ` $ and \. Field codes (%f %F %u %U %d %D %n %N %i %c %k
// %v %m) are removed, a word that was only a field code is dropped, and %% becomes %.
// nullopt for an unterminated quote.
std::optional<QStringList> splitDesktopExec(const QString &exec);

// Undoes the string escapes \s \n \t \r \\ of a desktop-entry value.
QString unescapeDesktopValue(const QString &value);

}  // namespace platform

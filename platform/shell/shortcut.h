#pragma once
// Shortcuts are desktop entries: a ".desktop" (or ".DESKTOP") file gives the program it runs,
// its working directory, icon, name and arguments.
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct Shortcut {
    QString target;            // the program (its PATH lookup when found), or a Link's URL
    QString workingDirectory;  // Path
    QString icon;              // Icon: a theme icon name or a file
    QString name;              // Name, localised; the file's base name when the entry has none
    QStringList argumentList;  // Exec's arguments without field codes
    QString arguments;         // the same, quoted so that POSIX shell splitting gives them back
    bool terminal = false;
};

// True for names ending in ".desktop" in any letter case.
bool isShortcutPath(const QString &path);

// nullopt when the file cannot be read or is no desktop entry.
std::optional<Shortcut> readShortcut(const QString &path);

// Quotes one word for POSIX shell splitting: unchanged when it needs no quotes, else in single
// quotes with each ' written as '\''.
QString shellQuote(const QString &word);

}  // namespace platform

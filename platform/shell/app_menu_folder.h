#pragma once
// Folders of the desktop's application menu made by the bar: a folder is a .directory file in
// $XDG_DATA_HOME/desktop-directories, a merged menu file in
// $XDG_CONFIG_HOME/menus/applications-merged that puts every entry of the folder's category in
// it, and one desktop entry per item in $XDG_DATA_HOME/applications. Everything written is
// escaped as the Desktop Entry format asks, so no name or argument can add keys or arguments.
#include "platform/shell/desktop_entry_index.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

struct AppMenuItem {
    QString name;
    QStringList command;   // the program and its arguments
    QString directory;
    QString icon;          // a file or a theme icon name
    int iconIndex = 0;
};

// The folder's file name stem ("qordock-tools-1a2b3c4d"): letters and digits of the name and a
// hash of it, so that any name gives a safe and distinct file name.
QString appMenuFolderId(const QString &name);
// The category that puts an entry into the folder.
QString appMenuFolderCategory(const QString &name);

// Makes the folder (keeping one that exists); false with the reason in *error.
bool createAppMenuFolder(const QString &name, QString *error = nullptr);
bool appMenuFolderExists(const QString &name);
// The names of the folders made so far, ordered by name.
QStringList appMenuFolderNames();
// Adds an entry to an existing folder; false when the folder does not exist or the entry cannot
// be written. The entry's TryExec is its program, so the menu shows it only while the program
// is installed.
bool addAppMenuItem(const QString &folderName, const AppMenuItem &item, QString *error = nullptr);
// The folder's entries in the order they were added.
std::vector<InstalledEntry> appMenuFolderEntries(const QString &folderName);
// The icon index stored with an entry written by addAppMenuItem (0 for any other entry).
int appMenuIconIndex(const QString &desktopFile);

// A value of a desktop entry with the string escapes (\\ \n \t \r, \s for a leading space);
// other control characters are dropped.
QString escapeDesktopValue(const QString &value);
// An Exec value (before the string escapes) that runs exactly these words: each word that
// needs it is quoted, and % is doubled.
QString desktopExecLine(const QStringList &command);

}  // namespace platform

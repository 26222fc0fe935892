#pragma once
// The installed desktop entries: the applications folders of $XDG_DATA_HOME (default
// ~/.local/share) and then of each $XDG_DATA_DIRS folder (default /usr/local/share:/usr/share).
// An entry is known by its desktop-file id (its path below applications/ with "/" turned into
// "-"); the first folder that has an id wins, and a Hidden entry there hides the id entirely.
// The folders are read afresh by each call.
#include "platform/shell/desktop_entry.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

struct InstalledEntry {
    QString id;        // "org.gnome.Calculator.desktop"
    QString filePath;  // absolute path of the .desktop file
    DesktopEntry entry;
};

// The applications folders in search order.
QStringList applicationFolders();

// Every installed entry (Hidden ones and those whose TryExec is missing left out), ordered by id.
std::vector<InstalledEntry> installedDesktopEntries();

// Applications in the given category (for example "Calculator", "TextEditor", "Settings")
// that are meant to be shown on this desktop (not NoDisplay, OnlyShowIn/NotShowIn honoured).
std::vector<InstalledEntry> desktopEntriesInCategory(const QString &category);

// The application entry whose Exec runs `program`: an absolute path is compared with the
// entry's program as found on PATH (and after resolving symbolic links); a bare name is first
// looked up on PATH. NoDisplay entries count, so helpers with a menu-less entry are found too.
std::optional<InstalledEntry> desktopEntryForProgram(const QString &program);

// An absolute program path: `program` itself when it contains "/", else its PATH lookup
// (empty when it is not found).
QString resolveProgramPath(const QString &program);

}  // namespace platform

/*
 * Turns the program into a path and lets the file's first two bytes decide where its description
 * comes from.
 */
#include "platform/shell/file_description.h"

#include "platform/shell/desktop_entry_index.h"
#include "platform/shell/version_info.h"

#include <QFile>

namespace platform {

namespace {

bool startsWithMz(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(2) == "MZ";
}

}  // namespace

QString fileDescription(const QString &program)
{
    const QString path = resolveProgramPath(program);
    if (path.isEmpty())
        return {};
    // An "MZ" file is settled here: when it yields no description, the desktop entries are not
    // tried.
    if (startsWithMz(path))
        return peFileDescription(path);
    if (const std::optional<InstalledEntry> e = desktopEntryForProgram(path))
        return e->entry.name;
    return {};
}

}  // namespace platform

/*
 * Tells directly startable paths from those opened by association, and expands environment
 * references.
 */
#include "items/item_paths.h"

#include "platform/shell/environment_strings.h"
#include "platform/shell/paths.h"

int IsLaunchable(const QString &path)
{
    const QString upper = path.toUpper();
    // The text may match anywhere, so "setup.exe /s" with its argument counts too.
    for (const char *ext : {".EXE", ".PIF", ".COM"})
        if (upper.contains(QLatin1String(ext)))
            return 1;
    for (const char *ext : {".BAT", ".CMD", ".LNK", ".DESKTOP"})
        if (upper.contains(QLatin1String(ext)))
            return 1;
    if (!upper.contains(QLatin1Char('.')))
        return 1;
    // Reached only by names with a dot but none of these extensions.
    return platform::isExecutableFile(path) ? 1 : 0;
}

const QString &ExpandPath(const QString &path)
{
    static QString buffer;
    buffer = path.contains(QLatin1Char('%')) ? platform::expandEnvironmentStrings(path) : path;
    return buffer;
}

/*
 * Builds the main-bar item for a drive, completing network roots first.
 */
#include "items/drive_item_factory.h"

#include "app/app_state.h"
#include "items/bar_item.h"

BarItem *makeDriveItem(const QString &path, BYTE group, BOOL showAlways, const QString &name,
                       const AppHotKey *hotKey)
{
    QString commandLine = path;
    // \\host\share becomes \\host\share\, while C: and paths that already end in a backslash stay
    // as given.
    if (path.size() > 2 && path.startsWith(QLatin1String("\\\\")) && !path.endsWith(QLatin1Char('\\')))
        commandLine += QLatin1Char('\\');
    return new BarItem(appState ? appState->barWindow : nullptr, QStringLiteral("QORDRIVE"),
                       QString(), commandLine, QString(), 0, name, 1, group, 0, showAlways, 0, 1,
                       -1, hotKey, 0, 0, 0x20);
}

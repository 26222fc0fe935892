#pragma once
// Icons of the freedesktop icon theme by name ("folder", "text-x-generic"), looked up through
// Qt's theme loader in the icons folders of $XDG_DATA_HOME and $XDG_DATA_DIRS (read afresh by
// each call, so a changed environment is seen) and ~/.icons; the theme is the desktop's own
// when Qt knows one, else Adwaita where installed, else hicolor; unthemed pictures come from
// the pixmaps folders. Pictures are made on the user-interface thread only.
#include "platform/shell/icon.h"

#include <QString>
#include <QStringList>

namespace platform {

QStringList iconThemeSearchPaths();

// The theme icon at the sizes the bar draws (16, 24, 32, 48); null when the theme has no
// icon of that name, the name is empty, or no application object exists.
Icon themeIcon(const QString &name);

}  // namespace platform

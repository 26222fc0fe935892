#pragma once
// Where the hives live. XDG variables that are unset, empty or not absolute paths are ignored,
// as the base-directory rules say.
#include <QString>

namespace platform {

// $XDG_CONFIG_HOME/qordock/registry.db, or ~/.config/qordock/registry.db.
QString userHiveLocation();
// qordock/<fileName> in the first folder of $XDG_CONFIG_DIRS (default /etc/xdg) that has that
// file; empty when none has it.
QString readOnlyHiveLocation(const QString &fileName);

}  // namespace platform

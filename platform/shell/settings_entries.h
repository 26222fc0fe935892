#pragma once
// The desktop's settings: the installed applications in the "Settings" category that are shown
// on this desktop, except those whose name contains "Printers" or "Fonts" (those have items of
// their own). Ordered by name.
#include <QString>
#include <vector>

namespace platform {

struct SettingsEntry {
    QString name;
    QString icon;       // the entry's Icon: a theme name or a file
    QString entryPath;  // the .desktop file, which CONTROL.EXE opens when given it
};

std::vector<SettingsEntry> settingsEntries();

}  // namespace platform

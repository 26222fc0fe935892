/*
 * Builds a new list on each call: takes the index's entries of one category, drops the unnamed
 * ones and two name groups, and sorts the rest by locale.
 */
#include "platform/shell/settings_entries.h"

#include "platform/shell/desktop_entry_index.h"

#include <algorithm>

namespace platform {

std::vector<SettingsEntry> settingsEntries()
{
    std::vector<SettingsEntry> out;
    for (const InstalledEntry &e : desktopEntriesInCategory(QStringLiteral("Settings"))) {
        const QString &name = e.entry.name;
        if (name.isEmpty() || name.contains(QLatin1String("Printers"))
            || name.contains(QLatin1String("Fonts")))
            continue;
        out.push_back({name, e.entry.icon, e.filePath});
    }
    // Stable, so names that compare equal keep the index's order.
    std::stable_sort(out.begin(), out.end(), [](const SettingsEntry &a, const SettingsEntry &b) {
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return out;
}

}  // namespace platform

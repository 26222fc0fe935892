#pragma once
// Export and import of the user's settings key, HKEY_CURRENT_USER\Software\QOR Applications by
// Corvalen\QorDock with all its subkeys, in the REGEDIT4 text form (regedit4_document.h).
//
// Export writes the file whole or not at all. Import checks the entire file first: a malformed
// line, or a key outside the settings key, imports nothing and the error says "line N: ...".
// A good file is merged in as one transaction, as a registry editor does: its keys are created,
// its values set, and nothing already stored is deleted.
#include <QString>

namespace platform {

extern const char *const kSettingsKeyPath;   // below HKEY_CURRENT_USER

bool exportUserSettings(const QString &file, QString *error);
bool importUserSettings(const QString &file, QString *error);

}  // namespace platform

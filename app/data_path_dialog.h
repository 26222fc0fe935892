#pragma once
// Asks once where the per-user data files (notes, icon cache) live: dialog 1219 with edit 1372.
// OK stores the text in dataPath, ending in "/"; any other way out leaves dataPath empty.
#include "platform/ui/dialog.h"

#include <QString>

class DataPathDialog : public platform::Dialog {
public:
    explicit DataPathDialog(platform::Window *owner = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // What the edit starts with: with HOMEDRIVE or HOMEPATH set, the two joined and upper-cased
    // when that names a DEFAULT folder, else nothing; with neither set, the user's data folder
    // $XDG_DATA_HOME/qordock/.
    static QString initialText();
    // The user's data folder offered when the Windows home variables are absent.
    static QString userDataFolder();

private:
    QString offered_;
};

#pragma once
// "Choose A Drive" (dialog 1504): the drives as "[-c-]" lines; a double click is OK.
#include "platform/ui/dialog.h"

#include <QString>

class ChooseDriveDialog : public platform::Dialog {
public:
    explicit ChooseDriveDialog(platform::Window *parent);

    // The line chosen with OK ("[-d-]"); empty when none was selected.
    QString chosen() const { return chosen_; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    QString chosen_;
};

// Runs the dialog over parent: the chosen drive's letter in upper case ("D"), or empty when
// the user cancelled or chose nothing.
QString ChooseADrive(platform::Window *parent);
// The drive letter of a list entry in upper case: its third character, for entries longer than
// three characters; empty otherwise.
QString driveLetterOfEntry(const QString &entry);

#pragma once
// Copy To / Move To (dialog 1224): puts the current item into the group chosen from a list of
// the main bar's groups, as an unlinked copy or by moving it there.
#include "platform/ui/dialog.h"

#include <QString>

class CopyMoveDialog : public platform::Dialog {
public:
    // mode 0 copies, 1 moves AppState's currentItem.
    CopyMoveDialog(platform::Window *owner, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // One list line: the name, a run of spaces that pushes the number out of sight, the number.
    static QString lineFor(const QString &name, int group);
    // The group number at the end of a line (its last four characters).
    static int groupOfLine(const QString &line);

private:
    int mode_;
};

#pragma once
// Copy To / Move To (dialog 1224): puts the current item into the group chosen from a list of
// the main bar's groups, as an unlinked copy or by moving it there.
#include "platform/ui/dialog.h"


class CopyMoveDialog : public platform::Dialog {
public:
    // mode 0 copies, 1 moves AppState's currentItem.
    CopyMoveDialog(platform::Window *owner, int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int mode_;
};

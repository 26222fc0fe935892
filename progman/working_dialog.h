#pragma once
// "Working..." (1503): shown, modeless and topmost, while a group is imported. It deletes
// itself when its window is destroyed; WM_CLOSE destroys it.
#include "platform/ui/dialog.h"

class WorkingDialog : public platform::Dialog {
public:
    WorkingDialog();
    // Null when the dialog could not be made.
    static WorkingDialog *show();

    void OnClose() override;
    void OnCancel() override;
    void PostNcDestroy() override;
};

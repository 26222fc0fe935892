#pragma once
// The run tool's dialog (1222): a command typed or chosen with "&Browse", the history of
// earlier commands in combo box 1342. "&Run" hands the text to the run item's TheApp and puts
// it at the top of the history.
#include "platform/ui/dialog.h"

class BarItem;

class RunToolDialog : public platform::Dialog {
public:
    RunToolDialog(platform::Window *owner, BarItem *runItem);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnBrowse();

    // The filter of "&Browse" in description and pattern pairs.
    static QString browseFilter();

private:
    BarItem *runItem_;
};

#pragma once
// The Resource Tracker: the free resources and free memory at the last reset beside their
// values now, for the resource tool that opened it. "&Reset" makes now the new baseline.
#include "platform/ui/dialog.h"

class ResourceWindow;

class ResourceTrackerDialog : public platform::Dialog {
public:
    explicit ResourceTrackerDialog(ResourceWindow *tool);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    static constexpr int kResetId = 1319;

private:
    // The companion's answer into the three values of one column, when it can be asked.
    bool queryInto(int &system, int &user, int &gdi);
    void showResources();
    void showMemory();
    void reset();

    ResourceWindow *tool_;
};

#pragma once
// "Program Manager Import" (1502): Program Manager's groups and the items of the selected one;
// a whole group becomes a new bar group, single items go into the bar's current group. The
// dialog holds one DDE instance and conversation for its whole life.
#include "platform/ipc/dde_client.h"
#include "platform/ui/dialog.h"

#include <QString>

class ProgmanImportDialog : public platform::Dialog {
public:
    ProgmanImportDialog();
    ~ProgmanImportDialog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // -1: the selected group with all its items; an index of the item list: that item only.
    void importEntries(int index);

    static constexpr int kGroupList = 1376;
    static constexpr int kItemList = 1377;
    static constexpr int kImportGroup = 1378;
    static constexpr int kImportItem = 1379;
    static constexpr int kHelp = 3;
    static constexpr int kHelpContext = 150;

private:
    void fillGroupList();
    void fillItemList();
    void importEntry(const QString &entry, int group);

    DWORD instance = 0;
    platform::HSZ service = nullptr;
    platform::HSZ topic = nullptr;
    platform::HCONV conversation = nullptr;
    platform::HDDEDATA lastData = nullptr;
};

// The bar's command 40031.
void openProgmanImport();

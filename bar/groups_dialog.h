#pragma once
// The Groups dialog (1227): the main bar's groups in tab order, to reorder their tabs, hide or
// show them in the tab strip, and go to one.
#include "platform/ui/dialog.h"

#include <QString>

class BarItem;

class GroupsDialog : public platform::Dialog {
public:
    explicit GroupsDialog(platform::Window *owner);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Go To.
    void OnOK() override;

private:
    void OnSelChange();
    void MoveGroup(bool up);
    void ToggleShown();
    // The selected line's text; empty when no line is selected.
    QString selectedText() const;
    // The group item of the selected line on the main bar; null for the main group.
    BarItem *selectedGroupItem() const;
    void updateShowButton(const BarItem *groupItem);
};

#pragma once
// A new group on a bar: a group item standing for the next free group number, in the bar's
// current group.
#include <QString>

class BarItem;
class BarWindow;

// Null when the bar already uses the last group number (255) or the name is empty; asking the
// user for a name is the bar's own command.
BarItem *addNewGroup(BarWindow *bar, const QString &name);

// Shows the group on the bar (its current group from now on).
void switchGroup(BarWindow *bar, int group);

#pragma once
// The group lists of the Copy To / Move To and Groups dialogs: one line per group, the main
// group first, then the main bar's group items in array order.
#include <QString>

namespace platform {
class Control;
}

class BarWindow;

// The name, a run of spaces that pushes the number out of sight, the number.
QString groupListLine(const QString &name, int group, int spaces);
// The group number at the end of a line (its last four characters).
int groupOfListLine(const QString &line);
// Adds the lines of mainBar's groups to list.
void fillGroupList(platform::Control *list, const BarWindow *mainBar, int spaces);

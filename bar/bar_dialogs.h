#pragma once
// The dialogs and tool windows that the bar's commands open.
#include "platform/win_types.h"

#include <QString>

namespace platform {
class Window;
}

class BarItem;
class BarWindow;

void OpenAboutBox(BarWindow *bar);
void OpenAsciiChart(BarWindow *bar);
void OpenTipOfTheDay(BarWindow *bar);
void OpenDiskInformation(BarWindow *bar);
// The System Information dialog, modal over parent.
void OpenSystemInformation(platform::Window *parent);
void OpenGroupsDialog(BarWindow *bar);
// The Copy To (move false) or Move To dialog for item.
void OpenCopyMoveDialog(BarWindow *bar, BarItem *item, bool move);
void OpenPreferencesDialog(BarWindow *bar);
void OpenGroupImport(BarWindow *bar);
void ExportGroupOf(BarWindow *bar, BarItem *item);
// The popup bar of item's group (null: of the current item).
void OpenGroupPopup(BarWindow *bar, BarItem *item);
// The item properties dialog: IDOK when the user confirmed it, else IDCANCEL.
int EditItemProperties(BarItem *item);
// Closes every note window, their texts having been saved.
void CloseAllNotes();

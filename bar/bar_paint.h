#pragma once
// What a bar draws of its own: the background (button face or a tiled picture), the group tabs
// of the main bar, and the order in which the preferences tool and the items draw themselves.
#include "platform/win_types.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace platform {
class Bitmap;
class DeviceContext;
class Pen;
}  // namespace platform

class BarItem;
class BarWindow;

// One tab's outline (state 0 not selected, 1 selected) on the tab strip of the main bar, or with
// state 3 only the base line of a row that has no selected tab. A null group item is the main
// group. label is the size of the tab's text.
void DrawTab(platform::DeviceContext *dc, const SIZE *label, int end, int start,
             platform::Pen *shadowPen, BarItem *groupItem, int row, int state);

// The tab pass of the main bar's paint; fills TabEnds, TabGroups and TabRowOf.
void drawGroupTabs(BarWindow *bar, platform::DeviceContext &dc);

// Loads the background picture of the main bar (none when it cannot be read) and repaints.
void SetBackground(const QString &path);
void ClearBackground();
// Invalidates with erase every bar and the clock, memory and resource tool windows.
void RepaintAllBars();

// A Windows bitmap file as a bitmap, with its size; null when the file is missing, short,
// inconsistent or not a picture of a usable size.
platform::Bitmap *LoadBitmapFile(platform::DeviceContext *dc, const QString &path, int *width,
                                 int *height);
// The same for the bytes of such a file.
std::unique_ptr<platform::Bitmap> bitmapFromFileBytes(const QByteArray &bytes, int *width,
                                                      int *height);

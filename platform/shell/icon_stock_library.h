#pragma once
// The stock icon library that stands for the shell's "SHELL32.DLL": the program's ICON
// resources named "SHELL32-<index>". Icon indices are those of the shell's library (3 folder,
// 17 network, 35 settings, 44 computer ...); the library counts up to its highest index, and
// an index it has no picture for gives the folder icon, as the shell gives a default.
#include "platform/res/resource_script.h"
#include "platform/shell/icon.h"

#include <QString>

namespace platform {

// "SHELL32.DLL" in any case, bare or as the last part of a path.
bool isStockIconLibrary(const QString &file);

constexpr int kStockDocumentIcon = 0;
constexpr int kStockProgramIcon = 2;
constexpr int kStockFolderIcon = 3;

// Highest index + 1.
int stockIconCount();
int stockIconCount(const ResourceScript &script);
// Null only for a negative index (or a script without the folder icon).
Icon stockIcon(int index);
Icon stockIcon(const ResourceScript &script, int index);

}  // namespace platform

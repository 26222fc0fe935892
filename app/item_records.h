#pragma once
// The items of the main bar in the settings: one "APP%d" subkey per item, and the contents of
// the bar when no settings exist at all.
#include "platform/registry/registry.h"

// Writes every item of the main bar as APP0, APP1 ... below settingsKey; returns how many
// subkeys were written (stored by the caller as NumApps).
int saveItems(platform::HKEY settingsKey);
// Makes the items of APP0 .. APP(numApps - 1) on the main bar.
void loadItems(platform::HKEY settingsKey, int numApps);
// The default groups and items and the first-run options; sets firstRun.
void makeFirstRunContents();
// The folder of the first-run accessories for a Windows directory: its text before the first
// separator followed by "/Program Files/Accessories/".
QString accessoriesDirectory(const QString &windowsDirectory);

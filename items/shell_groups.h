#pragma once
// Groups and items filled from the desktop: its settings entries, the printers, and the
// computer, network and fonts folders.
class BarItem;

// A group "Settings" with one item per settings entry of the desktop (never those named
// "Printers" or "Fonts"); nothing when no group can be made.
void AddControlPanelGroup();
// A group "Printers" with one item per printer; nothing when no group can be made.
void AddPrintersGroup();
// One item on the main group: kind 13 the network, 14 the fonts folder, any other the computer.
BarItem *AddShellFolderItem(int kind);

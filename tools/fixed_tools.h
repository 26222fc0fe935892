#pragma once
// The three fixed tool windows of the main bar. Each call makes its tool as a child of the bar
// into its AppState pointer (clockTool, resourceTool, memoryTool), unless it exists already; a
// tool is switched off by sending its window WM_CLOSE.
class BarWindow;

void createClockTool(BarWindow *bar);
void createResourceTool(BarWindow *bar);
void createMemoryTool(BarWindow *bar);

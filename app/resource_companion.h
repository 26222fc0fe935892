#pragma once
// The bar's side of the resource companion (miniqor): its window is found by the class name
// "MINIQOR" among the windows of this user's processes.

// Sends WM_CLOSE to the companion's window when one is running.
void closeCompanionWindow();

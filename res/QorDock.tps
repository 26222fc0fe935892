; QorDock tips of the day.
; One tip per line.  Lines that begin with a semicolon, a space or a tab, and empty lines,
; are skipped; the tips are shown in order and start again after the last one.

Press Alt+Ctrl+R anywhere to bring QorDock to the front.  You can choose another key on the HotKey page of Preferences.
Drag a program, a document, a shortcut or a whole folder from the file manager onto the bar to add it.  A folder becomes a group holding its contents.
Drop files onto an item to open them with that item's program.  Documents dropped on the Print tool are printed.
Hold Ctrl while you drop a picture file on the bar to make it the background of every bar.  "Clear Background" in the bar menu removes it again.
Drag an item onto another item to move it to that place.  Hold Shift while you release it to put a copy there instead.
Drop an item onto a group tab to move it into that group, or hold Shift to copy it there.
Double-click an empty spot of the bar while holding Shift to create a new group, or press Ctrl+Insert.  Turn on "DClick Creates Group" to do it without Shift.
Right-click the bar's caption, or press Esc or Page Up, to go back to the group that holds the current one.
Press Insert to add a new item to the group shown; Ctrl+G opens the Groups dialog, where you can reorder, hide and show group tabs.
Select an item with the arrow keys, then press Enter to launch it, Space to open its menu, Alt+Enter for its properties or Delete to remove it from the bar.
Shift-double-click a program item to start it minimized.  "Launch With Parameters..." in the item menu lets you type a command line for one launch.
Give an item its own hot key on the General page of its properties: press the keys in the HotKey field, then click Install.  The key launches the item from anywhere.
Turn on "Track Running Apps" in Preferences and items are drawn pressed, with a small page in the corner, while their programs run.  "Stop Tracking" in the item menu clears the mark.
Open a group in a window of its own with "Popup" in the group item's menu, or double-click the group item while holding Ctrl.  Choose "List mode" in that window's menu to see the names beside the icons.
The RUN tool remembers the commands you type.  Put a program path with spaces between double quotes, followed by its parameters.
With the Notes tool on the bar, Ctrl+N opens a new note.  Notes are saved when QorDock closes and come back, in their places, the next time it starts.
Press Ctrl+E in a note to give it a title, or turn on "1st Note line is title" in Preferences to use its first line.
Ctrl+A arranges all notes in a cascade; Ctrl+Down minimizes them all and Ctrl+Up brings them back.
Double-click the clock to open the help, right-click it for the bar menu, and double-click it with the right button to open Preferences.
Double-click the memory tool for a summary of memory, processors and names.  Double-click the resource tool to open the Resource Tracker.
Right-click the memory or resource tool, or press Alt+T, for a list of the open windows; choose one to switch to it.
Set a warning level on the Warnings page of Preferences and choose an alarm on the Sounds page: QorDock sounds once when free memory falls below it.
Turn on "Tuck-Away" on the General page and the bar slides off the nearest screen edge when you work elsewhere.  Touch the edge with the mouse to get it back.
Choose "In Bubbles" under "Show Item Names" on the Titles & Tabs page to see an item's title and hot key when the mouse rests on it.
The name of the Main group tab is set with "Main Group Name" on the Titles & Tabs page of Preferences.
Choose Small or Very Small icons on the Sizing page to fit more items on the bar, and let the bar grow vertically or horizontally as items are added.
Each user should have a data directory of their own, set on the Directories page of Preferences; it holds the notes and the icon cache.
Double-click the caption of the bar to minimize it, and click it to bring it back.

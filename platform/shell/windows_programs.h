#pragma once
// The well-known Windows programs that items from old settings and the first-run set name,
// each run as its counterpart among the installed desktop entries, chosen by category:
//   EXPLORER.EXE  the file manager (FileManager) on the folder or drive root given, else home
//                 (3 when that is no folder)
//   CONTROL.EXE   the system settings (Settings; an entry named "...Settings..." first); with a
//                 .desktop argument, that settings entry itself
//   NOTEPAD.EXE, SYSEDIT.EXE  a text editor (TextEditor)
//   WORDPAD.EXE   a word processor (WordProcessor), else a text editor
//   MSPAINT.EXE   a raster graphics editor (RasterGraphics)
//   CALC.EXE      a calculator (Calculator)
//   CHARMAP.EXE   a character map (a Utility whose name says "Character")
//   SOL.EXE, FREECELL.EXE  a card game (CardGame);  WINMINE.EXE a logic game (LogicGame)
//   REGEDIT.EXE   a text editor on an export of the settings (see setSettingsExportProvider)
//   SNDVOL32.EXE  a mixer (Mixer)
//   WINHELP.EXE   the help book in the default browser
//   SCANDSKW.EXE, DRVSPACE.EXE  a disk utility (Filesystem; else a System or Utility entry
//                 whose name says "Disk")
// Among several candidates the first by desktop-file id wins. None installed: 2.
// The names match in any case, with or without ".EXE" and a Windows or Linux folder before them.
#include "platform/shell/desktop_entry_index.h"
#include "platform/shell/launch_result.h"

#include <QString>
#include <functional>
#include <optional>

namespace platform {

enum class WindowsProgram {
    Explorer, Control, Notepad, Sysedit, Wordpad, Mspaint, Calc, Charmap, Sol, Freecell,
    Winmine, Regedit, Sndvol32, Winhelp, Scandskw, Drvspace
};

std::optional<WindowsProgram> windowsProgramFromName(const QString &program);

// The installed entry standing for the program; nullopt for WINHELP.EXE (the help book) and
// when none is installed.
std::optional<InstalledEntry> counterpartEntry(WindowsProgram program);

// Splits parameters written for these programs as Windows does: on blanks, double quotes
// grouping, backslashes plain. nullopt for an unpaired double quote.
std::optional<QStringList> splitWindowsParameters(const QString &parameters);

// Runs the counterpart with the parameters (split as above; Windows paths with a
// drive letter become the drive's folder on this system, "\" becoming "/") as its files.
LaunchResult launchWindowsProgram(WindowsProgram program, const QString &parameters,
                                  const QString &directory);

// Produces a file holding an export of the bar's settings for REGEDIT.EXE; nullopt when it
// cannot. Without a provider the editor opens without a file.
using SettingsExportProvider = std::function<std::optional<QString>()>;
void setSettingsExportProvider(SettingsExportProvider provider);

// "D:\DATA\A.TXT" -> the D: drive's folder + "/DATA/A.TXT"; anything else unchanged.
QString nativePathFromWindows(const QString &path);

}  // namespace platform

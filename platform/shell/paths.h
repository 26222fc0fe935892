#pragma once
// Facts about paths and the folders the bar needs. Short path names do not exist here, and the
// "Windows directory" is the installation's identity: "/etc/" followed by the machine id.
#include <QString>
#include <optional>

namespace platform {

// A regular file (after following symbolic links) with at least one execute permission bit.
bool isExecutableFile(const QString &path);

// Returns the path unchanged.
QString getShortPathName(const QString &path);

// The folder of the running executable, ending in "/".
QString programDirectory();

// Where a file that ships with the bar is (relativePath below programDir, which ends in "/"):
// beside the program as in the build folder, else in an installation's ../share/qordock/. When
// neither has it, the path beside the program, so that messages name where it was looked for.
QString shippedDataFile(const QString &programDir, const QString &relativePath);
// The same for a helper program: beside the program, else ../libexec/, ../libexec/qordock/ or
// ../bin/ of an installation.
QString shippedHelperProgram(const QString &programDir, const QString &name);

// "/etc/" followed by the trimmed first line of /etc/machine-id (else of
// /var/lib/dbus/machine-id); "/etc/" alone when neither can be read.
QString windowsDirectory();
// The same from the text of a machine-id file.
QString windowsDirectoryFromMachineId(const QByteArray &machineIdText);

// Folders standing for the system folders: the system directory is where programs live
// ("/usr/bin/"), the home folder $HOME (or the password entry's), the desktop folder the
// XDG desktop directory, the fonts folder the user's fonts folder. All end in "/".
QString systemDirectory();
QString homeDirectory();
QString desktopDirectory();
QString fontsDirectory();

// The current working directory, ending without "/" as GetCurrentDirectory gives it (except "/").
QString currentDirectory();
// Changes the working directory; false when it cannot be entered.
bool setCurrentDirectory(const QString &path);

}  // namespace platform

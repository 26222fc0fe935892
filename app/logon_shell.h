#pragma once
// Whether the session runs the bar as its logon shell, and the titles of program files.
#include "platform/win_types.h"

#include <QString>

// 1 when the Winlogon "Shell" value of the machine names the bar (or its shell host), else 0,
// also when the value cannot be read.
BOOL isShellRegistered();
// The same test on the text of such a value: "QORHOST" or "QORDOCK", case-sensitively.
BOOL namesTheBar(const QString &shellValue);

// The description of a program file, for the title of an item made from it; the trailing
// " application file" of such descriptions is cut off. Empty when the file has none.
QString fileDescription(const QString &path);
// The cut alone: "Notepad application file" becomes "Notepad"; the phrase at the very start
// stays whole.
QString cutApplicationFile(const QString &description);

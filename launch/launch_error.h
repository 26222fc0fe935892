#pragma once
// The message shown when a start fails: the subject, the error number and a text chosen by the
// number from the string table.
#include <QString>

// The string-table entry that explains a launch error code (25 ... 33).
int launchErrorStringId(int code);

// "%s\nReported Error Number : %d\n\n" with the subject (string 34 when empty) and the code,
// followed by the explanation.
QString launchErrorText(int code, const QString &subject = {});

// Shows launchErrorText in a message box with MB_ICONHAND.
void ShowLaunchError(int code, const QString &subject = {});

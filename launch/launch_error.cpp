/*
 * Turns a launch error code into a message box: ShowLaunchError takes its text from
 * launchErrorText, which asks launchErrorStringId for the explanation.
 */
#include "launch/launch_error.h"

#include "app/app_state.h"
#include "platform/ui/message_box.h"

int launchErrorStringId(int code)
{
    switch (code) {
    case 0:
    case 8:
        return 25;
    case 2:
        return 26;
    case 3:
        return 27;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return 31;
    case 16:
        return 28;
    case 20:
        return 29;
    case 21:
        return 30;
    case 27:
    case 31:
        return 33;
    // Codes without a case, such as 5 or 87, share this entry, so the number printed in the
    // message tells them apart.
    default:
        return 32;
    }
}

QString launchErrorText(int code, const QString &subject)
{
    const QString who = subject.isEmpty() ? QString(loadString(34)) : subject;
    return QStringLiteral("%1\nReported Error Number : %2\n\n").arg(who).arg(code)
        + loadString(launchErrorStringId(code));
}

void ShowLaunchError(int code, const QString &subject)
{
    platform::AfxMessageBox(launchErrorText(code, subject), MB_ICONHAND);
}

/*
 * Looks the window up afresh on each call and does nothing when none is found.
 */
#include "app/resource_companion.h"

#include "platform/ipc/remote_window.h"
#include "platform/win_constants.h"

void closeCompanionWindow()
{
    if (const std::optional<platform::RemoteWindow> companion =
            platform::FindWindow(QStringLiteral("MINIQOR"), {}))
        platform::SendMessage(*companion, WM_CLOSE);
}

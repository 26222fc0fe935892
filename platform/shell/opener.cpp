/*
 * Keeps the process-wide choice of opener in one atomic pointer, where null means the GIO opener,
 * and sends the free functions through it.
 */
#include "platform/shell/opener.h"

#include "platform/shell/launch_association.h"
#include "platform/shell/opener_gio.h"
#include "platform/win_constants.h"

#include <QFileInfo>

#include <atomic>

namespace platform {

namespace {

std::atomic<Opener *> replacementOpener{nullptr};

}  // namespace

Opener &desktopOpener()
{
    // Built on first use, and only once even when several threads arrive together.
    static GioOpener gio;
    return gio;
}

Opener &opener()
{
    Opener *replacement = replacementOpener.load();
    return replacement ? *replacement : desktopOpener();
}

void setOpener(Opener *replacement)
{
    replacementOpener.store(replacement);
}

LaunchResult openUri(const QString &uri)
{
    return opener().openUri(uri, {});
}

LaunchResult openFolder(const QString &path)
{
    // Without this check a plain file would open in its own application.
    if (!QFileInfo(path).isDir())
        return LaunchResult::failure(ERROR_PATH_NOT_FOUND);
    return opener().openUri(fileUri(path), {});
}

}  // namespace platform

#pragma once
// The desktop's opener on GIO: file URIs go to the default application of the file's content
// type, other URIs to the handler of their scheme (x-scheme-handler/...), desktop entries are
// launched through GDesktopAppInfo. Programs it starts are children of the bar, handed to the
// reaper (process_handle.h) and started in their own session with stdin from /dev/null.
// GIO reads the desktop entries and mimeapps.list of the environment it first sees.
#include "platform/shell/opener.h"

namespace platform {

class GioOpener : public Opener {
public:
    LaunchResult openUri(const QString &uri, const QString &directory) override;
    LaunchResult launchDesktopEntry(const QString &entryFile, const QStringList &uris,
                                    const QString &directory) override;
};

}  // namespace platform

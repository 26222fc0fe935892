#pragma once
// Everything that is opened with the user's default application goes through one process-wide
// opener: an address or file:// URI opened with the application registered for its type or
// scheme, and a desktop entry launched as such with URIs as its files. The desktop's opener
// uses GIO (mimeapps.list, the installed desktop entries); tests put a RecordingOpener in its
// place (opener_recording.h) and see what would have been opened.
#include "platform/shell/launch_result.h"

#include <QString>
#include <QStringList>

namespace platform {

class Opener {
public:
    virtual ~Opener() = default;
    // 2 for a file:// URI whose file is missing, 31 when no application takes the type or
    // scheme.
    virtual LaunchResult openUri(const QString &uri, const QString &directory) = 0;
    // Launches the entry in `entryFile` (a .desktop path) with `uris` as its files; programs it
    // starts run in `directory` when the entry names no Path of its own. 2 for a missing file,
    // 11 for a file that is no launchable entry.
    virtual LaunchResult launchDesktopEntry(const QString &entryFile, const QStringList &uris,
                                            const QString &directory) = 0;
};

// The opener in use: the replacement when one is set, else the desktop's.
Opener &opener();
// Puts `replacement` in place of the desktop's opener (not owned); nullptr puts it back.
void setOpener(Opener *replacement);

// The GIO opener (what opener() gives without a replacement).
Opener &desktopOpener();

// An address in the application registered for it (a web page in the default browser).
LaunchResult openUri(const QString &uri);
// A folder in the default file manager; 3 when it is no folder.
LaunchResult openFolder(const QString &path);

}  // namespace platform

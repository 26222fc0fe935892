#pragma once
// Files and web pages dropped on a window (XDND through Qt). A window that accepts drops
// (Window::DragAcceptFiles) receives WM_DROPFILES with a drop handle in wParam once the drop is
// over, and reads it with the calls below, as the Windows shell's drop handles are read.
//
// A drop carries local files (file:// URLs of text/uri-list, as file managers drag them) in
// their order, and web pages: a browser's text/x-moz-url or _NETSCAPE_URL (address and title),
// or http and https URLs of a uri-list or plain text. Other URLs are ignored.
#include "platform/win_types.h"

#include <QString>
#include <QStringList>
#include <vector>

class QMimeData;

namespace platform {

struct DroppedPage {
    QString address;
    QString title;   // empty when the drop gave none
    bool operator==(const DroppedPage &) const = default;
};

struct DropContents {
    QStringList files;
    std::vector<DroppedPage> pages;
    bool empty() const { return files.isEmpty() && pages.empty(); }
};

// What a drag's data holds for us; empty when nothing in it can be dropped here.
DropContents dropContentsOf(const QMimeData &data);

// The data behind a drop handle. Tests make one and send WM_DROPFILES with its handle.
class DropFiles {
public:
    DropFiles(DropContents contents, POINT point, bool inClient, bool control);
    DropContents contents;
    POINT point;       // client coordinates of the window it was dropped on
    bool inClient;     // the point lies in the client area
    bool control;      // Ctrl was held when the drop happened
    bool finished = false;
};
using HDROP = DropFiles *;

constexpr UINT kDropQueryCount = 0xFFFFFFFF;

// index kDropQueryCount: the number of files. Otherwise the length of file index in characters
// (0 when there is no such file); with a buffer, at most maxChars of it are copied and the
// number copied is returned, so a caller can tell a name it got whole from one it did not.
UINT DragQueryFile(HDROP drop, UINT index, QString *file, UINT maxChars);
// The drop point in client coordinates; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT *point);
// index kDropQueryCount: the number of web pages; otherwise 1 and *page filled, or 0.
UINT DragQueryPage(HDROP drop, UINT index, DroppedPage *page);
// Whether Ctrl was held as the files were dropped.
BOOL DragQueryControl(HDROP drop);
// The receiver is done with the drop; its names are released.
void DragFinish(HDROP drop);

}  // namespace platform

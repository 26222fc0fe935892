// A browser's answer about its page and the data of a drag come from other programs: their
// readers must survive any bytes and keep to their limits.
#include "bar/netscape_page.h"
#include "platform/ui/drop_files.h"

#include <QByteArray>
#include <QMimeData>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const WindowInfo info = parseWindowInfo(bytes);
    if (info.title.size() > 400 || info.address.toUtf8().size() > 3 * kMaxWindowInfoBytes)
        std::abort();
    for (const char *format : {"text/x-moz-url", "_NETSCAPE_URL", "text/uri-list", "text/plain"}) {
        QMimeData mime;
        mime.setData(QString::fromLatin1(format), bytes);
        (void)platform::dropContentsOf(mime);
    }
    return 0;
}

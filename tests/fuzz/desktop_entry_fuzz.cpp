// Desktop entries come from any folder on the data path; the reader must survive any bytes.
#include "platform/shell/desktop_entry.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const char *locale : {"C", "de_CH.UTF-8@euro"}) {
        if (const std::optional<platform::DesktopEntry> e = platform::parseDesktopEntry(bytes, locale)) {
            (void)e->command();
            (void)e->isShownInCurrentDesktop();
        }
    }
    (void)platform::splitDesktopExec(QString::fromUtf8(bytes));
    return 0;
}

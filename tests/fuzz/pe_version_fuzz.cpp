// Program files dropped on the bar are read for their version resource: any bytes must give a
// description or nothing.
#include "platform/shell/pe_resources.h"
#include "platform/shell/version_info.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy, so that a read past the end is seen by the sanitizers.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<platform::PeResources> r = platform::PeResources::fromBytes(bytes)) {
        (void)r->ofType(platform::RT_GROUP_ICON);
        (void)r->ofType(platform::RT_ICON);
    }
    if (const std::optional<QByteArray> v = platform::versionResource(bytes))
        (void)platform::queryVersionString(*v, "\\StringFileInfo\\040904E4\\FileDescription");
    // The same bytes read as a version block on their own.
    (void)platform::queryVersionString(bytes, "\\StringFileInfo\\040904E4\\FileDescription");
    return 0;
}

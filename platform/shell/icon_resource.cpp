/*
 * Fetches the bytes of an ICON picture from a script and decodes them, by default from the
 * program's own script.
 */
#include "platform/shell/icon_resource.h"

namespace platform {

Icon resourceIcon(const ResId &id)
{
    return resourceIcon(resources(), id);
}

Icon resourceIcon(const ResourceScript &script, const ResId &id)
{
    const QByteArray bytes = pictureBytes(script, QStringLiteral("ICON"), id);
    if (bytes.isEmpty())
        return {};
    return Icon::fromImageData(bytes);
}

}  // namespace platform

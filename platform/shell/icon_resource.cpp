/*
 * Looks up an icon's picture bytes in a resource script, by default the program's own, and decodes
 * them.
 */
#include "platform/shell/icon_resource.h"

namespace platform {

Icon resourceIcon(const ResId &id, int onlyEdge)
{
    return resourceIcon(resources(), id, onlyEdge);
}

Icon resourceIcon(const ResourceScript &script, const ResId &id, int onlyEdge)
{
    const QByteArray bytes = pictureBytes(script, QStringLiteral("ICON"), id);
    if (bytes.isEmpty())
        return {};
    // For SVG bytes, onlyEdge 0 gives four sizes, 24 just the 24-pixel one.
    return Icon::fromImageData(bytes, onlyEdge);
}

}  // namespace platform

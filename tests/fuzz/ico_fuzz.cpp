// Icon files come from anywhere on disk: any bytes read as an .ico directory, as one icon
// image, or as a program's icon groups must give icons or nothing.
#include "platform/shell/icon_bits.h"
#include "platform/shell/icon_ico_file.h"
#include "platform/shell/icon_image_decoder.h"
#include "platform/shell/icon_pe_groups.h"
#include "platform/shell/pe_resources.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy, so that a read past the end is seen by the sanitizers.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<platform::IcoFile> ico = platform::IcoFile::fromBytes(bytes)) {
        for (int i = 0; i < ico->count() && i < 64; ++i)
            if (const std::optional<QImage> image = ico->image(i))
                (void)platform::IconBits::fromImage(*image);
    }
    if (const std::optional<QImage> image = platform::decodeIconImage(bytes))
        (void)platform::IconBits::fromImage(*image);
    if (const std::optional<platform::PeResources> r = platform::PeResources::fromBytes(bytes)) {
        const platform::PeIconGroups groups(*r);
        for (int i = 0; i < groups.count() && i < 64; ++i)
            (void)platform::IconBits::fromIcon(groups.icon(i));
        (void)groups.iconById(1);
    }
    return 0;
}

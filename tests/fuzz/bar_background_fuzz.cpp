// Background pictures are any file the user points the bar at: any bytes must give a bitmap of
// the size its header states, or none.
#include "bar/bar_paint.h"
#include "platform/gdi/bitmap.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy, so that a read past the end is seen by the sanitizers.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    int width = -1, height = -1;
    const std::unique_ptr<platform::Bitmap> bitmap = bitmapFromFileBytes(bytes, &width, &height);
    if (bitmap) {
        if (width <= 0 || height <= 0 || bitmap->width() != width || bitmap->height() != height)
            std::abort();
    } else if (width != 0 || height != 0) {
        std::abort();
    }
    return 0;
}

#pragma once
// One image of an icon as an .ico file or a program's RT_ICON resource stores it: either a PNG
// stream, or a BITMAPINFOHEADER with the height of both masks, an optional palette, the colour
// (XOR) rows and the monochrome AND rows, bottom-up. 1, 4, 8, 24 and 32 bits per pixel without
// compression are read; every size is checked against the bytes before any pixel is.
#include <QByteArray>
#include <QImage>
#include <optional>

namespace platform {

// The image (ARGB32, transparent where the AND mask is set or the alpha says so), or nullopt
// for anything malformed, compressed, of another bit count or larger than kMaxIconImageEdge.
std::optional<QImage> decodeIconImage(const QByteArray &bytes);

constexpr int kMaxIconImageEdge = 1024;

}  // namespace platform

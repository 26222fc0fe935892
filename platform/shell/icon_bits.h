#pragma once
// An icon in the display format the items keep and the icon cache stores: 32 x 32 pixels,
// colour bits of 1 plane and 32 bits per pixel (bytes B, G, R, A; rows top-down, as bitmap
// bits are read back from a device-dependent bitmap) and a monochrome AND mask of 4 bytes per
// row (top-down, most significant bit = leftmost pixel) whose bit is set where the icon is
// transparent (alpha below 128). Where the mask is set the colour bits are zero, so that the
// mask ANDed and the colour XORed onto a surface draw the icon.
#include "platform/shell/icon.h"

#include <QByteArray>
#include <QImage>

namespace platform {

struct IconBits {
    static constexpr int kEdge = 32;
    static constexpr int kColourBytes = kEdge * kEdge * 4;   // 4096
    static constexpr int kMaskBytes = kEdge * kEdge / 8;      // 128
    static constexpr int kMaskRowBytes = 4;

    QByteArray colour;   // kColourBytes
    QByteArray mask;     // kMaskBytes

    // The icon rendered at 32 x 32; a null icon gives a fully transparent picture.
    static IconBits fromIcon(const Icon &icon);
    // Any image, scaled to 32 x 32 when it has another size.
    static IconBits fromImage(const QImage &image);

    // Both buffers have their full size.
    bool isValid() const;
    // The picture again (ARGB32): transparent where the mask is set, else the colour opaque.
    // A null image when the buffers are short.
    QImage toImage() const;
    bool maskBit(int x, int y) const;
};

}  // namespace platform

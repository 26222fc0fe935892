#pragma once
// An item's icon as raw display bits: 32 x 32 colour bits in the display's format and a
// monochrome AND mask, filled from the icon cache, an icon file, the program a document
// belongs to, or the program's own resource icons, so that a bar can be painted without
// reading icon files again.
#include <QString>
#include <memory>

namespace platform {
class Bitmap;
class Icon;
}  // namespace platform

class BarItem;

// Colour bytes of one icon for the current display: planes x bits per pixel x 128.
int iconColourBytes();
constexpr int kIconMaskBytes = 128;

// (Re)allocates the item's two buffers and fills them: from its cache entry, its icon file or
// TheApp, or for a built-in tool without an icon file its resource icon.
void LoadItemIcon(BarItem *item);

// Fills the item's bits from iconFile (empty: none), falling back to the icon of TheApp's own
// file or type, then to the default icon; repaints the item. Returns 1.
int ExtractItemIcon(BarItem *item, const QString &iconFile = QString());

// Stores the icon, rendered at 32 x 32 in the display format, into the item.
void IconToBits(BarItem *item, const platform::Icon &icon);

struct ItemBitmaps {
    std::unique_ptr<platform::Bitmap> colour;
    std::unique_ptr<platform::Bitmap> mask;
};
// The item's bits as a colour bitmap and a monochrome mask bitmap; both null when the item's
// buffers do not hold a whole icon of its recorded format.
ItemBitmaps BitsToBitmaps(const BarItem *item);

// The item's bitmaps for drawing: made again only when its bits have changed since the last
// call, as every paint draws every shown item. Null members as for BitsToBitmaps. Valid until
// the next call for the item and while its bits stay where they are (32-bit colour bits are
// read in place); user-interface thread.
const ItemBitmaps &DrawingBitmaps(const BarItem *item);
// Drops what DrawingBitmaps keeps for the item (it is being destroyed).
void ForgetDrawingBitmaps(const BarItem *item);

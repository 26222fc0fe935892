#include "launch/item_icon.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/item_paths.h"
#include "items/tool_kind.h"
#include "launch/icon_cache.h"
#include "platform/gdi/bitmap.h"
#include "platform/shell/icon.h"
#include "platform/shell/icon_bits.h"
#include "platform/shell/icon_extract.h"
#include "platform/shell/icon_resource.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace {

// 0 marks a kind without a resource of its own, such as Printers, and sends LoadItemIcon to the
// default icon.
int toolIconResource(int kind)
{
    switch (kind) {
    case ToolKind::Run: return 1090;
    case ToolKind::Print: return 1226;
    case ToolKind::Exit: return 1213;
    case ToolKind::Group: return 1001;
    case ToolKind::Note: return 1433;
    case ToolKind::Config: return 1500;
    case ToolKind::Url: return 32534;
    default: return 0;
    }
}

platform::Icon defaultIcon()
{
    return appState ? platform::Icon(appState->defaultIcon) : platform::Icon();
}

bool fileExists(const QString &path)
{
    // With the error_code overload a check that fails counts as "not there" instead of throwing.
    std::error_code error;
    return !path.isEmpty() && std::filesystem::exists(QFile::encodeName(path).toStdString(), error);
}

// The icon a file shows of itself or of its type: its own first icon when it has one (a
// program, an icon file, a picture, a desktop entry), else the icon of its type. Nothing for a
// file that is not there.
platform::Icon associatedIcon(const QString &path)
{
    const platform::ExtractedIcon own = platform::ExtractIcon(path, 0);
    if (own.found())
        return own.icon;
    if (!fileExists(path))
        return {};
    return platform::ExtractAssociatedIcon(path);
}

}  // namespace

int iconColourBytes()
{
    const int planes = appState ? appState->screenPlanes : 1;
    const int bitsPixel = appState ? appState->screenBitsPixel : 32;
    // 32 by 32 pixels take 1024 / 8 = 128 bytes for each bit of depth, so one plane of 32 bits
    // needs 4096. Without appState that format is assumed.
    return planes * bitsPixel * 128;
}

void LoadItemIcon(BarItem *item)
{
    item->IconPlanes = BYTE(appState ? appState->screenPlanes : 1);
    item->IconWidthUnit = 4;
    item->IconBitsPixel = BYTE(appState ? appState->screenBitsPixel : 32);

    const bool hasIconFile = !item->IconPath.isEmpty() && item->IconPath.contains(QLatin1Char('.'));
    const bool fromFiles = item->Kind == ToolKind::Program || item->Kind == ToolKind::Drive || hasIconFile;
    // Bits that come from the cache are not cleared first: that would only touch their memory
    // once more.
    if (fromFiles && item->Kind != ToolKind::Drive && item->ICFIndex >= 0 && appState &&
        !appState->disableIconCache && ReadCacheEntry(item->ICFIndex, item))
        return;
    item->IconBits.assign(size_t(iconColourBytes()), 0);
    item->MaskBits.assign(kIconMaskBytes, 0);
    if (fromFiles) {
        if (item->Kind == ToolKind::Drive) {
            // A drive draws itself; its bits show nothing (an all-transparent mask) rather than
            // a black square.
            std::fill(item->MaskBits.begin(), item->MaskBits.end(), BYTE(0xFF));
            return;
        }
        ExtractItemIcon(item, item->IconPath);
        return;
    }
    if (const int id = toolIconResource(item->Kind)) {
        // The bits hold one size: the other three would be drawn for nothing.
        IconToBits(item, platform::resourceIcon(platform::ResId::of(id), platform::IconBits::kEdge));
        return;
    }
    IconToBits(item, defaultIcon());
}

int ExtractItemIcon(BarItem *item, const QString &iconFile)
{
    // Each source is tried only while the icon is still null: the icon file at IconIndex, then the
    // icon of TheApp, then the default. The result is 1 even if only the default was left.
    platform::Icon icon;
    if (!iconFile.isEmpty()) {
        const QString file = ExpandPath(iconFile);
        const platform::ExtractedIcon extracted = platform::ExtractIcon(file, item->IconIndex);
        if (extracted.found())
            icon = extracted.icon;
    }
    if (icon.isNull())
        icon = associatedIcon(QString(ExpandPath(item->TheApp)));
    if (icon.isNull())
        icon = defaultIcon();
    IconToBits(item, icon);
    if (item->Owner && item->Owner->IsWindow())
        item->Owner->InvalidateRect(&item->ItemRect, FALSE);
    return 1;
}

void IconToBits(BarItem *item, const platform::Icon &icon)
{
    const platform::IconBits bits = platform::IconBits::fromIcon(icon);
    item->IconPlanes = BYTE(appState ? appState->screenPlanes : 1);
    item->IconWidthUnit = 4;
    item->IconBitsPixel = BYTE(appState ? appState->screenBitsPixel : 32);
    const size_t colourBytes = size_t(iconColourBytes());
    // The zero fill covers what a smaller icon does not supply, and the min in each copy cuts a
    // larger one to the buffer's size.
    item->IconBits.assign(colourBytes, 0);
    item->MaskBits.assign(kIconMaskBytes, 0);
    std::memcpy(item->MaskBits.data(), bits.mask.constData(),
                std::min<size_t>(kIconMaskBytes, size_t(bits.mask.size())));
    std::memcpy(item->IconBits.data(), bits.colour.constData(),
                std::min(colourBytes, size_t(bits.colour.size())));
}

ItemBitmaps BitsToBitmaps(const BarItem *item)
{
    ItemBitmaps out;
    // A row of 32 pixels takes 32 * bits / 8 bytes, which is 4 * bits: 128 at 32 bits per pixel.
    const int rowBytes = 4 * item->IconBitsPixel;
    const size_t colourBytes = size_t(item->IconPlanes) * item->IconBitsPixel * 128;
    if (item->IconPlanes != 1 || item->IconBits.size() < colourBytes ||
        item->MaskBits.size() < size_t(kIconMaskBytes))
        return out;
    platform::BITMAP colour{0, 32, 32, rowBytes, item->IconPlanes, item->IconBitsPixel,
                            item->IconBits.data()};
    platform::BITMAP mask{0, 32, 32, 4, 1, 1, item->MaskBits.data()};
    auto colourBitmap = std::make_unique<platform::Bitmap>();
    auto maskBitmap = std::make_unique<platform::Bitmap>();
    if (!colourBitmap->CreateBitmapIndirect(&colour) || !maskBitmap->CreateBitmapIndirect(&mask))
        return out;
    // Set only when both bitmaps exist, so a caller gets the pair or two nulls.
    out.colour = std::move(colourBitmap);
    out.mask = std::move(maskBitmap);
    return out;
}

namespace {

struct DrawnBitmaps {
    size_t bitsHash = 0;
    // Set when the colour bitmap reads the item's own buffer: then only the buffer's place and
    // the mask need checking.
    const BYTE *colourBuffer = nullptr;
    size_t colourSize = 0;
    std::array<BYTE, kIconMaskBytes> mask{};
    ItemBitmaps bitmaps;
};

std::unordered_map<const BarItem *, DrawnBitmaps> &drawnBitmaps()
{
    static std::unordered_map<const BarItem *, DrawnBitmaps> cache;
    return cache;
}

size_t bitsHash(const BarItem *item)
{
    // The hash of the colour bits seeds that of the mask, so both buffers feed the result; planes
    // and depth are added because the same bytes in another format are another picture.
    size_t h = qHashBits(item->IconBits.data(), item->IconBits.size(), 0x51445247u);
    h = qHashBits(item->MaskBits.data(), item->MaskBits.size(), h);
    return qHashMulti(h, item->IconPlanes, item->IconBitsPixel);
}

// 32-bit colour bits are already the display's pixels.
bool drawnInPlace(const BarItem *item)
{
    return item->IconPlanes == 1 && item->IconBitsPixel == 32 && item->IconBits.size() >= 32 * 32 * 4 &&
           item->MaskBits.size() >= size_t(kIconMaskBytes);
}

}  // namespace

const ItemBitmaps &DrawingBitmaps(const BarItem *item)
{
    // A new item gets an empty entry here. References into an unordered_map survive its growth, so
    // the returned one lasts until the entry is erased, though a later call for the same item may
    // replace the bitmaps behind it.
    DrawnBitmaps &drawn = drawnBitmaps()[item];
    if (drawnInPlace(item)) {
        // Reading 4 KB of every item's bits at every paint to see whether they changed costs
        // as much as drawing them; the colour bitmap reads them where they are instead.
        if (drawn.bitmaps.colour && drawn.bitmaps.mask && drawn.colourBuffer == item->IconBits.data() &&
            drawn.colourSize == item->IconBits.size() &&
            std::memcmp(drawn.mask.data(), item->MaskBits.data(), kIconMaskBytes) == 0)
            return drawn.bitmaps;
        // Cleared before creating anything, so a failure leaves null bitmaps that the next call
        // tries to build again, not a colour bitmap tied to an earlier buffer.
        drawn = DrawnBitmaps{};
        auto colour = std::make_unique<platform::Bitmap>();
        auto mask = std::make_unique<platform::Bitmap>();
        const platform::BITMAP maskInfo{0, 32, 32, 4, 1, 1, item->MaskBits.data()};
        if (!colour->CreateOverBits(32, 32, 32 * 4, item->IconBits.data()) ||
            !mask->CreateBitmapIndirect(&maskInfo))
            return drawn.bitmaps;
        drawn.bitmaps.colour = std::move(colour);
        drawn.bitmaps.mask = std::move(mask);
        // The next call compares these values: new colours written into the same buffer show
        // without a rebuild, while a buffer at another address or of another size causes one.
        drawn.colourBuffer = item->IconBits.data();
        drawn.colourSize = item->IconBits.size();
        std::memcpy(drawn.mask.data(), item->MaskBits.data(), kIconMaskBytes);
        return drawn.bitmaps;
    }
    const size_t hash = bitsHash(item);
    // A set colourBuffer means the entry was built over the item's buffer in the 32-bit format, so
    // it is rebuilt whatever its hash says.
    if (drawn.colourBuffer || drawn.bitsHash != hash || !drawn.bitmaps.colour) {
        drawn = DrawnBitmaps{};
        drawn.bitmaps = BitsToBitmaps(item);
        drawn.bitsHash = hash;
    }
    return drawn.bitmaps;
}

void ForgetDrawingBitmaps(const BarItem *item)
{
    // The map is keyed by address, so a later item at the same address would otherwise find this
    // entry.
    drawnBitmaps().erase(item);
}

/*
 * Copies the group and image resources once at construction, then builds icons on demand by
 * following a group's entries to images by id. Lookup by position and lookup by id end in the same
 * decoder, which leaves out images it cannot decode.
 */
#include "platform/shell/icon_pe_groups.h"

#include "platform/shell/icon_image_decoder.h"

namespace platform {

static bool sameName(const PeResourceName &a, const PeResourceName &b)
{
    return a.isId == b.isId && (a.isId ? a.id == b.id : a.name == b.name);
}

PeIconGroups::PeIconGroups(const PeResources &resources)
{
    // A name can come once per language; keeping the first stops repeats from shifting the
    // positions icon() takes.
    for (PeResource &group : resources.ofType(RT_GROUP_ICON)) {
        bool seen = false;
        for (const PeResource &g : groups_)
            seen = seen || sameName(g.name, group.name);
        if (!seen)
            groups_.push_back(std::move(group));
    }
    images_ = resources.ofType(RT_ICON);
}

Icon PeIconGroups::icon(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return decodeGroup(groups_[size_t(index)].data);
}

Icon PeIconGroups::iconById(uint16_t id) const
{
    for (const PeResource &g : groups_)
        if (g.name.isId && g.name.id == id)
            return decodeGroup(g.data);
    return {};
}

Icon PeIconGroups::decodeGroup(const QByteArray &dir) const
{
    auto u16 = [&dir](qsizetype at) { return uint16_t(uchar(dir[at]) | uchar(dir[at + 1]) << 8); };
    // The size test comes first because u16 reads two bytes without a bounds check.
    if (dir.size() < 6 || u16(0) != 0 || u16(2) != 1)
        return {};
    const int count = std::min<int>(u16(4), kMaxImagesPerGroup);
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
        // Entry 2 starts at 6 + 2 * 14 = 34 and needs 48 bytes; a directory cut short keeps the
        // entries before it.
        const qsizetype at = 6 + qsizetype(i) * 14;
        if (at + 14 > dir.size())
            break;
        const uint16_t id = u16(at + 12);
        for (const PeResource &image : images_) {
            if (!image.name.isId || image.name.id != id)
                continue;
            if (std::optional<QImage> decoded = decodeIconImage(image.data))
                images.push_back(*decoded);
            break;
        }
    }
    return Icon(images);
}

}  // namespace platform

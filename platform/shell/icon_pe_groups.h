#pragma once
// The icons of a Windows program or library: its RT_GROUP_ICON resources in resource order,
// each a GRPICONDIR whose 14-byte entries name RT_ICON images by id. A group is one icon made
// of the images it names that can be decoded.
#include "platform/shell/icon.h"
#include "platform/shell/pe_resources.h"

#include <optional>
#include <vector>

namespace platform {

class PeIconGroups {
public:
    explicit PeIconGroups(const PeResources &resources);

    // Groups listed by the resource directory (the first language of each name).
    int count() const { return int(groups_.size()); }
    // The icon of group index; null when the group or all of its images are malformed.
    Icon icon(int index) const;
    // The icon of the group with this resource id (Windows' negative icon indices).
    Icon iconById(uint16_t id) const;

    // More images than this in one group are not read.
    static constexpr int kMaxImagesPerGroup = 64;

private:
    Icon decodeGroup(const QByteArray &directory) const;
    std::vector<PeResource> groups_;
    std::vector<PeResource> images_;
};

}  // namespace platform

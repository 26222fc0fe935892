/*
 * Parses a PE file held in memory and lists the resources whose data can be located in it. The
 * headers are read first into a small layout of sections plus the address of the resource table; a
 * recursive walk from that table then records type, name, language, offset and size for each
 * usable entry. Addresses in the file are virtual, so they go through the section list to become
 * file offsets. The result keeps the file's bytes, and data is copied out only when a type is
 * asked for.
 */
#include "platform/shell/pe_resources.h"

#include <QFile>
#include <set>

namespace platform {

namespace {

// All arithmetic on offsets is done in 64 bits so that no sum of two file fields can wrap.
class Bytes {
public:
    // Holds a bare pointer into the array, which must stay alive and unchanged while this reader
    // is in use.
    explicit Bytes(const QByteArray &b) : data_(reinterpret_cast<const uint8_t *>(b.constData())),
                                          size_(uint64_t(b.size())) {}
    uint64_t size() const { return size_; }
    bool has(uint64_t offset, uint64_t length) const
    {
        // Written as a subtraction after the first test so that a huge length cannot wrap: with
        // size 100, offset 90 and length 20, 20 is compared with 10 and refused.
        return offset <= size_ && length <= size_ - offset;
    }
    // The readers assemble little-endian values byte by byte, so alignment and the host's byte
    // order do not matter. They check nothing themselves: call has() for the range first.
    uint16_t u16(uint64_t o) const { return uint16_t(data_[o] | (data_[o + 1] << 8)); }
    uint32_t u32(uint64_t o) const
    {
        return uint32_t(data_[o]) | (uint32_t(data_[o + 1]) << 8) | (uint32_t(data_[o + 2]) << 16)
               | (uint32_t(data_[o + 3]) << 24);
    }

private:
    const uint8_t *data_;
    uint64_t size_;
};

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawPointer;
};

constexpr uint16_t kMaxSections = 96;
// Bounds the work of the whole walk, including entries that yield no resource and so never count
// towards kMaxEntries.
constexpr uint64_t kMaxVisits = 1 << 20;

struct Layout {
    std::vector<Section> sections;
    uint32_t resourceRva = 0;
};

// Gives nothing when the headers are not those of a PE file. A PE file without a resource table
// still gives a layout, with resourceRva left at 0, which is why looksLikePeFile accepts it and
// fromBytes does not.
std::optional<Layout> readLayout(const Bytes &b)
{
    if (!b.has(0, 64) || b.u16(0) != 0x5A4D)  // "MZ"
        return std::nullopt;
    const uint64_t pe = b.u32(0x3C);
    if (!b.has(pe, 24) || b.u32(pe) != 0x00004550)  // "PE\0\0"
        return std::nullopt;
    const uint64_t coff = pe + 4;
    const uint16_t sectionCount = std::min(b.u16(coff + 2), kMaxSections);
    const uint64_t optionalSize = b.u16(coff + 16);
    const uint64_t optional = coff + 20;
    // The two bytes are needed for the magic number that the switch reads; it decides where the
    // data directories start.
    if (!b.has(optional, optionalSize) || optionalSize < 2)
        return std::nullopt;

    Layout layout;
    uint64_t countAt = 0, dirsAt = 0;
    switch (b.u16(optional)) {
    case 0x10b: countAt = 92; dirsAt = 96; break;   // PE32
    case 0x20b: countAt = 108; dirsAt = 112; break; // PE32+
    default: return std::nullopt;
    }
    // The resource table is data directory 2.
    if (optionalSize >= dirsAt + 3 * 8 && b.u32(optional + countAt) > 2)
        layout.resourceRva = b.u32(optional + dirsAt + 2 * 8);

    // The section table follows the optional header at its declared size, not at the size its
    // magic number would suggest.
    const uint64_t table = optional + optionalSize;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint64_t s = table + uint64_t(i) * 40;
        // A table cut short keeps the sections read so far instead of rejecting the file.
        if (!b.has(s, 40))
            break;
        layout.sections.push_back({b.u32(s + 12), b.u32(s + 8), b.u32(s + 16), b.u32(s + 20)});
    }
    return layout;
}

// The file offset of `length` bytes at `rva`, when they lie in one section's raw data.
std::optional<uint64_t> fileOffset(const Bytes &b, const Layout &layout, uint64_t rva,
                                   uint64_t length)
{
    // For a section at address 0x2000 with raw data at 0x600, the address 0x2010 gives offset
    // 0x610. The range must fit the raw size as well as the file itself; a section that fails
    // either test is passed over and later ones are still tried.
    for (const Section &s : layout.sections) {
        if (rva < s.virtualAddress)
            continue;
        const uint64_t into = rva - s.virtualAddress;
        if (into >= s.rawSize || length > uint64_t(s.rawSize) - into)
            continue;
        const uint64_t offset = uint64_t(s.rawPointer) + into;
        if (b.has(offset, length))
            return offset;
    }
    return std::nullopt;
}

}  // namespace

bool looksLikePeFile(const QByteArray &file)
{
    return readLayout(Bytes(file)).has_value();
}

std::optional<PeResources> PeResources::fromBytes(const QByteArray &file)
{
    const Bytes b(file);
    const std::optional<Layout> layout = readLayout(b);
    if (!layout || layout->resourceRva == 0)
        return std::nullopt;
    // Sixteen bytes is the fixed header of a directory. Offsets inside the resource tree are
    // relative to this root, whereas the data entries at its leaves hold virtual addresses.
    const std::optional<uint64_t> root = fileOffset(b, *layout, layout->resourceRva, 16);
    if (!root)
        return std::nullopt;

    PeResources result;
    // Entries store offsets into these bytes, so both have to travel together in the result.
    result.bytes_ = file;
    std::set<uint64_t> visited;
    uint64_t visits = 0;

    // A clear top bit means a numeric id in the low 16 bits. A set one means the remaining bits
    // lead from the root to a 16-bit length and that many UTF-16 units: 0x80000120 is read at root
    // + 0x120, and a length of 3 needs 6 bytes after it.
    auto readName = [&](uint32_t field, PeResourceName *name) {
        if (!(field & 0x80000000u)) {
            name->isId = true;
            name->id = uint16_t(field & 0xFFFF);
            return true;
        }
        const uint64_t at = *root + (field & 0x7FFFFFFFu);
        if (!b.has(at, 2))
            return false;
        const uint64_t chars = b.u16(at);
        if (!b.has(at + 2, chars * 2))
            return false;
        name->isId = false;
        name->name.clear();
        for (uint64_t c = 0; c < chars; ++c)
            name->name += QChar(b.u16(at + 2 + c * 2));
        return true;
    };

    // depth 0: types, 1: names, 2: languages (whose entries point at data).
    auto walk = [&](auto &&self, uint64_t dirOffset, int depth, uint16_t type,
                    const PeResourceName &name) -> void {
        const uint64_t dir = *root + dirOffset;
        // Each directory is entered once, which ends cycles; one shared by two parents is listed
        // under the first parent only.
        if (depth > 2 || !b.has(dir, 16) || !visited.insert(dir).second)
            return;
        // Named and numeric entries follow each other in one array, so the two counts are added,
        // in 64 bits.
        const uint64_t count = uint64_t(b.u16(dir + 12)) + b.u16(dir + 14);
        for (uint64_t i = 0; i < count; ++i) {
            // The counter is shared by all levels, so once a limit is passed the callers' loops
            // stop at their next entry too.
            if (++visits > kMaxVisits || result.entries_.size() >= kMaxEntries)
                return;
            const uint64_t e = dir + 16 + i * 8;
            if (!b.has(e, 8))
                return;
            const uint32_t nameField = b.u32(e);
            const uint32_t target = b.u32(e + 4);
            const bool isDirectory = target & 0x80000000u;
            if (depth < 2) {
                if (!isDirectory)
                    continue;
                if (depth == 0) {
                    if (nameField & 0x80000000u)
                        continue;  // named types are of no use here
                    self(self, target & 0x7FFFFFFFu, 1, uint16_t(nameField & 0xFFFF), name);
                } else {
                    PeResourceName n;
                    if (readName(nameField, &n))
                        self(self, target & 0x7FFFFFFFu, 2, type, n);
                }
                continue;
            }
            if (isDirectory)
                continue;
            const uint64_t dataEntry = *root + target;
            if (!b.has(dataEntry, 16))
                continue;
            const uint32_t rva = b.u32(dataEntry);
            const uint32_t size = b.u32(dataEntry + 4);
            const std::optional<uint64_t> data = fileOffset(b, *layout, rva, size);
            // An entry whose data cannot be located is dropped alone; its neighbours are still
            // read.
            if (!data)
                continue;
            result.entries_.push_back({type, name, uint16_t(nameField & 0xFFFF),
                                       qsizetype(*data), qsizetype(size)});
        }
    };
    walk(walk, 0, 0, 0, PeResourceName{});
    return result;
}

std::optional<PeResources> PeResources::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // Anything shorter than the 64-byte MZ header is turned away before reading, and the upper
    // limit bounds the memory used.
    if (size < 64 || size > kMaxFileSize)
        return std::nullopt;
    // Read, not mapped: a file cut short by another process while mapped would end the
    // program with SIGBUS.
    return fromBytes(file.readAll());
}

std::vector<PeResource> PeResources::ofType(uint16_t type) const
{
    std::vector<PeResource> out;
    // The copies own their data and stay valid after this object is gone. The ranges were checked
    // when the entries were recorded.
    for (const Entry &e : entries_)
        if (e.type == type)
            out.push_back({e.name, e.language, QByteArray(bytes_.constData() + e.offset, e.size)});
    return out;
}

}  // namespace platform

/*
 * Writes each format field by field into byte arrays, low byte first, at offsets worked out by
 * hand. dibImage or pngImage makes one picture, and icoFile puts a directory in front of several.
 * For PE files, groupIconDir and the pictures become the data of Resource items that buildPe lays
 * out. The named offsets and the maps in BuiltPe tell a test where a field ended up, so it can
 * overwrite it with put16 or put32. The builders do not check their input: sizes and counts are
 * simply narrowed to the width of their field.
 */
#pragma once
// Builds icon files in memory for the tests: DIB icon images with AND masks, PNG images, ICO
// directories and small PE files whose resource tree holds any resources, so that a test can
// corrupt any field.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace icon_test {

// Overwrites bytes in place, so the array must already reach past at + 1.
inline void put16(QByteArray &b, qsizetype at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
// Stores 0x409 as 09 04 00 00, and like put16 needs the four bytes to be there already.
inline void put32(QByteArray &b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
// Appends up to three zero bytes: a size of 5 becomes 8, and a multiple of four stays as it is.
inline void pad4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}

// Offsets in a DIB icon image made by dibImage.
constexpr qsizetype kDibWidthAt = 4, kDibHeightAt = 8, kDibPlanesAt = 12, kDibBitCountAt = 14,
                    kDibCompressionAt = 16, kDibColorsUsedAt = 32, kDibHeaderSize = 40;

// A BMP-style icon image of width x height: colour(x, y) gives each pixel (its alpha is kept at
// 32 bits), transparent(x, y) sets the AND bit. bitCount 1, 4 or 8 use `palette` and index(x, y).
struct DibSpec {
    int width = 16;
    int height = 16;
    int bitCount = 24;
    // Used only above 8 bits per pixel, where the pixel loop writes blue, green and red for each
    // pixel; this suits 24 and 32.
    std::function<QRgb(int, int)> colour = [](int, int) { return qRgb(0, 0, 0); };
    std::function<bool(int, int)> transparent = [](int, int) { return false; };
    std::vector<QRgb> palette;                 // for bitCount <= 8
    // The result must fit in bitCount bits, since a larger value would spill into the neighbouring
    // pixel.
    std::function<int(int, int)> index = [](int, int) { return 0; };
    // When false, the AND rows are left out but the header still counts them in its height.
    bool withMask = true;
};

inline QByteArray dibImage(const DibSpec &s)
{
    QByteArray b(kDibHeaderSize, '\0');
    put32(b, 0, kDibHeaderSize);
    put32(b, kDibWidthAt, uint32_t(s.width));
    // An icon's header height covers the colour rows and the mask rows together, so a 16-pixel
    // icon stores 32.
    put32(b, kDibHeightAt, uint32_t(s.height * 2));
    put16(b, kDibPlanesAt, 1);
    put16(b, kDibBitCountAt, uint16_t(s.bitCount));
    if (s.bitCount <= 8)
        put32(b, kDibColorsUsedAt, uint32_t(s.palette.size()));
    for (QRgb c : s.palette) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append('\0');
    }
    // Rows are padded to whole 4-byte units. A width of 16 at 24 bits is 384 bits or 48 bytes, and
    // the mask row of 16 bits takes 4 bytes.
    const int xorStride = ((s.width * s.bitCount + 31) / 32) * 4;
    const int andStride = ((s.width + 31) / 32) * 4;
    for (int row = s.height - 1; row >= 0; --row) {   // bottom-up
        QByteArray line(xorStride, '\0');
        for (int x = 0; x < s.width; ++x) {
            if (s.bitCount <= 8) {
                const int perByte = 8 / s.bitCount;
                // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 4 and
                // x = 1 by 0; at 1 bit, x = 0 is shifted by 7.
                const int shift = 8 - s.bitCount * (x % perByte + 1);
                line[x / perByte] = char(uchar(line[x / perByte]) | (s.index(x, row) << shift));
            } else {
                const QRgb c = s.colour(x, row);
                const int n = s.bitCount / 8;
                line[x * n] = char(qBlue(c));
                line[x * n + 1] = char(qGreen(c));
                line[x * n + 2] = char(qRed(c));
                if (n == 4)
                    line[x * n + 3] = char(qAlpha(c));
            }
        }
        b += line;
    }
    if (s.withMask) {
        // Mask rows run bottom-up as well, with the leftmost pixel in the top bit of its byte.
        for (int row = s.height - 1; row >= 0; --row) {
            QByteArray line(andStride, '\0');
            for (int x = 0; x < s.width; ++x)
                if (s.transparent(x, row))
                    line[x / 8] = char(uchar(line[x / 8]) | (0x80 >> (x % 8)));
            b += line;
        }
    }
    return b;
}

// An image that cannot be saved, such as a null one, leaves the result empty.
inline QByteArray pngImage(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Offsets of a directory entry's fields in an ICO file.
inline qsizetype icoEntryAt(int i) { return 6 + qsizetype(i) * 16; }
// Relative to icoEntryAt, so the data offset of the second entry lies at 22 + 12 = 34.
constexpr qsizetype kIcoEntrySizeAt = 8, kIcoEntryOffsetAt = 12;

inline QByteArray icoFile(const std::vector<QByteArray> &images, uint16_t type = 1)
{
    QByteArray b(6 + 16 * qsizetype(images.size()), '\0');
    put16(b, 2, type);
    put16(b, 4, uint16_t(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const qsizetype at = icoEntryAt(int(i));
        b[at] = 0;   // sizes in the directory are informative only
        put16(b, at + 4, 1);
        put32(b, at + kIcoEntrySizeAt, uint32_t(images[i].size()));
        // The offset must be taken before the image is appended. Two images of 100 bytes start at
        // 6 + 32 = 38 and at 138.
        put32(b, at + kIcoEntryOffsetAt, uint32_t(b.size()));
        b += images[i];
    }
    return b;
}

// A GRPICONDIR naming RT_ICON ids.
inline QByteArray groupIconDir(const std::vector<uint16_t> &iconIds, int edge = 32)
{
    // Entries here take 14 bytes, not 16, because they end in a 16-bit icon id where an ICO file
    // has a 32-bit offset. The size field of each entry stays zero.
    QByteArray b(6 + 14 * qsizetype(iconIds.size()), '\0');
    put16(b, 2, 1);
    put16(b, 4, uint16_t(iconIds.size()));
    for (size_t i = 0; i < iconIds.size(); ++i) {
        const qsizetype at = 6 + 14 * qsizetype(i);
        // Only the low byte is kept, so an edge of 256 is stored as 0, which is how the format
        // writes 256.
        b[at] = char(edge);
        b[at + 1] = char(edge);
        put16(b, at + 4, 1);
        put16(b, at + 6, 32);
        put16(b, at + 12, iconIds[i]);
    }
    return b;
}

struct Resource {
    uint16_t type;
    uint16_t id;
    QByteArray data;
};

// The finished file with the places a test may want to change. Both maps hold offsets into bytes,
// not virtual addresses; if a type and id pair occurs twice, the later one replaces the earlier.
struct BuiltPe {
    QByteArray bytes;
    std::map<std::pair<uint16_t, uint16_t>, qsizetype> dataAt;        // (type, id) -> file offset
    std::map<std::pair<uint16_t, uint16_t>, qsizetype> dataEntryAt;   // IMAGE_RESOURCE_DATA_ENTRY
};

// A PE32 file with one .rsrc section: root -> types (ascending) -> ids -> language 0x409.
inline BuiltPe buildPe(std::vector<Resource> resources)
{
    // A place in the section has two addresses: its offset plus 0x1000 in memory and plus 0x200 in
    // the file. With one resource the data starts at 88 (0x58), so at 0x1058 and 0x258.
    constexpr uint32_t kSectionRva = 0x1000;
    constexpr qsizetype kRawPointer = 0x200;
    // The map puts the types in ascending order; ids within a type keep the caller's order. The
    // pointers refer to the parameter, which must not change from here on.
    std::map<uint16_t, std::vector<const Resource *>> byType;
    for (const Resource &r : resources)
        byType[r.type].push_back(&r);

    // Layout: root, type directories, language directories, data entries, data.
    const qsizetype rootSize = 16 + 8 * qsizetype(byType.size());
    qsizetype typeDirsSize = 0;
    for (auto &[type, list] : byType)
        typeDirsSize += 16 + 8 * qsizetype(list.size());
    const qsizetype langDirsAt = rootSize + typeDirsSize;
    const qsizetype langDirSize = 16 + 8;
    const qsizetype dataEntriesAt = langDirsAt + langDirSize * qsizetype(resources.size());
    const qsizetype dataAt = dataEntriesAt + 16 * qsizetype(resources.size());

    QByteArray r(dataAt, '\0');
    BuiltPe built;
    // Offset 14 of a directory counts its numbered entries; the count of named ones before it
    // stays zero.
    put16(r, 14, uint16_t(byType.size()));
    qsizetype typeDir = rootSize;
    int n = 0;   // resource number in layout order
    int t = 0;
    for (auto &[type, list] : byType) {
        put32(r, 16 + 8 * t, type);
        // The top bit marks an offset to another directory, counted from the start of the section.
        put32(r, 16 + 8 * t + 4, 0x80000000u | uint32_t(typeDir));
        put16(r, typeDir + 14, uint16_t(list.size()));
        for (size_t i = 0; i < list.size(); ++i, ++n) {
            const qsizetype langDir = langDirsAt + langDirSize * n;
            const qsizetype entry = dataEntriesAt + 16 * n;
            put32(r, typeDir + 16 + 8 * qsizetype(i), list[i]->id);
            put32(r, typeDir + 16 + 8 * qsizetype(i) + 4, 0x80000000u | uint32_t(langDir));
            put16(r, langDir + 14, 1);
            put32(r, langDir + 16, 0x409);
            // Without the top bit the offset leads to a data entry, which ends the descent.
            put32(r, langDir + 20, uint32_t(entry));
            pad4(r);
            // Taken after the padding, so the data starts on a 4-byte boundary and both addresses
            // below agree with it.
            const qsizetype at = r.size();
            // The data entry holds a virtual address, unlike the directory offsets, which are
            // relative to the section.
            put32(r, entry, kSectionRva + uint32_t(at));
            put32(r, entry + 4, uint32_t(list[i]->data.size()));
            r += list[i]->data;
            built.dataAt[{type, list[i]->id}] = kRawPointer + at;
            built.dataEntryAt[{type, list[i]->id}] = kRawPointer + entry;
        }
        typeDir += 16 + 8 * qsizetype(list.size());
        ++t;
    }
    pad4(r);

    QByteArray b(kRawPointer, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // The field at 0x3C tells a reader where the PE signature stands.
    put32(b, 0x3C, 0x40);
    // The explicit length keeps the two zero bytes, which a plain string conversion would drop.
    b.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const qsizetype coff = 0x44;
    put16(b, coff, 0x14C);
    put16(b, coff + 2, 1);
    // The optional header's size: 96 fixed bytes and 16 directories of 8 bytes each. The section
    // table must follow directly after it.
    put16(b, coff + 16, 224);
    put16(b, coff + 18, 0x0102);
    const qsizetype opt = coff + 20;
    put16(b, opt, 0x10B);
    put32(b, opt + 92, 16);
    // Index 2 in the data directory is the resource table, and its address must match that of the
    // section.
    put32(b, opt + 96 + 2 * 8, kSectionRva);
    put32(b, opt + 96 + 2 * 8 + 4, uint32_t(r.size()));
    const qsizetype section = opt + 224;
    b.replace(section, 5, ".rsrc");
    put32(b, section + 8, uint32_t(r.size()));
    put32(b, section + 12, kSectionRva);
    put32(b, section + 16, uint32_t(r.size()));
    put32(b, section + 20, kRawPointer);
    b += r;
    built.bytes = b;
    return built;
}

}  // namespace icon_test

#pragma once
// Assembles small PE files in memory: MZ header, PE signature, optional header, one .rsrc
// section and a resource tree with one RT_VERSION entry, so that tests can corrupt any field.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace pe_test {

inline void put16(QByteArray &b, qsizetype at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
inline void put32(QByteArray &b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void pad4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}
inline QByteArray utf16z(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    out.append(2, '\0');
    return out;
}

// One version block: wLength, wValueLength, wType, key, padding, value, padding, children.
inline QByteArray versionBlock(const QString &key, const QByteArray &value, uint16_t valueLength,
                               uint16_t type, const std::vector<QByteArray> &children = {})
{
    QByteArray b(6, '\0');
    b += utf16z(key);
    pad4(b);
    b += value;
    for (const QByteArray &child : children) {
        pad4(b);
        b += child;
    }
    put16(b, 0, uint16_t(b.size()));
    put16(b, 2, valueLength);
    put16(b, 4, type);
    return b;
}

inline QByteArray stringBlock(const QString &key, const QString &text)
{
    return versionBlock(key, utf16z(text), uint16_t(text.size() + 1), 1);
}

// A VS_VERSIONINFO with a fixed-file-info value and StringFileInfo\<language>\<strings>.
inline QByteArray versionInfo(const QString &language,
                              const std::vector<std::pair<QString, QString>> &strings)
{
    std::vector<QByteArray> entries;
    for (const auto &[key, text] : strings)
        entries.push_back(stringBlock(key, text));
    const QByteArray table = versionBlock(language, {}, 0, 1, entries);
    const QByteArray stringFileInfo = versionBlock("StringFileInfo", {}, 0, 1, {table});
    QByteArray translation(4, '\0');
    put16(translation, 0, 0x0409);
    put16(translation, 2, 0x04E4);
    const QByteArray var = versionBlock("Translation", translation, 4, 0);
    const QByteArray varFileInfo = versionBlock("VarFileInfo", {}, 0, 1, {var});
    QByteArray fixed(52, '\0');
    put32(fixed, 0, 0xFEEF04BD);
    return versionBlock("VS_VERSION_INFO", fixed, 52, 0, {stringFileInfo, varFileInfo});
}

// Offsets of the interesting fields of a built file, for corrupting them.
struct PeFile {
    QByteArray bytes;
    qsizetype lfanewAt = 0x3C;
    qsizetype sectionAt = 0;     // the section header
    qsizetype resourceAt = 0;    // file offset of the resource section
    qsizetype nameDirEntryAt = 0;  // the root's entry pointing at the name directory
    qsizetype langDirEntryAt = 0;  // the name directory's entry pointing at the language one
    qsizetype dataRefAt = 0;     // the language directory's entry pointing at the data entry
    qsizetype dataEntryAt = 0;   // IMAGE_RESOURCE_DATA_ENTRY
    qsizetype versionAt = 0;     // the VS_VERSIONINFO bytes
    qsizetype versionSize = 0;
};

inline PeFile buildPe(const QByteArray &version, bool pe32Plus = false)
{
    constexpr uint32_t kSectionRva = 0x1000;
    constexpr qsizetype kRawPointer = 0x200;
    PeFile f;
    QByteArray b(kRawPointer, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, 0x40);
    b.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const qsizetype coff = 0x44;
    put16(b, coff, pe32Plus ? 0x8664 : 0x14C);
    put16(b, coff + 2, 1);
    const uint16_t optionalSize = pe32Plus ? 240 : 224;
    put16(b, coff + 16, optionalSize);
    put16(b, coff + 18, 0x0102);
    const qsizetype opt = coff + 20;
    put16(b, opt, pe32Plus ? 0x20B : 0x10B);
    const qsizetype countAt = opt + (pe32Plus ? 108 : 92);
    const qsizetype dirs = opt + (pe32Plus ? 112 : 96);
    put32(b, countAt, 16);

    // The resource section: root -> type 16 -> name 1 -> language 0x409 -> data.
    QByteArray r(0x58, '\0');
    put16(r, 14, 1);                       // root: one id entry
    put32(r, 16, 16);
    put32(r, 20, 0x80000000u | 0x18);
    put16(r, 0x18 + 14, 1);                // name directory
    put32(r, 0x18 + 16, 1);
    put32(r, 0x18 + 20, 0x80000000u | 0x30);
    put16(r, 0x30 + 14, 1);                // language directory
    put32(r, 0x30 + 16, 0x409);
    put32(r, 0x30 + 20, 0x48);
    put32(r, 0x48, kSectionRva + 0x58);    // data entry
    put32(r, 0x48 + 4, uint32_t(version.size()));
    r += version;
    pad4(r);

    put32(b, dirs + 2 * 8, kSectionRva);
    put32(b, dirs + 2 * 8 + 4, uint32_t(r.size()));
    const qsizetype section = opt + optionalSize;
    b.replace(section, 5, ".rsrc");
    put32(b, section + 8, uint32_t(r.size()));
    put32(b, section + 12, kSectionRva);
    put32(b, section + 16, uint32_t(r.size()));
    put32(b, section + 20, kRawPointer);
    b += r;

    f.bytes = b;
    f.sectionAt = section;
    f.resourceAt = kRawPointer;
    f.nameDirEntryAt = kRawPointer + 16;
    f.langDirEntryAt = kRawPointer + 0x18 + 16;
    f.dataRefAt = kRawPointer + 0x30 + 16;
    f.dataEntryAt = kRawPointer + 0x48;
    f.versionAt = kRawPointer + 0x58;
    f.versionSize = version.size();
    return f;
}

}  // namespace pe_test

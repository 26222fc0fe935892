/*
 * Finds a string in the version data of a PE file. That data is a tree of nested blocks, each with
 * a length, a key, a value and children. A query splits its path at the backslashes and goes down
 * one level per part, parsing blocks as it meets them. Lengths come from the file, so each block
 * is checked against the end of its parent before its contents are read.
 */
#include "platform/shell/version_info.h"

#include "platform/shell/pe_resources.h"

#include <QStringList>
#include <cstdint>

namespace platform {

namespace {

constexpr int kMaxDepth = 8;

// Offsets count from the start of the whole buffer, not of the block. They are 64-bit while
// lengths are 16-bit, so adding a length cannot wrap.
struct Block {
    uint64_t start = 0;
    uint64_t end = 0;         // start + wLength
    uint16_t valueLength = 0;
    uint16_t type = 0;        // 1: text value, counted in characters
    QString key;
    uint64_t value = 0;       // offset of the value
    uint64_t children = 0;    // offset of the first child
};

// Keeps a reference to the bytes, which must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray &b) : b_(b) {}

    // Little-endian, without a range check of its own: callers first make sure that o + 2 is
    // within the block or limit.
    uint16_t u16(uint64_t o) const
    {
        return uint16_t(uint8_t(b_[qsizetype(o)]) | (uint8_t(b_[qsizetype(o + 1)]) << 8));
    }
    // Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
    static uint64_t align4(uint64_t o) { return (o + 3) & ~uint64_t(3); }

    // The block at `at`, which must end by `limit`.
    std::optional<Block> block(uint64_t at, uint64_t limit) const
    {
        if (at + 6 > limit)
            return std::nullopt;
        Block k;
        k.start = at;
        const uint16_t length = u16(at);
        // A length under 6 could not hold the header. Refusing it also guarantees that a walk over
        // siblings moves forward, where a zero length would loop for ever.
        if (length < 6 || at + length > limit)
            return std::nullopt;
        k.end = at + length;
        k.valueLength = u16(at + 2);
        k.type = u16(at + 4);
        uint64_t p = at + 6;
        for (;;) {
            if (p + 2 > k.end)
                return std::nullopt;  // key not terminated inside the block
            const uint16_t c = u16(p);
            p += 2;
            if (c == 0)
                break;
            k.key += QChar(c);
        }
        // Padding may reach past the last byte of a block, so both offsets are clamped to its end;
        // a block without children then has children == end.
        k.value = std::min(align4(p), k.end);
        const uint64_t valueBytes = k.type == 1 ? uint64_t(k.valueLength) * 2 : k.valueLength;
        // A text value of 5 characters at offset 40 takes 10 bytes, ends at 50 and puts the
        // children at 52.
        k.children = std::min(align4(k.value + std::min(valueBytes, k.end - k.value)), k.end);
        return k;
    }

    QString text(const Block &k) const
    {
        QString s;
        // Without this test the children's bytes would be read as the text of a block that has no
        // value.
        if (k.valueLength == 0)
            return s;
        // The stored length is in characters for text, but some writers give bytes; the text
        // ends at its terminating zero or at the end of the block.
        for (uint64_t p = k.value; p + 2 <= k.end; p += 2) {
            const uint16_t c = u16(p);
            if (c == 0)
                break;
            s += QChar(c);
        }
        return s;
    }

private:
    const QByteArray &b_;
};

}  // namespace

std::optional<QByteArray> versionResource(const QByteArray &peFile)
{
    const std::optional<PeResources> resources = PeResources::fromBytes(peFile);
    if (!resources)
        return std::nullopt;
    std::vector<PeResource> found = resources->ofType(RT_VERSION);
    if (found.empty())
        return std::nullopt;
    return found.front().data;
}

// The leading backslash yields an empty part, which is skipped; a path with no parts gives
// nullopt. The root block is the starting point and its own key is not compared.
std::optional<QString> queryVersionString(const QByteArray &versionInfo, const QString &subBlock)
{
    const QStringList parts = subBlock.split('\\', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > kMaxDepth)
        return std::nullopt;
    const Reader r(versionInfo);
    std::optional<Block> current = r.block(0, uint64_t(versionInfo.size()));
    if (!current)
        return std::nullopt;
    for (const QString &part : parts) {
        std::optional<Block> match;
        uint64_t at = current->children;
        // Ends when fewer than 6 bytes remain or a child is malformed, so siblings behind a broken
        // block are not reached.
        while (std::optional<Block> child = r.block(at, current->end)) {
            if (child->key.compare(part, Qt::CaseInsensitive) == 0) {
                match = child;
                break;
            }
            // The next sibling starts on a 4-byte boundary, and the padding is not part of the
            // stored length.
            at = Reader::align4(child->end);
        }
        if (!match)
            return std::nullopt;
        current = match;
    }
    return r.text(*current);
}

std::optional<QString> fileVersionString(const QString &path, const QString &subBlock)
{
    const std::optional<PeResources> resources = PeResources::fromFile(path);
    if (!resources)
        return std::nullopt;
    const std::vector<PeResource> found = resources->ofType(RT_VERSION);
    if (found.empty())
        return std::nullopt;
    return queryVersionString(found.front().data, subBlock);
}

// Looks under one fixed table key; strings stored under another key give an empty result, just as
// an unreadable file does.
QString peFileDescription(const QString &path)
{
    return fileVersionString(path, QStringLiteral("\\StringFileInfo\\040904E4\\FileDescription"))
        .value_or(QString());
}

}  // namespace platform

#pragma once
// An .ico (or .cur) file: the ICONDIR header and its 16-byte entries, each naming one image by
// offset and size. Each entry counts as one icon, in file order.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

class IcoFile {
public:
    // nullopt unless the bytes start with a valid directory (reserved 0, type 1 or 2, at least
    // one entry, all entries inside the bytes) and are at most kMaxFileSize long.
    static std::optional<IcoFile> fromBytes(const QByteArray &bytes);
    static std::optional<IcoFile> fromFile(const QString &path);

    int count() const { return int(entries_.size()); }
    // The decoded image of entry index; nullopt when it lies outside the file or is malformed.
    std::optional<QImage> image(int index) const;

    static constexpr qsizetype kMaxFileSize = 16 * 1024 * 1024;

private:
    struct Entry {
        quint32 offset;
        quint32 size;
    };
    QByteArray bytes_;
    std::vector<Entry> entries_;
};

}  // namespace platform

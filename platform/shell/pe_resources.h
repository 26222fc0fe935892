#pragma once
// The resources of a Windows program or library (PE file): MZ header, PE signature, section
// table and the three-level resource directory (type, name, language). Every offset and size
// is checked against the bytes given, cyclic or overly deep directories are cut off, and the
// number of entries read is bounded, so any input gives a result or nothing, never a crash.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

constexpr uint16_t RT_ICON = 3;
constexpr uint16_t RT_GROUP_ICON = 14;
constexpr uint16_t RT_VERSION = 16;

struct PeResourceName {
    bool isId = true;
    uint16_t id = 0;
    QString name;  // when !isId
};

struct PeResource {
    PeResourceName name;
    uint16_t language = 0;
    QByteArray data;
};

class PeResources {
public:
    // nullopt when the bytes are no PE file (or have no usable resource directory).
    static std::optional<PeResources> fromBytes(const QByteArray &file);
    // Reads at most kMaxFileSize bytes of the file (mapped, not copied, where possible).
    static std::optional<PeResources> fromFile(const QString &path);

    // The resources of one numeric type in directory order (their data copied out).
    std::vector<PeResource> ofType(uint16_t type) const;
    // How many resources the directory lists, all types together.
    size_t size() const { return entries_.size(); }

    static constexpr qsizetype kMaxFileSize = 512 * 1024 * 1024;
    // More entries than this are not read.
    static constexpr size_t kMaxEntries = 65536;

private:
    struct Entry {
        uint16_t type;
        PeResourceName name;
        uint16_t language;
        qsizetype offset;  // of the data in bytes_, checked
        qsizetype size;
    };
    QByteArray bytes_;
    std::vector<Entry> entries_;
};

// True when the bytes start like a PE file ("MZ" and a "PE\0\0" signature where e_lfanew says).
bool looksLikePeFile(const QByteArray &file);

}  // namespace platform

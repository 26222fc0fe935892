#pragma once
// The icon cache file QORDOCK.BCF in the data path: a 296-byte header naming the user, the
// installation and the display format it was written for, then one entry per item of the main
// bar (three format bytes, the mask, the colour bits), so that start-up reads icons instead of
// extracting them. A file written for another user or installation is refused with a warning
// and left alone until the program ends; one for another display is quietly ignored.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class BarItem;
class BarWindow;

constexpr int kIconCacheVersion = 9;
constexpr int kIconCacheHeaderSize = 296;
constexpr int kIconCacheUserBytes = 20;
constexpr int kIconCacheWindowsDirBytes = 260;

struct IconCacheHeader {
    uint16_t version = kIconCacheVersion;
    QByteArray userName;      // without the terminating zero; at most 19 bytes when written
    QByteArray windowsDir;    // without the terminating zero; at most 259 bytes when written
    uint16_t iconWidth = 0;
    uint16_t iconHeight = 0;
    uint16_t imageSize = 0;   // colour bytes + 128

    // The header for the current user, installation and display.
    static IconCacheHeader current();
    // Null when fewer than 296 bytes are given; text fields end at their first zero or at the
    // end of their field.
    static std::optional<IconCacheHeader> parse(const QByteArray &bytes);
    QByteArray toBytes() const;
};

// The user name as the header keeps it: its first 19 characters, at most 19 bytes.
QByteArray iconCacheUserName(const QString &userName);
// ExpandPath of the data path with "QORDOCK.BCF" appended.
QString iconCachePath();
// The same for the given data path; safe on any thread.
QString iconCachePathIn(const QString &dataPath);
// Bytes from one entry's start to the next: colour bytes + 131.
int iconCacheStride();

void OpenIconCache();
// 1 when the item's entry was read completely and has the current display format; the item
// is left unchanged otherwise.
int ReadCacheEntry(int index, BarItem *item);
void CloseIconCache();

// While one lives, the first entries of the cache (as many as given) are read ahead on a
// thread of their own from the moment the file is first opened, so that reading them, and the
// first touch of their memory, go alongside the reading of the items' settings. ReadCacheEntry
// answers exactly as without it. What it has read and no item took is dropped at its end, and
// whenever the file is closed.
class IconCacheReadAhead {
public:
    explicit IconCacheReadAhead(int entries);
    ~IconCacheReadAhead();
    IconCacheReadAhead(const IconCacheReadAhead &) = delete;
    IconCacheReadAhead &operator=(const IconCacheReadAhead &) = delete;

private:
    int previous_;
};

// Begun before the settings are loaded: reads the cache's first entries on a thread of its own,
// the file and the number of entries being named by `locate` on that thread (a first look at
// the stored settings). The first IconCacheReadAhead whose file turns out to be this very file,
// unchanged since, takes over what was read. What was not taken over is dropped when the cache
// is closed or written, and at this object's end.
class IconCachePrefetch {
public:
    struct Location {
        QString path;
        int entries = 0;
    };
    explicit IconCachePrefetch(std::function<Location()> locate);
    ~IconCachePrefetch();
    IconCachePrefetch(const IconCachePrefetch &) = delete;
    IconCachePrefetch &operator=(const IconCachePrefetch &) = delete;
};

// Rewrites the file from the bar's items in array order, giving each its entry number as
// ICFIndex; drive items get none.
void WriteIconCache(BarWindow *bar);

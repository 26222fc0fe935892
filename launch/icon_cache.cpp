#include "launch/icon_cache.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "items/item_paths.h"
#include "launch/item_icon.h"
#include "platform/shell/environment_strings.h"
#include "platform/shell/paths.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "platform/win_constants.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Planes, width unit and bits per pixel, one byte each, at the start of an entry.
constexpr int kFormatBytes = 3;
constexpr char kFileName[] = "QORDOCK.BCF";
constexpr char kMagic[8] = {'Q', 'O', 'R', 'B', 'I', 'T', 'M', '\0'};

int entryStride = 0;   // set when the file is accepted
// Where the file stands after the last entry read: a start reads hundreds of entries one
// after another, and each seek would drop what the stream has buffered.
long long nextEntryAt = -1;

// Low byte first, whatever the machine's own order: 0x28 0x01 gives 0x0128, which is 296. The
// uchar casts keep a byte above 0x7F from being sign-extended. The caller makes sure that at + 1
// is inside the array.
uint16_t get16(const QByteArray &b, int at)
{
    return uint16_t(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

void put16(QByteArray &b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

QByteArray zeroTerminatedField(const QByteArray &b, int at, int size)
{
    const QByteArray field = b.mid(at, size);
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

// The text cut to at most maxBytes bytes of UTF-8 without splitting a character.
QByteArray cutUtf8(const QString &text, int maxBytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is converted as one unit, since half of it has no UTF-8 form of its
        // own.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray c = text.mid(i, n).toUtf8();
        // Stops at the first character that does not fit, even if a shorter one follows, so the
        // result is a true beginning of the text.
        if (out.size() + c.size() > maxBytes)
            break;
        out += c;
        i += n;
    }
    return out;
}

std::FILE *openFile(const QString &path, const char *mode)
{
    if (path.isEmpty())
        return nullptr;
    return std::fopen(QFile::encodeName(path).constData(), mode);
}

// Entries read on a thread of their own, in file order, through a descriptor of their own.
class ReadAhead {
public:
    // The first `entries` entries of the open file fd (which becomes the read-ahead's).
    ReadAhead(int fd, int entries, int stride, int colourBytes)
        : fd_(fd), stride_(stride), colourBytes_(colourBytes), entries_(size_t(entries)),
          found_(true), thread_([this] { run(); })
    {
    }
    // The file is named by locate, on the thread, which then opens it and reads its header for
    // the entries' size.
    explicit ReadAhead(std::function<IconCachePrefetch::Location()> locate)
        : thread_([this, locate = std::move(locate)] {
              find(locate);
              found_.store(true, std::memory_order_release);
              found_.notify_all();
              run();
          })
    {
    }
    ~ReadAhead()
    {
        stop_.store(true, std::memory_order_relaxed);
        thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Whether this reads the very file that `file` has open, unchanged since this opened it, with
    // entries of the given size.
    bool reads(std::FILE *file, int stride, int colourBytes)
    {
        found_.wait(false, std::memory_order_acquire);
        struct stat now {};
        if (fd_ < 0 || stride != stride_ || colourBytes != colourBytes_ ||
            ::fstat(fileno(file), &now) != 0)
            return false;
        return now.st_dev == opened_.st_dev && now.st_ino == opened_.st_ino &&
               now.st_size == opened_.st_size &&
               now.st_mtim.tv_sec == opened_.st_mtim.tv_sec &&
               now.st_mtim.tv_nsec == opened_.st_mtim.tv_nsec &&
               now.st_ctim.tv_sec == opened_.st_ctim.tv_sec &&
               now.st_ctim.tv_nsec == opened_.st_ctim.tv_nsec;
    }

    // Moves the entry's bits into the item once they are read. False when the entry lies
    // beyond what is read ahead, could not be read whole, has another format, or was taken:
    // the file itself is then asked, as without a read-ahead.
    bool take(int index, BarItem *item)
    {
        found_.wait(false, std::memory_order_acquire);
        if (index < 0 || index >= int(entries_.size()))
            return false;
        for (int ready = ready_.load(std::memory_order_acquire); ready <= index;
             ready = ready_.load(std::memory_order_acquire))
            ready_.wait(ready, std::memory_order_acquire);
        Entry &entry = entries_[size_t(index)];
        if (!entry.usable)
            return false;
        entry.usable = false;
        item->IconPlanes = entry.format[0];
        item->IconWidthUnit = entry.format[1];
        item->IconBitsPixel = entry.format[2];
        item->MaskBits = std::move(entry.mask);
        item->IconBits = std::move(entry.colour);
        return true;
    }

private:
    struct Entry {
        bool usable = false;
        BYTE format[kFormatBytes] = {};
        std::vector<BYTE> mask, colour;
    };

    // Opens the named file and takes the entries' size from its header. Whether the file may be
    // used at all is decided where it is opened for the items; this only has to read it the
    // way that open will.
    void find(const std::function<IconCachePrefetch::Location()> &locate)
    {
        const IconCachePrefetch::Location where = locate();
        if (where.path.isEmpty() || where.entries <= 0 || stop_.load(std::memory_order_relaxed))
            return;
        const int fd = ::open(QFile::encodeName(where.path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        QByteArray bytes(kIconCacheHeaderSize, '\0');
        const std::optional<IconCacheHeader> header =
            ::pread(fd, bytes.data(), size_t(bytes.size()), 0) == kIconCacheHeaderSize
                ? IconCacheHeader::parse(bytes)
                : std::nullopt;
        const int colourBytes = header ? int(header->imageSize) - kIconMaskBytes : 0;
        if (!header || header->version != kIconCacheVersion || colourBytes <= 0 ||
            ::fstat(fd, &opened_) != 0) {
            ::close(fd);
            return;
        }
        const int stride = colourBytes + kIconMaskBytes + kFormatBytes;
        const long long held = (static_cast<long long>(opened_.st_size) - kIconCacheHeaderSize) / stride;
        fd_ = fd;
        stride_ = stride;
        colourBytes_ = colourBytes;
        entries_.resize(size_t(std::clamp<long long>(held, 0, where.entries)));
    }

    void run()
    {
        constexpr int kBlockEntries = 16;
        const int total = int(entries_.size());
        if (total == 0) {
            ready_.store(0, std::memory_order_release);
            return;
        }
        std::vector<BYTE> block(size_t(stride_) * kBlockEntries);
        growHeapAhead(size_t(total) * size_t(stride_ + 64));
        int done = 0;
        while (done < total && !stop_.load(std::memory_order_relaxed)) {
            const int count = std::min(kBlockEntries, total - done);
            const size_t wanted = size_t(count) * size_t(stride_);
            const off_t at = off_t(kIconCacheHeaderSize) + off_t(done) * stride_;
            size_t got = 0;
            while (got < wanted) {
                const ssize_t n = ::pread(fd_, block.data() + got, wanted - got, at + off_t(got));
                if (n > 0)
                    got += size_t(n);
                else if (n < 0 && errno == EINTR)
                    continue;
                else
                    break;
            }
            const int whole = int(got / size_t(stride_));
            for (int k = 0; k < whole; ++k) {
                const BYTE *bytes = block.data() + size_t(k) * size_t(stride_);
                if (bytes[0] * bytes[1] * bytes[2] * 32 != colourBytes_)
                    continue;
                Entry &entry = entries_[size_t(done + k)];
                std::memcpy(entry.format, bytes, kFormatBytes);
                entry.mask.assign(bytes + kFormatBytes, bytes + kFormatBytes + kIconMaskBytes);
                entry.colour.assign(bytes + kFormatBytes + kIconMaskBytes,
                                    bytes + kFormatBytes + kIconMaskBytes + colourBytes_);
                entry.usable = true;
            }
            done += count;
            ready_.store(done, std::memory_order_release);
            ready_.notify_all();
            if (whole < count)
                break;   // the file ends (or fails) here: what follows stays unusable
        }
        ready_.store(total, std::memory_order_release);
        ready_.notify_all();
    }

    // A thread's own heap grows by as little as each allocation needs: for hundreds of entries
    // that is hundreds of mprotect calls, each of which also holds up the page faults of the
    // user-interface thread. Grown once as far as the entries will take it (and given back),
    // the heap keeps its reach, and the entries are allocated without a call of their own.
    static void growHeapAhead(size_t bytes)
    {
        constexpr size_t kChunk = 64 * 1024 - 64;   // below the size that is mapped on its own
        std::vector<void *> chunks;
        chunks.reserve(bytes / kChunk + 1);
        for (size_t have = 0; have < bytes; have += kChunk)
            chunks.push_back(std::malloc(kChunk));
        for (void *chunk : chunks)
            std::free(chunk);
    }

    // Set before found_ is, and not changed after.
    int fd_ = -1;
    int stride_ = 0;
    int colourBytes_ = 0;
    struct stat opened_ {};
    std::vector<Entry> entries_;
    std::atomic<bool> found_{false};
    std::atomic<int> ready_{0};   // entries_[0, ready_) are final
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

int readAheadWanted = 0;   // entries wanted by the IconCacheReadAhead that lives, if any
std::unique_ptr<ReadAhead> readAhead;
std::unique_ptr<ReadAhead> prefetched;   // begun by an IconCachePrefetch, not yet taken over

// Starts reading ahead what is wanted of the open file, at most what it holds.
void startReadAhead(std::FILE *file)
{
    const int wanted = std::exchange(readAheadWanted, 0);
    if (std::unique_ptr<ReadAhead> early = std::move(prefetched);
        early && early->reads(file, entryStride, iconColourBytes())) {
        readAhead = std::move(early);
        return;
    }
    struct stat st {};
    if (wanted <= 0 || entryStride <= 0 || ::fstat(fileno(file), &st) != 0)
        return;
    const long long held = (static_cast<long long>(st.st_size) - kIconCacheHeaderSize) / entryStride;
    const int entries = int(std::min<long long>(wanted, held));
    if (entries <= 0)
        return;
    const int fd = ::fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return;
    try {
        readAhead = std::make_unique<ReadAhead>(fd, entries, entryStride, iconColourBytes());
    } catch (const std::system_error &) {
        ::close(fd);   // no thread to spare: the entries are read one by one
    }
}

void closeAndForget()
{
    // Entries read ahead are of the file as it was when opened.
    readAhead.reset();
    if (appState->iconCacheFile)
        std::fclose(appState->iconCacheFile);
    appState->iconCacheFile = nullptr;
}

bool matchesDisplay(const IconCacheHeader &header)
{
    // Entries are raw bits in the display's format, so the sizes must agree exactly: one plane of
    // 32 bits needs an imageSize of 4096 + 128 = 4224.
    return header.imageSize == iconColourBytes() + kIconMaskBytes &&
           header.iconWidth == platform::GetSystemMetrics(SM_CXICON) &&
           header.iconHeight == platform::GetSystemMetrics(SM_CYICON) &&
           header.version == kIconCacheVersion;
}

}  // namespace

QByteArray iconCacheUserName(const QString &userName)
{
    // Both limits apply: 19 letters of two bytes each pass the cut by characters but make 38
    // bytes, so only 9 of them, 18 bytes, are kept.
    return cutUtf8(userName.left(kIconCacheUserBytes - 1), kIconCacheUserBytes - 1);
}

IconCacheHeader IconCacheHeader::current()
{
    IconCacheHeader h;
    h.userName = iconCacheUserName(appState->userName);
    h.windowsDir = cutUtf8(platform::windowsDirectory(), kIconCacheWindowsDirBytes - 1);
    h.iconWidth = uint16_t(platform::GetSystemMetrics(SM_CXICON));
    h.iconHeight = uint16_t(platform::GetSystemMetrics(SM_CYICON));
    h.imageSize = uint16_t(iconColourBytes() + kIconMaskBytes);
    return h;
}

std::optional<IconCacheHeader> IconCacheHeader::parse(const QByteArray &b)
{
    if (b.size() < kIconCacheHeaderSize)
        return std::nullopt;
    IconCacheHeader h;
    h.version = get16(b, 0);
    h.userName = zeroTerminatedField(b, 10, kIconCacheUserBytes);
    h.windowsDir = zeroTerminatedField(b, 30, kIconCacheWindowsDirBytes);
    h.iconWidth = get16(b, 290);
    h.iconHeight = get16(b, 292);
    h.imageSize = get16(b, 294);
    return h;
}

QByteArray IconCacheHeader::toBytes() const
{
    // The fields lie at fixed offsets: version 0, magic 2, user 10, folder 30, and the three
    // numbers at 290, 292 and 294. The zero fill also ends the texts, as each is copied at least
    // one byte short of its field.
    QByteArray b(kIconCacheHeaderSize, '\0');
    put16(b, 0, version);
    std::memcpy(b.data() + 2, kMagic, sizeof kMagic);
    std::memcpy(b.data() + 10, userName.constData(),
                size_t(std::min<qsizetype>(userName.size(), kIconCacheUserBytes - 1)));
    std::memcpy(b.data() + 30, windowsDir.constData(),
                size_t(std::min<qsizetype>(windowsDir.size(), kIconCacheWindowsDirBytes - 1)));
    put16(b, 290, iconWidth);
    put16(b, 292, iconHeight);
    put16(b, 294, imageSize);
    return b;
}

QString iconCachePath()
{
    return iconCachePathIn(appState->dataPath);
}

QString iconCachePathIn(const QString &dataPath)
{
    // Until a data folder is chosen there is no cache: the file would otherwise land in
    // whatever folder the program was started from.
    if (dataPath.isEmpty())
        return {};
    // As ExpandPath expands, without its buffer, which is the user-interface thread's.
    const QString folder = dataPath.contains(QLatin1Char('%')) ? platform::expandEnvironmentStrings(dataPath) : dataPath;
    return folder + QLatin1String(kFileName);
}

int iconCacheStride()
{
    return iconColourBytes() + kIconMaskBytes + kFormatBytes;
}

void OpenIconCache()
{
    if (appState->iconCacheFailed)
        return;
    // A repeated call reads the header afresh and does not leave the earlier file open.
    closeAndForget();
    std::FILE *file = openFile(iconCachePath(), "rb");
    if (!file)
        return;   // the icons are extracted instead
    QByteArray bytes(kIconCacheHeaderSize, '\0');
    const size_t got = std::fread(bytes.data(), 1, size_t(bytes.size()), file);
    const std::optional<IconCacheHeader> header =
        got == size_t(kIconCacheHeaderSize) ? IconCacheHeader::parse(bytes) : std::nullopt;
    if (!header || !matchesDisplay(*header)) {
        std::fclose(file);
        return;
    }

    // The stored name was cut when it was written, so the current one is cut the same way;
    // otherwise a long name would not match itself.
    const QByteArray user = iconCacheUserName(appState->userName);
    if (header->userName != user && !appState->userName.isEmpty() && !appState->ignoreCacheWarning) {
        std::fclose(file);
        appState->iconCacheFailed = 1;
        platform::AfxMessageBox(
            QStringLiteral("QorDock could not use the cache file because the data\npath you have "
                           "chosen is being used by user:\n[%1]\nand you are user:\n[%2]\n\n"
                           "Please set a unique data path in Preferences\nor delete the current "
                           "QORDOCK.BCF file.")
                .arg(QString::fromUtf8(header->userName), appState->userName),
            MB_ICONHAND);
        return;
    }

    const QByteArray windowsDir = platform::windowsDirectory().toUtf8();
    // Tests for containment because the stored folder may be cut to 259 bytes; a longer path would
    // fail a test for equality.
    if (!windowsDir.contains(header->windowsDir) && !appState->ignoreCacheWarning) {
        std::fclose(file);
        appState->iconCacheFailed = 1;
        platform::AfxMessageBox(
            QStringLiteral("QorDock could not use the icon cache file currently\nspecified in "
                           "Preferences.\n\nThe existing icon cache file is being used by another\n"
                           "version of Windows installed in:\n%1\n\nPlease set a unique data path "
                           "in Preferences\nor delete the current QORDOCK.BCF file.")
                .arg(QString::fromUtf8(header->windowsDir)),
            MB_ICONHAND);
        return;
    }

    // Large reads, through one buffer that is used again and again.
    std::setvbuf(file, nullptr, _IOFBF, 64 * 1024);
    // Stored only after all checks, so a file found here has an accepted header. Resetting
    // nextEntryAt makes the first read seek instead of relying on a position from an earlier file.
    appState->iconCacheFile = file;
    entryStride = iconCacheStride();
    nextEntryAt = -1;
}

int ReadCacheEntry(int index, BarItem *item)
{
    if (!appState->iconCacheFile)
        OpenIconCache();
    std::FILE *file = appState->iconCacheFile;
    if (!file || index < 0)
        return 0;
    if (readAheadWanted > 0 && !readAhead)
        startReadAhead(file);
    if (readAhead && readAhead->take(index, item))
        return 1;
    const long long at = kIconCacheHeaderSize + (long long)index * entryStride;
    if (at != nextEntryAt && std::fseek(file, long(at), SEEK_SET) != 0)
        return 0;
    nextEntryAt = -1;
    static std::vector<BYTE> entry;
    entry.resize(size_t(entryStride));
    if (std::fread(entry.data(), 1, entry.size(), file) != entry.size())
        return 0;
    nextEntryAt = at + entryStride;
    const int colourBytes = entry[0] * entry[1] * entry[2] * 32;
    if (colourBytes != iconColourBytes())
        return 0;
    const BYTE *mask = entry.data() + kFormatBytes;
    const BYTE *colour = mask + kIconMaskBytes;
    item->IconPlanes = entry[0];
    item->IconWidthUnit = entry[1];
    item->IconBitsPixel = entry[2];
    item->MaskBits.assign(mask, mask + kIconMaskBytes);
    item->IconBits.assign(colour, colour + colourBytes);
    return 1;
}

void CloseIconCache()
{
    closeAndForget();
    prefetched.reset();
}

IconCachePrefetch::IconCachePrefetch(std::function<Location()> locate)
{
    try {
        prefetched = std::make_unique<ReadAhead>(std::move(locate));
    } catch (const std::system_error &) {
        prefetched.reset();   // no thread to spare: the entries are read when the items ask
    }
}

IconCachePrefetch::~IconCachePrefetch()
{
    prefetched.reset();
}

IconCacheReadAhead::IconCacheReadAhead(int entries)
    : previous_(std::exchange(readAheadWanted, std::max(entries, 0)))
{
}

IconCacheReadAhead::~IconCacheReadAhead()
{
    readAheadWanted = previous_;
    readAhead.reset();
}

void WriteIconCache(BarWindow *bar)
{
    if (appState->iconCacheFailed || !bar)
        return;
    // A file still open for reading would see the rewrite half done.
    closeAndForget();
    prefetched.reset();
    const int colourBytes = iconColourBytes();
    std::FILE *file = openFile(iconCachePath(), "wb");
    bool ok = file && std::fwrite(IconCacheHeader::current().toBytes().constData(), 1,
                                  kIconCacheHeaderSize, file) == size_t(kIconCacheHeaderSize);
    const std::vector<BYTE> padding(size_t(colourBytes), 0);
    int next = 0;
    for (BarItem *item : bar->Items) {
        if (item->TheApp.contains(QLatin1String("QORDRIVE"))) {
            item->ICFIndex = -1;
            continue;
        }
        item->ICFIndex = next++;
        if (!ok)
            continue;
        const BYTE format[kFormatBytes] = {item->IconPlanes, item->IconWidthUnit, item->IconBitsPixel};
        std::vector<BYTE> mask = item->MaskBits;
        mask.resize(kIconMaskBytes, 0);
        const size_t colour = std::min(item->IconBits.size(), size_t(colourBytes));
        ok = std::fwrite(format, 1, kFormatBytes, file) == kFormatBytes &&
             std::fwrite(mask.data(), 1, mask.size(), file) == mask.size() &&
             std::fwrite(item->IconBits.data(), 1, colour, file) == colour &&
             std::fwrite(padding.data(), 1, size_t(colourBytes) - colour, file) ==
                 size_t(colourBytes) - colour;
    }
    if (file && std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        // Indices into a file that was not (completely) written would point at another item's
        // icon in whatever file is there: let the next start extract them instead.
        for (BarItem *item : bar->Items)
            item->ICFIndex = -1;
    }
}

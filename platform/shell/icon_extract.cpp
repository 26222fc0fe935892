/*
 * Works out what a file name stands for and gets one icon, or the number of icons, from the
 * matching reader. ExtractIcon tests in a fixed order: stock library, missing file, desktop entry,
 * then the file's first bytes for an icon directory, a Windows program or a picture, and last the
 * desktop entry that runs an executable. The readers hand counting and range checks to pick(),
 * except where an index has a special meaning. ExtractAssociatedIcon works separately, from the
 * MIME type and the icon theme.
 */
#include "platform/shell/icon_extract.h"

#include "platform/shell/desktop_entry.h"
#include "platform/shell/desktop_entry_index.h"
#include "platform/shell/icon_ico_file.h"
#include "platform/shell/icon_pe_groups.h"
#include "platform/shell/icon_stock_library.h"
#include "platform/shell/icon_theme.h"
#include "platform/shell/pe_resources.h"
#include "platform/shell/windows_programs.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>

namespace platform {

namespace {

using Status = ExtractedIcon::Status;

ExtractedIcon none(Status status = Status::NoIcon)
{
    ExtractedIcon r;
    r.status = status;
    return r;
}

// A source with `count` icons, of which `make` builds one on demand.
template <typename Make>
ExtractedIcon pick(int count, int index, Make make)
{
    ExtractedIcon r;
    // A count query returns before make is called, so nothing is decoded for it.
    if (index == -1) {
        r.status = Status::Ok;
        r.count = count;
        return r;
    }
    // Indices below -1 fail here too, so a reader that takes resource ids has to handle them
    // before calling pick().
    if (index < 0 || index >= count)
        return none();
    r.icon = make(index);
    r.status = r.icon.isNull() ? Status::NoIcon : Status::Ok;
    return r;
}

bool isPictureHead(const QByteArray &head, const QString &suffix)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("/* XPM */"))
        return true;
    if (head.startsWith("BM") && head.size() >= 18)
        return true;
    // The NUL test keeps binary files that happen to contain "<svg" from passing as pictures.
    return suffix == QLatin1String("svg") || suffix == QLatin1String("xpm") ||
           (head.contains("<svg") && !head.contains('\0'));
}

// An empty result stands for an unreadable, an oversized and an empty file alike.
QByteArray readBounded(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    return file.read(limit);
}

// An icon named by a desktop entry or a picture path: a file of its own or a theme name.
Icon iconFromName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/'))) {
        const QByteArray bytes = readBounded(name, kMaxPictureFileSize);
        // The first image that decodes is taken. If none does, or the bytes hold no icon
        // directory, they are tried as an ordinary picture.
        if (std::optional<IcoFile> ico = IcoFile::fromBytes(bytes))
            for (int i = 0; i < ico->count(); ++i)
                if (std::optional<QImage> image = ico->image(i))
                    return Icon(*image);
        return Icon::fromImageData(bytes);
    }
    return themeIcon(name);
}

// An entry has a single icon, so only index 0 delivers one; an entry without an Icon value is
// reported as holding no icons at all.
ExtractedIcon fromDesktopEntry(const std::optional<DesktopEntry> &entry, int index)
{
    if (!entry || entry->icon.isEmpty())
        return none(Status::NotIconFile);
    return pick(1, index, [&](int) { return iconFromName(entry->icon); });
}

ExtractedIcon fromStockLibrary(int index)
{
    // Only the count goes through pick(). Its range check would refuse indices at or above
    // stockIconCount(), which are passed on to stockIcon() instead.
    if (index == -1)
        return pick(stockIconCount(), -1, [](int) { return Icon(); });
    if (index < 0)
        return none();
    // Every index has a picture: the folder stands in for the missing ones.
    ExtractedIcon r;
    r.icon = stockIcon(index);
    r.status = r.icon.isNull() ? Status::NoIcon : Status::Ok;
    return r;
}

ExtractedIcon fromPe(const QString &path, int index)
{
    const std::optional<PeResources> resources = PeResources::fromFile(path);
    if (!resources)
        return none();
    const PeIconGroups groups(*resources);
    // The id is the index with its sign changed: -101 asks for group 101. Ids have 16 bits, so
    // lower values are refused before the cast, where -65537 would wrap to id 1. Id 1 itself
    // cannot be asked for, since -1 means the count.
    if (index < -1) {
        if (index < -65535)
            return none();
        ExtractedIcon r;
        r.icon = groups.iconById(uint16_t(-index));
        r.status = r.icon.isNull() ? Status::NoIcon : Status::Ok;
        return r;
    }
    return pick(groups.count(), index, [&](int i) { return groups.icon(i); });
}

// A classic program that is not here shows what runs in its place: its counterpart's one icon
// whatever index the item asks for, the help book's icon for the help program.
std::optional<ExtractedIcon> fromWindowsProgram(const QString &file, int index)
{
    const std::optional<WindowsProgram> program = windowsProgramFromName(file);
    // An empty optional tells the caller that no counterpart applies, which differs from a
    // counterpart that has no icon.
    if (!program || index < -1)
        return std::nullopt;
    // The minimum keeps -1 as the count query and turns 0 and everything above it into 0, so index
    // 3 gets the single icon.
    if (*program == WindowsProgram::Winhelp)
        return pick(1, std::min(index, 0), [](int) { return themeIcon(QStringLiteral("help-browser")); });
    const std::optional<InstalledEntry> entry = counterpartEntry(*program);
    if (!entry)
        return std::nullopt;
    return fromDesktopEntry(entry->entry, std::min(index, 0));
}

}  // namespace

ExtractedIcon ExtractIcon(const QString &file, int index)
{
    // The stock library is matched by name before the disk is looked at, so a real file of that
    // name is not read.
    if (isStockIconLibrary(file))
        return fromStockLibrary(index);
    if (file.isEmpty())
        return none();
    const QFileInfo info(file);
    if (!info.exists()) {
        // A bare program name: the entry that runs what PATH finds under it.
        if (!file.contains(QLatin1Char('/')) && !resolveProgramPath(file).isEmpty()) {
            // If PATH finds the name but no entry runs it, the result is NoIcon; the Windows
            // counterpart is not tried.
            if (std::optional<InstalledEntry> e = desktopEntryForProgram(file))
                return fromDesktopEntry(e->entry, index);
        } else if (std::optional<ExtractedIcon> counterpart = fromWindowsProgram(file, index)) {
            return *counterpart;
        }
        return none();
    }
    if (!info.isFile())
        return none(Status::NotIconFile);

    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("desktop"))
        return fromDesktopEntry(readDesktopEntry(info.absoluteFilePath()), index);

    // One read of up to 64 KiB serves the content tests below, and the file is closed before a
    // reader opens it again.
    QByteArray head;
    {
        QFile f(info.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return none();
        head = f.read(64 * 1024);
    }
    // The directory fits in the head for any file of the allowed size (65535 x 16 bytes + 6).
    if (head.size() >= 6 && head.startsWith(QByteArray("\0\0", 2)) &&
        (head[2] == 1 || head[2] == 2) && head[3] == 0) {
        if (info.size() > IcoFile::kMaxFileSize)
            return none();
        // The leading bytes alone do not prove an icon file: when the directory is rejected, the
        // tests below still get their turn.
        if (std::optional<IcoFile> ico = IcoFile::fromFile(info.absoluteFilePath()))
            return pick(ico->count(), index, [&](int i) {
                std::optional<QImage> image = ico->image(i);
                return image ? Icon(*image) : Icon();
            });
    }
    // A program suffix without matching content ends the search as NotIconFile, so the file is
    // tried neither as a picture nor as an executable.
    if (looksLikePeFile(head) || suffix == QLatin1String("exe") || suffix == QLatin1String("dll") ||
        suffix == QLatin1String("icl")) {
        if (looksLikePeFile(head))
            return fromPe(info.absoluteFilePath(), index);
        return none(Status::NotIconFile);
    }
    if (isPictureHead(head, suffix)) {
        if (info.size() > kMaxPictureFileSize)
            return none();
        // The picture is read only when its icon is wanted, so a damaged one still counts as 1 for
        // index -1 and gives NoIcon for index 0.
        return pick(1, index, [&](int) {
            return Icon::fromImageData(readBounded(info.absoluteFilePath(), kMaxPictureFileSize));
        });
    }
    // Windows programs have been dealt with above; what remains are executables whose icon can
    // only come from a desktop entry.
    if (info.isExecutable()) {
        if (std::optional<InstalledEntry> e = desktopEntryForProgram(info.absoluteFilePath()))
            return fromDesktopEntry(e->entry, index);
    }
    return none(Status::NotIconFile);
}

Icon ExtractAssociatedIcon(const QString &file)
{
    const QFileInfo info(file);
    QMimeDatabase db;
    const QMimeType mime = info.isDir() ? db.mimeTypeForName(QStringLiteral("inode/directory"))
                                        : db.mimeTypeForFile(info);
    const bool folder = info.isDir() || mime.name() == QLatin1String("inode/directory");
    // Either the execute permission or the MIME type makes a program, so a program file without
    // the permission still gets a program icon. Folders are ruled out first.
    const bool program =
        !folder && ((info.isFile() && info.isExecutable()) ||
                    mime.inherits(QStringLiteral("application/x-executable")) ||
                    mime.inherits(QStringLiteral("application/x-ms-dos-executable")) ||
                    mime.inherits(QStringLiteral("application/x-sharedlib")));
    QStringList names;
    if (mime.isValid())
        names << mime.iconName() << mime.genericIconName();
    names << (folder    ? QStringLiteral("folder")
              : program ? QStringLiteral("application-x-executable")
                        : QStringLiteral("text-x-generic"));
    // The names run from specific to general, and the first one the theme can supply wins.
    for (const QString &name : names)
        if (Icon icon = themeIcon(name); !icon.isNull())
            return icon;
    return stockIcon(folder    ? kStockFolderIcon
                     : program ? kStockProgramIcon
                               : kStockDocumentIcon);
}

}  // namespace platform

/*
 * Fills the fields of a new item from a desktop entry: the entry's values are copied first, then a
 * target that cannot be launched is treated as a document and replaced by the program that opens
 * it. That lookup goes through one replaceable function shared by the whole process.
 */
#include "items/shortcut_reader.h"

#include "items/item_paths.h"
#include "platform/shell/launch_association.h"
#include "platform/shell/shortcut.h"

#include <QUrl>

namespace {

FindExecutableFunction &findExecutable()
{
    // Empty until one is set, which selects the desktop's own lookup.
    static FindExecutableFunction find;
    return find;
}

// "/home/u/Links/Editor.desktop" gives "Editor".
QString nameOfLink(const QString &linkPath)
{
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole text. The cut
    // to 200 characters comes before the extension test.
    QString name = linkPath.mid(linkPath.lastIndexOf(QLatin1Char('/')) + 1).left(200);
    for (const char *ext : {".desktop", ".lnk"}) {
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) {
            name.chop(qsizetype(qstrlen(ext)));
            break;
        }
    }
    return name;
}

}  // namespace

void setShortcutFindExecutable(FindExecutableFunction find)
{
    findExecutable() = std::move(find);
}

LONG ReadShortcut(platform::Window *, const QString &linkPath, ShortcutFields *fields)
{
    if (!fields)
        return SHORTCUT_UNREADABLE;
    *fields = ShortcutFields{};
    fields->name = linkPath;
    LONG result = SHORTCUT_UNREADABLE;
    if (const std::optional<platform::Shortcut> link = platform::readShortcut(linkPath)) {
        fields->target = link->target;
        // A link to a local file or folder names it by a file URL.
        if (const QUrl url(link->target); url.isLocalFile())
            fields->target = url.toLocalFile();
        fields->startDirectory = link->workingDirectory;
        fields->iconPath = link->icon;
        fields->arguments = link->arguments;
        fields->name = nameOfLink(linkPath);
        result = SHORTCUT_OK;
    }
    if (!IsLaunchable(fields->target)) {
        // Copied before the target is overwritten, because the document becomes the argument,
        // replacing any arguments of the link.
        const QString document = fields->target;
        // Parameters are split by the shell's quoting rules when the program starts.
        fields->arguments = platform::shellQuote(document);
        if (findExecutable()) {
            fields->target = findExecutable()(document);
        } else {
            const platform::Association association = platform::findExecutable(document);
            fields->target = association.found() ? association.program : QString();
        }
    }
    return result;
}

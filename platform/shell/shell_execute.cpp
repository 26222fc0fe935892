/*
 * Decides how one named thing is opened: as a folder, an address, a desktop entry, a program or a
 * document. shellExecute tries the kinds in a fixed order and the first match returns, so moving a
 * branch changes what a file counts as. Text that is a drive root or a non-file address is settled
 * without looking at the path. The rest becomes a path, is looked at once through factsOf, and is
 * handed to the opener, the print service, launchEntry or createProcess. Failures come back as a
 * LaunchResult.
 */
#include "platform/shell/shell_execute.h"

#include "platform/shell/desktop_entry.h"
#include "platform/shell/launch_association.h"
#include "platform/shell/opener.h"
#include "platform/shell/paths.h"
#include "platform/shell/print_service.h"
#include "platform/shell/process_start.h"
#include "platform/shell/shortcut.h"
#include "platform/shell/windows_programs.h"
#include "platform/system/drives.h"
#include "platform/win_constants.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sys/stat.h>

namespace platform {

namespace {

// Takes "d:", "D:\" and "D:/"; "D:\A" has four characters and is refused, as is "1:".
bool isDriveRoot(const QString &file)
{
    // A drive letter and a colon, then one slash or backslash or nothing.
    if (file.size() < 2 || file.size() > 3 || file[1] != u':')
        return false;
    const QChar drive = file[0];
    if (!((drive >= u'a' && drive <= u'z') || (drive >= u'A' && drive <= u'Z')))
        return false;
    return file.size() == 2 || file[2] == u'\\' || file[2] == u'/';
}

// What one look at the path tells, through symbolic links as QFileInfo answers: a start asks
// all of it, and QFileInfo would ask the system three times.
struct FileFacts {
    // Stays false when stat fails for whatever reason, so a dangling link or an unreadable parent
    // folder counts as not existing.
    bool exists = false;
    bool isDir = false;
    bool isFile = false;
    // True when owner, group or others may execute, which need not include this user. Folders
    // carry these bits too, so it means a program only together with isFile.
    bool anyExecute = false;
};

FileFacts factsOf(const QString &path)
{
    FileFacts facts;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return facts;
    facts.exists = true;
    facts.isDir = S_ISDIR(st.st_mode);
    facts.isFile = S_ISREG(st.st_mode);
    facts.anyExecute = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    return facts;
}

// Tells a missing file from a missing folder by the parent: for "/a/b.txt" the error is 2 while
// "/a" exists and 3 when it does not.
LaunchResult notFound(const QString &path)
{
    return LaunchResult::failure(QFileInfo(path).dir().exists() ? ERROR_FILE_NOT_FOUND
                                                                : ERROR_PATH_NOT_FOUND);
}

LaunchResult launchEntry(const QString &path, const ShellExecuteRequest &request)
{
    const std::optional<DesktopEntry> entry = readDesktopEntry(path);
    if (!entry)
        return LaunchResult::failure(ERROR_BAD_FORMAT, QStringLiteral("Not a desktop entry."));
    // A Link entry returns before the parameters are split, so mismatched quotes in them cannot
    // make it fail.
    if (entry->type == QLatin1String("Link")) {
        if (entry->url.isEmpty())
            return LaunchResult::failure(SE_ERR_NOASSOC);
        return opener().openUri(entry->url, request.directory);
    }
    const std::optional<QStringList> words = splitParameters(request.parameters);
    if (!words)
        return LaunchResult::failure(ERROR_INVALID_PARAMETER,
                                     QStringLiteral("The parameters have mismatched quotation marks."));
    QStringList uris;
    for (const QString &word : *words)
        uris << uriForArgument(word, request.directory);
    return opener().launchDesktopEntry(path, uris, request.directory);
}

}  // namespace

bool hasProgramExtension(const QString &file)
{
    const QString upper = file.toUpper();
    for (const char *ext : {".EXE", ".COM", ".BAT", ".PIF", ".CMD"})
        if (upper.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

LaunchResult shellExecute(const ShellExecuteRequest &request)
{
    const QString verb = request.verb.toLower();
    if (!verb.isEmpty() && verb != QLatin1String("open") && verb != QLatin1String("explore")
        && verb != QLatin1String("print"))
        return LaunchResult::failure(SE_ERR_NOASSOC);
    const QString &file = request.file;
    if (file.isEmpty())
        return LaunchResult::failure(ERROR_FILE_NOT_FOUND);

    if (isDriveRoot(file)) {
        const std::optional<QString> mount = driveMountPoint(file);
        if (!mount)
            return LaunchResult::failure(ERROR_PATH_NOT_FOUND);
        return opener().openUri(fileUri(*mount), request.directory);
    }
    // A file: address is left for the path code below, so it can still turn out to be a folder,
    // desktop entry or program.
    if (looksLikeUri(file) && !file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        if (verb == QLatin1String("print"))
            return LaunchResult::failure(SE_ERR_NOASSOC);
        return opener().openUri(file, request.directory);
    }

    QString path;
    if (file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        path = QUrl(file).toLocalFile();
        if (path.isEmpty())
            return LaunchResult::failure(ERROR_FILE_NOT_FOUND);
    } else if (QDir::isAbsolutePath(file)) {
        path = QDir::cleanPath(file);
    } else {
        const QDir base(request.directory.isEmpty() ? QDir::currentPath() : request.directory);
        // With directory "/srv/a", "../b.txt" becomes "/srv/b.txt".
        path = QDir::cleanPath(base.absoluteFilePath(file));
    }

    // One look at the file answers every question below.
    FileFacts info = factsOf(path);
    // Only a bare name is searched on PATH, and a file of that name in the directory wins over it.
    if (!info.exists && !file.contains('/') && !file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QString onPath = resolveProgramPath(file);
        if (!onPath.isEmpty()) {
            path = onPath;
            info = factsOf(path);
        }
    }
    if (!info.exists) {
        // Gets the name as it was given, not the path built from it, so a Windows folder in front
        // is still recognisable. An existing file of the same name has already won.
        if (const std::optional<WindowsProgram> program = windowsProgramFromName(file))
            return launchWindowsProgram(*program, request.parameters, request.directory);
        return notFound(path);
    }
    // Comes before the launching branches, so printing a script or a desktop entry never runs it.
    if (verb == QLatin1String("print")) {
        if (info.isDir)
            return LaunchResult::failure(SE_ERR_NOASSOC);
        return printFile(path);
    }
    // Tested before the name is, so a folder called "x.desktop" or "x.exe" opens as a folder.
    if (info.isDir)
        return opener().openUri(fileUri(path), request.directory);
    // Must precede the program test: an entry with an execute bit would otherwise be started as a
    // program itself.
    if (isShortcutPath(path))
        return launchEntry(path, request);
    if ((info.isFile && info.anyExecute) || hasProgramExtension(path)) {
        ProcessRequest start;
        start.program = path;
        start.parameters = request.parameters;
        start.directory = request.directory;
        start.showState = request.showState;
        start.priorityClass = request.priorityClass;
        return createProcess(start);
    }
    return opener().openUri(fileUri(path), request.directory);
}

}  // namespace platform

/*
 * Works out folder and file paths for the rest of the program from the process, the environment
 * and the file system, keeping no state between calls. Most folder functions pass their answer
 * through one helper that guarantees the final slash, so callers can append a name directly.
 * Shipped files and helper programs share one search that differs only in its folder list and its
 * test for a match.
 */
#include "platform/shell/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QFile>
#include <QStandardPaths>

#include <cctype>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString withSlash(QString path)
{
    // An empty path becomes "/", which programDirectory relies on for an executable directly under
    // the root.
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

}  // namespace

bool isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Folders usually carry execute bits too, so the regular-file test is what keeps them out. Any
    // one of the three bits is enough; whether the current user may run the file is not asked.
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

QString getShortPathName(const QString &path)
{
    return path;
}

QString programDirectory()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the length it returns is what bounds the string
    // below.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return withSlash(QDir::currentPath());
    const QString exe = QFile::decodeName(QByteArray(buffer, n));
    return withSlash(exe.left(exe.lastIndexOf('/')));
}

namespace {

// Tries the folders in order and the first match wins, so the list is a priority order. With
// programDir "/opt/bar/bin/" and folder "../libexec/", the name "tool" is looked for at
// "/opt/bar/libexec/tool".
QString firstExisting(const QString &programDir, const QStringList &folders, const QString &relativePath,
                      bool program)
{
    for (const QString &folder : folders) {
        const QString candidate = QDir::cleanPath(programDir + folder + relativePath);
        if (program ? isExecutableFile(candidate) : QFileInfo::exists(candidate))
            return folder.isEmpty() ? programDir + relativePath : candidate;
    }
    return programDir + relativePath;
}

}  // namespace

QString shippedDataFile(const QString &programDir, const QString &relativePath)
{
    return firstExisting(programDir, {QString(), QStringLiteral("../share/qordock/")}, relativePath, false);
}

QString shippedHelperProgram(const QString &programDir, const QString &name)
{
    return firstExisting(programDir,
                         {QString(), QStringLiteral("../libexec/"), QStringLiteral("../libexec/qordock/"),
                          QStringLiteral("../bin/")},
                         name, true);
}

QString windowsDirectoryFromMachineId(const QByteArray &machineIdText)
{
    // Only the first line within the first 256 bytes counts: "ab12\n" gives "/etc/ab12", without a
    // final slash, while a blank first line gives "/etc/".
    QByteArray id = machineIdText.left(256);
    const qsizetype newline = id.indexOf('\n');
    if (newline >= 0)
        id.truncate(newline);
    id = id.trimmed();
    // The id is hexadecimal; anything else would make a strange path component.
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return QStringLiteral("/etc/");
    return QStringLiteral("/etc/") + QString::fromLatin1(id);
}

QString windowsDirectory()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.read(256);
            // A blank file counts as missing and the next one is tried; a file with any other text
            // settles the answer, even if that is plain "/etc/".
            if (!text.trimmed().isEmpty())
                return windowsDirectoryFromMachineId(text);
        }
    }
    return QStringLiteral("/etc/");
}

QString systemDirectory()
{
    return QStringLiteral("/usr/bin/");
}

QString homeDirectory()
{
    const QByteArray home = qgetenv("HOME");
    // An empty HOME is treated like an unset one, so the password entry decides.
    if (!home.isEmpty())
        return withSlash(QFile::decodeName(home));
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return withSlash(QFile::decodeName(pw->pw_dir));
    return QStringLiteral("/");
}

QString desktopDirectory()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? homeDirectory() : withSlash(desktop);
}

QString fontsDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The home folder already ends in "/", hence no slash before ".local".
    return withSlash((data.isEmpty() ? homeDirectory() + ".local/share" : data) + "/fonts");
}

QString currentDirectory()
{
    return QDir::currentPath();
}

bool setCurrentDirectory(const QString &path)
{
    return !path.isEmpty() && QDir::setCurrent(path);
}

}  // namespace platform

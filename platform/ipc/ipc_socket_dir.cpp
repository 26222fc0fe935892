/*
 * Creates or checks a private folder under the runtime directory, and builds and parses the socket
 * names used in it. A folder is returned only after its type, owner and mode have been checked,
 * whether it is new or old.
 */
#include "platform/ipc/ipc_socket_dir.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<QString> ipcSocketDir(QString *error)
{
    return privateRuntimeDir(QStringLiteral("qordock"), error);
}

std::optional<QString> privateRuntimeDir(const QString &name, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return fail(QStringLiteral("XDG_RUNTIME_DIR is not set"));
    const QString dir = QFile::decodeName(runtime) + '/' + name;
    const QByteArray path = QFile::encodeName(dir);
    // An existing folder is no error here, as the checks below decide whether it will do.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return fail(dir + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
    // test.
    if (::lstat(path.constData(), &st) != 0)
        return fail(dir + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return fail(dir + QStringLiteral(" is not a folder"));
    if (st.st_uid != ::geteuid())
        return fail(dir + QStringLiteral(" belongs to another user"));
    // The mask includes the setuid, setgid and sticky bits, so 02700 is refused as well as 0755.
    if ((st.st_mode & 07777) != 0700)
        return fail(dir + QStringLiteral(" may be used by other users (its mode is not 0700)"));
    return dir;
}

bool isValidIpcClassName(const QString &className)
{
    return !className.isEmpty() && !className.contains('/') && !className.contains(QChar(0))
           && className != "." && className != "..";
}

QString ipcSocketName(const QString &className, pid_t pid)
{
    return className + '.' + QString::number(pid);
}

bool parseIpcSocketName(const QString &name, QString *className, pid_t *pid)
{
    // A class name may itself hold dots: "a.b.42" gives "a.b" and 42. No dot (-1) or an empty
    // class (0) is refused.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        return false;
    bool ok = false;
    const QString digits = name.mid(dot + 1);
    const long value = digits.toLong(&ok);
    // Printing the number back refuses other spellings such as "042" or "+42", so each accepted
    // name is one ipcSocketName could build.
    if (!ok || value <= 0 || digits != QString::number(value))
        return false;
    if (className)
        *className = name.left(dot);
    if (pid)
        *pid = pid_t(value);
    return true;
}

}  // namespace platform

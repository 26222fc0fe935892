/*
 * Turns the XDG variables into hive paths, reading the environment anew on each call and creating
 * nothing on disk.
 */
#include "platform/registry/registry_locations.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>

namespace platform {

namespace {

QString absoluteEnv(const char *name)
{
    // An unset variable gives a null pointer, which becomes an empty string and fails the
    // absolute-path test just as a relative path does.
    const QString value = QString::fromLocal8Bit(std::getenv(name));
    return QDir::isAbsolutePath(value) ? value : QString();
}

}  // namespace

QString userHiveLocation()
{
    QString base = absoluteEnv("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qordock/registry.db");
}

QString readOnlyHiveLocation(const QString &fileName)
{
    QStringList dirs;
    // Order is kept, so earlier folders win: "/a::b:/c" leaves /a and /c.
    for (const QString &dir : QString::fromLocal8Bit(std::getenv("XDG_CONFIG_DIRS")).split(QLatin1Char(':')))
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    for (const QString &dir : dirs) {
        const QString candidate = dir + QStringLiteral("/qordock/") + fileName;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

}  // namespace platform

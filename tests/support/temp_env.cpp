/*
 * Gives a test its own home, XDG and runtime folders under dir_ and points the environment at
 * them. Changes made through set() and unset() first note the old value in saved_, from which the
 * destructor restores it. The environment belongs to the whole process, so other threads should
 * not be using it meanwhile.
 */
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

TempEnv::TempEnv()
{
    QDir root(dir_.path());
    for (const char *sub : {"home", "config", "data", "xdg", "runtime"})
        root.mkpath(sub);
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    set("HOME", home());
    set("XDG_CONFIG_HOME", configHome());
    set("XDG_DATA_HOME", dataHome());
    set("XDG_CONFIG_DIRS", configDirs());
    set("XDG_RUNTIME_DIR", runtimeDir());
}

TempEnv::~TempEnv()
{
    // An empty optional means the variable did not exist, so it is removed again rather than set
    // to an empty string.
    for (const auto &[name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

QString TempEnv::home() const { return dir_.path() + "/home"; }
QString TempEnv::configHome() const { return dir_.path() + "/config"; }
QString TempEnv::dataHome() const { return dir_.path() + "/data"; }
QString TempEnv::configDirs() const { return dir_.path() + "/xdg"; }
QString TempEnv::runtimeDir() const { return dir_.path() + "/runtime"; }

void TempEnv::remember(const char *name)
{
    // Only the first value counts: if HOME goes from A to B to C, saved_ keeps A.
    if (saved_.count(name))
        return;
    const char *old = std::getenv(name);
    // Copied at once, since a later setenv() may invalidate the pointer from getenv().
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
}

void TempEnv::set(const char *name, const QString &value)
{
    remember(name);
    setenv(name, value.toLocal8Bit().constData(), 1);
}

void TempEnv::unset(const char *name)
{
    remember(name);
    unsetenv(name);
}

QString TempEnv::writeFile(const QString &relativePath, const QByteArray &contents) const
{
    const QString path = dir_.path() + "/" + relativePath;
    // QFile does not create missing folders, so a nested path such as "config/x/y" needs its
    // parents first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    return path;
}

#pragma once
// A fresh HOME and XDG folders for one test, restored when it ends, so that no test sees the
// machine's own settings or another test's files.
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>
#include <string>

class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv &) = delete;
    TempEnv &operator=(const TempEnv &) = delete;

    QString root() const { return dir_.path(); }
    QString home() const;
    QString configHome() const;   // XDG_CONFIG_HOME
    QString dataHome() const;     // XDG_DATA_HOME
    QString configDirs() const;   // the one folder of XDG_CONFIG_DIRS
    QString runtimeDir() const;   // XDG_RUNTIME_DIR (0700)

    // Sets a variable for the life of this object (restored afterwards).
    void set(const char *name, const QString &value);
    void unset(const char *name);

    // Writes a file below root(), creating its folders; returns its full path.
    QString writeFile(const QString &relativePath, const QByteArray &contents) const;

private:
    void remember(const char *name);
    QTemporaryDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

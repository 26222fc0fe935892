#pragma once
// The folder that holds the sockets of windows other processes may address:
// $XDG_RUNTIME_DIR/qordock, private to the user. Each socket is named "CLASS.PID".
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

namespace platform {

// The folder, created 0700 when missing; nullopt (with the reason in *error) when there is no
// runtime folder or the folder is not a directory of ours with mode 0700.
std::optional<QString> ipcSocketDir(QString *error = nullptr);
// The same for another folder name directly inside $XDG_RUNTIME_DIR.
std::optional<QString> privateRuntimeDir(const QString &name, QString *error = nullptr);

// A class name may name a socket when it is not empty and holds no '/' and no NUL.
bool isValidIpcClassName(const QString &className);
QString ipcSocketName(const QString &className, pid_t pid);
// Splits "CLASS.PID" at its last dot; false for any other name.
bool parseIpcSocketName(const QString &name, QString *className, pid_t *pid);

}  // namespace platform

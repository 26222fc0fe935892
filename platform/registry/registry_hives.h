#pragma once
// Finds the hive behind each root for the current environment: the user's database (kept open
// while its location stays the same) and the read-only text hives (read again when their file
// changes). Problems found while opening them are collected for the program to show.
#include "platform/registry/hive.h"

#include <QDateTime>
#include <QStringList>
#include <memory>
#include <mutex>

namespace platform {

class FileHive;
class UserHive;

class RegistryHives {
public:
    static RegistryHives &instance();

    // Every registry call holds this while it runs.
    std::recursive_mutex &mutex() { return mutex_; }

    std::shared_ptr<UserHive> userHive();
    std::shared_ptr<Hive> usersHive() { return fileHive(users_, QStringLiteral("default.reg"), "HKEY_USERS"); }
    std::shared_ptr<Hive> machineHive() { return fileHive(machine_, QStringLiteral("machine.reg"), "HKEY_LOCAL_MACHINE"); }

    void addProblem(const QString &problem);
    QStringList problems() const { return problems_; }
    void clearProblems() { problems_.clear(); }

private:
    struct FileSlot {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        std::shared_ptr<FileHive> hive;
    };
    std::shared_ptr<Hive> fileHive(FileSlot &slot, const QString &fileName, const char *rootName);

    std::recursive_mutex mutex_;
    std::shared_ptr<UserHive> user_;
    FileSlot users_;
    FileSlot machine_;
    QStringList problems_;
};

}  // namespace platform

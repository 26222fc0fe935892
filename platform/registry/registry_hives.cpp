/*
 * Opens hives on demand and keeps them in one process-wide object until their location, or a text
 * file's time or size, changes. userHive() and fileHive() work out the path on each call, so a
 * changed environment takes effect at the next one. Failures go to addProblem() and still yield a
 * hive object. None of these functions locks, so the caller must hold mutex().
 */
#include "platform/registry/registry_hives.h"

#include "platform/registry/file_hive.h"
#include "platform/registry/regedit4_reader.h"
#include "platform/registry/registry_locations.h"
#include "platform/registry/user_hive.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// Far more than any hive file of ours; a larger one is not read into memory.
constexpr qint64 kMaxHiveFile = 16 * 1024 * 1024;

}  // namespace

RegistryHives &RegistryHives::instance()
{
    static RegistryHives hives;
    return hives;
}

void RegistryHives::addProblem(const QString &problem)
{
    // userHive() retries an unusable hive on every call, so the same message would otherwise pile
    // up.
    if (!problem.isEmpty() && !problems_.contains(problem))
        problems_ << problem;
}

std::shared_ptr<UserHive> RegistryHives::userHive()
{
    const QString path = userHiveLocation();
    // An unusable hive is tried again next time: its folder may have become writable.
    if (user_ && user_->path() == path && user_->usable())
        return user_;
    QString problem;
    user_ = UserHive::open(path, &problem);
    addProblem(problem);
    return user_;
}

std::shared_ptr<Hive> RegistryHives::fileHive(FileSlot &slot, const QString &fileName, const char *rootName)
{
    const QString path = readOnlyHiveLocation(fileName);
    const QFileInfo info(path);
    const QDateTime modified = path.isEmpty() ? QDateTime() : info.lastModified();
    const qint64 size = path.isEmpty() ? -1 : info.size();
    if (slot.hive && slot.path == path && slot.modified == modified && slot.size == size)
        return slot.hive;

    // The stamp is stored before reading, so a file that fails is not read again until it changes;
    // meanwhile the empty hive set here answers.
    slot.path = path;
    slot.modified = modified;
    slot.size = size;
    slot.hive = std::make_shared<FileHive>();
    if (path.isEmpty())
        return slot.hive;
    QFile file(path);
    if (size > kMaxHiveFile) {
        addProblem(QStringLiteral("%1 is too large to be read.").arg(path));
        return slot.hive;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        addProblem(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
        return slot.hive;
    }
    QString error;
    // The bound holds even when the file has grown since its size was taken.
    const auto document = readRegedit4(file.read(kMaxHiveFile + 1), &error);
    if (!document) {
        addProblem(QStringLiteral("%1, %2").arg(path, error));
        return slot.hive;
    }
    slot.hive = std::make_shared<FileHive>(*document, QLatin1String(rootName));
    return slot.hive;
}

}  // namespace platform

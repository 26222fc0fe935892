#pragma once
// Reading and writing a file as a whole. A file is replaced only once its new contents are
// completely on disk: they go to a temporary file in the same folder, which is then renamed
// over the old one, so a full disk or a crash leaves the old file as it was.
#include <QByteArray>
#include <QString>

namespace platform {

struct FileRead {
    int error = 0;           // 0, or the system error number (errno) of the failure
    QByteArray bytes;        // at most maxBytes of the file's start
    bool truncated = false;  // the file holds more than maxBytes
};

FileRead readFileStart(const QString &path, qint64 maxBytes);

// 0 when path now holds exactly bytes, else the system error number; the old file is then
// unchanged. An existing file that may not be written (a read-only file) is refused with
// EACCES rather than replaced. A symbolic link is followed: its target gets the contents; an
// existing file keeps its permissions, a new one gets 0600.
int replaceFile(const QString &path, const QByteArray &bytes);

}  // namespace platform

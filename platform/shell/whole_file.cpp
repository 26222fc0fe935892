/*
 * Reads the start of a file into memory and replaces a file's contents in one step. The two
 * operations are independent and keep no state between calls; both report failure as an errno
 * number. A replacement checks the old file first, then fills a temporary file, sets its mode and
 * syncs it, and renames it last, so that the target's name never leads to half-written contents.
 */
#include "platform/shell/whole_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileRead readFileStart(const QString &path, qint64 maxBytes)
{
    FileRead result;
    const QByteArray name = QFile::encodeName(path);
    const int fd = name.isEmpty() ? -1 : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = name.isEmpty() ? ENOENT : errno;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.error = EISDIR;
        return result;
    }
    // One byte more than wanted tells whether the file goes on. The buffer starts at the
    // file's size (the limit is far larger than most files) and grows if the file does.
    const qint64 limit = maxBytes + 1;
    // A reported size of 10 gives a buffer of 11 bytes: one read takes the 10, the next finds the
    // end without the buffer having to grow.
    const qint64 size = st.st_size > 0 ? qint64(st.st_size) + 1 : 4096;
    QByteArray buffer(std::min(limit, size), '\0');
    qint64 got = 0;
    while (got < limit) {
        if (got == buffer.size())
            buffer.resize(std::min(limit, 2 * buffer.size()));
        const ssize_t n = ::read(fd, buffer.data() + got, size_t(buffer.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errno;
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // With maxBytes 100, a file of exactly 100 bytes stops at got = 100 and counts as whole; a
    // longer one reaches 101.
    result.truncated = got > maxBytes;
    buffer.truncate(std::min(got, maxBytes));
    result.bytes = buffer;
    return result;
}

namespace {

// A write may take fewer bytes than asked, so the rest is sent again from where it stopped.
bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace

int replaceFile(const QString &path, const QByteArray &bytes)
{
    std::string target = QFile::encodeName(path).toStdString();
    if (target.empty())
        return ENOENT;
    // Write through a symbolic link to the file it names.
    if (char resolved[PATH_MAX]; ::realpath(target.c_str(), resolved))
        target = resolved;

    mode_t mode = 0600;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (::access(target.c_str(), W_OK) != 0)
            return errno;
        // The administrator may write anything; a file marked read-only stays so for it too.
        if ((st.st_mode & 0222) == 0)
            return EACCES;
        mode = st.st_mode & 07777;
    }

    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    // A rename works only within one file system, so the temporary file is made beside the target.
    std::string temp = (slash == std::string::npos ? std::string() : folder) + ".qordock-save-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errno;
    int error = 0;
    // A write that takes nothing returns 0 without setting errno; clearing it first keeps out a
    // stale number and lets EIO stand for that case.
    errno = 0;
    if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    return 0;
}

}  // namespace platform

/*
 * Installs itself as the process-wide opener for its lifetime and records requests without opening
 * anything, answering with success or the error set. A mutex guards the calls and the error.
 * Destruction puts back the opener found at construction, so nested recorders must end in reverse
 * order.
 */
#include "platform/shell/opener_recording.h"

namespace platform {

// The desktop's opener is remembered as null, the value that makes setOpener() restore it.
RecordingOpener::RecordingOpener() : previous_(&opener() == &desktopOpener() ? nullptr : &opener())
{
    setOpener(this);
}

RecordingOpener::~RecordingOpener()
{
    setOpener(previous_);
}

LaunchResult RecordingOpener::openUri(const QString &uri, const QString &directory)
{
    std::lock_guard lock(mutex_);
    calls_.push_back({OpenerCall::Uri, uri, {}, directory});
    return error_ ? LaunchResult::failure(error_) : LaunchResult();
}

LaunchResult RecordingOpener::launchDesktopEntry(const QString &entryFile, const QStringList &uris,
                                                 const QString &directory)
{
    std::lock_guard lock(mutex_);
    calls_.push_back({OpenerCall::DesktopEntry, entryFile, uris, directory});
    return error_ ? LaunchResult::failure(error_) : LaunchResult();
}

std::vector<OpenerCall> RecordingOpener::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void RecordingOpener::setError(int error)
{
    std::lock_guard lock(mutex_);
    error_ = error;
}

}  // namespace platform

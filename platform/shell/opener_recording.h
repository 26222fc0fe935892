#pragma once
// An opener for tests: it records what would have been opened and opens nothing.
#include "platform/shell/opener.h"

#include <mutex>
#include <vector>

namespace platform {

struct OpenerCall {
    enum Kind { Uri, DesktopEntry } kind = Uri;
    QString target;     // the URI, or the desktop entry file
    QStringList uris;   // files handed to a desktop entry
    QString directory;
    bool operator==(const OpenerCall &) const = default;
};

// Records calls instead of opening anything; installs itself for its lifetime.
class RecordingOpener : public Opener {
public:
    RecordingOpener();
    ~RecordingOpener() override;

    LaunchResult openUri(const QString &uri, const QString &directory) override;
    LaunchResult launchDesktopEntry(const QString &entryFile, const QStringList &uris,
                                    const QString &directory) override;

    std::vector<OpenerCall> calls() const;
    // The error the recorded calls answer (0: they succeed).
    void setError(int error);

private:
    mutable std::mutex mutex_;
    std::vector<OpenerCall> calls_;
    int error_ = 0;
    Opener *previous_ = nullptr;
};

}  // namespace platform

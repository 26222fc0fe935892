#include "platform/shell/sound.h"

#include <QFile>
#include <QFileInfo>

#include <canberra.h>
#include <mutex>

namespace platform {

namespace {

std::mutex soundMutex;

// One context for the program; made on the first sound, never for an empty name.
ca_context *soundContext()
{
    static ca_context *context = [] {
        ca_context *c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "QorDock", nullptr);
        return c;
    }();
    return context;
}

}  // namespace

SoundResult playSound(const QString &file)
{
    if (file.isEmpty())
        return SoundResult::NothingToPlay;
    const QFileInfo info(file);
    if (!info.isFile())
        return SoundResult::NothingToPlay;
    std::lock_guard lock(soundMutex);
    ca_context *context = soundContext();
    if (!context)
        return SoundResult::Unavailable;
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    const int error = ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, path.constData(),
                                      CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
    return error == CA_SUCCESS ? SoundResult::Played : SoundResult::Unavailable;
}

}  // namespace platform

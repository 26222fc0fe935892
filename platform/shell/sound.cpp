/*
 * Plays a file through a libcanberra opened at run time, so the program also works where the
 * library is absent. The name is checked first; then, under one lock, the shared context is made
 * on first use and the file is handed over.
 */
#include "platform/shell/sound.h"

#include "platform/system/shared_library.h"

#include <QFile>
#include <QFileInfo>

#include <canberra.h>
#include <mutex>

namespace platform {

namespace {

// Held from the creation of the context through the play call, so threads use the context one at a
// time.
std::mutex soundMutex;

SharedLibrary &canberra()
{
    static SharedLibrary library{"libcanberra.so.0", "libcanberra.so"};
    return library;
}

using PlayFunction = decltype(ca_context_play);

// One context for the program, with libcanberra opened on the first sound; never for an empty
// name.
ca_context *soundContext()
{
    // Runs once, and its result stays: after a failure the null context makes later calls return
    // Unavailable without another try.
    static ca_context *context = [] {
        auto *create = canberra().function<decltype(ca_context_create)>("ca_context_create");
        auto *change = canberra().function<decltype(ca_context_change_props)>("ca_context_change_props");
        ca_context *c = nullptr;
        if (!create || !change || create(&c) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        change(c, CA_PROP_APPLICATION_NAME, "QorDock", nullptr);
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
    // Tested before the lock, so a missing file does not cause the library to be opened.
    if (!info.isFile())
        return SoundResult::NothingToPlay;
    std::lock_guard lock(soundMutex);
    ca_context *context = soundContext();
    static PlayFunction *play = canberra().function<PlayFunction>("ca_context_play");
    if (!context || !play)
        return SoundResult::Unavailable;
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    // The property list is variadic and needs the closing nullptr. "never" asks for the sample not
    // to be cached.
    const int error = play(context, 0, CA_PROP_MEDIA_FILENAME, path.constData(),
                                      CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
    return error == CA_SUCCESS ? SoundResult::Played : SoundResult::Unavailable;
}

}  // namespace platform

#pragma once
// Sounds (sndPlaySound with SND_ASYNC): a WAV or other sound file played through libcanberra
// without waiting. Without a sound server nothing plays and nothing is reported.
#include <QString>

namespace platform {

enum class SoundResult {
    Played,        // handed to the sound server
    NothingToPlay, // empty name, or no such file
    Unavailable,   // no sound server or the file could not be played
};

SoundResult playSound(const QString &file);

}  // namespace platform

/*
 * Checks how playSound reports a path: NothingToPlay when there is no file behind it, and some
 * other result when a WAV file exists, whether or not a sound server can play it.
 */
#include "platform/shell/sound.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray silentWav()
{
    // 8 kHz mono 8-bit, 8 samples of silence.
    QByteArray data(8, char(0x80));
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // The RIFF size counts what follows its own field: 36 header bytes plus 8 samples give 44, in
    // a file of 52 bytes.
    return "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000)
        + le32(8000) + le16(1) + le16(8) + "data" + le32(data.size()) + data;
}

TEST(Sound, NothingIsPlayedWithoutAFile)
{
    TempEnv env;
    EXPECT_EQ(playSound(""), SoundResult::NothingToPlay);
    EXPECT_EQ(playSound(env.root() + "/missing.wav"), SoundResult::NothingToPlay);
    EXPECT_EQ(playSound(env.root()), SoundResult::NothingToPlay);
}

TEST(Sound, AFileIsHandedOnOrQuietlyNotPlayed)
{
    TempEnv env;
    env.unset("PULSE_SERVER");
    const QString wav = env.writeFile("start.wav", silentWav());
    // Without a sound server (as here, usually) the call returns at once with nothing reported.
    const SoundResult result = playSound(wav);
    // Whether it plays depends on the machine, so just this one result is ruled out.
    EXPECT_NE(result, SoundResult::NothingToPlay);
}

}  // namespace

#include "platform/shell/printers.h"
#include "platform/shell/sound.h"
#include "platform/system/shared_library.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(SharedLibrary, MissingLibraryGivesNullSymbols)
{
    SharedLibrary missing{"libqordock-no-such-library.so.9"};
    EXPECT_FALSE(missing.load());
    EXPECT_EQ(missing.function<int()>("anything"), nullptr);

    SharedLibrary c{"libqordock-no-such-library.so.9", "libc.so.6"};
    ASSERT_TRUE(c.load());
    EXPECT_NE(c.function<int(const char *)>("puts"), nullptr);
    EXPECT_EQ(c.function<int()>("qordock_no_such_symbol"), nullptr);
}

// Printing and sounds bring dozens of libraries; a fresh process must not have them until it
// prints or plays. The check runs in a re-executed child, which starts with nothing loaded.
TEST(SharedLibraryDeathTest, PrintAndSoundLibrariesOpenOnFirstUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int failures = 0;
            {
                // Its own scope, so that the folder is gone before the child exits.
                TempEnv env;
                env.set("CUPS_SERVER", env.root() + "/no-cups.sock");
                const QString sound = env.writeFile("chime.wav", "RIFF");
                failures += libraryMapped("libcups.so") ? 1 : 0;
                failures += libraryMapped("libcanberra.so") ? 2 : 0;
                printers();
                failures += libraryMapped("libcups.so") ? 0 : 4;
                playSound(sound);
                failures += libraryMapped("libcanberra.so") ? 0 : 8;
            }
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

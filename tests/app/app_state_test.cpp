// The shared string buffer of loadString.
#include "app/app_state.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadString, GivesTheStringTableTextInTheSharedBufferOrError)
{
    AppState *saved = appState;
    AppState state;
    appState = &state;
    const QString &title = loadString(500);
    EXPECT_EQ(title, "QorDock Pro V2.1");
    // The same address means the buffer itself is handed out, not a copy.
    EXPECT_EQ(&title, &state.stringBuffer);
    // The next call overwrites the text that title refers to; keep a copy if both are needed.
    EXPECT_EQ(loadString(23), "Error creating Splash window.");
    EXPECT_EQ(state.stringBuffer, "Error creating Splash window.");
    EXPECT_EQ(loadString(-7), "Error");
    EXPECT_EQ(loadString(65000), "Error");
    appState = saved;
}

}  // namespace

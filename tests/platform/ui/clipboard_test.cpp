// The clipboard: one holder at a time, and text only while it is open.
#include "platform/ui/clipboard.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Clipboard, TextIsSetOnlyWhileOpen)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(SetClipboardText("first"));
    EXPECT_TRUE(CloseClipboard());
    // Reading needs no open: the text comes back while the clipboard is closed, and only changes
    // need a holder.
    EXPECT_EQ(GetClipboardText(), "first");

    // After the close, setting, emptying and closing again are all refused, and none of them
    // touches the text already there.
    EXPECT_FALSE(SetClipboardText("refused"));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardText(), "first");
}

TEST(Clipboard, OneHolderAtATime)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The failed open takes no hold, so one close is enough for the next open to succeed.
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, EmptyingLeavesNoText)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    SetClipboardText("gone");
    EXPECT_TRUE(EmptyClipboard());
    CloseClipboard();
    EXPECT_TRUE(GetClipboardText().isEmpty());
}

}  // namespace

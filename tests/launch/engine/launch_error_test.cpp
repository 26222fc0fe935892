/*
 * Follows a failed start from its number to the message box: a code is mapped to a string id, the
 * text is put together from subject, number and explanation, and the result is shown through a box
 * that the ScriptedResponder answers.
 */
#include "app/app_state.h"
#include "launch/launch_error.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchError, EveryCodeHasItsText)
{
    // Pairs of error code and string id. Several codes may share a text: 11 to 15 give 31, while
    // 1, 5, 32 and 87 give 32.
    const std::vector<std::pair<int, int>> table = {
        {0, 25}, {8, 25}, {2, 26}, {3, 27}, {11, 31}, {12, 31}, {13, 31}, {14, 31}, {15, 31},
        {16, 28}, {20, 29}, {21, 30}, {27, 33}, {31, 33}, {1, 32}, {5, 32}, {87, 32}, {32, 32}};
    for (const auto &[code, string] : table)
        EXPECT_EQ(launchErrorStringId(code), string) << code;
}

TEST(LaunchError, TextHoldsSubjectNumberAndExplanation)
{
    EXPECT_EQ(launchErrorText(2, "NOTEPAD").toStdString(),
              "NOTEPAD\nReported Error Number : 2\n\nFile was not found.");
    // Without a subject a general two-line sentence takes its place.
    EXPECT_EQ(launchErrorText(31).toStdString(),
              "QorDock encountered an error while\ntrying to complete the operation.\n"
              "Reported Error Number : 31\n\nThere is no association for this file.\n"
              "See the online help for Windows or\nQorDock for creating an association.");
}

TEST(LaunchError, ShownWithTheStopIcon)
{
    ScriptedResponder responder;
    responder.answerMessageBox(IDOK);
    ShowLaunchError(3, "/no/such");
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].text.toStdString(),
              "/no/such\nReported Error Number : 3\n\nInvalid path.");
    EXPECT_EQ(responder.requests()[0].flags & MB_ICONHAND, UINT(MB_ICONHAND));
}

}  // namespace

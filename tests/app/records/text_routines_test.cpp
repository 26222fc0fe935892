// The shared text routines and the position routines.
#include "app/app_state.h"
#include "app/text_routines.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The start counts from zero: "abc" from 1 for one character gives "b". The expected result is
// compared as a C string.
struct MidCase {
    const char *text;
    int start;
    int count;
    const char *result;
};

class MidTextTest : public ::testing::TestWithParam<MidCase> {};

TEST_P(MidTextTest, StopsAtTheEnd)
{
    const MidCase &c = GetParam();
    EXPECT_STREQ(midText(QString::fromUtf8(c.text), c.start, c.count), c.result);
}

// A start at or behind the end gives an empty text, and a count that runs past the end is cut:
// "abc" from 1 for 10 gives "bc".
INSTANTIATE_TEST_SUITE_P(Cases, MidTextTest,
                         ::testing::Values(MidCase{"abc", 5, 2, ""}, MidCase{"abc", 3, 1, ""},
                                           MidCase{"abc", 1, 1, "b"}, MidCase{"abc", 1, 10, "bc"},
                                           MidCase{"abc", 0, 0, ""}, MidCase{"", 0, 4, ""},
                                           MidCase{"abcdef", 2, 3, "cde"}));

TEST(TextRoutines, TrimLeftAndFileName)
{
    EXPECT_STREQ(trimText("   "), "");
    EXPECT_STREQ(trimText("  a b  "), "a b");
    EXPECT_STREQ(trimText("\ta "), "\ta");   // only spaces are trimmed
    EXPECT_STREQ(leftText("abcdef", 3), "abc");
    EXPECT_STREQ(leftText("ab", 5), "ab");
    EXPECT_STREQ(leftText("ab", 0), "");
    EXPECT_STREQ(fileNamePart("/opt/tools/VIEW.EXE"), "VIEW.EXE");
    EXPECT_STREQ(fileNamePart("VIEW.EXE"), "VIEW.EXE");
    EXPECT_STREQ(fileNamePart("/opt/tools/"), "");
}

TEST(TextRoutines, ResultsShareTheScratchBuffer)
{
    const char *first = leftText("first", 5);
    EXPECT_EQ(first, scratchBuffer);
    // This call overwrites what `first` points to, so a caller that needs two results at once has
    // to copy the first one.
    trimText(" second ");
    EXPECT_STREQ(first, "second");
}

TEST(TextRoutines, LongResultsAreCutAtACharacterBoundary)
{
    const QString longText = QString(5000, QChar(0x00E9));   // two UTF-8 bytes each
    const std::string result = leftText(longText, 5000);
    // One byte goes to the terminating zero. The odd number of bytes left cannot be filled with
    // two-byte characters, so one more stays unused.
    EXPECT_EQ(result.size(), sizeof scratchBuffer - 2);
    EXPECT_EQ(QString::fromStdString(result), QString(int(result.size() / 2), QChar(0x00E9)));
}

TEST(PositionRoutines, FindCharAndText)
{
    // Positions found count from one and 0 means no match, while the start counts from zero.
    // Passing a result back as the next start therefore continues right behind that match: 2 leads
    // to 4, and 4 to 0.
    EXPECT_EQ(findCharFrom("a/b/c", '/', 0), 2);
    EXPECT_EQ(findCharFrom("a/b/c", '/', 2), 4);
    EXPECT_EQ(findCharFrom("a/b/c", '/', 4), 0);
    EXPECT_EQ(findCharFrom("a/b/c", '/', 9), 0);
    EXPECT_EQ(findText("one two two", "two", 0), 5);
    EXPECT_EQ(findText("one two two", "two", 5), 9);
    EXPECT_EQ(findText("one two two", "three", 0), 0);
    EXPECT_EQ(findText("abc", "", 0), 0);
}

TEST(PositionRoutines, AfterTheLastMatch)
{
    // The result is the zero-based index just behind the match: the last "::" of "x::y::" is at
    // index 4, which gives 6.
    EXPECT_EQ(positionAfterLast("a/b/c", "/"), 4);
    EXPECT_EQ(positionAfterLast("/opt/tools/VIEW.EXE", "/"), 11);
    EXPECT_EQ(positionAfterLast("abc", "/"), 0);
    // A match right behind another one is skipped by the search.
    EXPECT_EQ(positionAfterLast("a//b", "/"), 2);
    EXPECT_EQ(positionAfterLast("x::y::", "::"), 6);
}

}  // namespace

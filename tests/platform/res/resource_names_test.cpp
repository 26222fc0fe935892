// Scripts may use every style, key and answer-id constant the program itself knows.
#include "platform/res/resource_names.h"
#include "platform/win_constants.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace platform {
namespace {

// The constants to test come from the text of win_constants.h itself, read at run time, and each
// name found must be known to standardResourceConstant. A matching constant added to the header
// but not to the lookup therefore fails here without an edit to this test. The second test
// compares chosen values and names that must stay unknown.
TEST(ResourceNamesTest, EveryStyleKeyAndAnswerConstantIsKnown)
{
    QFile header(QStringLiteral(QD_SOURCE_DIR "/platform/win_constants.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    // Single spaces and the " =" are part of the pattern, so a declaration laid out differently is
    // passed over.
    const QRegularExpression declaration(QStringLiteral(
        "constexpr \\w+ ((?:WS|WS_EX|DS|BS|ES|SS|LBS|CBS|SBS|VK)_\\w+|ID(?:OK|CANCEL|ABORT|RETRY|"
        "IGNORE|YES|NO|HELP|C_STATIC)) ="));
    // Counted because a loop without matches would pass while checking nothing.
    int seen = 0;
    for (const QRegularExpressionMatch &m : declaration.globalMatch(text)) {
        ++seen;
        EXPECT_TRUE(standardResourceConstant(m.captured(1)).has_value())
            << m.captured(1).toStdString();
    }
    EXPECT_GT(seen, 150);   // the pattern still matches the header's form
}

TEST(ResourceNamesTest, ValuesAreTheProgramsOwn)
{
    struct Case {
        const char *name;
        DWORD value;
    };
    const Case cases[] = {
        {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW}, {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
        {"DS_SETFONT", DS_SETFONT}, {"LBS_STANDARD", LBS_STANDARD}, {"VK_F12", DWORD(VK_F12)},
        {"IDC_STATIC", DWORD(-1)}, {"IDCANCEL", DWORD(IDCANCEL)},
    };
    // An unknown name gives an empty optional, which is unequal to any value, so it fails here
    // too.
    for (const Case &c : cases)
        EXPECT_EQ(standardResourceConstant(QString::fromLatin1(c.name)), c.value) << c.name;
    // Constant names are case-sensitive, unlike resource names.
    EXPECT_FALSE(standardResourceConstant(QStringLiteral("ws_child")).has_value());
    EXPECT_FALSE(standardResourceConstant(QStringLiteral("WM_PAINT")).has_value());
}

}  // namespace
}  // namespace platform

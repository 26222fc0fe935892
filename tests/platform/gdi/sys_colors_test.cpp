/*
 * Checks the system colour table against literal values of the classic grey scheme. Each listed
 * index goes through one parameterized test, which compares the plain colour with the colour of
 * the shared solid brush for that index, and a separate test covers indices outside the table.
 * Since the expected values are literals, changing a listed colour fails exactly the cases that
 * name it.
 */
#include "platform/gdi/brush.h"
#include "platform/gdi/sys_colors.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct SchemeCase {
    int index;
    COLORREF color;
};

class ClassicScheme : public testing::TestWithParam<SchemeCase> {};

TEST_P(ClassicScheme, HasTheWindows95Colour)
{
    EXPECT_EQ(GetSysColor(GetParam().index), GetParam().color);
    Brush *brush = GetSysColorBrush(GetParam().index);
    // A null brush has to end the test here, because the next lines dereference it.
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->style(), BS_SOLID);
    EXPECT_EQ(brush->color(), GetParam().color);
    EXPECT_EQ(GetSysColorBrush(GetParam().index), brush);   // one brush per colour
}

// RGB puts red in the lowest byte, so RGB(0, 0, 128) for the active caption is 0x800000 as a
// COLORREF.
INSTANTIATE_TEST_SUITE_P(Colours, ClassicScheme,
                         testing::Values(SchemeCase{COLOR_BTNFACE, RGB(192, 192, 192)},
                                         SchemeCase{COLOR_BTNSHADOW, RGB(128, 128, 128)},
                                         SchemeCase{COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
                                         SchemeCase{COLOR_WINDOW, RGB(255, 255, 255)},
                                         SchemeCase{COLOR_WINDOWTEXT, RGB(0, 0, 0)},
                                         SchemeCase{COLOR_3DDKSHADOW, RGB(0, 0, 0)},
                                         SchemeCase{COLOR_3DLIGHT, RGB(192, 192, 192)},
                                         SchemeCase{COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
                                         SchemeCase{COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
                                         SchemeCase{COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
                                         SchemeCase{COLOR_HIGHLIGHT, RGB(0, 0, 128)},
                                         SchemeCase{COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
                                         SchemeCase{COLOR_GRAYTEXT, RGB(128, 128, 128)},
                                         SchemeCase{COLOR_BTNTEXT, RGB(0, 0, 0)},
                                         SchemeCase{COLOR_INFOTEXT, RGB(0, 0, 0)},
                                         SchemeCase{COLOR_INFOBK, RGB(255, 255, 225)},
                                         SchemeCase{COLOR_BACKGROUND, RGB(0, 128, 128)}));

// Black is also a real entry, such as COLOR_WINDOWTEXT, so a result of 0 alone does not mark a bad
// index; the null brush does.
TEST(SysColors, UnknownIndexIsBlackWithoutABrush)
{
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK + 1), 0u);
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

}  // namespace

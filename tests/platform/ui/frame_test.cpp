/*
 * Checks the frame geometry of windows against fixed pixel values: how wide the border is on each
 * side, which part of the window a point falls on, and the system metrics behind both. The insets
 * and hit tests run from tables of cases, one test for each row, and depend on window styles and
 * rectangles without opening a window. The same numbers recur throughout, a sizing frame of 4, a
 * fixed frame of 3 and a caption of 18, so a change to one metric shows up in several tables. The
 * screen size is the exception, since it is compared with what Qt reports.
 */
#include "platform/ui/frame.h"
#include "platform/ui/window.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The RECT here holds four thicknesses (left, top, right, bottom), not a position.
struct InsetCase {
    const char *what;
    DWORD style;
    DWORD exStyle;
    RECT insets;
};

class FrameInsets : public ::testing::TestWithParam<InsetCase> {};

TEST_P(FrameInsets, MatchTheClassicMetrics)
{
    const InsetCase &c = GetParam();
    EXPECT_EQ(Window::FrameInsets(c.style, c.exStyle), c.insets) << c.what;
}

// The top inset is the frame plus the caption: 4 + 18 = 22 when sizable and 3 + 18 = 21 when not.
// A tool window gets the full caption height too. A plain border is 1 and a client edge 2.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameInsets,
    ::testing::Values(
        InsetCase{"captioned sizable", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, RECT{4, 22, 4, 4}},
        InsetCase{"captioned tool window", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW,
                  RECT{4, 22, 4, 4}},
        InsetCase{"captioned, not sizable", WS_CAPTION | WS_SYSMENU, 0, RECT{3, 21, 3, 3}},
        InsetCase{"modal dialog frame", WS_POPUP | WS_SYSMENU, WS_EX_DLGMODALFRAME, RECT{3, 3, 3, 3}},
        InsetCase{"dialog frame", WS_POPUP | WS_DLGFRAME, 0, RECT{3, 3, 3, 3}},
        InsetCase{"bordered popup", WS_POPUP | WS_BORDER, 0, RECT{1, 1, 1, 1}},
        InsetCase{"plain popup", WS_POPUP, 0, RECT{0, 0, 0, 0}},
        InsetCase{"child", WS_CHILD, 0, RECT{0, 0, 0, 0}},
        InsetCase{"bordered child", WS_CHILD | WS_BORDER, 0, RECT{1, 1, 1, 1}},
        InsetCase{"child with client edge", WS_CHILD, WS_EX_CLIENTEDGE, RECT{2, 2, 2, 2}}));

struct HitCase {
    int x, y;
    int hit;
};

class FrameHitTest : public ::testing::TestWithParam<HitCase> {};

// A 200 x 150 captioned, sizable window with a system menu at (100, 100).
TEST_P(FrameHitTest, SizableCaptionedWindow)
{
    const HitCase &c = GetParam();
    // Right and bottom are exclusive, so the last pixel inside is (299, 249). With insets of 4,
    // 22, 4 and 4 the client area covers x 104 to 295 and y 122 to 245.
    const RECT outer{100, 100, 300, 250};
    EXPECT_EQ(frame::hitTest(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, outer, POINT{c.x, c.y}), c.hit)
        << "at " << c.x << "," << c.y;
}

// Most points come in pairs on either side of a limit. The close box follows from the caption's
// inner right edge: 296 - 2 = 294 is its exclusive right and 294 - 16 = 278 its left, while 104 +
// 2 = 106 is its top and 106 + 14 = 120 its exclusive bottom.
INSTANTIATE_TEST_SUITE_P(
    Points, FrameHitTest,
    ::testing::Values(
        HitCase{150, 150, HTCLIENT}, HitCase{104, 122, HTCLIENT}, HitCase{295, 245, HTCLIENT},
        HitCase{103, 122, HTLEFT}, HitCase{100, 150, HTLEFT}, HitCase{299, 150, HTRIGHT},
        HitCase{296, 150, HTRIGHT}, HitCase{150, 100, HTTOP}, HitCase{150, 103, HTTOP},
        HitCase{150, 249, HTBOTTOM}, HitCase{150, 246, HTBOTTOM},
        // Corners reach a caption height (18) along each edge.
        HitCase{100, 100, HTTOPLEFT}, HitCase{117, 101, HTTOPLEFT}, HitCase{118, 101, HTTOP},
        HitCase{101, 117, HTTOPLEFT}, HitCase{101, 118, HTLEFT}, HitCase{299, 100, HTTOPRIGHT},
        HitCase{282, 102, HTTOPRIGHT}, HitCase{281, 102, HTTOP}, HitCase{100, 249, HTBOTTOMLEFT},
        HitCase{299, 249, HTBOTTOMRIGHT}, HitCase{298, 232, HTBOTTOMRIGHT},
        HitCase{298, 231, HTRIGHT},
        HitCase{150, 110, HTCAPTION}, HitCase{104, 104, HTCAPTION},
        // The close box: 16 x 14, 2 pixels in from the caption's right and top.
        HitCase{278, 106, HTCLOSE}, HitCase{293, 119, HTCLOSE}, HitCase{277, 106, HTCAPTION},
        HitCase{294, 110, HTCAPTION}, HitCase{285, 120, HTCAPTION},
        HitCase{99, 150, HTNOWHERE}, HitCase{300, 150, HTNOWHERE}, HitCase{150, 250, HTNOWHERE}));

TEST(FrameHitTestOther, FixedFramesAreBordersAndChildrenAreClient)
{
    // In the last check below, a close box would cover x 78 to 93 and y 6 to 19, so the point (85,
    // 10) would hit it if the style had a system menu.
    const RECT outer{0, 0, 100, 80};
    EXPECT_EQ(frame::hitTest(WS_CAPTION | WS_SYSMENU, 0, outer, POINT{1, 40}), HTBORDER);
    EXPECT_EQ(frame::hitTest(WS_CAPTION | WS_SYSMENU, 0, outer, POINT{1, 1}), HTBORDER);
    EXPECT_EQ(frame::hitTest(WS_POPUP | WS_BORDER, 0, outer, POINT{0, 0}), HTBORDER);
    EXPECT_EQ(frame::hitTest(WS_POPUP | WS_BORDER, 0, outer, POINT{1, 1}), HTCLIENT);
    EXPECT_EQ(frame::hitTest(WS_CHILD, 0, outer, POINT{0, 0}), HTCLIENT);
    // Without a system menu the caption has no close box.
    EXPECT_EQ(frame::hitTest(WS_CAPTION | WS_THICKFRAME, 0, outer, POINT{85, 10}), HTCAPTION);
}

TEST(SystemMetrics, ClassicTable)
{
    struct { int index; int value; } table[] = {
        {SM_CXBORDER, 1}, {SM_CYBORDER, 1}, {SM_CXFRAME, 4}, {SM_CYFRAME, 4},
        {SM_CYCAPTION, 18}, {SM_CXICON, 32}, {SM_CYICON, 32}, {SM_CXDLGFRAME, 3},
        {SM_CYDLGFRAME, 3}, {SM_CYMENU, 19}, {SM_CXVSCROLL, 16}, {SM_CXSMICON, 16},
        {SM_CXDOUBLECLK, 4}, {SM_CXCURSOR, 32},
    };
    for (const auto &row : table)
        EXPECT_EQ(GetSystemMetrics(row.index), row.value) << "index " << row.index;
}

TEST(SystemMetrics, ScreenSizeIsThePrimaryScreens)
{
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), s.width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), s.height());
}

}  // namespace

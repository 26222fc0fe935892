/*
 * Checks what reaches a window's surface through PaintDC and ClientDC, and which parts are painted
 * afterwards. PaintedWindow fills itself red when asked to paint, so red marks the painted area
 * against a black or grey surface. The tests clear the pending invalid area with ValidateRect
 * before the step they examine, since showing a window asks for all of it.
 */
#include "gdi_test_support.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/client_dc.h"
#include "platform/gdi/paint_dc.h"
#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;
using gditest::at;

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);

class PaintedWindow : public Window {
public:
    void OnPaint() override
    {
        PaintDC dc(this);
        painted = dc.paintRect();
        RECT all;
        GetClientRect(&all);
        Brush red(kRed);
        dc.FillRect(all, &red);   // the paint context keeps this inside the invalid part
    }
    RECT painted;
};

// Adds up the areas of the paint events sent to the watched widget. Returning false lets the
// widget handle them as usual.
class PaintRecorder : public QObject {
public:
    QRegion region;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

TEST(WindowContexts, PaintContextIsClippedToThePaintRectangle)
{
    PaintedWindow w;
    w.SetClassBackground(kGrey);
    ASSERT_TRUE(w.CreateEx(0, QStringLiteral("Paint"), WS_POPUP, RECT{0, 0, 60, 40}));
    w.ShowWindow(SW_SHOWNOACTIVATE);
    RECT part{10, 10, 20, 15};
    w.ValidateRect(nullptr);
    // Black is neither the fill colour nor the class background, so a pixel touched outside the
    // part would widen the ink bounds.
    w.surface().fill(QColor(0, 0, 0));
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.painted, part);
    EXPECT_EQ(gditest::inkBounds(w.surface(), RGB(0, 0, 0)), part);
    // Right and bottom edges are exclusive: (20 - 10) x (15 - 10) = 50 pixels.
    EXPECT_EQ(gditest::countColor(w.surface(), kRed), 10 * 5);
    w.DestroyWindow();
}

TEST(WindowContexts, ClientContextDrawsAtOnceAndAsksForTheDrawnPartToBeShown)
{
    Window w;
    ASSERT_TRUE(w.CreateEx(0, QStringLiteral("Client"), WS_POPUP, RECT{0, 0, 60, 40}));
    w.ShowWindow(SW_SHOWNOACTIVATE);
    w.UpdateWindow();
    // The first full paint must be over before the recorder is installed, or its region would
    // contain the pixel anyway.
    QCoreApplication::processEvents();
    PaintRecorder recorder;
    ASSERT_NE(w.clientWidget(), nullptr);
    w.clientWidget()->installEventFilter(&recorder);
    {
        ClientDC dc(&w);
        ASSERT_TRUE(dc.isValid());
        dc.SetPixel(30, 20, kRed);
        EXPECT_EQ(at(w.surface(), 30, 20), kRed);
    }
    // The repaint arrives as a later event, so the loop is turned up to five times and stops once
    // something was recorded.
    for (int i = 0; i < 5 && recorder.region.isEmpty(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.region.contains(QPoint(30, 20)));
    w.clientWidget()->removeEventFilter(&recorder);
    w.DestroyWindow();

    ClientDC gone(nullptr);
    EXPECT_FALSE(gone.isValid());
    EXPECT_FALSE(gone.LineTo(3, 3));
}

// What is drawn on a hidden window stays through the sizes it is given before it is shown; what
// each size added is painted, as if the surface had followed each of them.
TEST(WindowContexts, AWindowSizedWhileHiddenKeepsItsDrawingAndPaintsWhatWasAdded)
{
    PaintedWindow w;
    w.SetClassBackground(kGrey);
    ASSERT_TRUE(w.CreateEx(0, QStringLiteral("Sized"), WS_POPUP, RECT{0, 0, 60, 40}));
    {
        ClientDC dc(&w);
        dc.SetPixel(30, 20, RGB(0, 0, 255));
    }
    w.ValidateRect(nullptr);
    w.MoveWindow(0, 0, 100, 30, FALSE);   // wider, lower
    w.MoveWindow(0, 0, 80, 50, FALSE);    // narrower than the last, higher than the first
    EXPECT_EQ(w.surface().size(), QSize(80, 50));
    // (30, 20) lies inside all three sizes, even the one only 30 high.
    EXPECT_EQ(at(w.surface(), 30, 20), RGB(0, 0, 255));
    // (70, 45) lay outside both earlier sizes, so it shows the class background before any
    // painting.
    EXPECT_EQ(at(w.surface(), 70, 45), kGrey);
    w.ShowWindow(SW_SHOWNOACTIVATE);
    w.ValidateRect(nullptr);   // showing asks for everything; only the sizes' parts stay asked
    w.MoveWindow(0, 0, 90, 50, FALSE);
    w.UpdateWindow();
    // Growing from 80 to 90 wide asks only for the new strip; the blue pixel below proves that the
    // rest was not filled.
    EXPECT_EQ(w.painted, (RECT{80, 0, 90, 50}));
    EXPECT_EQ(at(w.surface(), 30, 20), RGB(0, 0, 255));
    EXPECT_EQ(at(w.surface(), 85, 10), kRed);
    w.DestroyWindow();
}

}  // namespace

// The start-up picture's window: its size, its place and what it paints.
#include "bar/splash_window.h"
#include "platform/gdi/bitmap.h"
#include "platform/ui/window.h"
#include "tests/support/scripted_responder.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Creates the splash window, which loads its picture and shows itself with no further call, then
// measures it against that picture. The outer rectangle must be the picture plus its frame,
// centred on the screen and without a caption. A forced repaint then lets sampled pixels of the
// window's surface be compared with the bitmap.
TEST(SplashWindow, ShowsThePictureCentredInAFrameOfItsSize)
{
    ScriptedResponder responder;
    auto *splash = new SplashWindow;
    ASSERT_TRUE(splash->IsWindow());
    ASSERT_TRUE(splash->SplashBitmap);
    const int w = splash->SplashBitmap->width();
    const int h = splash->SplashBitmap->height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);

    RECT outer;
    splash->GetWindowRect(&outer);
    // Border and dialog frame lie on both sides, hence the factor 2: with widths of 1 and 3, a
    // 200-pixel picture needs a 208-pixel window.
    const int frameX = 2 * (GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXDLGFRAME));
    const int frameY = 2 * (GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYDLGFRAME));
    EXPECT_EQ(outer.Width(), w + frameX);
    EXPECT_EQ(outer.Height(), h + frameY);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - outer.Width()) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - outer.Height()) / 2);
    EXPECT_TRUE(splash->IsWindowVisible());
    EXPECT_EQ(splash->GetStyle() & WS_CAPTION, 0u);

    RECT client;
    splash->GetClientRect(&client);
    EXPECT_GE(client.Width(), w);
    EXPECT_GE(client.Height(), h);

    splash->Invalidate();
    // Paints at once instead of waiting for the message loop, so the surface is filled before it
    // is read.
    splash->UpdateWindow();
    const QImage &picture = splash->SplashBitmap->image();
    const QImage &shown = splash->surface();
    for (const QPoint p : {QPoint(2, 2), QPoint(w / 2, h / 2), QPoint(w - 3, h - 3), QPoint(30, h - 10)})
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, picture.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
    // Guards the samples above, since a flat picture would match a plain fill.
    EXPECT_NE(picture.pixel(2, 2), picture.pixel(2, h - 3)) << "the picture has more than one colour";

    splash->DestroyWindow();   // frees the object
    EXPECT_FALSE(Window::IsLiveWindow(splash));
    EXPECT_TRUE(responder.requests().empty());
}

}  // namespace

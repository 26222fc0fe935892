#include "bar/splash_window.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/picture_loader.h"
#include "platform/res/resource_script.h"
#include "platform/ui/message_box.h"

using namespace platform;

SplashWindow::SplashWindow() : Dialog(ResId::of(1231))
{
    SplashBitmap = new Bitmap;
    // Drawn on a thread of its own while the window is made; its size is known at once.
    PictureLoader picture(pictureBytes(QStringLiteral("BITMAP"), ResId::of(QStringLiteral("SPLASH32"))));
    const QSize size = picture.size().isValid() ? picture.size() : QSize(0, 0);
    const int width = size.width() + 2 * (GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXDLGFRAME));
    const int height = size.height() + 2 * (GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYDLGFRAME));
    // Made at its size from the start: the template's size would need its font measured, for
    // nothing, since the window has no text.
    const bool created = Create(RECT{0, 0, width, height});

    if (!created) {
        SplashBitmap->CreateFromImage(picture.image());
        AfxMessageBox(23, MB_ICONSTOP);
        return;
    }
    // A picture shown for a moment has nothing for the window manager to frame, place or focus,
    // and its handling of it would hold up the bar's own map behind it.
    SetBypassWindowManager(true);
    MoveWindow(0, 0, width, height, TRUE);
    SetForegroundWindow();
    MoveWindow((GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, TRUE);
    ShowWindow(SW_SHOWNORMAL);
    SplashBitmap->CreateFromImage(picture.image());
    Invalidate();
}

SplashWindow::~SplashWindow()
{
    delete SplashBitmap;
}

void SplashWindow::OnPaint()
{
    PaintDC dc(this);
    if (!SplashBitmap || SplashBitmap->isNull())
        return;
    DeviceContext memory;
    memory.CreateCompatibleDC(&dc);
    Bitmap *old = memory.SelectObject(SplashBitmap);
    dc.BitBlt(0, 0, SplashBitmap->width(), SplashBitmap->height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void SplashWindow::PostNcDestroy()
{
    delete SplashBitmap;
    // Cleared because the delete below runs the destructor, which deletes the bitmap too; deleting
    // null does nothing.
    SplashBitmap = nullptr;
    delete this;
}

#pragma once
// The borderless window that shows the start-up picture while the bar is being built.
#include "platform/ui/dialog.h"

namespace platform {
class Bitmap;
}

class SplashWindow : public platform::Dialog {
public:
    // Loads the picture, creates the window and shows it, centred. When the window cannot be
    // made the user is told (string 23) and the object stays without a window.
    SplashWindow();
    ~SplashWindow() override;

    void OnPaint() override;
    // Frees the picture and the object itself.
    void PostNcDestroy() override;

    platform::Bitmap *SplashBitmap = nullptr;
};

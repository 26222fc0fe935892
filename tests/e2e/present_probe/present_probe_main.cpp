// Shows the start-up picture as the bar's start does, then waits half a minute without running
// the event loop, as the bar's start-up runs on before its loop: what the screen shows meanwhile
// is only what the display was handed.
//   qordock_present_probe [--without-present]
#include "bar/splash_window.h"
#include "platform/ui/application.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    const bool present = !(argc > 1 && std::strcmp(argv[1], "--without-present") == 0);
    platform::Application application(argc, argv);
    auto *splash = new SplashWindow;
    if (!splash->IsWindow())
        return 1;
    splash->Invalidate();
    splash->UpdateWindow();
    if (present)
        splash->PresentNow();
    RECT r;
    splash->GetWindowRect(&r);
    std::printf("shown %d %d %d %d\n", int(r.left), int(r.top), int(r.right), int(r.bottom));
    std::fflush(stdout);
    for (int i = 0; i < 300; ++i)
        ::usleep(100000);
    return 0;
}

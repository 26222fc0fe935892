#pragma once
// The application object: the Qt application and its message loop. Posted window messages and
// the quit request travel through the Qt event loop in the order they were posted; a message
// whose window has gone by the time it arrives is dropped.
#include "platform/win_types.h"

#include <cstdint>
#include <functional>
#include <memory>

class QApplication;

namespace platform {

class Window;

class Application {
public:
    // Makes the Qt application, or adopts the one that already runs (tests make their own).
    Application(int &argc, char **argv);
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Runs the message loop until Quit; returns the exit code given to it. A quit that another
    // loop took before (a message box shown before the message loop ran) ends it at once.
    int Run();
    // Ends the message loop once the messages posted before have been delivered.
    static void Quit(int exitCode);
    static Application *instance();
    QApplication *qtApplication() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

void PostQuitMessage(int exitCode);

// The application's main window (the frame of MFC's m_pMainWnd): the owner of the program's own
// message boxes while it is on the screen.
void SetMainWindow(Window *window);
Window *GetMainWindow();   // null when none is set or it is gone

namespace message_queue {
// Queues message for window; serial is the window's identity, so a message to a window that
// was destroyed (even if another window now lives at its address) is dropped. Any thread.
bool post(Window *window, uint64_t serial, UINT message, WPARAM wParam, LPARAM lParam);
// Runs fn on the user-interface thread, waiting for it when asked to. Any thread.
void runOnUiThread(std::function<void()> fn, bool wait);
bool onUiThread();
}  // namespace message_queue

}  // namespace platform

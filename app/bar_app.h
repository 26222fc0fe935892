#pragma once
// The application object of the bar: builds the running system at start-up, runs the message
// loop, and releases what it made when the loop ends.
#include "platform/win_types.h"

#include <QString>
#include <functional>
#include <memory>

class SplashWindow;
namespace platform {
class PictureBatch;
}

class BarApp {
public:
    explicit BarApp(const QString &commandLine);
    ~BarApp();

    // Makes the platform application, runs InitInstance, the message loop and ExitInstance.
    static int run(int argc, char **argv, const QString &commandLine);

    BOOL InitInstance();
    int ExitInstance();

    const QString &commandLine() const { return commandLine_; }

    // Opens the help book at a help context (0: its contents page): the page
    // help/index.html#context-N beside the program, with the user's browser.
    static void openHelp(int context);
    // What starts the resource companion (a program path; started hidden, the outcome does not
    // matter); tests put their own in. Returns the previous one; empty restores the default.
    using CompanionStarter = std::function<void(const QString &program)>;
    static CompanionStarter setCompanionStarter(CompanionStarter starter);

private:
    void startCompanion();

    QString commandLine_;
    SplashWindow *splash_ = nullptr;
    // The bar's icon, the notes' icon and the default icon, in that order.
    std::unique_ptr<platform::PictureBatch> startupIcons_;
};

// The WM_SETHOTKEY wParam of the bar's own hot key: HOTKEYF_ flags in the high byte, the virtual
// key in the low byte.
WPARAM hotKeyWParam();

// The one command-line switch: "mono" or "MONO" anywhere in the text, case-sensitively.
BOOL commandLineSelectsMono(const QString &commandLine);

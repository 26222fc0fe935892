#include "app/bar_app.h"

#include "platform/res/resource_script.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <memory>

namespace {

// The main window until the bar window proper takes its place: a captioned, sizable window
// that ends the program when it is closed.
class MainWindow : public platform::Window {
public:
    void OnDestroy() override { platform::PostQuitMessage(0); }
};

std::unique_ptr<MainWindow> mainWindow;

QString stringResource(int id)
{
    return platform::resources().string(id).value_or(QStringLiteral("Error"));
}

}  // namespace

BarApp::BarApp(const QString &commandLine) : commandLine_(commandLine) {}

BarApp::~BarApp() = default;

int BarApp::run(int argc, char **argv, const QString &commandLine)
{
    platform::Application application(argc, argv);
    BarApp app(commandLine);
    if (!app.InitInstance())
        return app.ExitInstance();
    application.Run();
    return app.ExitInstance() == 1 ? 0 : 1;
}

BOOL BarApp::InitInstance()
{
    mainWindow = std::make_unique<MainWindow>();
    const int width = 2 * platform::GetSystemMetrics(SM_CXFRAME) + 4 * 34;
    const int height = 2 * platform::GetSystemMetrics(SM_CYFRAME) +
                       platform::GetSystemMetrics(SM_CYCAPTION) + 3 * 34;
    const RECT rect{8, 4, 8 + width, 4 + height};
    mainWindow->CreateEx(WS_EX_TOOLWINDOW, stringResource(500),
                         WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, rect);
    mainWindow->ShowWindow(SW_SHOWNORMAL);
    mainWindow->SetForegroundWindow();
    return TRUE;
}

int BarApp::ExitInstance()
{
    mainWindow.reset();
    return 1;
}

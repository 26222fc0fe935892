#include "platform/ui/application.h"

#include "platform/ui/classic_style.h"
#include "platform/ui/input_router.h"
#include "platform/ui/session_end.h"
#include "platform/ui/window.h"
#include "platform/ui/window_private.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <mutex>

namespace platform {
namespace {

const QEvent::Type kPostedMessage = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kQuit = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kCall = QEvent::Type(QEvent::registerEventType());

struct PostedMessageEvent : QEvent {
    PostedMessageEvent(Window *w, uint64_t serial, UINT m, WPARAM wp, LPARAM lp)
        : QEvent(kPostedMessage), window(w), serial(serial), message(m), wParam(wp), lParam(lp) {}
    Window *window;
    uint64_t serial;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct QuitEvent : QEvent {
    explicit QuitEvent(int code) : QEvent(kQuit), code(code) {}
    int code;
};

struct CallEvent : QEvent {
    explicit CallEvent(std::function<void()> fn) : QEvent(kCall), fn(std::move(fn)) {}
    std::function<void()> fn;
};

// The one receiver of posted messages; it lives on the user-interface thread.
class Dispatcher : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == kPostedMessage) {
            auto *m = static_cast<PostedMessageEvent *>(e);
            if (Window::IsLiveWindow(m->window) && windowSerial(m->window) == m->serial)
                m->window->SendMessage(m->message, m->wParam, m->lParam);
            return true;
        }
        if (e->type() == kQuit) {
            QCoreApplication::exit(static_cast<QuitEvent *>(e)->code);
            return true;
        }
        if (e->type() == kCall) {
            static_cast<CallEvent *>(e)->fn();
            return true;
        }
        return QObject::event(e);
    }
};

std::mutex dispatcherMutex;
Dispatcher *dispatcherInstance = nullptr;

Dispatcher *dispatcher()
{
    std::lock_guard lock(dispatcherMutex);
    if (!dispatcherInstance) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        dispatcherInstance = new Dispatcher;
        if (dispatcherInstance->thread() != app->thread())
            dispatcherInstance->moveToThread(app->thread());
        // Gone with the application, so a later application gets a fresh one.
        QObject::connect(app, &QObject::destroyed, [] {
            std::lock_guard inner(dispatcherMutex);
            dispatcherInstance = nullptr;
        });
        dispatcherInstance->setParent(nullptr);
    }
    return dispatcherInstance;
}

Application *theApplication = nullptr;

}  // namespace

struct Application::Private {
    std::unique_ptr<QApplication> owned;
    QApplication *app = nullptr;
    // After the application, so it is gone before the application is.
    std::unique_ptr<SessionEndWatcher> sessionEnd;
};

Application::Application(int &argc, char **argv) : d(std::make_unique<Private>())
{
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        d->app = existing;
    } else {
        // Without a session bus, Qt's accessibility bridge has D-Bus try to autolaunch one when
        // the first window shows, and waits for the attempt; such a bus could carry no
        // accessibility anyway. Once the start-up has shown its windows the environment is as
        // it was, for the programs the bar starts.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const bool noSessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty()
            && (runtime.isEmpty() || !QFileInfo::exists(QFile::decodeName(runtime) + "/bus"));
        if (noSessionBus)
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        d->owned = std::make_unique<QApplication>(argc, argv);
        if (noSessionBus)
            QTimer::singleShot(0, [] { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); });
        d->app = d->owned.get();
    }
    // Windows end when the program says so, not when the last one is hidden or closed.
    d->app->setQuitOnLastWindowClosed(false);
    applyClassicLook(d->app);
    dispatcher();
    InputRouter::ensure();
    d->sessionEnd = std::make_unique<SessionEndWatcher>();
    theApplication = this;
}

Application::~Application()
{
    if (theApplication == this)
        theApplication = nullptr;
}

int Application::Run() { return d->app->exec(); }

void Application::Quit(int exitCode) { PostQuitMessage(exitCode); }

Application *Application::instance() { return theApplication; }

QApplication *Application::qtApplication() const { return d->app; }

namespace {
Window *mainWindow = nullptr;
}

void SetMainWindow(Window *window) { mainWindow = window; }

Window *GetMainWindow() { return Window::IsLiveWindow(mainWindow) ? mainWindow : nullptr; }

void PostQuitMessage(int exitCode)
{
    if (Dispatcher *disp = dispatcher())
        QCoreApplication::postEvent(disp, new QuitEvent(exitCode));
}

namespace message_queue {

bool post(Window *window, uint64_t serial, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dispatcher *disp = dispatcher();
    if (!disp)
        return false;
    QCoreApplication::postEvent(disp, new PostedMessageEvent(window, serial, message, wParam, lParam));
    return true;
}

bool onUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void runOnUiThread(std::function<void()> fn, bool wait)
{
    if (onUiThread()) {
        fn();
        return;
    }
    Dispatcher *disp = dispatcher();
    if (!disp)
        return;
    if (!wait) {
        QCoreApplication::postEvent(disp, new CallEvent(std::move(fn)));
        return;
    }
    QMetaObject::invokeMethod(disp, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

}  // namespace message_queue
}  // namespace platform

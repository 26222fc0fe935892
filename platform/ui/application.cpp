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
#include <malloc.h>
#include <mutex>
#include <optional>
#include <utility>

// Qt locks its queue of posted events inside its own library, where the thread sanitizer does
// not see it; the hand-over of an event from the posting thread is told to the sanitizer here.
#if defined(__SANITIZE_THREAD__)
#define QD_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QD_THREAD_SANITIZER 1
#endif
#endif
#ifdef QD_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#define QD_HAND_OVER(event) __tsan_release(event)
#define QD_TAKE_OVER(event) __tsan_acquire(event)
#else
#define QD_HAND_OVER(event) (void)(event)
#define QD_TAKE_OVER(event) (void)(event)
#endif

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

// A quit taken while the message loop was not running (by a message box's loop during the
// start-up, say) ends that loop, and is kept for the message loop: Qt forgets it once exec()
// begins, as a modal loop on Windows hands WM_QUIT on to the loop around it. UI thread only.
bool messageLoopRunning = false;
std::optional<int> quitForMessageLoop;

// The one receiver of posted messages; it lives on the user-interface thread.
class Dispatcher : public QObject {
public:
    bool event(QEvent *e) override
    {
        QD_TAKE_OVER(e);
        if (e->type() == kPostedMessage) {
            auto *m = static_cast<PostedMessageEvent *>(e);
            if (Window::IsLiveWindow(m->window) && windowSerial(m->window) == m->serial)
                m->window->SendMessage(m->message, m->wParam, m->lParam);
            return true;
        }
        if (e->type() == kQuit) {
            const int code = static_cast<QuitEvent *>(e)->code;
            if (!messageLoopRunning)
                quitForMessageLoop = code;
            QCoreApplication::exit(code);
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

// With dispatcherMutex held. Only the application's own thread makes the dispatcher: another
// thread could make it while the application is being destroyed, and tie it to an object that
// is already past its end.
Dispatcher *dispatcherLocked()
{
    if (!dispatcherInstance) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        dispatcherInstance = new Dispatcher;
        // Gone with the application, so a later application gets a fresh one.
        QObject::connect(app, &QObject::destroyed, [] {
            std::lock_guard inner(dispatcherMutex);
            delete std::exchange(dispatcherInstance, nullptr);
        });
    }
    return dispatcherInstance;
}

// Every application gets its dispatcher while it is made, so that other threads find one.
void makeDispatcher()
{
    std::lock_guard lock(dispatcherMutex);
    dispatcherLocked();
}
Q_COREAPP_STARTUP_FUNCTION(makeDispatcher)

Dispatcher *dispatcher()
{
    std::lock_guard lock(dispatcherMutex);
    return dispatcherLocked();
}

// Posts under the lock: the dispatcher goes with the application, perhaps meanwhile.
bool postToDispatcher(QEvent *event)
{
    std::lock_guard lock(dispatcherMutex);
    Dispatcher *disp = dispatcherLocked();
    if (!disp) {
        delete event;
        return false;
    }
    QD_HAND_OVER(event);
    QCoreApplication::postEvent(disp, event);
    return true;
}

Application *theApplication = nullptr;

}  // namespace

// Long enough after the start for the first paints and the first answers of the companion.
constexpr int kSettledMs = 3000;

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
        // What the start-up allocated only for a moment (pictures decoded, the settings read,
        // fonts matched) stays with the allocator unless it is given back; a bar then idles
        // for hours. By now the first paints are done.
        QTimer::singleShot(kSettledMs, d->owned.get(), [] { ::malloc_trim(0); });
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
    quitForMessageLoop.reset();
}

int Application::Run()
{
    if (const std::optional<int> code = std::exchange(quitForMessageLoop, std::nullopt))
        return *code;
    messageLoopRunning = true;
    const int code = d->app->exec();
    messageLoopRunning = false;
    return code;
}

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
    postToDispatcher(new QuitEvent(exitCode));
}

namespace message_queue {

bool post(Window *window, uint64_t serial, UINT message, WPARAM wParam, LPARAM lParam)
{
    return postToDispatcher(new PostedMessageEvent(window, serial, message, wParam, lParam));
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
    if (!wait) {
        postToDispatcher(new CallEvent(std::move(fn)));
        return;
    }
    Dispatcher *disp = dispatcher();
    if (!disp)
        return;
    QMetaObject::invokeMethod(disp, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

}  // namespace message_queue
}  // namespace platform

// Ending the session: the replaceable ender, and the logind ender against a bus of our own
// (a private dbus-daemon with a stand-in for logind), a bus that is absent and one that hangs.
#include "platform/system/session.h"
// Before any Qt header: Qt's "signals" keyword would rewrite a field of GIO's headers.
#include <gio/gio.h>

#include "tests/support/temp_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

// Puts the given ender in place for one test and the previous one back afterwards.
class EnderScope {
public:
    // setSessionEnder installs the new ender and returns the old one in a single call, so
    // previous_ holds what the destructor must put back.
    explicit EnderScope(SessionEnder ender) : previous_(setSessionEnder(std::move(ender))) {}
    ~EnderScope() { setSessionEnder(std::move(previous_)); }

private:
    SessionEnder previous_;
};

TEST(SessionEnder, ReceivesTheFlagsAndItsAnswerIsTheResult)
{
    struct Case {
        UINT flags;
        bool answer;
        BOOL expected;
    };
    const Case cases[] = {
        {EWX_LOGOFF, true, TRUE},
        {EWX_LOGOFF, false, FALSE},
        {EWX_SHUTDOWN, true, TRUE},
        {EWX_REBOOT | EWX_FORCE, true, TRUE},
        {EWX_POWEROFF, false, FALSE},
    };
    for (const Case &c : cases) {
        std::vector<UINT> seen;
        // The ender captures seen by reference. As scope is declared after seen, it is destroyed
        // first, and the ender is gone before the vector is.
        EnderScope scope([&](UINT flags) {
            seen.push_back(flags);
            return c.answer;
        });
        // The reason code goes no further than this call, since the ender receives only the flags.
        EXPECT_EQ(ExitWindowsEx(c.flags, DWORD(-1)), c.expected) << c.flags;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.flags);
    }
}

TEST(SessionEnder, SettingOneReturnsThePreviousAndEmptyRestoresLogind)
{
    TempEnv env;
    // Must come before the ender is emptied below. Otherwise the request would go to the real
    // system bus and could end the session of whoever runs the tests.
    env.set("DBUS_SYSTEM_BUS_ADDRESS", env.root() + "/no-bus-here");
    int firstCalls = 0;
    SessionEnder before = setSessionEnder([&](UINT) { ++firstCalls; return true; });
    // Hands back the counting ender, which must still be callable after its removal. The call
    // through first raises the count to 1, and ExitWindowsEx then reaches only the second ender,
    // so the count stays there.
    SessionEnder first = setSessionEnder([](UINT) { return true; });
    ASSERT_TRUE(first);
    EXPECT_TRUE(first(EWX_LOGOFF));
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(ExitWindowsEx(EWX_LOGOFF, 0), TRUE);

    setSessionEnder({});
    // With no replacement the request goes to logind, which is not reachable here.
    EXPECT_EQ(ExitWindowsEx(EWX_LOGOFF, 0), FALSE);
    EXPECT_EQ(firstCalls, 1);
    // Puts back what was in place before the test, as the ender is shared by the whole process.
    setSessionEnder(std::move(before));
}

TEST(LogindEnder, WithoutASystemBusItFails)
{
    TempEnv env;
    // Three kinds of failure: a socket path that does not exist, text that is no D-Bus address,
    // and a TCP address in place of a socket.
    for (const QString &address :
         {"unix:path=" + env.root() + "/no-such-socket", QStringLiteral("nonsense-address"),
          QStringLiteral("tcp:host=127.0.0.1,port=1")}) {
        env.set("DBUS_SYSTEM_BUS_ADDRESS", address);
        EXPECT_FALSE(endSessionThroughLogind(EWX_LOGOFF)) << address.toStdString();
        EXPECT_FALSE(endSessionThroughLogind(EWX_REBOOT)) << address.toStdString();
    }
}

TEST(LogindEnder, ABusThatNeverAnswersIsGivenUpOn)
{
    // A socket that takes connections into its backlog and never speaks: the handshake hangs.
    TempEnv env;
    const std::string path = (env.root() + "/silent-bus").toStdString();
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, so that the zero-filled array keeps a null byte after the copied path.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::copy(path.begin(), path.end(), addr.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    env.set("DBUS_SYSTEM_BUS_ADDRESS", QString::fromStdString("unix:path=" + path));

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(endSessionThroughLogind(EWX_LOGOFF));
    // Not a speed target: only that the caller is not held indefinitely.
    EXPECT_LT(timer.elapsed(), 20000);
    close(listener);
}

// ------------------------------------------------------------------ a stand-in for logind

const char *const kLogindXml = R"(
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
    <method name="TerminateSession"><arg type="s" direction="in"/></method>
    <method name="PowerOff"><arg type="b" direction="in"/></method>
    <method name="Reboot"><arg type="b" direction="in"/></method>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <method name="Terminate"/>
  </interface>
</node>)";

// Used for the registered object, for the answer to GetSessionByPID and in the expected calls, so
// that the three agree.
constexpr const char *kSessionPath = "/org/freedesktop/login1/session/_32";

// Runs on its own thread and main context, since the ender under test blocks its caller.
class FakeLogind {
public:
    // onCall reads this and refuse on the serving thread, so change them only while no request is
    // under way, as the test does between its cases.
    bool sessionForPid = true;   // whether GetSessionByPID finds our session
    bool refuse = false;         // whether the ending methods answer with an error

    explicit FakeLogind(const QString &address) : address_(address.toStdString())
    {
        // Started in the body and not in the initialiser list, because thread_ is declared before
        // the mutex and the condition variable that serve() uses.
        thread_ = std::thread([this] { serve(); });
        std::unique_lock lock(mutex_);
        // Blocks until serve() has either obtained the bus name or given up, so a caller can ask
        // ready() straight after construction.
        cv_.wait(lock, [this] { return state_ != 0; });
    }
    ~FakeLogind()
    {
        // The loop is null when the set-up failed. serve() then runs to its end by itself and the
        // join is enough.
        if (loop_)
            g_main_loop_quit(loop_);
        thread_.join();
    }
    // state_ is written once, before the constructor returns, and does not change after that.
    bool ready() const { return state_ == 1; }

    // Empties the log as it reads it, so the next case sees only its own calls.
    std::vector<std::string> takeCalls()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

private:
    void serve()
    {
        GMainContext *context = g_main_context_new();
        // GIO delivers method calls to the context that is the thread's default when an object is
        // registered. The push must therefore come before the registrations, or onCall would not
        // run in the loop below.
        g_main_context_push_thread_default(context);
        GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(kLogindXml, nullptr);
        // Opens a connection of its own instead of the process-wide shared one, which the code
        // under test might be using. The message bus flag makes GIO introduce itself to the
        // daemon, without which no name can be requested.
        GDBusConnection *bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        bool ok = bus && info;
        static const GDBusInterfaceVTable vtable = {&FakeLogind::onCall, nullptr, nullptr, {}};
        guint manager = 0, session = 0;
        if (ok) {
            // The daemon is stopped by the tests, and losing the bus must not take the test
            // process with it.
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            // The indexes follow the order of the interfaces in kLogindXml: 0 is the manager, 1
            // the session. A returned id of 0 means that the registration failed.
            manager = g_dbus_connection_register_object(bus, "/org/freedesktop/login1",
                                                        info->interfaces[0], &vtable, this,
                                                        nullptr, nullptr);
            session = g_dbus_connection_register_object(bus, kSessionPath, info->interfaces[1],
                                                        &vtable, this, nullptr, nullptr);
            // The name is requested only after both objects are registered, so a client that finds
            // the name also finds something to answer it.
            GVariant *reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            guint32 result = 0;
            if (reply) {
                g_variant_get(reply, "(u)", &result);
                g_variant_unref(reply);
            }
            // A reply of 1 means that this connection now owns the name. Any other outcome,
            // including no reply, counts as failure.
            ok = manager && session && result == 1;
        }
        // Set before state_ is published under the lock, so the constructing thread sees the final
        // value of loop_ once its wait ends.
        loop_ = ok ? g_main_loop_new(context, FALSE) : nullptr;
        {
            std::lock_guard lock(mutex_);
            state_ = ok ? 1 : 2;
        }
        cv_.notify_all();
        if (loop_) {
            g_main_loop_run(loop_);
            g_main_loop_unref(loop_);
        }
        // Reached after the loop has ended and also after a failed start, so each handle is tested
        // before it is released.
        if (bus) {
            if (manager)
                g_dbus_connection_unregister_object(bus, manager);
            if (session)
                g_dbus_connection_unregister_object(bus, session);
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        if (info)
            g_dbus_node_info_unref(info);
        // Must happen on the thread that pushed the context, and before the last reference is
        // dropped.
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    // Serves both objects. It logs the call as text, then answers according to sessionForPid and
    // refuse.
    static void onCall(GDBusConnection *, const gchar *, const gchar *path, const gchar *,
                       const gchar *method, GVariant *params, GDBusMethodInvocation *invocation,
                       gpointer self)
    {
        auto *fake = static_cast<FakeLogind *>(self);
        std::string call = std::string(method);
        // Printed without type annotations, a tuple of one keeps its trailing comma:
        // GetSessionByPID with 0 is logged as "GetSessionByPID (0,)".
        gchar *args = g_variant_print(params, FALSE);
        call += std::string(" ") + args;
        g_free(args);
        // Terminate has no arguments, so only the object path tells which session was to be ended.
        if (std::string(method) == "Terminate")
            call += std::string(" ") + path;
        {
            // Logged before the answer is sent, so the call is already in the list when the
            // blocked caller returns.
            std::lock_guard lock(fake->mutex_);
            fake->calls_.push_back(call);
        }
        // Handled ahead of refuse, which thus affects only the methods that end something.
        if (std::string(method) == "GetSessionByPID") {
            if (fake->sessionForPid)
                g_dbus_method_invocation_return_value(invocation,
                                                      g_variant_new("(o)", kSessionPath));
            else
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.login1.NoSessionForPID", "no session");
            return;
        }
        if (fake->refuse) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.AccessDenied", "not allowed");
            return;
        }
        // The ending methods declare no output, so a null value stands for the empty result.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    std::string address_;
    std::thread thread_;
    GMainLoop *loop_ = nullptr;
    std::mutex mutex_;
    std::condition_variable cv_;
    int state_ = 0;   // 0 starting, 1 serving, 2 failed
    std::vector<std::string> calls_;
};

// Runs a private daemon, points the system bus address at it and puts FakeLogind on it, so that
// requests to end the session stay within the test.
class LogindOnPrivateBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        const QString address = "unix:path=" + env_.root() + "/system_bus_socket";
        // Without --nofork the daemon would detach and QProcess could no longer stop it. The
        // printed address is the sign that the socket is open, which is why SetUp waits for output
        // before anything connects.
        daemon_.start(daemon, {"--session", "--nofork", "--nopidfile", "--address=" + address,
                               "--print-address"});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        ASSERT_TRUE(daemon_.waitForReadyRead(5000)) << "dbus-daemon printed no address";
        env_.set("DBUS_SYSTEM_BUS_ADDRESS", address);
        // The developer's own session id would otherwise turn up in the cases that expect none.
        env_.unset("XDG_SESSION_ID");
        logind_ = std::make_unique<FakeLogind>(address);
        ASSERT_TRUE(logind_->ready());
        // An empty ender makes ExitWindowsEx take the logind route, which by now leads to the
        // private bus.
        previous_ = setSessionEnder({});
    }
    void TearDown() override
    {
        setSessionEnder(std::move(previous_));
        logind_.reset();
        // TearDown also runs when SetUp was skipped or failed, and then there may be no daemon to
        // stop.
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(3000))
                daemon_.kill();
            daemon_.waitForFinished(3000);
        }
    }

    TempEnv env_;
    QProcess daemon_;
    std::unique_ptr<FakeLogind> logind_;
    SessionEnder previous_;
};

TEST_F(LogindOnPrivateBus, EachRequestCallsItsMethod)
{
    using Calls = std::vector<std::string>;
    const std::string terminate = std::string("Terminate () ") + kSessionPath;
    struct Case {
        UINT flags;
        bool sessionForPid;
        const char *sessionId;   // XDG_SESSION_ID, null: unset
        bool refuse;
        BOOL expected;
        Calls calls;
    };
    // Logging off first asks logind for the session. Only if that fails does XDG_SESSION_ID serve,
    // through TerminateSession, and an empty id counts as none. With neither, nothing is ended and
    // the result is FALSE. Shutdown and power off together make a single PowerOff call. EWX_FORCE
    // changes no call, and a refusal is reported without trying another method.
    const Case cases[] = {
        {EWX_LOGOFF, true, nullptr, false, TRUE, {"GetSessionByPID (0,)", terminate}},
        // logind's own answer wins over what the environment says
        {EWX_LOGOFF, true, "c9", false, TRUE, {"GetSessionByPID (0,)", terminate}},
        {EWX_LOGOFF | EWX_FORCE, false, "c9", false, TRUE,
         {"GetSessionByPID (0,)", "TerminateSession ('c9',)"}},
        {EWX_LOGOFF, false, nullptr, false, FALSE, {"GetSessionByPID (0,)"}},
        {EWX_LOGOFF, false, "", false, FALSE, {"GetSessionByPID (0,)"}},
        {EWX_LOGOFF, true, nullptr, true, FALSE, {"GetSessionByPID (0,)", terminate}},
        {EWX_LOGOFF, false, "c9", true, FALSE,
         {"GetSessionByPID (0,)", "TerminateSession ('c9',)"}},
        {EWX_SHUTDOWN, true, nullptr, false, TRUE, {"PowerOff (false,)"}},
        {EWX_POWEROFF, true, nullptr, false, TRUE, {"PowerOff (false,)"}},
        {EWX_SHUTDOWN | EWX_POWEROFF | EWX_FORCE, true, nullptr, false, TRUE, {"PowerOff (false,)"}},
        {EWX_REBOOT, true, nullptr, false, TRUE, {"Reboot (false,)"}},
        {EWX_REBOOT | EWX_FORCE, true, nullptr, true, FALSE, {"Reboot (false,)"}},
    };
    for (const Case &c : cases) {
        logind_->sessionForPid = c.sessionForPid;
        logind_->refuse = c.refuse;
        if (c.sessionId)
            env_.set("XDG_SESSION_ID", QString::fromUtf8(c.sessionId));
        else
            env_.unset("XDG_SESSION_ID");
        EXPECT_EQ(ExitWindowsEx(c.flags, DWORD(-1)), c.expected)
            << "flags " << c.flags << ", session id " << (c.sessionId ? c.sessionId : "unset");
        // Compares the calls in order, so an extra request fails the case as surely as a missing
        // one.
        EXPECT_EQ(logind_->takeCalls(), c.calls)
            << "flags " << c.flags << ", session id " << (c.sessionId ? c.sessionId : "unset");
    }
}

}  // namespace

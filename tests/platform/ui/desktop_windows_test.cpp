// The desktop's window list and the switch to a window, against real clients (xlogo, xmessage)
// managed by openbox on a private Xvfb; and our own windows, which are recognised off X too.
#include "platform/ui/desktop_windows.h"

#include "platform/ui/window.h"
#include "tests/platform/ui/window_fixture.h"
#include "tests/support/x_session.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

using namespace platform;

namespace {

// Sets $DISPLAY for the calls under test, and puts back what was there.
class DisplayVariable {
public:
    // A null value unsets the variable, while an empty but non-null one sets it to the empty
    // string. The old state is read in the initialisers, before the body changes it.
    explicit DisplayVariable(const QByteArray &value)
        : had_(qEnvironmentVariableIsSet("DISPLAY")), old_(qgetenv("DISPLAY"))
    {
        if (value.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", value);
    }
    ~DisplayVariable()
    {
        if (had_)
            qputenv("DISPLAY", old_);
        else
            qunsetenv("DISPLAY");
    }

private:
    // Kept apart from the text, so that a variable that was set but empty is put back as set and
    // not removed.
    bool had_;
    QByteArray old_;
};

// Another client that writes properties of the test windows, as their own program could.
class PropertyWriter {
public:
    explicit PropertyWriter(const QString &display)
    {
        // xcb_connect returns an object even when it fails. That is why ok() asks it for an error
        // instead of testing for null, and why the destructor can disconnect in both cases.
        connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    }
    ~PropertyWriter() { xcb_disconnect(connection_); }
    bool ok() const { return !xcb_connection_has_error(connection_); }

    // The count is in items of the given format, not in bytes: one window id is format 32 with
    // count 1, and text is format 8 with its length. The old value is replaced whole.
    void set(uint32_t window, const char *property, const char *type, int format,
             const void *data, uint32_t count)
    {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property),
                            atom(type), uint8_t(format), count, data);
        xcb_aux_sync();
    }
    void setText(uint32_t window, const char *property, const char *type, const QByteArray &bytes)
    {
        set(window, property, type, 8, bytes.constData(), uint32_t(bytes.size()));
    }
    void remove(uint32_t window, const char *property)
    {
        xcb_delete_property(connection_, window, atom(property));
        xcb_aux_sync();
    }

private:
    xcb_atom_t atom(const char *name)
    {
        // The 0 tells the server to create the atom if the name is new, so a property nobody has
        // used yet still gets one. The reply belongs to the caller and is freed here; without a
        // reply the result is XCB_ATOM_NONE.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    // A round trip, so the change is made before the code under test looks.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t *connection_ = nullptr;
};

// Returns a copy and not a pointer, so the result stays valid when the list passed in is a
// temporary, as in most calls below.
std::optional<DesktopWindow> entry(const std::vector<DesktopWindow> &list, DesktopWindowHandle h)
{
    for (const DesktopWindow &w : list)
        if (w.handle == h)
            return w;
    return std::nullopt;
}

// The list runs from the topmost window down, so a smaller index is nearer the top. A window that
// is not listed gives -1, which would compare as above everything; callers check for it first.
int position(const std::vector<DesktopWindow> &list, DesktopWindowHandle h)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].handle == h)
            return int(i);
    return -1;
}

// Polls a condition on the X side (no Qt events are needed for it) until a deadline.
bool eventually(const std::function<bool()> &done, int ms = 5000)
{
    // The condition is tested before the deadline, so one that already holds succeeds at once, and
    // one that comes true during the last sleep still counts.
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Each test gets its own X session with two clients, and $DISPLAY points the functions under test
// at it. The session's desktop() is a second view of the same server, used to set up states and to
// check results without relying on the code under test.
class DesktopWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Missing tools skip the test instead of failing it. TearDown still runs after a skip, and
        // then finds some or all of the pointers null, which reset() accepts.
        if (auto why = XSession::unavailable())
            GTEST_SKIP() << why->toStdString();
        for (const char *program : {"xdotool", "xlogo", "xmessage"})
            if (QStandardPaths::findExecutable(program).isEmpty())
                GTEST_SKIP() << program << " is not installed (Debian packages xdotool, x11-apps)";
        session_ = std::make_unique<XSession>();
        ASSERT_TRUE(session_->ok()) << session_->error().toStdString();
        // Has to come before the first EnumDesktopWindows call below, which finds the server
        // through this variable.
        display_ = std::make_unique<DisplayVariable>(session_->display().toLocal8Bit());
        writer_ = std::make_unique<PropertyWriter>(session_->display());
        ASSERT_TRUE(writer_->ok());

        // The order of the two starts matters: AWindowThatIsGoneIsNoWindow kills processes()[1] to
        // end the program that owns message_.
        session_->start("xlogo", {"-title", "Logo One"});
        session_->start("xmessage", {"-title", "Message Two", "hello"});
        const auto logo = session_->desktop().findWindow("Logo One", 10000);
        const auto message = session_->desktop().findWindow("Message Two", 10000);
        ASSERT_TRUE(logo && message) << session_->desktop().describeWindows().toStdString()
                                     << session_->processReport().toStdString();
        logo_ = *logo;
        message_ = *message;
        // The window manager lists a client a moment after it frames it.
        ASSERT_TRUE(eventually([&] {
            const auto list = EnumDesktopWindows();
            return entry(list, logo_) && entry(list, message_);
        })) << session_->desktop().describeWindows().toStdString();
    }
    void TearDown() override
    {
        // Undone in reverse order: the writer disconnects and $DISPLAY is put back while the
        // server is still there, and the session ends last.
        writer_.reset();
        display_.reset();
        session_.reset();
    }

    // Activation is carried out by the window manager some time after it is asked for, so the
    // active window is polled and not read once.
    bool activeIs(DesktopWindowHandle h)
    {
        return eventually([&] { return session_->desktop().activeWindow() == h; });
    }
    ToolResult xdotool(const QStringList &arguments)
    {
        return session_->run("xdotool", arguments);
    }

    std::unique_ptr<XSession> session_;
    std::unique_ptr<DisplayVariable> display_;
    std::unique_ptr<PropertyWriter> writer_;
    DesktopWindowHandle logo_ = 0;
    DesktopWindowHandle message_ = 0;
};

TEST_F(DesktopWindows, ListsTheClientsWithTitleAndStateTopmostFirst)
{
    // Activating both in turn gives a known stacking order with logo_ on top, whichever client
    // happened to appear first.
    ASSERT_TRUE(session_->desktop().activate(message_));
    ASSERT_TRUE(session_->desktop().activate(logo_));
    std::vector<DesktopWindow> list;
    ASSERT_TRUE(eventually([&] {
        list = EnumDesktopWindows();
        return position(list, logo_) >= 0 && position(list, logo_) < position(list, message_);
    })) << "the active window is not listed above the other";
    for (const auto &[handle, title] :
         {std::pair{logo_, "Logo One"}, std::pair{message_, "Message Two"}}) {
        const auto w = entry(list, handle);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->title, title);
        EXPECT_EQ(w->showCmd, SW_SHOWNORMAL);
        EXPECT_TRUE(w->visible);
        EXPECT_EQ(w->owner, 0u);
    }

    // The same check with the roles swapped shows that the order follows the stacking, not the
    // window ids or the order in which the clients started.
    ASSERT_TRUE(session_->desktop().activate(message_));
    EXPECT_TRUE(eventually([&] {
        list = EnumDesktopWindows();
        return position(list, message_) >= 0 && position(list, message_) < position(list, logo_);
    })) << "raising the other window does not change the order";
}

TEST_F(DesktopWindows, TitlesPreferTheUnicodeNameAndFallBackToTheLatinOne)
{
    struct Case {
        const char *what;
        std::optional<QByteArray> netName;   // UTF8_STRING
        QByteArray name;                     // WM_NAME as STRING (Latin-1)
        QString expected;
    };
    // The first literal is split after \x9f because a hex escape swallows every hex digit that
    // follows, and the next letter, e, is one. In the second case the single byte \xe9 is é in
    // Latin-1 but not valid UTF-8, so the title is right only if the old name is decoded as
    // Latin-1.
    const Case cases[] = {
        {"both names", QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\xba"), "plain",
         QString::fromUtf8("Grüße ☺")},
        {"only the old name", std::nullopt, QByteArray("caf\xe9"), QString::fromUtf8("café")},
        {"no name at all", std::nullopt, QByteArray(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A missing value removes the property instead of writing an empty one, so the client's
        // own title from the command line cannot show through.
        if (c.netName)
            writer_->setText(logo_, "_NET_WM_NAME", "UTF8_STRING", *c.netName);
        else
            writer_->remove(logo_, "_NET_WM_NAME");
        if (c.name.isEmpty())
            writer_->remove(logo_, "WM_NAME");
        else
            writer_->setText(logo_, "WM_NAME", "STRING", c.name);
        const auto w = entry(EnumDesktopWindows(), logo_);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->title, c.expected);
    }
}

TEST_F(DesktopWindows, TheWindowATransientIsForIsItsOwner)
{
    // One item of format 32 is read straight from logo_: the handle is the X window id itself and
    // needs no translation.
    writer_->set(message_, "WM_TRANSIENT_FOR", "WINDOW", 32, &logo_, 1);
    auto w = entry(EnumDesktopWindows(), message_);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->owner, logo_);
    // The link goes one way: being an owner gives logo_ no owner of its own.
    EXPECT_EQ(entry(EnumDesktopWindows(), logo_)->owner, 0u);

    // Transient for the root: a dialog of the whole program, which no one window owns.
    const uint32_t root = session_->desktop().rootWindow();
    writer_->set(message_, "WM_TRANSIENT_FOR", "WINDOW", 32, &root, 1);
    w = entry(EnumDesktopWindows(), message_);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->owner, 0u);
}

TEST_F(DesktopWindows, AWithdrawnWindowIsNotShownButStillExists)
{
    // Unmapping takes the window off the screen without destroying it, which is why
    // IsDesktopWindow must still say yes below.
    ASSERT_TRUE(xdotool({"windowunmap", "--sync", QString::number(message_)}).ok());
    EXPECT_TRUE(eventually([&] {
        const auto w = entry(EnumDesktopWindows(), message_);
        // Both outcomes are accepted: the window may have left the list, or still be in it as
        // hidden.
        return !w || (w->showCmd == SW_HIDE && !w->visible);
    }));
    EXPECT_TRUE(IsDesktopWindow(message_));
    // Hidden is not minimised; the two states must not be mixed up.
    EXPECT_FALSE(IsDesktopWindowIconic(message_));
    EXPECT_TRUE(entry(EnumDesktopWindows(), logo_));
}

TEST_F(DesktopWindows, SwitchingActivatesTheWindow)
{
    // Starts from the other window, so that each switch below has to change the active window and
    // cannot pass by doing nothing.
    ASSERT_TRUE(session_->desktop().activate(logo_));
    ASSERT_TRUE(SwitchToDesktopWindow(message_));
    EXPECT_TRUE(activeIs(message_)) << "active: " << session_->desktop().activeWindow().value_or(0);
    ASSERT_TRUE(SwitchToDesktopWindow(logo_));
    EXPECT_TRUE(activeIs(logo_));
}

TEST_F(DesktopWindows, AMinimisedWindowIsListedAndRestoredBySwitching)
{
    // With message_ active and logo_ minimised, the later switch has two things to do: restore the
    // window and activate it.
    ASSERT_TRUE(session_->desktop().activate(message_));
    ASSERT_TRUE(xdotool({"windowminimize", "--sync", QString::number(logo_)}).ok());
    ASSERT_TRUE(eventually([&] { return IsDesktopWindowIconic(logo_); }));
    const auto w = entry(EnumDesktopWindows(), logo_);
    ASSERT_TRUE(w) << "a minimised window must stay in the list";
    // A minimised window still counts as visible; a withdrawn one has SW_HIDE and is not visible.
    EXPECT_EQ(w->showCmd, SW_SHOWMINIMIZED);
    EXPECT_TRUE(w->visible);
    EXPECT_FALSE(IsDesktopWindowIconic(message_));

    ASSERT_TRUE(SwitchToDesktopWindow(logo_));
    EXPECT_TRUE(eventually([&] { return !IsDesktopWindowIconic(logo_); }));
    EXPECT_TRUE(activeIs(logo_));
    // Asks the session as well, so the restore is not judged only by the function under test.
    EXPECT_TRUE(eventually([&] { return session_->desktop().isViewable(logo_); }));
    EXPECT_EQ(entry(EnumDesktopWindows(), logo_)->showCmd, SW_SHOWNORMAL);
}

TEST_F(DesktopWindows, AWindowThatIsGoneIsNoWindow)
{
    const DesktopWindowHandle gone = message_;
    ASSERT_TRUE(session_->processes().size() >= 2);
    // When the client dies its connection closes and the server destroys its windows. That takes a
    // moment, hence the wait that follows.
    session_->processes()[1]->kill();
    ASSERT_TRUE(eventually([&] { return !IsDesktopWindow(gone); }));
    EXPECT_FALSE(IsDesktopWindowIconic(gone));
    EXPECT_FALSE(SwitchToDesktopWindow(gone));
    // Waited for separately, because the window manager updates its list on its own time, possibly
    // after the window itself has gone.
    EXPECT_TRUE(eventually([&] { return !entry(EnumDesktopWindows(), gone); }));
    EXPECT_TRUE(IsDesktopWindow(logo_));
    EXPECT_FALSE(IsDesktopWindow(0));
}

// ---------------------------------------------------------------- without a desktop

TEST(DesktopWindowsOffX, WithoutADisplayThereIsNothingToList)
{
    // Three ways to have no desktop: the variable unset, set but empty, and naming a display that
    // no server answers for.
    for (const QByteArray &display : {QByteArray(), QByteArray(""), QByteArray(":999999")}) {
        // A null array's constData() is an empty string too, so the unset case needs a name of its
        // own in the trace.
        SCOPED_TRACE(display.isNull() ? "unset" : display.constData());
        DisplayVariable variable(display);
        EXPECT_TRUE(EnumDesktopWindows().empty());
        EXPECT_FALSE(IsDesktopWindow(0x00400001));
        EXPECT_FALSE(IsDesktopWindowIconic(0x00400001));
        EXPECT_FALSE(SwitchToDesktopWindow(0x00400001));
    }
}

TEST(DesktopWindowsOffX, OurOwnWindowsAreKnownByTheirHandle)
{
    // With no display to ask, every answer below has to come from the program's own windows. The
    // braces matter: with QByteArray() the line would declare a function and leave $DISPLAY alone.
    DisplayVariable variable(QByteArray{});
    uitest::RecordingWindow first, second, child;
    ASSERT_TRUE(first.CreateEx(0, "First", WS_OVERLAPPEDWINDOW, RECT{10, 10, 200, 150}));
    ASSERT_TRUE(second.CreateEx(0, "Second", WS_OVERLAPPEDWINDOW, RECT{50, 50, 250, 200}));
    ASSERT_TRUE(child.CreateEx(0, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &first));
    first.ShowWindow(SW_SHOWNORMAL);
    second.ShowWindow(SW_SHOWNORMAL);

    const DesktopWindowHandle firstHandle = DesktopWindowOf(&first);
    const DesktopWindowHandle secondHandle = DesktopWindowOf(&second);
    EXPECT_NE(firstHandle, 0u);
    EXPECT_NE(firstHandle, secondHandle);
    // Only the top-level windows get a handle; a child window gives 0, just as a null pointer
    // does.
    EXPECT_EQ(DesktopWindowOf(&child), 0u);
    EXPECT_EQ(DesktopWindowOf(nullptr), 0u);
    EXPECT_TRUE(IsDesktopWindow(firstHandle));

    // The second window is brought to the front first, so that the switch to the first one is a
    // real change.
    second.SetForegroundWindow();
    ASSERT_TRUE(uitest::waitFor([&] { return Window::GetForegroundWindow() == &second; }));
    first.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(uitest::waitFor([&] { return first.IsIconic(); }));
    EXPECT_TRUE(IsDesktopWindowIconic(firstHandle));
    EXPECT_FALSE(IsDesktopWindowIconic(secondHandle));

    // One call both restores and activates, the same result as for another program's window.
    EXPECT_TRUE(SwitchToDesktopWindow(firstHandle));
    EXPECT_TRUE(uitest::waitFor([&] { return !first.IsIconic(); }));
    EXPECT_TRUE(uitest::waitFor([&] { return Window::GetForegroundWindow() == &first; }));

    // No wait is needed here: the handle stops being valid within DestroyWindow. It is a plain
    // number taken earlier, so it can still be asked about after the window has gone.
    second.DestroyWindow();
    EXPECT_FALSE(IsDesktopWindow(secondHandle));
    EXPECT_FALSE(SwitchToDesktopWindow(secondHandle));
}

}  // namespace

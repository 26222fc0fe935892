/*
 * Finds, inspects and drives the windows of an X display for tests. After connect() has chosen a
 * root window, the queries go over one xcb connection: property() and children() fetch raw data,
 * windowTitle() and window() turn it into titles and rectangles, and listWindows() feeds the
 * searches. Mouse and keyboard input takes another path, through xdotool processes run by the
 * session. Windows can vanish between two requests, so a missing reply is treated as an ordinary
 * answer. State changes happen asynchronously, which is why the waiting methods poll against a
 * deadline.
 */
#include "tests/support/e2e_desktop.h"

#include "tests/support/x_session.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// xcb replies are malloc'ed.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a reply. A null reply is fine, since unique_ptr does not call its deleter on
// null, so callers just test the result.
template <typename T>
Reply<T> own(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// Errors are malloc'ed like replies and belong to the caller. Without an error the pointer is
// null, which free() accepts.
void dropError(xcb_generic_error_t *error)
{
    std::free(error);
}

// Pause between two looks in findWindow(), waitForWindowGone() and activate(), so a change may be
// noticed this much late.
constexpr int pollIntervalMs = 100;

}   // namespace

// Holds a reference to the session, which must therefore outlive this object. No connection is
// opened until connect().
E2eDesktop::E2eDesktop(const XSession &session) : session_(session) {}

E2eDesktop::~E2eDesktop()
{
    disconnect();
}

// Can be called again to switch displays, because any earlier connection is dropped first. On
// failure the object is left disconnected.
bool E2eDesktop::connect(const QString &display)
{
    disconnect();
    int screenNumber = 0;
    connection_ = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        // xcb_connect() returns an object even when it fails, and that object still has to be
        // released.
        disconnect();
        return false;
    }
    // The display string may name a screen: ":1.1" sets screenNumber to 1, so the iterator
    // advances once. If it runs out of screens first, rem is 0 and the connection is given up.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        disconnect();
        return false;
    }
    root_ = it.data->root;
    return true;
}

// Harmless when nothing is connected. The atom cache must go too, because atom numbers belong to
// one server and could mean other names on the next.
void E2eDesktop::disconnect()
{
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
    root_ = 0;
    atoms_.clear();
}

// An xcb connection that has failed stays failed, so once this turns false after a server loss, a
// new connect() is needed.
bool E2eDesktop::connected() const
{
    return connection_ && !xcb_connection_has_error(connection_);
}

// Returns the server's number for a name, asking once per connection and then answering from the
// cache.
std::uint32_t E2eDesktop::atom(const char *name)
{
    const QByteArray key(name);
    if (auto found = atoms_.find(key); found != atoms_.end())
        return found->second;
    if (!connected())
        return XCB_ATOM_NONE;
    // The 0 is only_if_exists: a name the server does not know yet is created, so XCB_ATOM_NONE
    // here means that the request failed.
    auto reply = own(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, key.size(), key.constData()), nullptr));
    const std::uint32_t value = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    // Failures are not cached, so a later call asks again.
    if (value != XCB_ATOM_NONE)
        atoms_[key] = value;
    return value;
}

QString E2eDesktop::atomName(std::uint32_t value)
{
    if (!connected())
        return {};
    auto reply = own(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, value),
                                             nullptr));
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// Reads a whole property as raw bytes. A property that exists but is empty gives an empty array,
// while a missing one or a vanished window gives nullopt. The type is written only on success.
std::optional<QByteArray> E2eDesktop::property(XWindowId id, std::uint32_t name,
                                               std::uint32_t *type)
{
    if (!connected() || name == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    // The length limit counts 32-bit units, so 1 << 20 allows 4 MiB; a longer value would be cut
    // there. The first 0 means the property is not deleted by reading it.
    auto reply = own(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, id, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        &error));
    dropError(error);
    // For a property that is not set the server still sends a reply, with type None.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    if (type)
        *type = reply->type;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Direct children in the server's stacking order, bottom to top, which findWindow() relies on. A
// vanished window gives an empty list.
std::vector<XWindowId> E2eDesktop::children(XWindowId id)
{
    std::vector<XWindowId> result;
    if (!connected())
        return result;
    xcb_generic_error_t *error = nullptr;
    auto reply = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, id), &error));
    dropError(error);
    if (!reply)
        return result;
    const xcb_window_t *list = xcb_query_tree_children(reply.get());
    result.assign(list, list + xcb_query_tree_children_length(reply.get()));
    return result;
}

// A top-level window without a frame has root_ as its parent; windowManagerManages() uses this to
// tell whether a frame was added.
std::optional<XWindowId> E2eDesktop::parentWindow(XWindowId id)
{
    if (!connected())
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    auto reply = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, id), &error));
    dropError(error);
    if (!reply)
        return std::nullopt;
    return reply->parent;
}

// Prefers _NET_WM_NAME, but only when it is typed as UTF-8, then falls back to the older WM_NAME.
// There the type decides the decoding, with Latin-1 for whatever is not UTF8_STRING. A window with
// neither property gives nullopt, which differs from an empty title.
std::optional<QString> E2eDesktop::windowTitle(XWindowId id)
{
    std::uint32_t type = XCB_ATOM_NONE;
    const std::uint32_t utf8 = atom("UTF8_STRING");
    if (auto name = property(id, atom("_NET_WM_NAME"), &type); name && type == utf8)
        return QString::fromUtf8(*name);
    if (auto name = property(id, XCB_ATOM_WM_NAME, &type)) {
        if (type == utf8)
            return QString::fromUtf8(*name);
        return QString::fromLatin1(*name);
    }
    return std::nullopt;
}

// Combines three separate requests. If the window disappears before the last one is answered, the
// result is nullopt, not a half-filled record.
std::optional<XWindowInfo> E2eDesktop::window(XWindowId id)
{
    if (!connected())
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    auto attributes = own(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, id), &error));
    dropError(error);
    auto geometry = own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id),
                                               &error));
    dropError(error);
    // Translating the window's own (0, 0) to the root gives screen coordinates even inside a
    // frame, where the geometry reply is relative to the parent.
    auto origin = own(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, id, root_, 0, 0), &error));
    dropError(error);
    if (!attributes || !geometry || !origin)
        return std::nullopt;

    XWindowInfo info;
    info.id = id;
    info.title = windowTitle(id).value_or(QString());
    // The origin is inside the border; the outer rectangle includes it.
    const int border = geometry->border_width;
    // With a border of 2, an inner origin of (10, 20) and a size of 100x50, the rectangle becomes
    // (8, 18) with size 104x54.
    info.geometry = QRect(origin->dst_x - border, origin->dst_y - border,
                          geometry->width + 2 * border, geometry->height + 2 * border);
    // A window mapped inside an unmapped parent is reported by the server as unviewable: mapped is
    // then true and viewable false.
    info.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    info.overrideRedirect = attributes->override_redirect;
    return info;
}

std::optional<QRect> E2eDesktop::windowGeometry(XWindowId id)
{
    if (auto info = window(id))
        return info->geometry;
    return std::nullopt;
}

bool E2eDesktop::isMapped(XWindowId id)
{
    const auto info = window(id);
    return info && info->mapped;
}

bool E2eDesktop::isViewable(XWindowId id)
{
    const auto info = window(id);
    return info && info->viewable;
}

// Decodes the property as a list of atoms, four bytes apiece, and asks the server for each name.
// No property gives an empty list, the same as no states set.
QStringList E2eDesktop::windowStates(XWindowId id)
{
    QStringList names;
    const auto value = property(id, atom("_NET_WM_STATE"));
    if (!value)
        return names;
    const auto *atoms = reinterpret_cast<const std::uint32_t *>(value->constData());
    for (qsizetype i = 0; i < value->size() / 4; ++i)
        names << atomName(atoms[i]);
    return names;
}

bool E2eDesktop::hasWindowState(XWindowId id, const QString &atomName)
{
    return windowStates(id).contains(atomName);
}

// True means that the request was sent, not that the state changed; poll hasWindowState() for the
// outcome.
bool E2eDesktop::requestWindowState(XWindowId id, const QString &atomName, bool on)
{
    const std::uint32_t state = atom(atomName.toLatin1().constData());
    if (!connected() || state == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = on ? 1 : 0;   // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    message.data.data32[1] = state;
    message.data.data32[3] = 2;            // from a pager or the user
    // The message concerns the window but goes to the root with these two masks, because that is
    // where a window manager listens for such requests.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // xcb buffers requests, and with no reply to wait for nothing else here would push this one
    // out.
    xcb_flush(connection_);
    return true;
}

std::optional<qint64> E2eDesktop::windowPid(XWindowId id)
{
    const auto value = property(id, atom("_NET_WM_PID"));
    if (!value || value->size() < 4)
        return std::nullopt;
    std::uint32_t pid = 0;
    std::memcpy(&pid, value->constData(), 4);
    return qint64(pid);
}

// True means that the message was sent. The program may still ask a question or ignore it, so
// follow with waitForWindowGone() where the result matters.
bool E2eDesktop::requestClose(XWindowId id)
{
    if (!connected())
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(connection_, 0, id, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection_);
    return true;
}

std::optional<XWindowId> E2eDesktop::activeWindow()
{
    const auto value = property(root_, atom("_NET_ACTIVE_WINDOW"));
    if (!value || value->size() < 4)
        return std::nullopt;
    const auto id = *reinterpret_cast<const std::uint32_t *>(value->constData());
    // A window id of 0 in the property says that no window is active.
    if (id == 0)
        return std::nullopt;
    return id;
}

std::optional<QString> E2eDesktop::windowManagerName()
{
    const auto value = property(root_, atom("_NET_SUPPORTING_WM_CHECK"));
    if (!value || value->size() < 4)
        return std::nullopt;
    const auto check = *reinterpret_cast<const std::uint32_t *>(value->constData());
    // The check window names itself only while the window manager that made it runs.
    return windowTitle(check);
}

// Proves that new windows get framed by mapping a probe window and watching its parent change from
// the root to something else. Without a connection it returns false at once.
bool E2eDesktop::windowManagerManages(int timeoutMs)
{
    const xcb_screen_t *screen =
        connected() ? xcb_setup_roots_iterator(xcb_get_setup(connection_)).data : nullptr;
    const QByteArray name("window manager probe");
    QDeadlineTimer deadline(timeoutMs);
    // A window mapped while openbox still starts up is never managed: it drops the requests
    // that came before its event loop. So each probe gets a short while, then a new one.
    while (screen && connected() && !deadline.hasExpired()) {
        const xcb_window_t probe = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 16, 16, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, name.size(), name.constData());
        xcb_map_window(connection_, probe);
        xcb_flush(connection_);
        bool framed = false;
        // A probe gets 500 ms or whatever is left, if less. A timeout of 2000 ms thus allows about
        // four probes.
        QDeadlineTimer patience(std::min<qint64>(500, deadline.remainingTime()));
        while (!framed && !patience.hasExpired()) {
            const auto parent = parentWindow(probe);
            framed = parent && *parent != root_;
            if (!framed)
                QThread::msleep(20);
        }
        // The probe goes away on success as well, so that it does not turn up in later window
        // lists.
        xcb_destroy_window(connection_, probe);
        xcb_flush(connection_);
        if (framed)
            return true;
    }
    return false;
}

std::vector<XWindowInfo> E2eDesktop::listWindows()
{
    std::vector<XWindowInfo> result;
    auto add = [&](XWindowId id) {
        // Tested before window(), which turns a missing title into an empty one and would hide the
        // difference.
        if (!windowTitle(id))
            return;
        if (auto info = window(id))
            result.push_back(*info);
    };
    // Looks two levels deep: at the root's children and at their children, where a client sits
    // directly inside its frame. The bottom-to-top order is kept.
    for (XWindowId top : children(root_)) {
        add(top);
        for (XWindowId client : children(top))
            add(client);
    }
    return result;
}

// Walks the tree depth first, so a window comes before its own descendants.
std::vector<XWindowInfo> E2eDesktop::childWindows(XWindowId id)
{
    std::vector<XWindowInfo> result;
    for (XWindowId child : children(id)) {
        if (auto info = window(child))
            result.push_back(*info);
        for (XWindowInfo &below : childWindows(child))
            result.push_back(below);
    }
    return result;
}

// The pattern must match the whole title: "QorDock" does not find "QorDock Setup". An invalid
// pattern is reported as a test failure at once.
std::optional<XWindowId> E2eDesktop::findWindow(const QString &titlePattern, int timeoutMs,
                                                bool anyState)
{
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(titlePattern));
    if (!pattern.isValid()) {
        ADD_FAILURE() << "bad window title pattern " << titlePattern.toStdString() << ": "
                      << pattern.errorString().toStdString();
        return std::nullopt;
    }
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const auto windows = listWindows();
        // Stacking order is bottom to top: the topmost match wins.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if ((anyState || it->viewable) && pattern.match(it->title).hasMatch())
                return it->id;
        }
        // Checked after the search, so a timeout of 0 still looks once, and a window that appears
        // during the last pause is still found.
        if (deadline.hasExpired() || !connected())
            return std::nullopt;
        QThread::msleep(pollIntervalMs);
    }
}

// A window counts as gone when it is destroyed, unmapped or inside an unmapped parent, since
// isViewable() is false for each.
bool E2eDesktop::waitForWindowGone(XWindowId id, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (!isViewable(id))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(pollIntervalMs);
    }
}

QString E2eDesktop::describeWindows()
{
    QString text;
    for (const XWindowInfo &w : listWindows()) {
        text += QString("0x%1 \"%2\" %3x%4%5%6%7%8%9\n")
                    .arg(w.id, 0, 16)
                    .arg(w.title)
                    .arg(w.geometry.width())
                    .arg(w.geometry.height())
                    .arg(w.geometry.x() >= 0 ? "+" : "")
                    .arg(w.geometry.x())
                    .arg(w.geometry.y() >= 0 ? "+" : "")
                    .arg(w.geometry.y())
                    .arg(w.viewable ? "" : w.mapped ? " (unviewable)" : " (unmapped)");
    }
    return text.isEmpty() ? QString("(no titled windows)\n") : text;
}

// The way for mouse and keyboard input and for window activation. Commands passed in one list run
// in one xdotool process, which keeps their pauses and order together.
bool E2eDesktop::xdotool(const QStringList &arguments)
{
    // Input meant for a bar that has finished starting waits until its tip is answered.
    session_.settleStartingBars(*this);
    const ToolResult result = session_.run("xdotool", arguments);
    if (!result.ok()) {
        ADD_FAILURE() << result.describe().toStdString();
        return false;
    }
    return true;
}

bool E2eDesktop::moveMouse(QPoint to)
{
    return xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
}

// The short pauses let the program see the pointer arrive before the button, as with a hand.
bool E2eDesktop::click(QPoint at, int button)
{
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep",
                    "0.05", "click", QString::number(button)});
}

bool E2eDesktop::doubleClick(QPoint at)
{
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep",
                    "0.05", "click", "--repeat", "2", "--delay", "80", "1"});
}

bool E2eDesktop::drag(QPoint from, QPoint to, int button)
{
    QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()),
                     "sleep", "0.05", "mousedown", QString::number(button)};
    // Several steps: toolkits start a drag only after a few motion events past a threshold.
    constexpr int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing, so the last step lands exactly on the target: from (0, 0) to
        // (60, 30) the points are (10, 5), (20, 10) and so on to (60, 30).
        const QPoint p = from + (to - from) * i / steps;
        args << "sleep" << "0.03" << "mousemove" << QString::number(p.x())
             << QString::number(p.y());
    }
    args << "sleep" << "0.05" << "mouseup" << QString::number(button);
    return xdotool(args);
}

bool E2eDesktop::type(const QString &text)
{
    // The "--" ends the options, so text that starts with a dash is typed rather than parsed.
    return xdotool({"type", "--delay", "20", "--", text});
}

bool E2eDesktop::key(const QString &keys)
{
    QStringList args{"key", "--delay", "30", "--"};
    // Each combination becomes its own argument; skipping empty parts keeps doubled spaces from
    // producing an empty key name.
    args << keys.split(' ', Qt::SkipEmptyParts);
    return xdotool(args);
}

bool E2eDesktop::activate(XWindowId id, int timeoutMs)
{
    if (!xdotool({"windowactivate", QString::number(id)}))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // xdotool's success is not taken as proof; the window manager's own record must name this
        // window. With no active window the optional is empty and cannot equal the id.
        if (activeWindow() == id)
            return true;
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "window 0x" << std::hex << id << " did not become active; active is 0x"
                          << activeWindow().value_or(0);
            return false;
        }
        QThread::msleep(pollIntervalMs);
    }
}

bool E2eDesktop::screenshot(const QString &path)
{
    const ToolResult result = session_.run("import", {"-window", "root", path}, 20000);
    // A good exit code is not enough: the file must exist as well.
    if (!result.ok() || !QFileInfo(path).isFile()) {
        ADD_FAILURE() << "screenshot failed: " << result.describe().toStdString();
        return false;
    }
    return true;
}

QImage E2eDesktop::grabScreen()
{
    // The counter rises before each attempt, so this object does not reuse a file name:
    // screen-1.png, then screen-2.png.
    const QString path =
        session_.folder() + QString("/screen-%1.png").arg(++screenshotCounter_);
    if (!screenshot(path))
        return {};
    return QImage(path);
}

// Takes a whole new screenshot per call; to compare several points of one moment, call
// grabScreen() once. Points outside the screen give nullopt.
std::optional<QColor> E2eDesktop::pixel(int x, int y)
{
    const QImage image = grabScreen();
    if (image.isNull() || !image.rect().contains(x, y))
        return std::nullopt;
    return image.pixelColor(x, y);
}

/*
 * Lists the windows of an X11 desktop, tests them and brings them to the front, over xcb
 * connections separate from the one Qt holds. A function that has to ask the server opens a
 * Connection for that one call, checks ok() and lets the destructor close it, so no state is kept
 * between calls. Questions are sent first as cookies and their answers collected later, with
 * readStates turning three of them into one set of flags. Handles of this program's own top-level
 * windows are looked up through ownWindow first and handled by Window itself, without a
 * connection.
 */
#include "platform/ui/desktop_windows.h"

#include "platform/ui/window.h"
#include "platform/win_constants.h"

#include <QByteArray>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace platform {

namespace {

// Properties are read only this far: a title longer than this is cut anyway, and a client list
// of more windows than this is not a desktop anyone switches in.
constexpr uint32_t kTitleLongs = 256;
// Property lengths are counted in 32-bit units: 256 of them hold 1024 bytes of title, 16384 of
// them hold that many window ids.
constexpr uint32_t kListLongs = 16384;

// WM_STATE values as ICCCM defines them.
constexpr uint32_t kWmStateWithdrawn = 0;
constexpr uint32_t kWmStateIconic = 3;
// The EWMH source indication for pagers and similar tools, whose requests stand for a direct
// action of the user.
constexpr uint32_t kSourcePager = 2;

// Owns one xcb reply, which the library allocates with malloc and leaves to the caller to free. A
// null reply, the result of a failed request, is accepted and tests as false. Copying is off
// because two owners would free the same block.
template <typename T>
struct Reply {
    T *p = nullptr;
    explicit Reply(T *reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// One connection with the atoms needed here. The constructor reports no failure: it leaves the
// object closed, so callers must test ok() before they use anything else.
class Connection {
public:
    Connection()
    {
        // Never fall back to a default display: no $DISPLAY means no desktop here.
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            return;
        connection_ = xcb_connect(display, nullptr);
        // xcb_connect returns an object even when it fails, and that object still has to be
        // released with xcb_disconnect.
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        const xcb_setup_t *setup = xcb_get_setup(connection_);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        if (!it.rem) {
            close();
            return;
        }
        // The root of the first screen; the EWMH calls further down pass screen number 0 and so
        // mean the same one.
        root_ = it.data->root;
        xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
        if (!cookies || !xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr)) {
            close();
            return;
        }
        // Set only once the atoms have arrived, so that close() wipes the record only when it was
        // filled.
        haveEwmh_ = true;
        // WM_STATE is neither a predefined X atom nor part of the EWMH set, so it takes a round
        // trip of its own.
        wmState_ = internAtom("WM_STATE");
    }
    ~Connection() { close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The error state is asked again each time, since a connection that opened well can break
    // later.
    bool ok() const { return connection_ && haveEwmh_ && !xcb_connection_has_error(connection_); }
    xcb_connection_t *c() const { return connection_; }
    xcb_ewmh_connection_t *ewmh() { return &ewmh_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t wmState() const { return wmState_; }

    // Only sends the question; the caller must collect the reply with the cookie. The type is left
    // open, so whoever reads the reply has to check it, as cardinals and text do.
    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property,
                                              uint32_t longs)
    {
        return xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                longs);
    }

private:
    xcb_atom_t internAtom(const char *name)
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // Can run twice, from a failed constructor path and again from the destructor: the flag and
    // the pointer are reset so the second run does nothing.
    void close()
    {
        if (haveEwmh_)
            xcb_ewmh_connection_wipe(&ewmh_);
        haveEwmh_ = false;
        if (connection_) {
            // The ewmh record shares the connection; it was wiped above, not disconnected.
            xcb_disconnect(connection_);
            connection_ = nullptr;
        }
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool haveEwmh_ = false;
    xcb_window_t root_ = 0;
    xcb_atom_t wmState_ = XCB_ATOM_NONE;
};

// The 32-bit values of a property, or an empty list when the reply failed or has another format or
// type. A property that is not set has format 0 and so ends up empty as well. The length comes in
// bytes: 12 bytes give 3 values.
std::vector<uint32_t> cardinals(const xcb_get_property_reply_t *reply, xcb_atom_t type)
{
    if (!reply || reply->format != 32 || (type != XCB_ATOM_ANY && reply->type != type))
        return {};
    const int n = xcb_get_property_value_length(reply) / 4;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
    return std::vector<uint32_t>(values, values + std::max(n, 0));
}

// No value means the property is missing or not text, while a property set to nothing gives an
// empty string; the caller falls back to another property only in the first case. The bytes have
// no terminating zero, so the length is always passed along.
std::optional<QString> text(const xcb_get_property_reply_t *reply, xcb_atom_t utf8)
{
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    if (reply->type == utf8)
        return QString::fromUtf8(bytes, length);
    // STRING is Latin-1; compound text is read as Latin-1 too, which is right for its ASCII part.
    return QString::fromLatin1(bytes, length);
}

Window *ownWindow(DesktopWindowHandle handle)
{
    if (!handle)
        return nullptr;
    for (Window *window : Window::TopLevelWindows()) {
        if (window->GetStyle() & WS_CHILD)
            continue;
        // internalWinId only reads the id, whereas winId would create a native window for a widget
        // that has none yet.
        QWidget *widget = window->widget();
        if (widget && widget->internalWinId() == handle)
            return window;
    }
    return nullptr;
}

// The pending questions about one window. The order of the fields is the order in which
// EnumDesktopWindows fills them, without names.
struct Requests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t wmState;
    xcb_get_property_cookie_t netState;
    xcb_get_property_cookie_t transientFor;
};

// When exists is false the other flags are false too and say nothing about the window.
struct States {
    bool exists = false;
    bool mapped = false;
    bool iconic = false;
    bool withdrawn = false;
    bool maximized = false;
};

// Takes cookies rather than a handle, so that a caller with many windows can send all its
// questions before it waits here.
States readStates(Connection &x, xcb_get_window_attributes_cookie_t attributesCookie,
                  xcb_get_property_cookie_t wmStateCookie,
                  xcb_get_property_cookie_t netStateCookie)
{
    States s;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.c(), attributesCookie, nullptr));
    Reply<xcb_get_property_reply_t> wmState(
        xcb_get_property_reply(x.c(), wmStateCookie, nullptr));
    Reply<xcb_get_property_reply_t> netState(
        xcb_get_property_reply(x.c(), netStateCookie, nullptr));
    // Tested only after all three replies are taken, so none is left waiting in the connection
    // when the window is gone.
    if (!attributes)
        return s;
    s.exists = true;
    s.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    // The WM_STATE property has the atom WM_STATE as its type too, and its first value is the
    // state.
    const std::vector<uint32_t> icccm = cardinals(wmState.p, x.wmState());
    const std::vector<uint32_t> net = cardinals(netState.p, XCB_ATOM_ATOM);
    auto has = [&](xcb_atom_t atom) { return std::find(net.begin(), net.end(), atom) != net.end(); };
    if (!icccm.empty()) {
        s.iconic = icccm[0] == kWmStateIconic;
        s.withdrawn = icccm[0] == kWmStateWithdrawn;
    }
    // Window managers mark minimised windows hidden; an unmapped hidden one is minimised even
    // when its WM_STATE was not written.
    if (!s.mapped && has(x.ewmh()->_NET_WM_STATE_HIDDEN) && !s.withdrawn)
        s.iconic = true;
    // Both directions are needed: a window stretched only vertically counts as normal.
    s.maximized = has(x.ewmh()->_NET_WM_STATE_MAXIMIZED_VERT) &&
                  has(x.ewmh()->_NET_WM_STATE_MAXIMIZED_HORZ);
    return s;
}

}  // namespace

// Gives the windows from top to bottom when the window manager publishes its stacking order.
// Without a connection, or without either list, the result is empty.
std::vector<DesktopWindow> EnumDesktopWindows()
{
    Connection x;
    if (!x.ok())
        return {};
    xcb_ewmh_connection_t *ewmh = x.ewmh();

    std::vector<uint32_t> handles;
    {
        Reply<xcb_get_property_reply_t> stacking(xcb_get_property_reply(
            x.c(), x.requestProperty(x.root(), ewmh->_NET_CLIENT_LIST_STACKING, kListLongs),
            nullptr));
        handles = cardinals(stacking.p, XCB_ATOM_WINDOW);
        if (!handles.empty()) {
            std::reverse(handles.begin(), handles.end());   // it lists bottom to top
        } else {
            Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
                x.c(), x.requestProperty(x.root(), ewmh->_NET_CLIENT_LIST, kListLongs), nullptr));
            // This list is in the order the windows were first mapped, not stacked, so it is not
            // reversed.
            handles = cardinals(list.p, XCB_ATOM_WINDOW);
        }
    }

    // All questions go out before the first answer is read: one round trip for the whole list.
    std::vector<Requests> requests;
    requests.reserve(handles.size());
    for (const uint32_t handle : handles) {
        requests.push_back(Requests{
            xcb_get_window_attributes(x.c(), handle),
            x.requestProperty(handle, ewmh->_NET_WM_NAME, kTitleLongs),
            x.requestProperty(handle, XCB_ATOM_WM_NAME, kTitleLongs),
            x.requestProperty(handle, x.wmState(), 2),
            x.requestProperty(handle, ewmh->_NET_WM_STATE, 64),
            x.requestProperty(handle, XCB_ATOM_WM_TRANSIENT_FOR, 1),
        });
    }

    std::vector<DesktopWindow> windows;
    windows.reserve(handles.size());
    for (size_t i = 0; i < handles.size(); ++i) {
        const Requests &r = requests[i];
        const States s = readStates(x, r.attributes, r.wmState, r.netState);
        Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(x.c(), r.netName, nullptr));
        Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(x.c(), r.name, nullptr));
        Reply<xcb_get_property_reply_t> transient(
            xcb_get_property_reply(x.c(), r.transientFor, nullptr));
        // A window can be destroyed after the list was read; its attributes request then fails and
        // the window is left out.
        if (!s.exists)
            continue;
        DesktopWindow w;
        w.handle = handles[i];
        std::optional<QString> title;
        if (netName && netName->type == ewmh->UTF8_STRING)
            title = text(netName.p, ewmh->UTF8_STRING);
        if (!title)
            title = text(name.p, ewmh->UTF8_STRING);
        w.title = title.value_or(QString());
        // Iconic is tested before mapped, because WM_STATE can say iconic while the window is
        // still mapped.
        if (s.iconic)
            w.showCmd = SW_SHOWMINIMIZED;
        else if (s.mapped)
            w.showCmd = s.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        else
            w.showCmd = SW_HIDE;
        // A minimised window counts as visible, as in Windows. Unmapped and iconic gives
        // SW_SHOWMINIMIZED and true; unmapped and not iconic gives SW_HIDE and false.
        w.visible = s.mapped || s.iconic;
        const std::vector<uint32_t> owner = cardinals(transient.p, XCB_ATOM_WINDOW);
        // Transient for the root (or nothing) means a dialog of the whole group, owned by none.
        if (!owner.empty() && owner[0] != x.root())
            w.owner = owner[0];
        windows.push_back(std::move(w));
    }
    return windows;
}

// True for any window id the server knows, not just for those EnumDesktopWindows would list.
bool IsDesktopWindow(DesktopWindowHandle handle)
{
    if (!handle)
        return false;
    if (ownWindow(handle))
        return true;
    Connection x;
    if (!x.ok())
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        x.c(), xcb_get_window_attributes(x.c(), handle), nullptr));
    return bool(attributes);
}

bool IsDesktopWindowIconic(DesktopWindowHandle handle)
{
    if (!handle)
        return false;
    if (Window *own = ownWindow(handle))
        return own->IsIconic();
    Connection x;
    if (!x.ok())
        return false;
    const States s = readStates(x, xcb_get_window_attributes(x.c(), handle),
                                x.requestProperty(handle, x.wmState(), 2),
                                x.requestProperty(handle, x.ewmh()->_NET_WM_STATE, 64));
    return s.exists && s.iconic;
}

// True means that the request was delivered, not that the window is now active: that decision
// stays with the window manager. For an own window it is true as soon as the calls are made.
bool SwitchToDesktopWindow(DesktopWindowHandle handle)
{
    if (!handle)
        return false;
    if (Window *own = ownWindow(handle)) {
        if (own->IsIconic())
            own->ShowWindow(SW_SHOWNORMAL);
        own->SetForegroundWindow();
        return true;
    }
    Connection x;
    if (!x.ok())
        return false;
    xcb_ewmh_connection_t *ewmh = x.ewmh();
    const States s = readStates(x, xcb_get_window_attributes(x.c(), handle),
                                x.requestProperty(handle, x.wmState(), 2),
                                x.requestProperty(handle, ewmh->_NET_WM_STATE, 64));
    if (!s.exists)
        return false;
    if (s.iconic) {
        // Mapping an iconic client asks its window manager to bring it back to normal.
        xcb_map_window(x.c(), handle);
    }
    // Stays XCB_WINDOW_NONE if the question fails, and the request below then names no active
    // window.
    xcb_window_t active = XCB_WINDOW_NONE;
    xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, 0), &active, nullptr);
    xcb_ewmh_request_change_active_window(ewmh, 0, handle, xcb_ewmh_client_source_type_t(kSourcePager),
                                          XCB_CURRENT_TIME, active);
    // A round trip: the request has reached the server before this connection closes.
    Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(x.c(), xcb_get_input_focus(x.c()), nullptr));
    return bool(sync) && !xcb_connection_has_error(x.c());
}

// The liveness test must come first, since the tests after it dereference the pointer. winId
// creates the native window if there is none yet, so the id returned is the one ownWindow compares
// with.
DesktopWindowHandle DesktopWindowOf(const Window *window)
{
    if (!Window::IsLiveWindow(window) || (window->GetStyle() & WS_CHILD) || !window->widget())
        return 0;
    return DesktopWindowHandle(window->widget()->winId());
}

}  // namespace platform

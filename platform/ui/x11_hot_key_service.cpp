/*
 * Keeps a list of registered hot keys in step with passive grabs on the X root window and turns
 * key presses into WM_HOTKEY messages. On registration a virtual key becomes keycodes, these
 * become one grab per lock state, and the grabs are compared with the list before the server is
 * asked for them. A press goes the other way: keycode and modifier state pick the registration
 * whose window gets the message. Once the connection fails the broken flag stays set, and
 * registering, unregistering and event reading then do nothing.
 */
#include "platform/ui/x11_hot_key_service.h"

#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_private.h"
#include "platform/win_constants.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace platform {

namespace {

constexpr xcb_keysym_t kNumLockKeysym = 0xFF7F;
// registerHotKey drops every other bit, so such bits are neither stored nor sent back in the
// message.
constexpr UINT kKnownModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
// The modifier bits of a key event's state (the rest are pointer buttons).
constexpr uint16_t kKeyModifierBits = 0xFF;

struct Grab {
    xcb_keycode_t keycode = 0;
    uint16_t mask = 0;
    bool operator==(const Grab &) const = default;
};

struct Registration {
    Window *window = nullptr;   // only compared and posted to, never dereferenced
    // Never 0 in a stored registration, since registerHotKey refuses a window without a serial.
    uint64_t serial = 0;
    int id = 0;
    // Kept with vk for the message's lParam only; a press is matched by mask and grabs.
    UINT modifiers = 0;
    UINT vk = 0;
    uint16_t mask = 0;          // X modifiers without the locks
    std::vector<Grab> grabs;
};

// MOD_CONTROL | MOD_ALT, for example, gives 0x04 | 0x08 = 0x0C.
uint16_t xModifiers(UINT modifiers)
{
    uint16_t mask = 0;
    if (modifiers & MOD_ALT)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & MOD_CONTROL)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & MOD_SHIFT)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & MOD_WIN)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

}  // namespace

struct X11HotKeyService::Private {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t *symbols = nullptr;
    uint16_t numLockMask = 0;
    bool broken = false;
    std::unique_ptr<QSocketNotifier> notifier;
    // find() returns pointers into this vector, so an insertion or erasure makes them invalid.
    std::vector<Registration> registrations;

    bool usable() const { return connection && symbols && !broken; }

    bool checkConnection()
    {
        if (broken || !connection)
            return false;
        if (!xcb_connection_has_error(connection))
            return true;
        // The server went away: its grabs went with it.
        broken = true;
        // Only disabled, because this can run inside the notifier's own activated signal, where
        // deleting the sender would be wrong. Left enabled, a closed socket would stay readable
        // and keep waking the event loop.
        if (notifier)
            notifier->setEnabled(false);
        // Pointers from find() dangle after this, so a caller that gets false must not use them.
        registrations.clear();
        return false;
    }

    // The map has eight rows of perModifier keycodes, and the row number is the modifier's bit
    // number. With four codes per row, Num Lock at index 16 is in row 4 and gives 1 << 4 = 0x10.
    void lookUpNumLock()
    {
        numLockMask = 0;
        xcb_get_modifier_mapping_reply_t *reply =
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        if (!reply)
            return;
        xcb_keycode_t *numLockCodes = xcb_key_symbols_get_keycode(symbols, kNumLockKeysym);
        const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        const int mapped = xcb_get_modifier_mapping_keycodes_length(reply);
        for (int modifier = 0; numLockCodes && modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier && modifier * perModifier + i < mapped; ++i) {
                const xcb_keycode_t code = map[modifier * perModifier + i];
                for (const xcb_keycode_t *n = numLockCodes; code != 0 && *n != XCB_NO_SYMBOL; ++n)
                    if (*n == code)
                        numLockMask |= uint16_t(1u << modifier);
            }
        }
        std::free(numLockCodes);
        std::free(reply);
    }

    // A keysym can sit on several keys, and all of them count. An empty result means the key has
    // no keysym or is not on the current layout.
    std::vector<xcb_keycode_t> keycodesOf(UINT vk) const
    {
        std::vector<xcb_keycode_t> codes;
        const uint32_t keysym = keys::keysymFromVk(int(vk));
        if (keysym == 0)
            return codes;
        xcb_keycode_t *found = xcb_key_symbols_get_keycode(symbols, keysym);
        for (const xcb_keycode_t *k = found; k && *k != XCB_NO_SYMBOL; ++k)
            if (std::find(codes.begin(), codes.end(), *k) == codes.end())
                codes.push_back(*k);
        std::free(found);
        return codes;
    }

    // A passive grab matches the exact modifier state, hence one grab per lock state. Mask 0x0C
    // with Num Lock at 0x10 gives 0x0C, 0x0E, 0x1C and 0x1E; with numLockMask 0 the duplicates
    // fold away and two remain.
    std::vector<Grab> grabsFor(const std::vector<xcb_keycode_t> &codes, uint16_t mask) const
    {
        const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLockMask,
                                  uint16_t(XCB_MOD_MASK_LOCK | numLockMask)};
        std::vector<Grab> grabs;
        for (xcb_keycode_t code : codes)
            for (uint16_t lock : locks) {
                const Grab g{code, uint16_t(mask | lock)};
                if (std::find(grabs.begin(), grabs.end(), g) == grabs.end())
                    grabs.push_back(g);
            }
        return grabs;
    }

    bool heldBy(const Grab &grab, const Registration *except) const
    {
        for (const Registration &r : registrations)
            if (&r != except && std::find(r.grabs.begin(), r.grabs.end(), grab) != r.grabs.end())
                return true;
        return false;
    }

    // Ungrabs what no registration still holds.
    void release(const std::vector<Grab> &grabs)
    {
        // The caller must already have taken these grabs out of the registrations, or heldBy finds
        // them and they stay. The requests are only queued; flushing is left to the caller.
        for (const Grab &g : grabs)
            if (!heldBy(g, nullptr))
                xcb_ungrab_key(connection, g.keycode, root, g.mask);
    }

    Registration *find(Window *window, int id)
    {
        for (Registration &r : registrations)
            if (r.window == window && r.id == id)
                return &r;
        return nullptr;
    }

    // Registrations of windows that were destroyed (even if another window now has the same
    // address) are dropped and their keys given back.
    void dropDead()
    {
        std::vector<Grab> freed;
        std::erase_if(registrations, [&](const Registration &r) {
            if (windowSerial(r.window) == r.serial)
                return false;
            freed.insert(freed.end(), r.grabs.begin(), r.grabs.end());
            return true;
        });
        if (!freed.empty()) {
            // Done after the erase, because heldBy walks the list and would still find the dead
            // entries during it.
            release(freed);
            xcb_flush(connection);
        }
    }

    void keyPressed(const xcb_key_press_event_t &event)
    {
        // Ctrl+Alt with Num Lock at 0x10 and the first pointer button down arrives as 0x11C; the
        // masks leave 0x0C, which is what Registration::mask holds.
        const uint16_t state =
            event.state & kKeyModifierBits & uint16_t(~(XCB_MOD_MASK_LOCK | numLockMask));
        dropDead();
        for (const Registration &r : registrations) {
            if (r.mask != state)
                continue;
            const bool ours = std::any_of(r.grabs.begin(), r.grabs.end(), [&](const Grab &g) {
                return g.keycode == event.detail;
            });
            if (ours) {
                // The low word carries the modifiers and the high word the key: Ctrl+Alt+R gives
                // 0x00520003. One match is enough, since registerHotKey refuses a grab that
                // another registration holds.
                message_queue::post(r.window, r.serial, WM_HOTKEY, WPARAM(r.id),
                                    MAKELPARAM(int(r.modifiers), int(r.vk)));
                return;
            }
        }
    }
};

X11HotKeyService::X11HotKeyService(const QByteArray &display, bool listening)
    : d(std::make_unique<Private>())
{
    int screenNumber = 0;
    // Failure is reported through the connection object, which still has to be disconnected; the
    // destructor does that in the broken state too.
    d->connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!d->connection || xcb_connection_has_error(d->connection)) {
        d->broken = true;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    // A screen number past the last screen ends the walk with nothing remaining.
    if (it.rem <= 0 || !it.data) {
        d->broken = true;
        return;
    }
    d->root = it.data->root;
    d->symbols = xcb_key_symbols_alloc(d->connection);
    if (!d->symbols) {
        d->broken = true;
        return;
    }
    d->lookUpNumLock();
    if (listening)
        listen();
    d->checkConnection();
}

void X11HotKeyService::listen()
{
    if (d->notifier || d->broken || !d->connection || !QCoreApplication::instance())
        return;
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection),
                                                    QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(),
                     [this] { processEvents(); });
}

X11HotKeyService::~X11HotKeyService()
{
    // Goes first, so that no activation can reach processEvents while the connection is torn down.
    d->notifier.reset();
    if (d->symbols)
        xcb_key_symbols_free(d->symbols);
    // Closing the connection gives back every grab it holds.
    if (d->connection)
        xcb_disconnect(d->connection);
}

bool X11HotKeyService::connected() const
{
    return d->usable() && !xcb_connection_has_error(d->connection);
}

bool X11HotKeyService::registerHotKey(Window *window, int id, UINT modifiers, UINT vk)
{
    if (!d->checkConnection() || !d->symbols)
        return false;
    const uint64_t serial = windowSerial(window);
    if (!window || serial == 0)
        return false;
    // Comes before the conflict test, so that a destroyed window's keys are free again, and before
    // find(), whose pointer an erasure would invalidate.
    d->dropDead();
    modifiers &= kKnownModifiers;
    const std::vector<xcb_keycode_t> codes = d->keycodesOf(vk);
    if (codes.empty())
        return false;
    const uint16_t mask = xModifiers(modifiers);
    const std::vector<Grab> grabs = d->grabsFor(codes, mask);
    Registration *existing = d->find(window, id);
    // The server raises no error when one client grabs a combination twice, so conflicts between
    // our own registrations must be found here. The entry being replaced is left out, which lets
    // it keep its key.
    for (const Grab &g : grabs)
        if (d->heldBy(g, existing))
            return false;

    // All requests are sent before the first check, which saves a round trip per grab. Cookie i
    // belongs to grabs[i].
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(grabs.size());
    for (const Grab &g : grabs)
        cookies.push_back(xcb_grab_key_checked(d->connection, 1, d->root, g.mask, g.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::vector<Grab> taken;
    bool refused = false;
    for (size_t i = 0; i < cookies.size(); ++i) {
        if (xcb_generic_error_t *error = xcb_request_check(d->connection, cookies[i])) {
            refused = true;   // BadAccess: another client holds this combination
            std::free(error);
        } else {
            taken.push_back(grabs[i]);
        }
    }
    if (!d->checkConnection())
        return false;
    if (refused) {
        // The old registration is still in the list, so combinations it shares with the refused
        // key stay grabbed.
        d->release(taken);
        xcb_flush(d->connection);
        processEvents();
        return false;
    }

    if (existing) {
        // The new grabs are stored before the old ones are released, so combinations common to
        // both are never given up.
        const std::vector<Grab> old = std::move(existing->grabs);
        *existing = Registration{window, serial, id, modifiers, vk, mask, grabs};
        d->release(old);
    } else {
        d->registrations.push_back(Registration{window, serial, id, modifiers, vk, mask, grabs});
    }
    xcb_flush(d->connection);
    // Checking the grabs may have read events into the connection's queue, where the socket
    // notifier cannot see them.
    processEvents();
    return d->checkConnection();
}

bool X11HotKeyService::unregisterHotKey(Window *window, int id)
{
    if (!d->checkConnection())
        return false;
    d->dropDead();
    Registration *existing = d->find(window, id);
    if (!existing)
        return false;
    // Moved out before the erase, as existing points into the vector.
    const std::vector<Grab> grabs = std::move(existing->grabs);
    d->registrations.erase(d->registrations.begin() + (existing - d->registrations.data()));
    d->release(grabs);
    xcb_flush(d->connection);
    return d->checkConnection();
}

void X11HotKeyService::processEvents()
{
    if (!d->checkConnection())
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(d->connection)) {
        // The top bit only marks events sent by another client. Errors of unchecked requests, such
        // as an ungrab, come through this queue with type 0 and are just freed.
        switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS:
            d->keyPressed(*reinterpret_cast<xcb_key_press_event_t *>(event));
            break;
        case XCB_MAPPING_NOTIFY:
            xcb_refresh_keyboard_mapping(d->symbols,
                                         reinterpret_cast<xcb_mapping_notify_event_t *>(event));
            // Num Lock may now sit on another modifier, and keyPressed strips this mask from every
            // press.
            d->lookUpNumLock();
            break;
        default:
            break;
        }
        std::free(event);
    }
    d->checkConnection();
}

}  // namespace platform

/*
 * Turns key presses into WM_COMMAND messages by looking them up in tables of accelerator entries.
 * A caller with a window message uses TranslateAccelerator; otherwise install ties a table to a
 * window's top-level widget, and an application-wide event filter hands key presses to
 * translateKeyEvent. Both paths find the command with Translate and send it straight to the
 * window. The map of installed tables is shared without a lock, so installing, removing and key
 * handling belong on the GUI thread.
 */
#include "platform/ui/accelerator.h"

#include "platform/ui/keys.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <map>

namespace platform {

namespace {

// The window pointer is raw and is checked with IsLiveWindow before use. The QPointer becomes null
// when the widget is destroyed, which marks an entry whose map key is by then a stale address.
struct Installed {
    Window *window = nullptr;
    QPointer<QWidget> widget;
    std::shared_ptr<const AcceleratorTable> table;
};

std::map<QWidget *, Installed> &installedTables()
{
    static std::map<QWidget *, Installed> tables;
    return tables;
}

// The context code of a key message's lParam, set while Alt is held.
constexpr LPARAM AltBit = LPARAM(1) << 29;

class AcceleratorFilter : public QObject {
public:
    // True swallows the key press, so the focused widget does not also act on it. A press in any
    // child is looked up by its top-level widget, the key under which install stored the table.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        QWidget *top = static_cast<QWidget *>(watched)->window();
        auto it = installedTables().find(top);
        if (it == installedTables().end())
            return false;
        return AcceleratorTable::translateKeyEvent(it->second.window, *static_cast<QKeyEvent *>(event));
    }
};

// Without an application object the pointer stays null and a later install tries again; once made,
// the filter serves all windows.
void installFilter()
{
    static AcceleratorFilter *filter = nullptr;
    if (!filter && qApp) {
        filter = new AcceleratorFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

}  // namespace

AcceleratorTable::AcceleratorTable(std::vector<AcceleratorEntry> entries) : entries_(std::move(entries)) {}

AcceleratorTable::AcceleratorTable(const AcceleratorTemplate &tmpl) : entries_(tmpl.entries) {}

std::optional<AcceleratorTable> AcceleratorTable::LoadAccelerators(const ResId &id)
{
    const AcceleratorTemplate *tmpl = resources().accelerators(id);
    if (!tmpl)
        return std::nullopt;
    return AcceleratorTable(*tmpl);
}

// Returns the id of the first matching entry, so order decides between duplicates. 0 means no
// match, hence an entry whose id is 0 can never fire.
int AcceleratorTable::Translate(UINT message, WPARAM wParam, LPARAM lParam, bool shiftDown, bool controlDown) const
{
    const bool altDown = lParam & AltBit;
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool character = message == WM_CHAR || message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    for (const AcceleratorEntry &entry : entries_) {
        // Virtual-key entries match only key-down messages and character entries only character
        // messages, since the same number means different things in the two.
        const bool virtualKey = entry.flags & FVIRTKEY;
        if (virtualKey != keyDown || WPARAM(entry.key) != wParam)
            continue;
        if (bool(entry.flags & FALT) != altDown)
            continue;
        // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // Character entries skip this test because Shift and Ctrl have already shaped the
        // character.
        if (virtualKey && (bool(entry.flags & FSHIFT) != shiftDown || bool(entry.flags & FCONTROL) != controlDown))
            continue;
        return entry.id;
    }
    return 0;
}

BOOL AcceleratorTable::TranslateAccelerator(Window *window, UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!Window::IsLiveWindow(window))
        return FALSE;
    // GetKeyState sets the top bit of its result while a key is down, which makes the value
    // negative.
    const int id = Translate(message, wParam, lParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
    if (id == 0)
        return FALSE;
    // The 1 in the high word marks the command as coming from an accelerator; id 100 gives
    // 0x00010064.
    window->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
    return TRUE;
}

void AcceleratorTable::install(Window *window, std::shared_ptr<const AcceleratorTable> table)
{
    if (!Window::IsLiveWindow(window) || !window->widget())
        return;
    // Comes before the null test, so installing a null table simply removes the old one. It also
    // sweeps out entries of destroyed widgets, whose addresses a new widget could reuse.
    uninstall(window);
    if (!table)
        return;
    installFilter();
    QWidget *top = window->widget()->window();
    // There is one entry per top-level widget: installing for a second window under the same one
    // replaces the first window's table.
    installedTables()[top] = Installed{window, top, std::move(table)};
}

void AcceleratorTable::uninstall(Window *window)
{
    auto &tables = installedTables();
    for (auto it = tables.begin(); it != tables.end();) {
        if (it->second.window == window || !it->second.widget)
            it = tables.erase(it);
        else
            ++it;
    }
}

bool AcceleratorTable::translateKeyEvent(Window *window, const QKeyEvent &event)
{
    if (!Window::IsLiveWindow(window) || !window->widget())
        return false;
    auto it = installedTables().find(window->widget()->window());
    // The table answers only for the window it was installed for, not for another that shares the
    // top-level widget.
    if (it == installedTables().end() || it->second.window != window || !it->second.table)
        return false;
    const AcceleratorTable &table = *it->second.table;
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool control = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const int vk = virtualKeyOf(event);
    // Translate reads Alt from lParam alone, so the bit is set here explicitly.
    const LPARAM lParam = keys::lParamFor(vk, alt, event.isAutoRepeat(), false) | (alt ? AltBit : 0);
    int id = 0;
    // The press is tried as a virtual key first and as a character only if that finds nothing,
    // because Qt delivers one event where Windows sends a key message and then a character
    // message.
    if (vk != 0)
        id = table.Translate(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(vk), lParam, shift, control);
    if (id == 0) {
        // The character Windows would make of the key: Ctrl with a letter gives 1 to 26.
        int ch = 0;
        const QString text = event.text();
        const int key = event.key();
        // Ctrl+C gives Key_C - Key_A + 1 = 3, whatever text the event carries.
        if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
            ch = key - Qt::Key_A + 1;
        else if (!text.isEmpty())
            ch = text.front().unicode();
        if (ch != 0)
            id = table.Translate(alt ? WM_SYSCHAR : WM_CHAR, WPARAM(ch), lParam, shift, control);
    }
    if (id == 0)
        return false;
    // Neither the window nor the table is touched after the send, as the command's handler may
    // destroy the one or uninstall the other.
    window->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
    return true;
}

int AcceleratorTable::virtualKeyOf(const QKeyEvent &event) { return keys::vkFromEvent(event); }

}  // namespace platform

#include "platform/ui/accelerator.h"

#include "platform/ui/window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <map>

namespace platform {

namespace {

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

constexpr LPARAM AltBit = LPARAM(1) << 29;

class AcceleratorFilter : public QObject {
public:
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

int AcceleratorTable::Translate(UINT message, WPARAM wParam, LPARAM lParam, bool shiftDown, bool controlDown) const
{
    const bool altDown = lParam & AltBit;
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool character = message == WM_CHAR || message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    for (const AcceleratorEntry &entry : entries_) {
        const bool virtualKey = entry.flags & FVIRTKEY;
        if (virtualKey != keyDown || WPARAM(entry.key) != wParam)
            continue;
        if (bool(entry.flags & FALT) != altDown)
            continue;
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
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    const int id = Translate(message, wParam, lParam, held & Qt::ShiftModifier, held & Qt::ControlModifier);
    if (id == 0)
        return FALSE;
    window->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
    return TRUE;
}

void AcceleratorTable::install(Window *window, std::shared_ptr<const AcceleratorTable> table)
{
    if (!Window::IsLiveWindow(window) || !window->widget())
        return;
    uninstall(window);
    if (!table)
        return;
    installFilter();
    QWidget *top = window->widget()->window();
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
    if (it == installedTables().end() || it->second.window != window || !it->second.table)
        return false;
    const AcceleratorTable &table = *it->second.table;
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool control = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const LPARAM lParam = (alt ? AltBit : 0) | (event.isAutoRepeat() ? (LPARAM(1) << 30) : 0) | 1;
    int id = 0;
    if (const int vk = virtualKeyOf(event))
        id = table.Translate(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(vk), lParam, shift, control);
    if (id == 0) {
        // The character Windows would make of the key: Ctrl with a letter gives 1 to 26.
        int ch = 0;
        const QString text = event.text();
        const int key = event.key();
        if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
            ch = key - Qt::Key_A + 1;
        else if (!text.isEmpty())
            ch = text.front().unicode();
        if (ch != 0)
            id = table.Translate(alt ? WM_SYSCHAR : WM_CHAR, WPARAM(ch), lParam, shift, control);
    }
    if (id == 0)
        return false;
    window->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
    return true;
}

int AcceleratorTable::virtualKeyOf(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Semicolon: return VK_OEM_1;
    case Qt::Key_QuoteLeft: return VK_OEM_3;
    case Qt::Key_BracketLeft: return VK_OEM_4;
    case Qt::Key_Backslash: return VK_OEM_5;
    case Qt::Key_BracketRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    default: return 0;
    }
}

}  // namespace platform

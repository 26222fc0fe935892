#pragma once
// A frame window's menu bar, shown along the top of its client area: the window keeps the
// rest of the client area for its own controls. A chosen command is posted to the window as
// WM_COMMAND, as a menu of the window's own would send it.
#include "platform/ui/menu.h"

#include <QPointer>
#include <memory>

class QMenuBar;

namespace platform {

class Window;

class MenuBar {
public:
    MenuBar(Window *owner, std::unique_ptr<Menu> menu);
    ~MenuBar();
    MenuBar(const MenuBar &) = delete;
    MenuBar &operator=(const MenuBar &) = delete;

    Menu *menu() const { return menu_.get(); }
    // The strip's height in client pixels (0 once the window is gone).
    int height() const;
    // Places the strip across the top of a client area of this width.
    void layout(int clientWidth);
    // The entries of the bar's pop-ups as they are shown (for tests and menu-less input).
    QMenuBar *widget() const;

private:
    std::unique_ptr<Menu> menu_;
    QPointer<QMenuBar> bar_;
};

}  // namespace platform

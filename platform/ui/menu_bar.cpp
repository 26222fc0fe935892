/*
 * Builds a Qt menu bar from an owned menu and lays it across the top of the owner's client widget;
 * without a menu, owner or client widget there is no bar and the height is 0.
 */
#include "platform/ui/menu_bar.h"

#include "platform/ui/window.h"

#include <QMenuBar>

namespace platform {

MenuBar::MenuBar(Window *owner, std::unique_ptr<Menu> menu) : menu_(std::move(menu))
{
    if (!menu_ || !owner || !owner->clientWidget())
        return;
    bar_ = menu_->createMenuBar(owner, owner->clientWidget());
    bar_->setNativeMenuBar(false);   // in the window, as the frame's own menu
    bar_->show();
    layout(owner->clientWidget()->width());
}

MenuBar::~MenuBar()
{
    // Deleted before menu_, which the bar must not outlive; the QPointer reads null if the bar's
    // parent widget already deleted it.
    delete bar_.data();
}

int MenuBar::height() const
{
    return bar_ ? bar_->sizeHint().height() : 0;
}

void MenuBar::layout(int clientWidth)
{
    if (bar_)
        bar_->setGeometry(0, 0, clientWidth, height());
}

QMenuBar *MenuBar::widget() const
{
    return bar_.data();
}

}  // namespace platform

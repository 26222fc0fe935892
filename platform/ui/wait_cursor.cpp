/*
 * Pushes Qt's override cursor in the constructor and pops it in the destructor; set_ keeps the two
 * balanced when there was no application object to begin with.
 */
#include "platform/ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

WaitCursor::WaitCursor()
{
    if (!qGuiApp)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    set_ = true;
}

WaitCursor::~WaitCursor()
{
    if (set_ && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

bool WaitCursor::showing()
{
    const QCursor *cursor = qGuiApp ? QGuiApplication::overrideCursor() : nullptr;
    return cursor && cursor->shape() == Qt::WaitCursor;
}

}  // namespace platform

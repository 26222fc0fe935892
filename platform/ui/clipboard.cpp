/*
 * Puts the open, empty, fill and close sequence on top of Qt's clipboard, with isOpen and holder
 * recording the current hold; changing the contents needs that hold, reading does not.
 */
#include "platform/ui/clipboard.h"

#include "platform/ui/window.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

namespace {

bool isOpen = false;
// Null while isOpen is set means the task itself holds the clipboard; that hold ends only with
// CloseClipboard.
Window *holder = nullptr;

// Null without a GUI application, because QGuiApplication::clipboard needs one.
QClipboard *clipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}

}  // namespace

BOOL OpenClipboard(Window *owner)
{
    // A holder that has gone no longer keeps the clipboard.
    if (isOpen && holder && !Window::IsLiveWindow(holder))
        isOpen = false;
    if (isOpen)
        return FALSE;
    isOpen = true;
    holder = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!isOpen)
        return FALSE;
    isOpen = false;
    holder = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    QClipboard *board = clipboard();
    if (!isOpen || !board)
        return FALSE;
    board->clear();
    return TRUE;
}

BOOL SetClipboardText(const QString &text)
{
    QClipboard *board = clipboard();
    if (!isOpen || !board)
        return FALSE;
    board->setText(text);
    return TRUE;
}

QString GetClipboardText()
{
    QClipboard *board = clipboard();
    return board ? board->text() : QString();
}

}  // namespace platform

/*
 * Passes a beep to the installed function, or to Qt's own beep when none is set and an application
 * object exists.
 */
#include "platform/ui/message_beep.h"

#include <QApplication>

namespace platform {
namespace {

Beeper &beeper()
{
    static Beeper current;
    return current;
}

}  // namespace

void MessageBeep(UINT type)
{
    if (beeper()) {
        beeper()(type);
        return;
    }
    if (qApp)
        QApplication::beep();
}

Beeper setBeeper(Beeper next)
{
    Beeper previous = std::move(beeper());
    beeper() = std::move(next);
    return previous;
}

}  // namespace platform

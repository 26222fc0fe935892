// The classic desktop's metrics at 96 dpi; only the screen size is read from the machine.
#include "platform/ui/window.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

// Picks one fixed number per index, apart from the screen-based ones, which are worked out from
// the primary screen on each call. An unknown index gives 0.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CXMAXTRACK:
    case SM_CYMAXTRACK: {
        // Without an application object or a screen the size falls back to 640 by 480, so callers
        // always get a usable number.
        QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
        const QSize size = screen ? screen->geometry().size() : QSize(640, 480);
        const bool horizontal = index == SM_CXSCREEN || index == SM_CXFULLSCREEN || index == SM_CXMAXTRACK;
        // Only the height is reduced: on a 1920 by 1080 screen SM_CYFULLSCREEN is 1062, while
        // SM_CXFULLSCREEN falls through to the full 1920.
        if (index == SM_CYFULLSCREEN)
            return size.height() - 18;   // less the caption, as the classic desktop reports it
        // The largest tracking size exceeds the screen by 12 in both directions, so 1920 by 1080
        // gives 1932 by 1092.
        if (index == SM_CXMAXTRACK || index == SM_CYMAXTRACK)
            return (horizontal ? size.width() : size.height()) + 12;
        return horizontal ? size.width() : size.height();
    }
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CYCAPTION:
        return 18;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
        return 13;
    case SM_CYMENU:
        return 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHTHUMB:
    case SM_CYVTHUMB:
        return 16;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON:
        return 0;
    default:
        return 0;
    }
}

}  // namespace platform

/*
 * Binds a context to a live window's surface and, on destruction, queues an update of the touched
 * area, checking again that the window lives because it may have gone meanwhile.
 */
#include "platform/gdi/client_dc.h"

#include "platform/ui/window.h"

#include <QRect>
#include <QWidget>

namespace platform {

ClientDC::ClientDC(Window *window) : m_window(window)
{
    if (!window || !Window::IsLiveWindow(window))
        return;
    attachSurface(&window->surface());
}

ClientDC::~ClientDC()
{
    const RECT r = touchedBounds();
    if (r.IsEmpty() || !m_window || !Window::IsLiveWindow(m_window))
        return;
    if (QWidget *client = m_window->clientWidget())
        client->update(QRect(r.left, r.top, r.Width(), r.Height()));
}

}  // namespace platform

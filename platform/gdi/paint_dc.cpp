/*
 * Attaches a live window's surface before clipping to its paint rectangle; a null or dead window
 * leaves both undone.
 */
#include "platform/gdi/paint_dc.h"

#include "platform/ui/window.h"

namespace platform {

PaintDC::PaintDC(Window *window) : m_window(window)
{
    if (!window || !Window::IsLiveWindow(window))
        return;
    attachSurface(&window->surface());
    m_paintRect = window->paintRect();
    setBaseClip(m_paintRect);
}

}  // namespace platform

#pragma once
// The context of a window's OnPaint: its client surface, clipped to the rectangle being painted.
#include "platform/gdi/device_context.h"

namespace platform {

class Window;

class PaintDC : public DeviceContext {
public:
    explicit PaintDC(Window *window);
    Window *window() const { return m_window; }
    // The rectangle being painted, client coordinates (the rcPaint of the paint structure).
    RECT paintRect() const { return m_paintRect; }

private:
    Window *m_window;
    RECT m_paintRect;
};

}  // namespace platform

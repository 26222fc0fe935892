#pragma once
// A context on a window's client surface outside OnPaint. What it draws reaches the screen:
// when the context goes, the drawn part of the client area is marked for showing again.
#include "platform/gdi/device_context.h"

namespace platform {

class Window;

class ClientDC : public DeviceContext {
public:
    explicit ClientDC(Window *window);
    ~ClientDC() override;
    Window *window() const { return m_window; }

private:
    Window *m_window;
};

}  // namespace platform

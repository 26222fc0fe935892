#include "platform/gdi/device_context.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pen.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t pixelOf(COLORREF c)
{
    return kOpaque | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
}

RECT intersect(const RECT &a, const RECT &b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.IsEmpty())
        r = RECT{};
    return r;
}

}  // namespace

DeviceContext::DeviceContext(QImage &target)
{
    attach(&target);
}

DeviceContext::DeviceContext() = default;

DeviceContext::~DeviceContext() = default;

bool DeviceContext::isValid() const
{
    return m_valid;
}

void DeviceContext::attach(QImage *target)
{
    m_target = target;
    if (target && !target->isNull()) {
        const QImage::Format f = target->format();
        if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32)
            *target = target->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    m_baseClip = target ? RECT{0, 0, target->width(), target->height()} : RECT{};
    m_state.clip = m_baseClip;
    m_valid = target != nullptr;
}

RECT DeviceContext::deviceRect(int left, int top, int right, int bottom) const
{
    POINT p[2] = {{left, top}, {right, bottom}};
    LPtoDP(p, 2);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

RECT DeviceContext::clipped(RECT r) const
{
    return intersect(r, m_state.clip);
}

void DeviceContext::markTouched(const RECT &r)
{
    if (r.IsEmpty())
        return;
    if (m_touched.IsEmpty())
        m_touched = r;
    else
        m_touched = RECT{std::min(m_touched.left, r.left), std::min(m_touched.top, r.top),
                         std::max(m_touched.right, r.right), std::max(m_touched.bottom, r.bottom)};
    touched(r);
}

void DeviceContext::fillDeviceColor(const RECT &deviceRect, COLORREF color)
{
    const RECT r = clipped(deviceRect);
    if (r.IsEmpty() || !m_target)
        return;
    const uint32_t px = pixelOf(color);
    for (int y = r.top; y < r.bottom; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(m_target->scanLine(y));
        std::fill(line + r.left, line + r.right, px);
    }
    markTouched(r);
}

COLORREF DeviceContext::SetBkColor(COLORREF color)
{
    const COLORREF old = m_state.bkColor;
    m_state.bkColor = color & 0x00FFFFFF;
    return old;
}

void DeviceContext::LPtoDP(POINT *points, int count) const
{
    for (int i = 0; i < count; ++i) {
        POINT &p = points[i];
        p.x = p.x - m_state.windowOrg.x + m_state.viewportOrg.x;
        p.y = p.y - m_state.windowOrg.y + m_state.viewportOrg.y;
    }
}

void DeviceContext::FillSolidRect(const RECT &rect, COLORREF color)
{
    SetBkColor(color);
    fillDeviceColor(deviceRect(rect.left, rect.top, rect.right, rect.bottom), color);
}

void DeviceContext::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    FillSolidRect(RECT{x, y, x + cx, y + cy}, color);
}

}  // namespace platform

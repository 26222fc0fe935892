/*
 * Computes, hit-tests and paints a window frame from its style bits. The layers run from the
 * outside in: edge, caption, client edge, client area. insets, captionRect and closeBox give the
 * geometry that hitTest uses, and paint draws the same layers by shrinking one rectangle as it
 * goes. A change to a thickness therefore has to be made in both the geometry and the painting, or
 * clicks will miss what is drawn.
 */
#include "platform/ui/frame.h"

#include "platform/ui/window.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace platform::frame {
namespace {

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// Light falls from the top left: raised edges have the lighter shade on their top and left sides,
// sunken ones on their bottom and right.
const QColor kFace = rgb(192, 192, 192);
const QColor kLight = rgb(223, 223, 223);
const QColor kHighlight = rgb(255, 255, 255);
const QColor kShadow = rgb(128, 128, 128);
const QColor kDarkShadow = rgb(0, 0, 0);
const QColor kActiveCaption = rgb(0, 0, 128);
const QColor kInactiveCaption = rgb(128, 128, 128);
const QColor kActiveCaptionText = rgb(255, 255, 255);
const QColor kInactiveCaptionText = rgb(192, 192, 192);

int edgeThickness(DWORD style, DWORD exStyle)
{
    int t = 0;
    // The order matters because styles overlap: WS_CAPTION contains both WS_DLGFRAME and
    // WS_BORDER, so the plain border comes last and a sizable window is recognised first.
    if (style & WS_THICKFRAME)
        t = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        t = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        t = GetSystemMetrics(SM_CXBORDER);
    return t;
}

int clientEdge(DWORD exStyle)
{
    if (exStyle & WS_EX_CLIENTEDGE)
        return 2;
    if (exStyle & WS_EX_STATICEDGE)
        return 1;
    return 0;
}

// One ring of a 3-D edge: top and left in one colour, bottom and right in another.
void ring(QPainter &p, QRect r, const QColor &topLeft, const QColor &bottomRight)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    // QRect's bottom() and right() are the last pixels inside, so these strips stay within r.
    // Drawn last, they own the bottom-left and top-right corner pixels.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

}  // namespace

// WS_CAPTION is more than one bit, so all of them must be set; a window with WS_BORDER alone has
// no caption.
bool hasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }
bool isSizable(DWORD style) { return (style & WS_THICKFRAME) != 0; }
bool hasCloseBox(DWORD style) { return hasCaption(style) && (style & WS_SYSMENU); }

RECT insets(DWORD style, DWORD exStyle)
{
    // A child window has a frame only when it asks for one; WS_CAPTION includes WS_BORDER, so
    // the rules below cover both kinds.
    const int t = edgeThickness(style, exStyle) + clientEdge(exStyle);
    RECT r{t, t, t, t};
    if (hasCaption(style))
        r.top += GetSystemMetrics(SM_CYCAPTION);
    return r;
}

RECT captionRect(DWORD style, DWORD exStyle, int outerWidth)
{
    if (!hasCaption(style))
        return RECT{};
    // The client edge is left out because it lies below the caption, around the client area only.
    const int t = edgeThickness(style, exStyle);
    return RECT{t, t, outerWidth - t, t + GetSystemMetrics(SM_CYCAPTION)};
}

RECT closeBox(DWORD style, DWORD exStyle, int outerWidth)
{
    if (!hasCloseBox(style))
        return RECT{};
    const RECT cap = captionRect(style, exStyle, outerWidth);
    const int h = GetSystemMetrics(SM_CYCAPTION) - 4;   // 14 in an 18-pixel caption
    const int w = h + 2;
    // For an outer width of 200, an edge of 3 and a caption of 18, the caption ends at 197 and the
    // box spans 179 to 195 across and 5 to 19 down.
    RECT r{cap.right - 2 - w, cap.top + 2, cap.right - 2, cap.top + 2 + h};
    // A window too narrow for the box gets none, and both hitTest and paint then act as if it were
    // absent.
    if (r.left < cap.left)
        return RECT{};
    return r;
}

int hitTest(DWORD style, DWORD exStyle, const RECT &outer, POINT p)
{
    if (!outer.PtIn(p))
        return HTNOWHERE;
    const RECT in = insets(style, exStyle);
    const RECT client{outer.left + in.left, outer.top + in.top, outer.right - in.right,
                      outer.bottom - in.bottom};
    if (client.PtIn(p))
        return HTCLIENT;

    // captionRect and closeBox work from the window's own corner, so the point is moved to that
    // origin first.
    const int x = p.x - outer.left;
    const int y = p.y - outer.top;
    const int w = outer.Width();
    const int h = outer.Height();
    const int t = edgeThickness(style, exStyle);

    const bool inEdge = x < t || y < t || x >= w - t || y >= h - t;
    if (inEdge) {
        if (!isSizable(style))
            return HTBORDER;
        // Corners reach a caption height along each edge, as the classic desktop does.
        const int corner = GetSystemMetrics(SM_CYCAPTION);
        // With an edge of 4 and a corner of 18, the point (10, 2) is both left and top, hence
        // HTTOPLEFT; at (30, 2) in a wide window only top holds.
        const bool left = x < t || (x < corner && (y < t || y >= h - t));
        const bool right = x >= w - t || (x >= w - corner && (y < t || y >= h - t));
        const bool top = y < t || (y < corner && (x < t || x >= w - t));
        const bool bottom = y >= h - t || (y >= h - corner && (x < t || x >= w - t));
        // Corners come before sides, since a corner point sets two flags and would otherwise
        // resize in one direction only.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        return HTBOTTOM;
    }
    const RECT cap = captionRect(style, exStyle, w);
    if (cap.PtIn(POINT{x, y})) {
        const RECT box = closeBox(style, exStyle, w);
        if (box.PtIn(POINT{x, y}))
            return HTCLOSE;
        return HTCAPTION;
    }
    return HTBORDER;   // the client edge
}

void paint(QPainter &p, int width, int height, DWORD style, DWORD exStyle, const QString &title,
           bool active, bool closePressed)
{
    QRect r(0, 0, width, height);
    if (style & WS_THICKFRAME || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        const int t = edgeThickness(style, exStyle);
        // This fill covers the client area too, so client content has to be drawn afterwards.
        // Where the edge is thicker than the two rings, the face colour shows as the rest of it.
        p.fillRect(r, kFace);
        ring(p, r, kLight, kDarkShadow);
        ring(p, r.adjusted(1, 1, -1, -1), kHighlight, kShadow);
        r.adjust(t, t, -t, -t);
    } else if (style & WS_BORDER) {
        ring(p, r, kDarkShadow, kDarkShadow);
        // The single pixel here has to agree with SM_CXBORDER, which the geometry functions use
        // for this style.
        r.adjust(1, 1, -1, -1);
    }
    if (hasCaption(style)) {
        const int ch = GetSystemMetrics(SM_CYCAPTION);
        // The last caption row is kept in the face colour as a separator: 17 coloured rows and one
        // plain in an 18-pixel caption.
        const QRect cap(r.left(), r.top(), r.width(), ch - 1);
        p.fillRect(cap, active ? kActiveCaption : kInactiveCaption);
        p.fillRect(QRect(r.left(), r.top() + ch - 1, r.width(), 1), kFace);

        const RECT box = closeBox(style, exStyle, width);
        int textRight = cap.right() - 2;
        if (box.right > box.left) {
            const QRect b(box.left, box.top, box.right - box.left, box.bottom - box.top);
            p.fillRect(b, kFace);
            if (closePressed) {
                // Swapping light and dark makes the box look sunken, and the cross moves one pixel
                // down and right with it.
                ring(p, b, kDarkShadow, kHighlight);
                ring(p, b.adjusted(1, 1, -1, -1), kShadow, kFace);
            } else {
                ring(p, b, kHighlight, kDarkShadow);
                ring(p, b.adjusted(1, 1, -1, -1), kFace, kShadow);
            }
            // The cross: two strokes two pixels wide.
            const int off = closePressed ? 1 : 0;
            // The cross is 8 by 7 pixels; in a 16 by 14 box it starts 4 from the left and 3 from
            // the top.
            const int gx = b.left() + (b.width() - 8) / 2 + off;
            const int gy = b.top() + (b.height() - 7) / 2 + off;
            for (int i = 0; i < 7; ++i) {
                p.fillRect(QRect(gx + i, gy + i, 2, 1), kDarkShadow);
                p.fillRect(QRect(gx + 6 - i, gy + i, 2, 1), kDarkShadow);
            }
            textRight = b.left() - 2;
        }
        QFont font(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(active ? kActiveCaptionText : kInactiveCaptionText);
        // In a very narrow window the space left for text can turn negative, hence the floor of 0.
        const QRect textRect(cap.left() + 3, cap.top(), std::max(0, textRight - cap.left() - 3),
                             cap.height());
        const QString shown = QFontMetrics(font).elidedText(title, Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        // Leaves r at the area below the caption, which is what the client edge surrounds.
        r.adjust(0, ch, 0, 0);
    }
    // Two rings here and one for WS_EX_STATICEDGE, matching the 2 and 1 that clientEdge reports.
    if (exStyle & WS_EX_CLIENTEDGE) {
        ring(p, r, kShadow, kHighlight);
        ring(p, r.adjusted(1, 1, -1, -1), kDarkShadow, kFace);
    } else if (exStyle & WS_EX_STATICEDGE) {
        ring(p, r, kShadow, kHighlight);
    }
}

}  // namespace platform::frame

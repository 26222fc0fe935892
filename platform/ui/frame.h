#pragma once
// Our own non-client area: how thick the frame of a window of given styles is, what a point of
// the frame is (hit-test codes) and how the frame looks. Plain functions, so geometry can be
// checked without a window.
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <QString>

class QPainter;

namespace platform::frame {

// Client inset from the outer rectangle (left, top, right, bottom are the four thicknesses).
RECT insets(DWORD style, DWORD exStyle);

bool hasCaption(DWORD style);
bool isSizable(DWORD style);
// The close box shows on captioned windows with a system menu.
bool hasCloseBox(DWORD style);

// The close box in outer-window coordinates (empty when there is none).
RECT closeBox(DWORD style, DWORD exStyle, int outerWidth);
// The caption strip in outer-window coordinates (empty when there is none).
RECT captionRect(DWORD style, DWORD exStyle, int outerWidth);

// Hit-test code of a point given in the same coordinates as the outer rectangle.
int hitTest(DWORD style, DWORD exStyle, const RECT &outer, POINT p);

// Draws the frame of a window of outer size (width, height) in outer-window coordinates.
void paint(QPainter &painter, int width, int height, DWORD style, DWORD exStyle,
           const QString &title, bool active, bool closePressed);

}  // namespace platform::frame

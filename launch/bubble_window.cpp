/*
 * Shows one popup label for a bar item or a tool window. The free functions reach it through
 * appState->bubble and create it on first use. ShowBubble picks the anchor and texts, measures
 * them, takes the rectangle from BubblePlacement and starts the timer, whose ticks hide the bubble
 * once the cursor is outside the main bar. Only one of the two targets is set at a time, and
 * without a target nothing is painted.
 */
#include "launch/bubble_window.h"

#include "app/app_state.h"
#include "bar/bar_window.h"
#include "items/bar_item.h"
#include "launch/launch_engine.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/client_dc.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/stock_objects.h"
#include "platform/ui/message_box.h"

#include <algorithm>

using namespace platform;

RECT BubblePlacement(const RECT &reference, const RECT &anchor, int w, int h, int screenWidth)
{
    const RECT &r = reference;
    int x = 0, right = 0, top = 0, bottom = 0;
    bool placed = false;
    // A reference at least as tall as it is wide gets the bubble on its left if r.left is more
    // than w + 25, else on its right if it fits there, else above or below like a wide one.
    if (r.Height() >= r.Width()) {
        if (r.left - w - 20 > 5) {
            x = r.left - w - 25;
            right = r.left - 5;
            placed = true;
        } else if (r.right + w + 25 < screenWidth) {
            x = r.right + 5;
            right = r.right + w + 25;
            placed = true;
        }
        top = anchor.top;
        bottom = anchor.top + h + 10;
    }
    if (!placed) {
        x = anchor.left;
        right = anchor.left + w + 20;
        // Shifts the bubble left by what sticks out: anchor.left 700 and w 120 give a right edge
        // of 840, so on a screen 800 wide x becomes 660.
        if (right > screenWidth) {
            x -= right - screenWidth;
            right = screenWidth;
        }
        top = r.top - h - 15 > 5 ? r.top - h - 12 : r.bottom + 5;
        bottom = top + h + 10;
    }
    // Each branch spans w + 20 by h + 10, and this inset leaves w + 14 by h + 6: a text of 100 by
    // 16 gets a window of 114 by 22.
    return RECT{x + 6, top, right, bottom - 4};
}

BubbleWindow::BubbleWindow(BarItem *item, Window *window, const QString &first,
                           const QString &second, int x, int y)
{
    LOGFONT lf;
    lf.lfHeight = -8;
    lf.lfWeight = FW_THIN;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    Font::setFaceName(&lf, QStringLiteral("MS Sans Serif"));
    BubbleFont.CreateFontIndirect(&lf);

    appState->bubble = this;
    // Every launch hides the bubble from now on.
    launchServices().hideBubble = [] { ::HideBubble(); };
    SetClassBackground(RGB(255, 255, 128));
    if (!CreateEx(0, QStringLiteral("Bubble"), WS_POPUP, RECT{0, 0, 100, 25},
                  appState->barWindow)) {
        // Cleared so that nobody finds a bubble without a window; showOrCreate then deletes the
        // object.
        appState->bubble = nullptr;
        return;
    }
    ShowBubble(item, window, first, second, x, y);
    // ShowBubble may have refused the target, for instance because its reference window is no
    // longer live.
    if (hasTarget())
        ShowWindow(SW_SHOWNORMAL);
}

BubbleWindow::~BubbleWindow()
{
    if (appState && appState->bubble == this)
        appState->bubble = nullptr;
}

void BubbleWindow::ShowBubble(BarItem *item, Window *window, const QString &first,
                              const QString &second, int x, int y)
{
    // A repeated call for the same target changes nothing, not even the texts or the position, so
    // the window is not hidden and shown again.
    if (item && item == TargetItem)
        return;
    if (window && window == TargetWindow)
        return;
    // The reference window: the item's bar, or the tool window's parent.
    Window *reference = window ? window->GetParent() : (item ? item->Owner : nullptr);
    if ((!item && !window) || !reference || !Window::IsLiveWindow(reference))
        return;
    // Read before the targets change, because only the step from hidden to shown starts the timer.
    const bool wasShown = hasTarget();
    TargetItem = window ? nullptr : item;
    TargetWindow = window;

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    RECT refRect;
    reference->GetWindowRect(&refRect);
    RECT anchor;
    // A given position becomes an empty rectangle at that point, which is enough because the
    // placement uses only the anchor's left and top.
    if (x != 0 || y != 0)
        anchor = RECT{refRect.left + x, refRect.top + y, refRect.left + x, refRect.top + y};
    else if (window)
        window->GetWindowRect(&anchor);
    else
        anchor = item->ScreenRect();

    if (!first.isEmpty()) {
        FirstLine = first;
        SecondLine = second;
    } else {
        FirstLine = item ? item->Name : QString();
        if (item && hasHotKeyText(item->AppHotKey))
            FirstLine += QStringLiteral("  Key: ") + hotKeyText(item->AppHotKey);
        SecondLine.clear();
    }

    {
        ClientDC dc(this);
        Font *old = dc.SelectObject(&BubbleFont);
        const SIZE one = dc.GetTextExtent(FirstLine);
        const SIZE two = SecondLine.isEmpty() ? SIZE{0, 0} : dc.GetTextExtent(SecondLine);
        if (old)
            dc.SelectObject(old);
        TextWidth = std::max(one.cx, two.cx);
        TextHeight = SecondLine.isEmpty() ? one.cy : one.cy * 2;
    }

    const RECT place = BubblePlacement(refRect, anchor, TextWidth, TextHeight, screenWidth);
    ShowWindow(SW_HIDE);
    SetWindowPos(reference, place.left, place.top, place.Width(), place.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate(TRUE);
    if (!wasShown)
        appState->bubbleTimer = SetTimer(kTimerId, kTimerMs);
}

void BubbleWindow::HideBubble()
{
    // Forgetting the targets lets the next ShowBubble accept the same item again and restart the
    // timer.
    ShowWindow(SW_HIDE);
    TargetItem = nullptr;
    TargetWindow = nullptr;
    KillTimer(kTimerId);
    appState->bubbleTimer = 0;
}

void BubbleWindow::OnPaint()
{
    PaintDC dc(this);
    if (!hasTarget())
        return;
    RECT client;
    GetClientRect(&client);
    dc.FrameRect(client, static_cast<Brush *>(GetStockObject(BLACK_BRUSH)));
    Font *old = dc.SelectObject(&BubbleFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_CENTER);
    // With TA_CENTER this is the middle of each text, not its left end.
    const int x = client.Width() / 2 - 2;
    dc.TextOut(x, 3, FirstLine);
    if (!SecondLine.isEmpty())
        dc.TextOut(x, client.Height() / 2 - 2, SecondLine);
    if (old)
        dc.SelectObject(old);
}

void BubbleWindow::OnTimer(UINT id)
{
    if (id != kTimerId)
        return;
    BarWindow *bar = appState->barWindow;
    POINT cursor;
    if (!bar || !Window::IsLiveWindow(bar) || !Window::GetCursorPos(&cursor)) {
        HideBubble();
        return;
    }
    RECT rect;
    bar->GetWindowRect(&rect);
    // The right and bottom edges lie just past the bar, so a cursor exactly on them is already
    // outside.
    if (cursor.x < rect.left || cursor.x >= rect.right || cursor.y < rect.top ||
        cursor.y >= rect.bottom)
        HideBubble();
}

void BubbleWindow::OnSetFocus(Window *old)
{
    // Hands the focus back to the window that lost it, so the bubble does not keep the keyboard.
    if (old && old != this && Window::IsLiveWindow(old))
        old->SetFocus();
}

void BubbleWindow::PostNcDestroy()
{
    // The object deletes itself with its window, so the shared pointer is cleared first and the
    // next show creates a new bubble.
    KillTimer(kTimerId);
    if (appState && appState->bubble == this) {
        appState->bubble = nullptr;
        appState->bubbleTimer = 0;
    }
    delete this;
}

namespace {

void showOrCreate(BarItem *item, Window *tool, const QString &first, const QString &second, int x,
                  int y)
{
    if (!appState)
        return;
    if (appState->bubble) {
        appState->bubble->ShowBubble(item, tool, first, second, x, y);
        return;
    }
    auto *bubble = new BubbleWindow(item, tool, first, second, x, y);
    if (!bubble->IsWindow()) {
        delete bubble;
        MessageBox(nullptr, loadString(8), QStringLiteral("QorDock"), MB_OK);
    }
}

}  // namespace

void ShowItemBubble(BarItem *item, int x, int y, const QString &first, const QString &second)
{
    if (item)
        showOrCreate(item, nullptr, first, second, x, y);
}

void ShowToolBubble(Window *tool, const QString &first, const QString &second, int x, int y)
{
    if (tool)
        showOrCreate(nullptr, tool, first, second, x, y);
}

void HideBubble()
{
    if (appState && appState->bubble)
        appState->bubble->HideBubble();
}

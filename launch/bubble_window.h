#pragma once
// The bubble: one small yellow window for the whole application that shows the title and hot
// key of the item (or the text of the tool window) under the mouse, placed beside, above or
// below the bar, and hidden by its timer once the cursor leaves the main bar.
#include "platform/gdi/font.h"
#include "platform/ui/window.h"
#include "platform/win_types.h"

#include <QString>

class BarItem;

class BubbleWindow : public platform::Window {
public:
    static constexpr UINT kTimerId = 8;
    static constexpr UINT kTimerMs = 500;

    // Creates the window (a popup of the main bar), stores itself in appState->bubble and shows
    // the bubble for the target: an item, or with window set a tool window.
    BubbleWindow(BarItem *item, platform::Window *window, const QString &first,
                 const QString &second, int x, int y);
    ~BubbleWindow() override;

    // Shows or moves the bubble. x and y, when not both 0, anchor it relative to the reference
    // window (the item's bar, or the tool window's parent). Empty texts mean none: an item then
    // shows its Name and hot key.
    void ShowBubble(BarItem *item, platform::Window *window, const QString &first,
                    const QString &second, int x, int y);
    // Hides the bubble, forgets the target and stops the timer.
    void HideBubble();

    BarItem *targetItem() const { return TargetItem; }
    platform::Window *targetWindow() const { return TargetWindow; }
    const QString &firstLine() const { return FirstLine; }
    const QString &secondLine() const { return SecondLine; }

    void OnPaint() override;
    void OnTimer(UINT id) override;
    void OnSetFocus(platform::Window *old) override;
    void PostNcDestroy() override;

private:
    bool hasTarget() const { return TargetItem || TargetWindow; }

    BarItem *TargetItem = nullptr;
    platform::Window *TargetWindow = nullptr;
    platform::Font BubbleFont;
    QString FirstLine;
    QString SecondLine;
    int TextWidth = 0;
    int TextHeight = 0;
};

// Placement of a bubble of text size (w, h) for the reference rectangle and anchor (screen
// coordinates): the outer rectangle passed to the window.
RECT BubblePlacement(const RECT &reference, const RECT &anchor, int w, int h, int screenWidth);

// The application's bubble, created on first use. A window that cannot be created is reported
// and the program goes on without it.
void ShowItemBubble(BarItem *item, int x, int y, const QString &first = {},
                    const QString &second = {});
void ShowToolBubble(platform::Window *tool, const QString &first, const QString &second, int x,
                    int y);
// Hides the application's bubble when there is one.
void HideBubble();

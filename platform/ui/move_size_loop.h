#pragma once
// Our own move and size loop: started by a caption or border press (or SC_MOVE / SC_SIZE), it
// turns each pointer motion (or arrow key) into a proposed outer rectangle that goes through
// SetWindowPos, so WM_WINDOWPOSCHANGING can change it. Not modal: the loop is a state that the
// input router feeds until the button is released, Enter or a click ends it, or Esc restores.
#include "platform/ui/window.h"

namespace platform {

class MoveSizeLoop {
public:
    // The proposal for a press of hit code `hit` on `start` and a pointer moved by (dx, dy):
    // the dragged edges follow, the opposite edges stay, and sizes stay within the tracking
    // limits of info.
    static RECT propose(int hit, const RECT &start, int dx, int dy, const MINMAXINFO &info);
    // Hit codes the loop can take: HTCAPTION and the eight border codes.
    static bool isLoopCode(int hit);

    static void start(Window *window, int hit, bool fromKeyboard, POINT startPoint);
    static MoveSizeLoop *active();
    // Ends the loop of a window being destroyed, without touching it further.
    static void abandon(Window *window);

    Window *window() const { return window_; }
    void pointerMoved(POINT screen);
    void buttonReleased();
    void buttonPressed();
    // Keys while the loop runs; every key is taken.
    void keyPressed(int vk, bool ctrl);

private:
    MoveSizeLoop(Window *window, int hit, bool fromKeyboard, POINT startPoint);
    void apply(POINT screen);
    void finish(bool restore);

    Window *window_;
    int hit_;
    bool keyboard_;
    POINT startPoint_;
    POINT virtualPoint_;   // the keyboard's own pointer
    RECT startRect_;
    MINMAXINFO info_;
};

}  // namespace platform

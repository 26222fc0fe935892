#pragma once
// The hourglass over every window of the program for as long as this object lives; the cursor
// shown before comes back when it goes.
namespace platform {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Whether the hourglass is being shown now (by this or another WaitCursor).
    static bool showing();

private:
    bool set_ = false;
};

}  // namespace platform

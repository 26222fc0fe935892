#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// Work of the start-up that can run beside the main thread: fontconfig's configuration (read
// from dozens of files before the first text can be measured), the user's settings database
// (opened and checked) and the program's resource script while the main thread connects to the
// display, then, once the application object exists, Qt's list of installed fonts. Whoever
// needs any of these meanwhile simply gets it: fontconfig, the registry, the script's one-time
// initialisation and Qt's font database are all safe to enter from two threads.
class StartUpWarmUp {
public:
    StartUpWarmUp();
    ~StartUpWarmUp();   // waits for the thread
    StartUpWarmUp(const StartUpWarmUp &) = delete;
    StartUpWarmUp &operator=(const StartUpWarmUp &) = delete;

    // The application object exists: the font database may be filled. Without this call the
    // thread ends after the first part.
    void applicationReady();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace platform

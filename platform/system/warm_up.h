#pragma once
// Start-up work that no window has to wait for, begun on threads of its own while the program
// connects to the display: reading the font configuration, parsing the resources, opening the
// settings. Each job keeps its own locks, so a thread that needs the result before it is ready
// simply waits for it there.
#include <functional>
#include <thread>
#include <vector>

namespace platform {

class WarmUp {
public:
    explicit WarmUp(std::vector<std::function<void()>> jobs);
    ~WarmUp();   // waits for the jobs still running
    WarmUp(const WarmUp &) = delete;
    WarmUp &operator=(const WarmUp &) = delete;

    void wait();

private:
    std::vector<std::thread> threads_;
};

// Reads the machine's font configuration and font list (fontconfig), the first thing any text
// costs. Safe on any thread, and before the application exists.
void loadFontConfiguration();

}  // namespace platform

#include "platform/system/warm_up.h"

#include <QThread>
#include <fontconfig/fontconfig.h>

namespace platform {

WarmUp::WarmUp(std::vector<std::function<void()>> jobs)
{
    // Qt takes the first thread that uses it for the main thread: this one, before any job.
    QThread::currentThread();
    threads_.reserve(jobs.size());
    for (std::function<void()> &job : jobs) {
        try {
            threads_.emplace_back(std::move(job));
        } catch (const std::system_error &) {
            // No thread to spare: the work is done where it is first needed instead.
        }
    }
}

WarmUp::~WarmUp() { wait(); }

void WarmUp::wait()
{
    for (std::thread &thread : threads_)
        if (thread.joinable())
            thread.join();
    threads_.clear();
}

void loadFontConfiguration()
{
    // Builds the process's current configuration, which every later caller shares.
    FcInit();
}

}  // namespace platform

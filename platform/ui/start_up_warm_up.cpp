/*
 * Runs slow start-up work on a thread of its own: three loads at once, then a wait for
 * applicationReady() before Qt's font list is filled. If the destructor comes first, that last
 * step is skipped.
 */
#include "platform/ui/start_up_warm_up.h"

#include "platform/registry/registry.h"
#include "platform/res/resource_script.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace platform {

StartUpWarmUp::StartUpWarmUp()
    : thread_([this] {
          FcInit();
          openUserHive();
          resources();
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [this] { return ready_ || ending_; });
          // ready_ decides even when both flags are set, so listing already allowed is still done
          // before join() returns.
          if (!ready_)
              return;
          lock.unlock();
          QFontDatabase::families();
      })
{
}

StartUpWarmUp::~StartUpWarmUp()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void StartUpWarmUp::applicationReady()
{
    {
        std::lock_guard lock(mutex_);
        ready_ = true;
    }
    changed_.notify_all();
}

}  // namespace platform

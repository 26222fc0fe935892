#pragma once
// Installs a recording hot-key service for its lifetime: tests that start the bar neither grab
// keys on a real display nor fail for want of one.
#include "platform/ui/hot_key_service.h"

class RecordingHotKeys {
public:
    RecordingHotKeys() : previous_(platform::setHotKeyService(&service_)) {}
    ~RecordingHotKeys() { platform::setHotKeyService(previous_); }
    RecordingHotKeys(const RecordingHotKeys &) = delete;
    RecordingHotKeys &operator=(const RecordingHotKeys &) = delete;

    platform::RecordingHotKeyService &service() { return service_; }

private:
    platform::RecordingHotKeyService service_;
    platform::HotKeyService *previous_;
};

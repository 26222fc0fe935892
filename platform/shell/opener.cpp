#include "platform/shell/opener.h"

#include "platform/shell/opener_gio.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<Opener *> replacementOpener{nullptr};

}  // namespace

Opener &desktopOpener()
{
    static GioOpener gio;
    return gio;
}

Opener &opener()
{
    Opener *replacement = replacementOpener.load();
    return replacement ? *replacement : desktopOpener();
}

void setOpener(Opener *replacement)
{
    replacementOpener.store(replacement);
}

}  // namespace platform

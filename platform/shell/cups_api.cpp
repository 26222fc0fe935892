#include "platform/shell/cups_api.h"

#include "platform/system/shared_library.h"

namespace platform {

const CupsApi *cupsApi()
{
    static const CupsApi *api = []() -> const CupsApi * {
        static SharedLibrary library{"libcups.so.2", "libcups.so"};
        if (!library.load())
            return nullptr;
        static CupsApi a;
        bool complete = true;
        const auto get = [&](auto &slot, const char *name) {
            slot = library.function<std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>>(name);
            complete = complete && slot;
        };
        get(a.cupsServer, "cupsServer");
        get(a.ippPort, "ippPort");
        get(a.cupsEncryption, "cupsEncryption");
        get(a.httpConnect2, "httpConnect2");
        get(a.httpClose, "httpClose");
        get(a.cupsGetNamedDest, "cupsGetNamedDest");
        get(a.cupsGetDests2, "cupsGetDests2");
        get(a.cupsFreeDests, "cupsFreeDests");
        get(a.cupsPrintFile2, "cupsPrintFile2");
        return complete ? &a : nullptr;
    }();
    return api;
}

}  // namespace platform

/*
 * Opens libcups on the first call and returns one shared table of its functions, or null when the
 * library does not load or any listed function is not found.
 */
#include "platform/shell/cups_api.h"

#include "platform/system/shared_library.h"

namespace platform {

const CupsApi *cupsApi()
{
    // Runs once, so a failure is remembered too and later calls return null without another try.
    static const CupsApi *api = []() -> const CupsApi * {
        static SharedLibrary library{"libcups.so.2", "libcups.so"};
        if (!library.load())
            return nullptr;
        static CupsApi a;
        bool complete = true;
        complete &= library.bind(a.cupsServer, "cupsServer");
        complete &= library.bind(a.ippPort, "ippPort");
        complete &= library.bind(a.cupsEncryption, "cupsEncryption");
        complete &= library.bind(a.httpConnect2, "httpConnect2");
        complete &= library.bind(a.httpClose, "httpClose");
        complete &= library.bind(a.cupsGetNamedDest, "cupsGetNamedDest");
        complete &= library.bind(a.cupsGetDests2, "cupsGetDests2");
        complete &= library.bind(a.cupsFreeDests, "cupsFreeDests");
        complete &= library.bind(a.cupsPrintFile2, "cupsPrintFile2");
        // All or nothing: a caller never has to test a single pointer.
        return complete ? &a : nullptr;
    }();
    return api;
}

}  // namespace platform

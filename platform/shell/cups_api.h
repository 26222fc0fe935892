#pragma once
// The CUPS calls of the print service and the printer list, from libcups opened on the first
// print or printer query. Null when libcups cannot be opened: there is then no print server.
#include <cups/cups.h>

namespace platform {

struct CupsApi {
    decltype(&::cupsServer) cupsServer;
    decltype(&::ippPort) ippPort;
    decltype(&::cupsEncryption) cupsEncryption;
    decltype(&::httpConnect2) httpConnect2;
    decltype(&::httpClose) httpClose;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest;
    decltype(&::cupsGetDests2) cupsGetDests2;
    decltype(&::cupsFreeDests) cupsFreeDests;
    decltype(&::cupsPrintFile2) cupsPrintFile2;
};

const CupsApi *cupsApi();

}  // namespace platform

#pragma once
// The contents of a REGEDIT4 text file: its keys in file order, each with its class and values.
//
// The text form:
//   REGEDIT4                          first line
//   [HKEY_CURRENT_USER\Software\X]    a key, by its full path from a root
//   ;class=QOR                        the key's class, on the line right after its header
//   "Name"="text"                     REG_SZ without a terminating zero; \\ and \" escaped
//   @="text"                          the default (unnamed) value
//   "Name"=dword:0000001f             REG_DWORD of 4 bytes, little endian
//   "Name"=hex:01,02,\                REG_BINARY; a line ending in \ goes on on the next line
//     03
//   "Name"=hex(4):03                  any other type or size: hex(TYPE) with TYPE in hex, so a
//                                     1- or 2-byte REG_DWORD, or a REG_SZ that the quoted form
//                                     cannot carry (line breaks, control bytes, a zero byte,
//                                     bytes that are not UTF-8) is hex(4) / hex(1)
//   ; anything                        a comment
// The file is UTF-8; lines end in LF or CR LF.
#include "platform/registry/hive.h"

#include <QString>
#include <vector>

namespace platform {

struct Regedit4Key {
    QString path;        // root name in upper case, then the subkey names: "HKEY_USERS\.DEFAULT"
    QString className;
    std::vector<HiveValue> values;
    int line = 0;        // the line of its section header
};

struct Regedit4Document {
    std::vector<Regedit4Key> keys;
};

}  // namespace platform

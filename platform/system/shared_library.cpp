/*
 * Opens the first library in a list of names that dlopen accepts and looks symbols up in it. Each
 * lookup goes through load, so callers need not open the library first.
 */
#include "platform/system/shared_library.h"

#include <cstring>
#include <dlfcn.h>
#include <fstream>

namespace platform {

SharedLibrary::SharedLibrary(std::initializer_list<const char *> names)
{
    for (const char *n : names)
        names_.emplace_back(n);
}

bool SharedLibrary::load()
{
    // A failed attempt uses up the flag as well: the handle then stays null for the object's life.
    std::call_once(once_, [this] {
        for (const std::string &name : names_) {
            handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle_)
                break;
        }
    });
    return handle_ != nullptr;
}

void *SharedLibrary::symbol(const char *name)
{
    return load() ? dlsym(handle_, name) : nullptr;
}

bool libraryMapped(const char *prefix)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const size_t n = std::strlen(prefix);
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        // Only the part after the last slash is compared, so a directory name cannot match.
        if (slash != std::string::npos && line.compare(slash + 1, n, prefix) == 0)
            return true;
    }
    return false;
}

}  // namespace platform

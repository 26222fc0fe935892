#pragma once
// A shared library opened on first use (dlopen) instead of at start-up: printing and sounds
// bring dozens of libraries of their own that a bar which never prints or plays pays for at
// every start. A library that cannot be opened leaves every symbol null and the caller reports
// the service as unavailable.
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SharedLibrary {
public:
    // The first of names (sonames, most specific first) that opens is used.
    explicit SharedLibrary(std::initializer_list<const char *> names);
    ~SharedLibrary() = default;   // kept open: its code may still run on other threads
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    // Opens the library on the first call; true while it is open.
    bool load();
    // The symbol's address cast to the function type, or null (library or symbol missing).
    template <class Function>
    Function *function(const char *name)
    {
        return reinterpret_cast<Function *>(symbol(name));
    }

    // Sets slot to the named function; false when it is missing. For tables of calls.
    template <class Function>
    bool bind(Function *&slot, const char *name)
    {
        slot = function<Function>(name);
        return slot != nullptr;
    }

private:
    void *symbol(const char *name);

    std::vector<std::string> names_;
    std::once_flag once_;
    void *handle_ = nullptr;
};

// True when a library whose file name starts with prefix ("libcups.so") is mapped into this
// process; for tests and diagnostics.
bool libraryMapped(const char *prefix);

}  // namespace platform

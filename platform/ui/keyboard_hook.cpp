#include "platform/ui/keyboard_hook.h"

#include "platform/ui/input_router.h"
#include "platform/win_constants.h"

#include <QCoreApplication>
#include <vector>

namespace platform {
namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};

std::vector<Hook> &hooks()
{
    static std::vector<Hook> list;
    return list;
}

HHOOK nextHandle = 1;

}  // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc)
{
    if (idHook != WH_KEYBOARD || !proc || !QCoreApplication::instance())
        return 0;
    InputRouter::ensure();
    const HHOOK handle = nextHandle++;
    hooks().push_back(Hook{handle, std::move(proc)});
    return handle;
}

bool UnhookWindowsHookEx(HHOOK hook)
{
    auto &list = hooks();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->handle == hook) {
            list.erase(it);
            return true;
        }
    return false;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

namespace keyboard_hooks {

bool any() { return !hooks().empty(); }

bool run(int code, WPARAM vk, LPARAM lParam)
{
    // A hook may install or remove hooks (or open a dialog that does): walk a copy of the
    // handles and skip the ones removed meanwhile.
    std::vector<HHOOK> order;
    for (auto it = hooks().rbegin(); it != hooks().rend(); ++it)
        order.push_back(it->handle);
    for (HHOOK h : order) {
        HOOKPROC proc;
        for (const Hook &hook : hooks())
            if (hook.handle == h)
                proc = hook.proc;
        if (!proc)
            continue;
        if (proc(code, vk, lParam) != 0)
            return true;
    }
    return false;
}

}  // namespace keyboard_hooks
}  // namespace platform

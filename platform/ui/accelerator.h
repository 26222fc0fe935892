#pragma once
// Accelerator tables: key combinations that become WM_COMMAND (with 1 in the high word of
// wParam, as accelerators are told apart from menus). Virtual-key entries (FVIRTKEY) match a
// key-down message of that key with exactly the Shift, Ctrl and Alt state they name; the
// other entries match the character of a WM_CHAR (or WM_SYSCHAR with FALT).
//
// A table installed for a top-level window translates the key presses made anywhere in that
// window before the focused control sees them.
#include "platform/res/resource_script.h"
#include "platform/win_constants.h"
#include "platform/win_types.h"

#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace platform {

class Window;

class AcceleratorTable {
public:
    AcceleratorTable() = default;
    explicit AcceleratorTable(std::vector<AcceleratorEntry> entries);
    explicit AcceleratorTable(const AcceleratorTemplate &tmpl);
    // The table of the resource script with this name or number, or nothing.
    static std::optional<AcceleratorTable> LoadAccelerators(const ResId &id);

    const std::vector<AcceleratorEntry> &entries() const { return entries_; }

    // The command for a key message with these keys held (Alt is bit 29 of lParam); 0 when no
    // entry matches. Only WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR and WM_SYSCHAR are translated.
    int Translate(UINT message, WPARAM wParam, LPARAM lParam, bool shiftDown, bool controlDown) const;
    // Sends WM_COMMAND to window when the message matches, with Shift and Ctrl as they are held
    // now; TRUE when it did.
    BOOL TranslateAccelerator(Window *window, UINT message, WPARAM wParam, LPARAM lParam) const;

    // Installs the table for a top-level window (one table per window; installing again
    // replaces it). The table lives while it is installed.
    static void install(Window *window, std::shared_ptr<const AcceleratorTable> table);
    static void uninstall(Window *window);
    // The command of a Qt key press for window's installed table, sent as WM_COMMAND; used by
    // the application's key filter and by tests. TRUE when the key was translated.
    static bool translateKeyEvent(Window *window, const QKeyEvent &event);

    // The virtual key of a Qt key press (0 when it has none), from the shared key table.
    static int virtualKeyOf(const QKeyEvent &event);

private:
    std::vector<AcceleratorEntry> entries_;
};

}  // namespace platform

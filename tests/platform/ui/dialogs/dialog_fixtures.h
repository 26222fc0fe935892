/*
 * Builds dialog templates in memory and supplies a dialog and a top-level window that log what
 * reaches them. A test fills a template through the builder, passes it to a dialog class, and
 * afterwards reads the logged commands to see what the dialog or its owner was told. The logs grow
 * in arrival order and are not cleared here, so a test that wants a fresh start clears them
 * itself. A scope guard swaps the process's modal hook for the length of a block.
 */
#pragma once
// Templates built in code and small recording windows for the dialog tests.
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace dialog_test {

using namespace platform;

inline DialogTemplate dialogTemplate(std::vector<ControlTemplate> controls, int cx = 220, int cy = 120,
                                     DWORD extraStyle = 0)
{
    DialogTemplate t;
    t.id = ResId::of(9001);
    t.cx = cx;
    t.cy = cy;
    t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | extraStyle;
    t.caption = "Test Dialog";
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    t.controls = std::move(controls);
    return t;
}

struct Command {
    int id = 0;
    int code = 0;
    LPARAM lParam = 0;
};

class RecordingDialog : public Dialog {
public:
    using Dialog::Dialog;
    std::vector<Command> commands;
    int initCount = 0;
    BOOL OnInitDialog() override
    {
        ++initCount;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word is the control id and the high word its notification code. Logging comes
        // before the base call, so a command that ends the dialog is recorded too.
        commands.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
        return Dialog::OnCommand(wParam, lParam);
    }
    bool received(int id, int code) const
    {
        for (const Command &c : commands)
            if (c.id == id && c.code == code)
                return true;
        return false;
    }
};

// A top-level window that records the commands and menu-loop messages it gets.
class RecordingWindow : public Window {
public:
    std::vector<Command> commands;
    std::vector<UINT> messages;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
        // The base class is not called: a command stops here as handled.
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        return Window::WindowProc(message, wParam, lParam);
    }
    bool create(const RECT &rect = RECT{100, 100, 500, 400})
    {
        return CreateEx(0, "Owner", WS_OVERLAPPEDWINDOW, rect, nullptr, 0);
    }
};

// Restores the modal hook a test replaced.
struct HookScope {
    // setModalHook returns the hook it replaces, which is kept for the destructor. Nested scopes
    // must therefore end in reverse order.
    explicit HookScope(Dialog::ModalHook hook) : previous(Dialog::setModalHook(std::move(hook))) {}
    ~HookScope() { Dialog::setModalHook(std::move(previous)); }
    Dialog::ModalHook previous;
};

}  // namespace dialog_test

// Any bytes as a resource script: the reader either gives a script whose parts can all be
// found again, or an error on a line of the input; it never crashes or hangs.
#include "platform/res/resource_script.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Counts nested popups by recursion: a list without popups gives 0, an empty popup 1, and a popup
// inside a popup 1 + (1 + 0) = 2.
int menuDepth(const std::vector<platform::MenuItemTemplate> &items)
{
    int deepest = 0;
    for (const platform::MenuItemTemplate &item : items)
        if (item.kind == platform::MenuItemTemplate::Kind::Popup)
            deepest = std::max(deepest, 1 + menuDepth(item.children));
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::ResourceError error;
    const std::optional<platform::ResourceScript> script =
        platform::ResourceScript::parse(text, &error);
    if (!script) {
        check(error.line >= 1 && error.line <= text.count('\n') + 1);
        check(!error.message.isEmpty());
        return 0;
    }
    for (const auto &[id, value] : script->strings())
        check(script->string(id) == value && id >= 0 && id <= 0xFFFF);
    for (const platform::MenuTemplate &m : script->menus()) {
        // Comparing addresses demands the listed element itself, not an equal one. Two menus
        // sharing an id would fail here, since one lookup can't return both.
        check(script->menu(m.id) == &m);
        check(menuDepth(m.items) < 16);
    }
    for (const platform::AcceleratorTemplate &a : script->acceleratorTables())
        check(script->accelerators(a.id) == &a);
    for (const platform::DialogTemplate &d : script->dialogs()) {
        check(script->dialog(d.id) == &d);
        for (const platform::ControlTemplate &c : d.controls) {
            // A control may share its dialog's line but not precede it.
            check(c.line >= d.line);
            // Sizes must fit a signed 16-bit number; negative ones are accepted.
            check(c.cx >= -32768 && c.cx <= 32767 && c.cy >= -32768 && c.cy <= 32767);
        }
    }
    // Pictures are looked up by type and id together, so different types may share an id.
    for (const platform::PictureResource &p : script->pictures())
        check(script->picture(p.type, p.id) == &p && !p.file.isEmpty());
    return 0;
}

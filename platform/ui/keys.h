#pragma once
// Virtual-key codes are the Windows ones (they are stored in the settings). One table maps each
// to its Qt key, its X keysym, its PC scan code and its name, in both directions, and the key
// state queries answer from the input the application has seen.
#include "platform/win_types.h"

#include <QString>
#include <Qt>
#include <cstdint>
#include <vector>

class QKeyEvent;

namespace platform {

struct KeyInfo {
    int vk = 0;
    int qtKey = 0;          // Qt::Key
    bool keypad = false;    // the Qt key with Qt::KeypadModifier
    uint32_t keysym = 0;    // X keysym
    int scanCode = 0;       // PC set-1 scan code
    bool extended = false;  // the extended-key bit of lParam (bit 24)
    const char *name = "";
};

namespace keys {

const std::vector<KeyInfo> &all();
// The entry of a virtual key; null when the table has none.
const KeyInfo *byVk(int vk);
const KeyInfo *byQtKey(int qtKey, bool keypad);
const KeyInfo *byKeysym(uint32_t keysym);
const KeyInfo *byScanCode(int scanCode, bool extended);
const KeyInfo *byName(const QString &name);   // without regard to case

int vkFromQtKey(int qtKey, bool keypad);      // 0 when unknown
int qtKeyFromVk(int vk);                      // 0 when unknown
uint32_t keysymFromVk(int vk);                // 0 when unknown
int vkFromKeysym(uint32_t keysym);            // 0 when unknown
QString keyName(int vk);                      // empty when unknown
int vkFromName(const QString &name);          // 0 when unknown

// The virtual key of a Qt key event: the Qt key, else the physical key (X keycode) for keys
// whose Qt key is a shifted symbol.
int vkFromEvent(const QKeyEvent &event);
// The Windows key-message lParam: repeat count 1, scan code, extended bit, bit 29 Alt held,
// bit 30 the key was down before, bit 31 released.
LPARAM lParamFor(int vk, bool altHeld, bool wasDown, bool released);

// Records the input the application has seen, for GetKeyState.
void noteKeyEvent(const QKeyEvent &event, int vk, bool down);
void noteModifiers(Qt::KeyboardModifiers modifiers);
void noteMouseButtons(Qt::MouseButtons buttons);

}  // namespace keys

// The name of the key whose scan code and extended bit lParam carries (bits 16 to 24), as the
// keyboard reports it; returns the length copied, 0 when the key has no name.
int GetKeyNameText(LPARAM lParam, char *buffer, int size);
QString GetKeyNameText(LPARAM lParam);

// The high bit (a negative result) is set while the key is down. GetKeyState answers from the
// input delivered so far, GetAsyncKeyState asks the window system now where it can.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);

}  // namespace platform

#pragma once
// MessageBeep: the desktop's alert sound for a refused action. Tests put their own beeper in to
// hear it.
#include "platform/win_types.h"

#include <functional>

namespace platform {

void MessageBeep(UINT type);

// Replaces what MessageBeep does; returns the previous beeper (empty: the default one).
using Beeper = std::function<void(UINT type)>;
Beeper setBeeper(Beeper beeper);

}  // namespace platform

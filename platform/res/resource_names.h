#pragma once
// The named constants a resource script may use without defining them: the window, dialog and
// control styles, virtual keys and dialog answer ids, with their Windows values.
#include "platform/win_types.h"

#include <QStringView>
#include <optional>

namespace platform {

std::optional<DWORD> standardResourceConstant(QStringView name);

}  // namespace platform

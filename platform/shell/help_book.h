#pragma once
// The help book is HTML: "help/index.html" beside the program or in the installation's
// ../share/qordock/ (see shippedDataFile), opened at a help context N
// as "...index.html#context-N" in the default browser.
#include "platform/shell/launch_result.h"

#include <QString>
#include <optional>

namespace platform {

QString helpBookPath();
// The address of the book, at the context when one is given.
QString helpBookUri(std::optional<int> context);
// 2 when the book is not installed.
LaunchResult openHelpBook(std::optional<int> context);

}  // namespace platform

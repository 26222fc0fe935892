#pragma once
// "%NAME%" references expanded as ExpandEnvironmentStrings does: a defined name is replaced by
// its value; for an undefined name "%NAME" is kept and the closing "%" may open the next
// reference ("%%" therefore stays "%%", and "%%HOME%" gives "%" and the value of HOME); an
// unterminated "%" stays as written. Names are matched exactly first and then, as on Windows,
// without regard to case. Values are inserted as they are, never expanded again.
#include <QString>
#include <functional>
#include <optional>

namespace platform {

using EnvironmentLookup = std::function<std::optional<QString>(const QString &name)>;

QString expandEnvironmentStrings(const QString &text);
QString expandEnvironmentStrings(const QString &text, const EnvironmentLookup &lookup);

// The process environment: exact name, else the one variable whose name matches without
// regard to case (the first in name order when there are several).
std::optional<QString> environmentVariable(const QString &name);

}  // namespace platform

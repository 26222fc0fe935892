#pragma once
// The description of a program file: a Windows program's FileDescription version string, or,
// for a Linux program, the Name of the installed desktop entry that runs it. Empty otherwise.
#include <QString>

namespace platform {

// `program` is a path or a bare name looked up on PATH.
QString fileDescription(const QString &program);

}  // namespace platform

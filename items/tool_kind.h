#pragma once
// The kind of a bar item follows from substrings of its identifier (TheApp); it is never stored.
#include <QString>

namespace ToolKind {
constexpr int Run = 0;
constexpr int Print = 1;
constexpr int Exit = 2;
constexpr int Group = 5;
constexpr int Note = 6;
constexpr int Config = 7;
constexpr int Program = 8;
constexpr int Drive = 9;
constexpr int Perf = 10;
constexpr int Printers = 11;
constexpr int Computer = 12;
constexpr int Network = 13;
constexpr int Fonts = 14;
constexpr int Url = 15;
}  // namespace ToolKind

// Case-sensitive substring tests in a fixed order, later matches winning ("QORPRINTER" after
// "QORPRINT"); only ".URL" is also accepted as ".url". No match is Program.
int ToolKindFromIdentifier(const QString &text);

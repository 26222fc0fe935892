/*
 * Derives an item's kind by testing its identifier against a table of substrings.
 */
#include "items/tool_kind.h"

int ToolKindFromIdentifier(const QString &text)
{
    struct Test {
        const char *substring;
        int kind;
    };
    static const Test tests[] = {
        {"QORRUN", ToolKind::Run},           {"QOREXIT", ToolKind::Exit},
        {"QORGROUP", ToolKind::Group},       {"QORPRINT", ToolKind::Print},
        {"QORCONFIG", ToolKind::Config},     {"QORNOTE", ToolKind::Note},
        {"QORDRIVE", ToolKind::Drive},       {"QORPERF", ToolKind::Perf},
        {"QORPRINTER", ToolKind::Printers},  {"QORCOMPUTER", ToolKind::Computer},
        {"QORNETWORK", ToolKind::Network},   {"QORFONTS", ToolKind::Fonts},
        {".URL", ToolKind::Url},             {".url", ToolKind::Url},
    };
    int kind = ToolKind::Program;
    // There is no break on a match: "QORPRINTER.EXE" first becomes Print, then the later row makes
    // it Printers. A longer substring must therefore stay below the one it contains.
    for (const Test &t : tests)
        if (text.contains(QLatin1String(t.substring), Qt::CaseSensitive))
            kind = t.kind;
    return kind;
}

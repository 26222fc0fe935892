// Program Manager's answers come from whatever process serves the name on the DDE socket: the
// group list and the item lines must be read safely from any bytes, and so must the commands
// the bar's own Program Manager reads.
#include "progman/progman_answers.h"
#include "progman/progman_service.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = progmanAnswerText(bytes);
    check(text.toUtf8().size() <= 3 * kProgmanAnswerMaxBytes);
    const QStringList lines = progmanAnswerLines(text);
    for (const QString &line : lines) {
        check(!line.isEmpty() && !line.contains('\r') && !line.contains('\n'));
        check(progmanGroupRequestName(line).size() <= 255);
        const std::optional<QString> name = progmanItemLineName(line);
        if (!name)
            continue;
        const QString entry = itemListEntry(*name, line);
        check(itemListEntryName(entry).size() <= kProgmanNameChars);
        const std::optional<ProgmanItemLine> item = parseProgmanItemLine(itemListEntryLine(entry));
        if (!item)
            continue;
        check(!item->commandLine.startsWith(' ') && !item->commandLine.endsWith(' '));
        const ImportedItem imported =
            importedItemOf(*item, [](const QString &document) { return document + ".EXE %1"; });
        check(imported.directory.size() <= item->directory.size() + imported.program.size());
    }
    (void)parseProgmanCommands(text);
    return 0;
}

/*
 * Finds the help book on disk, builds its file URI with an optional context fragment and passes
 * that to the opener.
 */
#include "platform/shell/help_book.h"

#include "platform/shell/launch_association.h"
#include "platform/shell/opener.h"
#include "platform/shell/paths.h"
#include "platform/win_constants.h"

#include <QFileInfo>

namespace platform {

QString helpBookPath()
{
    return shippedDataFile(programDirectory(), QStringLiteral("help/index.html"));
}

QString helpBookUri(std::optional<int> context)
{
    QString uri = fileUri(helpBookPath());
    // The optional is tested, not the number, so context 0 still gives "#context-0".
    if (context)
        uri += QStringLiteral("#context-%1").arg(*context);
    return uri;
}

LaunchResult openHelpBook(std::optional<int> context)
{
    if (!QFileInfo::exists(helpBookPath()))
        return LaunchResult::failure(ERROR_FILE_NOT_FOUND, QStringLiteral("The help book is not installed."));
    return opener().openUri(helpBookUri(context), {});
}

}  // namespace platform

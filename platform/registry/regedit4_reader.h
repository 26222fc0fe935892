#pragma once
// Reads the REGEDIT4 text form (see regedit4_document.h). All or nothing: the first malformed
// line ends the reading with an error "line N: ..." and no document.
// Sections naming the same key are merged; a value named twice keeps the later data.
// Key deletions ([-KEY], "Name"=-) are not part of this form and are reported as errors.
#include "platform/registry/regedit4_document.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

std::optional<Regedit4Document> readRegedit4(const QByteArray &text, QString *error);

}  // namespace platform

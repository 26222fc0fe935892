#pragma once
// Writes the REGEDIT4 text form (see regedit4_document.h) so that reading it back gives the
// same keys, classes, value types and bytes. Fails only for names or classes that no line can
// hold (line breaks or other control characters in them).
#include "platform/registry/regedit4_document.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

std::optional<QByteArray> writeRegedit4(const Regedit4Document &document, QString *error);

}  // namespace platform

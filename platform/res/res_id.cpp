/*
 * Compares and prints resource ids, each either a number or a name; a number does not match a
 * name.
 */
#include "platform/res/resource_script.h"

namespace platform {

bool ResId::matches(const ResId &other) const
{
    if (isNumber() != other.isNumber())
        return false;
    if (isNumber())
        return number == other.number;
    return name.compare(other.name, Qt::CaseInsensitive) == 0;
}

QString ResId::toString() const
{
    return isNumber() ? QString::number(number) : name;
}

}  // namespace platform

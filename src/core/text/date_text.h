#pragma once
// Date fields of import lines: readDateText reads a date by a layout code -1..8 (where year, month
// and day stand), returns the default silently for a short text or an unknown code, and throws
// jpkwb::Error with the message naming the part that did not read.
#include "common/date_value.h"

#include <QString>
#include <optional>

namespace jpkwb {

// The integer reading rule shared by dates and LineParser::integer: leading spaces, an optional
// sign, then decimal digits or a hexadecimal number after "$", "x", "X", "0x", "0X"; nothing may
// follow; the value must fit a signed 32-bit integer.
std::optional<qint32> readInteger(QStringView text);

DateValue readDateText(const QString& text, int layout, DateValue defaultValue);

} // namespace jpkwb

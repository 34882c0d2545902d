#pragma once
// The XML text forms of amounts and dates written as ASCII straight into a buffer, for output that
// is formed byte by byte (the JPK file's rows, the command line's JSON) without a string per value.
#include "common/date_value.h"
#include "common/money.h"

namespace jpkwb {

// The most characters moneyXmlChars writes: a sign, the 37 digits before the point that a 128-bit
// count of hundredths can have, the point and two decimals.
constexpr int kMoneyXmlMaxChars = 41;
// The text of moneyXmlText ("1234.50", "-0.50", "0.00") at `out` (room for kMoneyXmlMaxChars);
// returns the end of what was written.
char* moneyXmlChars(Money amount, char* out);

// The text of DateToText ("yyyy-mm-dd") at `out` (room for 10 characters); returns the end of what
// was written, `out` itself for a value outside the calendar.
char* DateToChars(DateValue value, char* out);

} // namespace jpkwb

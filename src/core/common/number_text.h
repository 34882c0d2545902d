#pragma once
// Numbers as text. Messages show "%n" with thousands grouped by a space, a decimal comma and two
// decimals, the same on every machine: "1 234,50", "-30,50", "0,00".
#include "common/money.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace jpkwb {

// The value in fixed notation with `decimals` decimals and a point, rounded half away from zero on
// its decimal form of `significantDigits` digits. A negative value keeps its "-" even when it
// rounds to zero ("-0.00"). Not finite: "NAN", "INF", "-INF".
QString FixedHalfAwayFromZero(double value, int significantDigits, int decimals);

// "%n": 1 234,50 (15 significant digits, half away from zero; a zero result has no sign).
QString FormatAmount(double value);
// "%n" of an exact amount: 1 234,50.
QString FormatAmount(Money value);

// The number form of XML files: an optional sign, digits with an optional point (at least one
// digit) and an optional exponent, nothing else ("12.50", "-3", "1E3"; not "12,50" or " 1").
std::optional<double> ReadXmlNumber(QStringView text);
// A whole decimal integer with an optional sign and nothing else, within 32 bits.
std::optional<qint32> ReadDecimalInteger(QStringView text);

// Fills a message pattern: each "%s", "%d" and "%n" in turn takes the next argument, already
// formatted by the caller (FormatAmount for %n). "%%" stands for one percent sign.
QString FormatMessage(const QString& pattern, const QStringList& args);

// A count with its noun in the Polish form: `one` for 1; `few` when the count ends in 2, 3 or 4 but
// not in 12, 13 or 14; `many` otherwise: "1 pozycja", "3 pozycje", "38 pozycji", "22 pozycje".
QString CountedNoun(qint64 count, const char* one, const char* few, const char* many);

} // namespace jpkwb

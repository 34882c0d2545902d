#pragma once
// Amounts in tests: 12.50_zl is the exact amount of the literal's digits (a leading minus is the
// unary minus of Money), Zl(x) the amount nearest to a double that a table of cases holds, and
// gtest prints an amount as "1234.50".
#include "common/money.h"

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace jpkwb {

inline void PrintTo(Money amount, std::ostream* os) {
    *os << moneyXmlText(amount).toStdString();
}

inline Money operator""_zl(const char* digits) {
    const std::optional<Money> amount = readPlainMoney(QString::fromLatin1(digits));
    if (!amount)
        std::abort();
    return *amount;
}

// Exact for every literal of at most 15 digits with at most two decimals.
inline Money Zl(double value) {
    return Money::fromCents(std::llround(value * 100));
}

} // namespace jpkwb

#pragma once
// An amount of money held exactly: a whole number of hundredths (grosze). A text read from a file
// becomes it digit by digit and is written back the same; sums and running balances of any length
// stay exact. The count is 128 bits wide: a million amounts of the largest size a JPK file takes
// (16 digits before the point) add up without overflow many times over.
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

namespace jpkwb {

class Money {
public:
    __extension__ typedef __int128 Cents;

    constexpr Money() = default;
    static constexpr Money fromCents(Cents cents) {
        Money m;
        m.m_cents = cents;
        return m;
    }
    constexpr Cents cents() const { return m_cents; }

    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }
    constexpr bool isPositive() const { return m_cents > 0; }
    constexpr Money abs() const { return fromCents(m_cents < 0 ? -m_cents : m_cents); }
    // The number of digits before the point: 1 for amounts below 10 (and for zero).
    int integerDigits() const;
    // The nearest double: for drawing and scaling only, never for a value that is kept.
    double toDouble() const;

    constexpr Money operator-() const { return fromCents(-m_cents); }
    constexpr Money& operator+=(Money other) {
        m_cents += other.m_cents;
        return *this;
    }
    constexpr Money& operator-=(Money other) {
        m_cents -= other.m_cents;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr bool operator==(Money a, Money b) { return a.m_cents == b.m_cents; }
    friend constexpr bool operator!=(Money a, Money b) { return a.m_cents != b.m_cents; }
    friend constexpr bool operator<(Money a, Money b) { return a.m_cents < b.m_cents; }
    friend constexpr bool operator>(Money a, Money b) { return a.m_cents > b.m_cents; }
    friend constexpr bool operator<=(Money a, Money b) { return a.m_cents <= b.m_cents; }
    friend constexpr bool operator>=(Money a, Money b) { return a.m_cents >= b.m_cents; }

private:
    Cents m_cents = 0;
};

// The most digits before the point that a JPK amount takes (18 digits in all, 2 of them decimals).
constexpr int kMaxAmountIntegerDigits = 16;

// Whether the amount has at most kMaxAmountIntegerDigits digits before the point.
bool fitsJpkAmount(Money amount);

// "1234.50", "-0.50", "0.00": a point, no grouping, two decimals.
QString moneyXmlText(Money amount);
// "1 234,50", "-30,50", "0,00": grouped by a space, a decimal comma.
QString moneyDisplayText(Money amount);
// "-1234,50": a decimal comma, no grouping.
QString moneyEditText(Money amount);

// Reads a plain decimal number: an optional "+" or "-", digits and an optional `point` followed by
// digits (at least one digit in all). Decimals beyond the second must be zeros. Nothing for any
// other text and for more than 30 digits before the point.
std::optional<Money> readPlainMoney(QStringView text, QChar point = u'.');

// How an amount text of an import reads.
struct AmountReading {
    std::optional<Money> value; // set when the text reads
    QString refusal;            // why not, in Polish, when it does not
};

// Reads an amount written for people: blanks at both ends ignored; an optional sign ("-" or "+");
// digits, optionally grouped by threes with one kind of separator (a space, a no-break space, a
// narrow no-break space or an apostrophe); the decimal sign followed by one or two digits; an
// optional currency code after a space, equal to `currency` (any three capitals when `currency` is
// empty). At most kMaxAmountIntegerDigits digits before the point. Nothing is guessed: a letter, a
// second decimal sign, the other decimal sign, brackets or a third decimal are refused.
AmountReading readAmountText(QStringView text, QChar decimalSign, QStringView currency = QStringView());

} // namespace jpkwb

Q_DECLARE_METATYPE(jpkwb::Money)

/*
 * Writes Money amounts as text in three forms (XML, display with grouped thousands, edit) and
 * reads text back into Money, either as a plain decimal number or as an amount written for people
 * in an import. Writing takes the digits of the absolute value, produced backwards into a fixed
 * buffer, and puts the sign in front. Reading builds the whole part and the hundredths digit by
 * digit in 128-bit cents, so nothing is rounded; readAmountText returns the first rule a text
 * breaks as a Polish refusal instead of a value.
 */
#include "common/money.h"

#include "common/ascii_forms.h"

#include <cstdint>

namespace jpkwb {

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsGroupSeparator(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == u'\'';
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The decimal digits of a non-negative count, at least one, written backwards so that they end
// at `end`; returns where they begin. Counts that fit 64 bits (every amount of a JPK file) are
// divided in 64 bits, which is several times faster than in 128.
char* DigitsBackwards(Money::Cents value, char* end) {
    char* p = end;
    while (value > static_cast<Money::Cents>(UINT64_MAX)) {
        *--p = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    }
    auto small = static_cast<quint64>(value);
    // Example: 12345 writes '5','4','3','2','1' leftwards from `end` and returns the pointer at
    // '1'; zero still writes one '0', since the do-while runs once.
    do {
        *--p = static_cast<char>('0' + small % 10);
        small /= 10;
    } while (small > 0);
    return p;
}

// The decimal digits of a non-negative count, at least one.
QString Digits(Money::Cents value) {
    char buffer[kMoneyXmlMaxChars];
    char* const end = buffer + sizeof buffer;
    const char* begin = DigitsBackwards(value, end);
    return QString::fromLatin1(begin, end - begin);
}

// The whole part's digits and the two decimals of the amount's size.
void Split(Money amount, QString& whole, QString& decimals) {
    // Works on the absolute value, so callers add the sign: -123405 cents gives whole "1234" and
    // decimals "05".
    const Money::Cents size = amount.abs().cents();
    whole = Digits(size / 100);
    const int hundredths = static_cast<int>(size % 100);
    decimals = QString(QChar(u'0' + hundredths / 10)) + QChar(u'0' + hundredths % 10);
}

AmountReading Refused(const char* why) {
    return {std::nullopt, QString::fromUtf8(why)};
}

} // namespace

int Money::integerDigits() const {
    // Example: 123456 cents gives a whole part of 1234 and so 4 digits.
    Cents whole = abs().cents() / 100;
    int digits = 1;
    while (whole >= 10) {
        whole /= 10;
        ++digits;
    }
    return digits;
}

double Money::toDouble() const {
    return static_cast<double>(m_cents) / 100.0;
}

bool fitsJpkAmount(Money amount) {
    return amount.integerDigits() <= kMaxAmountIntegerDigits;
}

QString moneyXmlText(Money amount) {
    char buffer[kMoneyXmlMaxChars];
    const char* end = moneyXmlChars(amount, buffer);
    return QString::fromLatin1(buffer, end - buffer);
}

char* moneyXmlChars(Money amount, char* out) {
    const Money::Cents size = amount.abs().cents();
    char digits[kMoneyXmlMaxChars];
    char* const digitsEnd = digits + sizeof digits;
    // The sign goes before the digits, which are copied forward from the scratch buffer; `out`
    // needs room for the sign, the digits, the point and two decimals, and the returned pointer is
    // one past the last one.
    const char* begin = DigitsBackwards(size / 100, digitsEnd);
    if (amount.isNegative())
        *out++ = '-';
    while (begin < digitsEnd)
        *out++ = *begin++;
    const int hundredths = static_cast<int>(size % 100);
    *out++ = '.';
    *out++ = static_cast<char>('0' + hundredths / 10);
    *out++ = static_cast<char>('0' + hundredths % 10);
    return out;
}

QString moneyDisplayText(Money amount) {
    QString whole, decimals;
    Split(amount, whole, decimals);
    QString out;
    // Room for one space per three digits, the sign, the comma and two decimals.
    out.reserve(whole.size() + whole.size() / 3 + 4);
    if (amount.isNegative())
        out.append(u'-');
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A space goes before a digit when the digits still to write are a multiple of three: for
        // "1234567" before indices 1 and 4, giving "1 234 567".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out.append(u' ');
        out.append(whole[i]);
    }
    return out + u',' + decimals;
}

QString moneyEditText(Money amount) {
    QString whole, decimals;
    Split(amount, whole, decimals);
    return (amount.isNegative() ? QStringLiteral("-") : QString()) + whole + u',' + decimals;
}

std::optional<Money> readPlainMoney(QStringView text, QChar point) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    Money::Cents whole = 0;
    int wholeDigits = 0, decimals = 0, digits = 0;
    Money::Cents fraction = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++digits) {
        // Leading zeros do not count toward the limit, and 30 digits keep whole * 100 far inside
        // 128 bits.
        if (whole != 0 || text[i] != u'0')
            ++wholeDigits;
        if (wholeDigits > 30)
            return std::nullopt;
        whole = whole * 10 + (text[i].unicode() - u'0');
    }
    if (i < n && text[i] == point) {
        for (++i; i < n && IsDigit(text[i]); ++i, ++digits) {
            if (decimals < 2)
                fraction = fraction * 10 + (text[i].unicode() - u'0');
            else if (text[i] != u'0')
                return std::nullopt; // a part of a grosz
            ++decimals;
        }
    }
    // `digits` counts both parts, so "5." and ".5" read but "." and "-" do not; any other
    // character stops the loops and is refused here.
    if (i != n || digits == 0)
        return std::nullopt;
    // Pads to hundredths: "1.5" gives fraction 5, then 50, and 150 cents.
    for (int d = decimals; d < 2; ++d)
        fraction *= 10;
    const Money::Cents cents = whole * 100 + fraction;
    return Money::fromCents(negative ? -cents : cents);
}

AmountReading readAmountText(QStringView text, QChar decimalSign, QStringView currency) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    QStringView t = text.mid(begin, end - begin);
    if (t.isEmpty())
        return Refused("pusta kwota");
    // A currency code after the number.
    if (t.size() > 4 && t[t.size() - 4] == u' ') {
        const QStringView code = t.right(3);
        bool capitals = true;
        for (QChar c : code)
            capitals = capitals && c >= u'A' && c <= u'Z';
        if (capitals) {
            if (!currency.isEmpty() && code != currency)
                return Refused("kwota w innej walucie");
            t = t.left(t.size() - 4);
            while (!t.isEmpty() && IsBlank(t.back()))
                t.chop(1);
        }
    }
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    QChar separator; // the grouping separator met first; none yet
    // The other decimal sign ("9.839,29" of a bank that groups by points) groups thousands only
    // where nothing else can be meant: exact groups of three and the chosen decimal sign after them.
    const QChar otherSign = decimalSign == u',' ? u'.' : u',';
    // The digit groups: the first one's size, how many there are, and whether every later one
    // has exactly three digits.
    int firstGroup = 0, groupCount = 1, current = 0;
    bool laterGroupsOfThree = true;
    // Called at each separator and once at the end; a separator at the end or right after another
    // leaves an empty later group, which fails the three-digit rule.
    auto closeGroup = [&] {
        if (groupCount == 1)
            firstGroup = current;
        else
            laterGroupsOfThree = laterGroupsOfThree && current == 3;
        current = 0;
    };
    Money::Cents whole = 0;
    int significant = 0;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (IsDigit(c)) {
            ++current;
            if (whole != 0 || c != u'0')
                ++significant;
            // Leading zeros are not counted, so "00012" has two significant digits.
            if (significant > kMaxAmountIntegerDigits)
                return Refused("więcej niż 16 cyfr przed przecinkiem");
            whole = whole * 10 + (c.unicode() - u'0');
        } else if (IsGroupSeparator(c) || (c == otherSign && otherSign != decimalSign)) {
            // One kind of separator per amount: "1 234'567" is refused.
            if (separator.isNull())
                separator = c;
            else if (c != separator)
                return Refused("różne separatory tysięcy");
            closeGroup();
            ++groupCount;
        } else {
            break;
        }
    }
    closeGroup();
    // No digit before the first separator or the stop: "(12)", ",50" and "-" end here, with the
    // reason the next character suggests.
    if (firstGroup == 0) {
        if (i < n && (t[i] == u'(' || t[i] == u')'))
            return Refused("kwota w nawiasach");
        return Refused(i < n && t[i] == decimalSign ? "brak cyfr przed przecinkiem" : "znaki inne niż cyfry");
    }
    if (groupCount > 1) {
        // With a comma as the decimal sign, "9.839,29" has groups of 1 and 3 followed by the
        // comma, so it reads as 983929 cents; "9.839" alone is refused.
        const bool exact = firstGroup <= 3 && laterGroupsOfThree;
        if (separator == otherSign && (!exact || i >= n || t[i] != decimalSign))
            return Refused("inny znak dziesiętny niż ustalony");
        if (!exact)
            return Refused("błędne grupy tysięcy");
    }
    Money::Cents fraction = 0;
    if (i < n && t[i] == decimalSign) {
        int decimals = 0;
        for (++i; i < n && IsDigit(t[i]); ++i) {
            if (++decimals > 2)
                return Refused("więcej niż dwa miejsca po przecinku");
            fraction = fraction * 10 + (t[i].unicode() - u'0');
        }
        if (decimals == 0)
            return Refused("brak cyfr po znaku dziesiętnym");
        // One decimal is tenths: ",5" gives 50 cents.
        if (decimals == 1)
            fraction *= 10;
    }
    if (i < n) {
        const QChar c = t[i];
        // With a comma: "1,2,3" reads "1,2" and stops at the second comma.
        if (c == decimalSign)
            return Refused("drugi znak dziesiętny");
        if (c == u'.' || c == u',')
            return Refused("inny znak dziesiętny niż ustalony");
        if (c == u'(' || c == u')')
            return Refused("kwota w nawiasach");
        return Refused("znaki inne niż cyfry");
    }
    const Money::Cents cents = whole * 100 + fraction;
    return {Money::fromCents(negative ? -cents : cents), QString()};
}

} // namespace jpkwb

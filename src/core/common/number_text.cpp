/*
 * Turns numbers into text and text into numbers for messages and XML. FixedHalfAwayFromZero rounds
 * a double on its decimal digits rather than on its binary value, and FormatAmount builds the
 * grouped, comma-decimal amount from that point form. ReadXmlNumber and ReadDecimalInteger accept
 * only an exact syntax over the whole text and return nothing otherwise. FormatMessage puts
 * already formatted arguments into a pattern, and CountedNoun picks the Polish plural form for a
 * count.
 */
#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace jpkwb {

// Rounding works on the e-notation digits, not on the binary double. For 2.675 with 15 digits, the
// digits are "267500000000000", pointPos is 1 and keep is 3. The fourth digit is 5, so the kept
// text becomes "268" and the result "2.68", although the binary value lies just below 2.675.
QString FixedHalfAwayFromZero(double value, int significantDigits, int decimals) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero counts as zero and gets no sign; a tiny negative value that rounds to zero
    // keeps its sign.
    const bool negative = std::signbit(value) && value != 0.0;
    QString digits(QLatin1Char('0'));
    int pointPos = 1; // number of digits before the decimal point
    if (value != 0.0) {
        // "d.ddd…e±xx": the decimal form with exactly significantDigits digits.
        const QString e = QString::number(std::fabs(value), 'e', significantDigits - 1);
        const qsizetype ePos = e.indexOf(u'e');
        digits = e.left(ePos);
        digits.remove(u'.');
        // The exponent text, such as "-03", gives the place of the decimal point: 0.004 has
        // pointPos -2.
        pointPos = e.mid(ePos + 1).toInt() + 1;
    }
    const int keep = pointPos + decimals; // digits that survive the rounding
    QString kept;
    // No digit survives at or before the point's place. Only when the first dropped digit sits
    // right at the cut (keep 0) can the result round up: with 2 decimals, 0.005 gives "1", that is
    // 0.01, and 0.004 gives "0".
    if (keep <= 0) {
        kept = (keep == 0 && digits[0] >= u'5') ? QStringLiteral("1") : QStringLiteral("0");
    } else if (keep >= digits.size()) {
        kept = digits + QString(keep - digits.size(), u'0');
    } else {
        kept = digits.left(keep);
        if (digits[keep] >= u'5') {
            // The carry moves left through nines, and a leading 1 is added when every digit was 9:
            // 9.995 gives "999", then "000" and "1000", that is 10.00.
            qsizetype i = kept.size() - 1;
            for (; i >= 0; --i) {
                if (kept[i] == u'9') {
                    kept[i] = u'0';
                } else {
                    kept[i] = QChar(kept[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                kept.prepend(u'1');
        }
    }
    // kept holds the value times 10^decimals as an integer text.
    if (kept.size() <= decimals)
        kept = QString(decimals + 1 - kept.size(), u'0') + kept;
    // After the padding, the integer part has at least one digit, so "001" splits into "0" and
    // "01".
    QString out = kept.left(kept.size() - decimals);
    int lead = 0;
    // Leading zeros left by the padding are dropped, but one digit always stays.
    while (lead < out.size() - 1 && out[lead] == u'0')
        ++lead;
    out.remove(0, lead);
    if (decimals > 0)
        out += u'.' + kept.right(decimals);
    return negative ? u'-' + out : out;
}

QString FormatAmount(double value) {
    QString fixed = FixedHalfAwayFromZero(value, 15, 2);
    if (!std::isfinite(value))
        return fixed;
    bool negative = fixed.startsWith(u'-');
    if (negative)
        fixed.remove(0, 1);
    // -0.004 rounds to "-0.00" above; the sign is dropped here so that zero always shows as
    // "0,00".
    if (fixed == QLatin1String("0.00"))
        negative = false;
    const qsizetype dot = fixed.indexOf(u'.');
    const QStringView intPart = QStringView(fixed).left(dot);
    QString out;
    out.reserve(fixed.size() + fixed.size() / 3 + 2);
    if (negative)
        out.append(u'-');
    // A space goes before each digit that starts a group of three counted from the right: for
    // "1234567" that is at i 1 and 4, giving "1 234 567".
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            out.append(u' ');
        out.append(intPart[i]);
    }
    out.append(u',');
    out.append(QStringView(fixed).mid(dot + 1));
    return out;
}

QString FormatAmount(Money value) {
    return moneyDisplayText(value);
}

std::optional<double> ReadXmlNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // The sign is skipped for from_chars and applied again at the end from text[0].
    const qsizetype numberStart = i;
    qsizetype digits = 0;
    while (isDigit(i))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (isDigit(i))
            ++i, ++digits;
    }
    // An empty text, a lone sign or a point with no digit on either side is refused here; ".5" and
    // "5." pass.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    // Any trailing character, whitespace included, fails the whole text.
    if (i != n)
        return std::nullopt;
    // from_chars takes no "+" and ignores the locale; the text is plain ASCII by now.
    const std::string ascii = text.mid(numberStart).toLatin1().toStdString();
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // A value outside double's range makes from_chars report an error, so it yields nothing as
    // well.
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return text[0] == u'-' ? -value : value;
}

std::optional<qint32> ReadDecimalInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // An empty text or a lone sign has no digits.
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
        // The magnitude may reach 2147483648 so that "-2147483648" fits. Checking after each digit
        // keeps the qint64 from overflowing on long texts.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Only a positive 2147483648 can still be out of range here.
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

QString FormatMessage(const QString& pattern, const QStringList& args) {
    QString out;
    out.reserve(pattern.size() + 32);
    int next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A lone "%" at the end, or a "%" before any other character, is copied as it stands.
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar k = pattern[i + 1];
            if (k == u'%') {
                out.append(u'%');
                ++i;
                continue;
            }
            if (k == u's' || k == u'd' || k == u'n') {
                // A placeholder with no argument left becomes nothing, and arguments beyond the
                // placeholders are ignored. Arguments are appended without being scanned, so a "%"
                // inside them stays literal.
                if (next < args.size())
                    out.append(args[next]);
                ++next;
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QString CountedNoun(qint64 count, const char* one, const char* few, const char* many) {
    const qint64 last = count % 10;
    const qint64 lastTwo = count % 100;
    const char* noun = many;
    // Only 1 itself takes `one`: 21 ends in 1 but takes `many`. Among counts ending in 2 to 4, 22
    // takes `few` while 12 takes `many` through lastTwo.
    if (count == 1)
        noun = one;
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        noun = few;
    return QString::number(count) + u' ' + QString::fromUtf8(noun);
}

} // namespace jpkwb

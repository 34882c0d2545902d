/*
 * Reads integers and dates from import fields. readInteger scans the text by hand and rejects any
 * stray character or any value past the 32-bit range. readDateText cuts year, month and day out of
 * the text at fixed positions chosen by the layout code, or by runs of digits for codes 7 and 8.
 * It reads each part through readInteger and lets TryEncodeDate accept or reject the whole date.
 */
#include "text/date_text.h"

#include "common/error.h"

#include <limits>

namespace jpkwb {

namespace {

int DigitValue(QChar c, bool hex) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (hex && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (hex && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool IsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Copy(s, pos, n) with pos counted from 1: empty or shorter when the text ends sooner.
QString Part(const QString& text, int position, int count) {
    // Position 1 is the first character; a start past the end gives an empty text, and mid()
    // shortens a count that runs over.
    if (position > text.size())
        return {};
    return text.mid(position - 1, count);
}

} // namespace

std::optional<qint32> readInteger(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    // A lone "x" or "$" opens hex as well as "0x" does, always after the sign: "-$1F" reads -31.
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // An empty text, or one holding only spaces, a sign or a prefix, has no digits and fails.
    if (i >= n)
        return std::nullopt;
    const qint64 base = hex ? 16 : 10;
    // The negative limit is one larger so that -2147483648 reads. The check runs in 64 bits after
    // every digit, so a long digit string stops before it can overflow.
    const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1 : std::numeric_limits<qint32>::max();
    qint64 value = 0;
    for (; i < n; ++i) {
        const int d = DigitValue(text[i], hex);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -value : value);
}

DateValue readDateText(const QString& text, int layout, DateValue defaultValue) {
    // Fewer than 3 characters, or a code outside -1..8, returns the default without throwing.
    if (text.size() < 3 || layout < -1 || layout > 8)
        return defaultValue;
    if (layout == -1)
        layout = IsAsciiDigit(text[2]) ? 1 : 0;

    QString year, month, day;
    switch (layout) {
    case 0: year = Part(text, 7, 4), month = Part(text, 4, 2), day = Part(text, 1, 2); break;
    case 1: year = Part(text, 1, 4), month = Part(text, 6, 2), day = Part(text, 9, 2); break;
    case 2: year = Part(text, 5, 4), month = Part(text, 3, 2), day = Part(text, 1, 2); break;
    case 3: year = Part(text, 1, 4), month = Part(text, 5, 2), day = Part(text, 7, 2); break;
    case 4: year = QStringLiteral("20") + Part(text, 1, 2), month = Part(text, 4, 2), day = Part(text, 7, 2); break;
    case 5: year = QStringLiteral("20") + Part(text, 7, 2), month = Part(text, 4, 2), day = Part(text, 1, 2); break;
    case 6: year = QStringLiteral("20") + Part(text, 7, 2), month = Part(text, 1, 2), day = Part(text, 4, 2); break;
    default: {
        // Three runs of digits, each passing over exactly one separator character; a run keeps
        // its first four digits.
        QString runs[3];
        qsizetype pos = 0;
        for (QString& run : runs) {
            while (pos < text.size() && IsAsciiDigit(text[pos])) {
                if (run.size() < 4)
                    run.append(text[pos]);
                ++pos;
            }
            ++pos; // the character that stopped the run
        }
        if (layout == 7)
            day = runs[0], month = runs[1], year = runs[2];
        else
            year = runs[0], month = runs[1], day = runs[2];
        // With layout 7, "5.3.24" gives runs 5, 3 and 24, and the two-digit year becomes 2024.
        if (year.size() == 2)
            year.prepend(QStringLiteral("20"));
        break;
    }
    }

    const auto y = readInteger(year);
    if (!y)
        throw Error(QStringLiteral("Błąd określenia ROKU(%1) wg [%2]").arg(year, text));
    const auto m = readInteger(month);
    if (!m)
        throw Error(QStringLiteral("Błąd określenia MIESIĄCA(%1) wg [%2]").arg(month, text));
    const auto d = readInteger(day);
    if (!d)
        throw Error(QStringLiteral("Błąd określenia DNIA(%1) wg [%2]").arg(day, text));
    // The parts are 16-bit unsigned numbers: a negative reading becomes a large value and fails.
    DateValue out = 0;
    if (!TryEncodeDate(static_cast<quint16>(*y), static_cast<quint16>(*m), static_cast<quint16>(*d), out))
        throw Error(QStringLiteral("Błąd określenia DATY wg(") + text + u')');
    return out;
}

} // namespace jpkwb

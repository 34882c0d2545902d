/*
 * Splits an import line into fields and converts them. parse either cuts at every separator, or
 * runs a quote-aware scan that keeps separators inside quotes and folds doubled quotes into one.
 * The typed readers all go through text(), so index -1, defaults and trimming apply to each. They
 * then hand the text to readInteger, ReadDecimal or readDateText.
 */
#include "text/line_parser.h"

#include "common/blanks.h"
#include "text/date_text.h"

#include <charconv>

namespace jpkwb {

namespace {

// The whole text as a decimal number with "." as the point: an optional leading "-", digits and
// at most one point, at least one digit.
bool ReadDecimal(const QByteArray& t, double& out) {
    qsizetype i = 0;
    // Only one leading minus is allowed; a minus anywhere else fails below as a non-digit.
    if (i < t.size() && t[i] == '-')
        ++i;
    int digits = 0, points = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == '.') {
            if (++points > 1)
                return false;
        } else if (t[i] >= '0' && t[i] <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    // from_chars ignores the process locale; a leading "." needs a "0" in front for it.
    QByteArray text = t;
    if (text.startsWith('.'))
        text.prepend('0');
    else if (text.startsWith("-."))
        text.insert(1, '0');
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), out);
    // This also fails when the number is out of range for a double.
    return result.ec == std::errc();
}

const QString kMissingDateMarker = QStringLiteral("\u00FA");

} // namespace

LineParser::LineParser(const LineFormat& format, bool trimFields) : m_format(format), m_trimFields(trimFields) {}

LineParser::LineParser(QStringView line, const LineFormat& format, bool trimFields)
    : m_format(format), m_trimFields(trimFields) {
    parse(line, false);
}

int LineParser::parse(QStringView line, bool plainSplit) {
    m_fields.clear();
    const QChar separator = m_format.separator;
    // Tab-separated lines ignore quotes entirely, and a quote stays part of its field.
    if (plainSplit || separator == u'\t') {
        for (QStringView field : line.split(separator, Qt::KeepEmptyParts))
            m_fields.append(field.toString());
        return fieldCount();
    }

    const qsizetype n = line.size();
    const QChar* s = line.constData();
    bool inQuotes = false;
    // skipNext drops the second quote of a doubled quote inside a quoted field.
    bool skipNext = false;
    QString current;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (c == separator) {
            if (inQuotes) {
                current.append(c);
            } else {
                m_fields.append(current);
                current.clear();
            }
        } else if (c == u'"' && !inQuotes) {
            // A quote opens a quoted field only at the start of the line or right after a
            // separator. Elsewhere it is plain text: in a,b"c the second field is b"c.
            if (i == 0 || s[i - 1] == separator)
                inQuotes = true;
            else
                current.append(c);
        } else if (c == u'"') {
            // Inside quotes, a quote at the end of the line or before a separator closes the
            // field.
            if (i == n - 1) {
                inQuotes = false;
            } else if (s[i + 1] == separator) {
                inQuotes = false;
            } else if (s[i + 1] == u'"') {
                current.append(u'"');
                skipNext = true;
            } else {
                // A closing quote followed by text: the field is unquoted text and keeps its quotes.
                inQuotes = false;
                // For example, "ab"cd reads as "ab"cd with both quotes kept.
                current.prepend(u'"');
                current.append(u'"');
            }
        } else {
            // A run of ordinary characters goes in at once.
            qsizetype end = i + 1;
            // The run stops at a separator or a quote, so those always go through the branches
            // above.
            while (end < n && s[end] != separator && s[end] != u'"')
                ++end;
            current.append(s + i, end - i);
            i = end - 1;
        }
    }
    // A trailing empty field is not added: a,b, gives two fields and an empty line none, where the
    // plain split gives three and one.
    if (!current.isEmpty())
        m_fields.append(current);
    return fieldCount();
}

QString LineParser::text(int index, const QString& defaultValue) const {
    QString result;
    // Index -1 reads valueText even when it is empty, never the default.
    if (index == -1)
        result = valueText;
    else if (index < 1 || index > fieldCount() || m_fields[index - 1].isEmpty())
        result = defaultValue;
    else
        result = m_fields[index - 1];
    return m_trimFields ? TrimBlanksText(result) : result;
}

qint32 LineParser::integer(int index, qint32 defaultValue) const {
    const QString s = text(index, QString());
    if (s.isEmpty())
        return defaultValue;
    // With trimming off, leading spaces pass readInteger but trailing ones make it fail.
    return readInteger(s).value_or(defaultValue);
}

double LineParser::amount(int index, double defaultValue) const {
    const QString s = TrimBlanksText(text(index, QString()));
    QByteArray t;
    t.reserve(s.size());
    // Spaces, thousands separators and currency signs are dropped. With "," as the decimal sign,
    // "1 234,50 zł" becomes "1234.50" and reads 1234.5.
    for (QChar c : s) {
        if (c == m_format.decimalSign)
            t.append('.');
        else if (c == u'-' || (c.unicode() >= '0' && c.unicode() <= '9'))
            t.append(static_cast<char>(c.unicode()));
    }
    double value = 0;
    if (t.isEmpty() || !ReadDecimal(t, value))
        return defaultValue;
    return value;
}

DateValue LineParser::date(int index, DateValue defaultValue) const {
    // The marker is passed as the default, so a missing or empty field can still be told apart
    // after the quotes are removed.
    QString s = text(index, kMissingDateMarker);
    s.remove(u'"');
    // A missing or empty field gives kNoDate, not the caller's default.
    if (s == kMissingDateMarker)
        return kNoDate;
    return readDateText(s, m_format.dateLayout, defaultValue);
}

} // namespace jpkwb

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
    return result.ec == std::errc();
}

const QString kMissingDateMarker = QStringLiteral("\u00FA");

} // namespace

LineParser::LineParser(const LineFormat& format, bool trimFields) : m_format(format), m_trimFields(trimFields) {}

LineParser::LineParser(QStringView line, const LineFormat& format, bool trimFields)
    : m_format(format), m_trimFields(trimFields) {
    parse(line, false);
}

void LineParser::appendToField(Span& field, qsizetype at, qsizetype length) {
    if (!field.own) {
        if (field.length == 0) {
            field.start = at;
            field.length = length;
            return;
        }
        if (field.start + field.length == at) {
            field.length += length;
            return;
        }
        // A piece that does not follow on (after a doubled quote): the field gets text of its own.
        const qsizetype ownStart = m_own.size();
        m_own.append(m_line.mid(field.start, field.length));
        field = {ownStart, field.length, true};
    }
    m_own.append(m_line.mid(at, length));
    field.length += length;
}

int LineParser::parse(QStringView line, bool plainSplit) {
    m_fields.clear();
    m_own.resize(0);
    m_line = line;
    const QChar separator = m_format.separator;
    const qsizetype n = line.size();
    const QChar* s = line.constData();
    if (plainSplit || separator == u'\t') {
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] == separator) {
                m_fields.push_back({start, i - start, false});
                start = i + 1;
            }
        }
        m_fields.push_back({start, n - start, false});
        return fieldCount();
    }

    bool inQuotes = false;
    bool skipNext = false;
    qsizetype openQuote = 0;
    Span current;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (c == separator) {
            if (inQuotes) {
                appendToField(current, i, 1);
            } else {
                m_fields.push_back(current);
                current = Span();
            }
        } else if (c == u'"' && !inQuotes) {
            if (i == 0 || s[i - 1] == separator) {
                inQuotes = true;
                openQuote = i;
            } else {
                appendToField(current, i, 1);
            }
        } else if (c == u'"') {
            if (i == n - 1) {
                inQuotes = false;
            } else if (s[i + 1] == separator) {
                inQuotes = false;
            } else if (s[i + 1] == u'"') {
                appendToField(current, i, 1);
                skipNext = true;
            } else {
                // A closing quote followed by text: the field is unquoted text and keeps its quotes.
                inQuotes = false;
                if (!current.own && (current.length == 0 || current.start == openQuote + 1)) {
                    current = {openQuote, i - openQuote + 1, false};
                } else {
                    m_own.insert(current.start, u'"');
                    m_own.append(u'"');
                    current.length += 2;
                }
            }
        } else {
            // A run of ordinary characters goes in at once.
            qsizetype end = i + 1;
            while (end < n && s[end] != separator && s[end] != u'"')
                ++end;
            appendToField(current, i, end - i);
            i = end - 1;
        }
    }
    if (current.length > 0)
        m_fields.push_back(current);
    return fieldCount();
}

QStringView LineParser::field(int index) const {
    if (index < 1 || index > fieldCount())
        return QStringView();
    const Span& span = m_fields[static_cast<size_t>(index - 1)];
    return (span.own ? QStringView(m_own) : m_line).mid(span.start, span.length);
}

QStringList LineParser::fields() const {
    QStringList out;
    out.reserve(fieldCount());
    for (int k = 1; k <= fieldCount(); ++k)
        out.append(field(k).toString());
    return out;
}

QStringView LineParser::textView(int index) const {
    const QStringView result = index == -1 ? QStringView(valueText) : field(index);
    return m_trimFields ? TrimBlanks(result) : result;
}

QString LineParser::text(int index, const QString& defaultValue) const {
    if (index == -1)
        return m_trimFields ? TrimBlanksText(valueText) : valueText;
    const QStringView result = field(index);
    if (result.isEmpty())
        return m_trimFields ? TrimBlanksText(defaultValue) : defaultValue;
    return (m_trimFields ? TrimBlanks(result) : result).toString();
}

qint32 LineParser::integer(int index, qint32 defaultValue) const {
    const QStringView s = textView(index);
    if (s.isEmpty())
        return defaultValue;
    return readInteger(s).value_or(defaultValue);
}

double LineParser::amount(int index, double defaultValue) const {
    const QStringView s = TrimBlanks(textView(index));
    QByteArray t;
    t.reserve(s.size());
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
    QString s = text(index, kMissingDateMarker);
    s.remove(u'"');
    if (s == kMissingDateMarker)
        return kNoDate;
    return readDateText(s, m_format.dateLayout, defaultValue);
}

} // namespace jpkwb

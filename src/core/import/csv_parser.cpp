/*
 * tcsvParser cuts one line into fields and reads them back by their number from 1. Parse fills
 * Fields and FieldCount. Every reader goes through AsString, which maps the index, treats an empty
 * field as missing and applies TrimFields. AsFloat narrows the text to digits, minus and the
 * decimal sign before ReadDecimal checks and converts it. AsDate passes a marker as AsString's
 * default so that it can tell a missing field from a written one.
 */
#include "import/csv_parser.h"

#include "common/blanks.h"
#include "import/text_to_date.h"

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
    // A text of only "-", "." or "-." has no digit and is refused here.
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

// A missing or empty date field comes back from AsString as this text, so AsDate returns kNoDate
// for it instead of its defaultValue.
const QString kMissingDateMarker = QStringLiteral("\u00FA");

} // namespace

tcsvParser::tcsvParser(QChar separator, QChar decimalSeparator, int dateLayout, bool trimFields)
    : DateLayout(dateLayout), DecimalSeparator(decimalSeparator), Separator(separator), TrimFields(trimFields) {}

tcsvParser tcsvParser::CreateWithLine(const QString& line, QChar separator, QChar decimalSeparator, int dateLayout,
                                      bool trimFields) {
    tcsvParser parser(separator, decimalSeparator, dateLayout, trimFields);
    parser.Parse(line, false);
    return parser;
}

int tcsvParser::Parse(const QString& line, bool plainSplit) {
    Fields.clear();
    // A Tab line never gets quote handling. Empty parts are kept so that every column keeps its
    // number: "a;;b" gives 3 fields.
    if (plainSplit || Separator == u'\t') {
        Fields = line.split(Separator, Qt::KeepEmptyParts);
        FieldCount = static_cast<int>(Fields.size());
        return FieldCount;
    }

    const qsizetype n = line.size();
    const QChar* s = line.constData();
    bool inQuotes = false;
    bool skipNext = false;
    QString current;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (c == Separator) {
            if (inQuotes) {
                current.append(c);
            } else {
                Fields.append(current);
                current.clear();
            }
        } else if (c == u'"' && !inQuotes) {
            // A quote opens a quoted field only at the start of a field. Elsewhere it is plain
            // text, so 12"3 stays 12"3.
            if (i == 0 || s[i - 1] == Separator)
                inQuotes = true;
            else
                current.append(c);
        } else if (c == u'"') {
            // Inside quotes, a quote at the end of the line or before a separator closes the
            // field.
            if (i == n - 1) {
                inQuotes = false;
            } else if (s[i + 1] == Separator) {
                inQuotes = false;
            } else if (s[i + 1] == u'"') {
                current.append(u'"');
                skipNext = true;
            } else {
                // A closing quote followed by text: the field is unquoted text and keeps its quotes.
                inQuotes = false;
                current.prepend(u'"');
                current.append(u'"');
            }
        } else {
            current.append(c);
        }
    }
    // An empty last field is dropped: "a;b;" gives 2 fields here, but 3 with the plain split.
    if (!current.isEmpty())
        Fields.append(current);
    FieldCount = static_cast<int>(Fields.size());
    return FieldCount;
}

QString tcsvParser::AsString(int index, const QString& defaultValue) const {
    QString result;
    if (index == -1)
        result = ValueText;
    else if (index < 1 || index > FieldCount || Fields[index - 1].isEmpty())
        result = defaultValue;
    else
        result = Fields[index - 1];
    return TrimFields ? TrimBlanksText(result) : result;
}

qint32 tcsvParser::AsInteger(int index, qint32 defaultValue) const {
    const QString s = AsString(index, QString());
    if (s.isEmpty())
        return defaultValue;
    return ReadInteger(s).value_or(defaultValue);
}

double tcsvParser::AsFloat(int index, double defaultValue) const {
    // The text is trimmed here even when TrimFields is off.
    const QString s = TrimBlanksText(AsString(index, QString()));
    QByteArray t;
    t.reserve(s.size());
    // Every other character is dropped. With ',' as the decimal sign, "1.234,56 zł" becomes
    // "1234.56".
    for (QChar c : s) {
        if (c == DecimalSeparator)
            t.append('.');
        else if (c == u'-' || (c.unicode() >= '0' && c.unicode() <= '9'))
            t.append(static_cast<char>(c.unicode()));
    }
    double value = 0;
    if (t.isEmpty() || !ReadDecimal(t, value))
        return defaultValue;
    return value;
}

DateValue tcsvParser::AsDate(int index, DateValue defaultValue) const {
    QString s = AsString(index, kMissingDateMarker);
    // Quotes are removed before the comparison with the marker and before the date is parsed.
    s.remove(u'"');
    if (s == kMissingDateMarker)
        return kNoDate;
    return TextToDate(s, DateLayout, defaultValue);
}

} // namespace jpkwb

/*
 * Matches lines of an import file against a block's start or end marker. The constructor splits
 * the marker once into bare fields, with the file's line format. matches() first accepts a line
 * equal to the whole marker. Otherwise it splits the line the same way and compares its leading
 * fields with the marker's. A format without a separator compares whole lines only.
 */
#include "import/block_marker.h"

#include "common/blanks.h"

namespace jpkwb {

namespace {

// A field with quotes and blanks taken off its ends.
QString BareField(const QString& field) {
    // Quote pairs are peeled while both ends hold one, and blanks are trimmed each round, so ` "
    // "a" " ` gives `a`; a quote on one end only stays.
    QStringView bare = TrimBlanks(field);
    while (bare.size() >= 2 && bare.front() == u'"' && bare.back() == u'"')
        bare = TrimBlanks(bare.mid(1, bare.size() - 2));
    return bare.toString();
}

QStringList BareFields(QStringView line, const LineFormat& format) {
    LineParser parser(format, false);
    parser.parse(line);
    QStringList fields;
    fields.reserve(parser.fieldCount());
    for (const QString& field : parser.fields())
        fields.append(BareField(field));
    return fields;
}

} // namespace

BlockMarker::BlockMarker(const QString& marker, const LineFormat& format)
    : m_marker(marker), m_format(format), m_byFields(!format.separator.isNull()) {
    if (!m_byFields)
        return;
    m_fields = BareFields(marker, format);
    // Empty trailing fields are dropped, so marker `A;B;;` needs only `A` and `B`: lines `A;B` and
    // `"A";"B";;;;` both match, and extra fields after them are allowed.
    while (!m_fields.isEmpty() && m_fields.last().isEmpty())
        m_fields.removeLast();
}

bool BlockMarker::matches(QStringView line) const {
    if (line == m_marker)
        return true;
    if (!m_byFields)
        return false;
    if (m_fields.isEmpty()) {
        // Only separators, quotes and blanks.
        for (QChar c : line)
            if (!IsBlank(c) && c != u'"' && c != m_format.separator)
                return false;
        return true;
    }
    // Most lines are rows, not markers: a line without the first field's text is none.
    if (!m_fields.first().isEmpty() && !line.contains(m_fields.first()))
        return false;
    const QStringList fields = BareFields(line, m_format);
    if (fields.size() < m_fields.size())
        return false;
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (fields[i] != m_fields[i])
            return false;
    return true;
}

} // namespace jpkwb

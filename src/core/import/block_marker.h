#pragma once
// A block's start or end marker as an import file's line meets it. Banks write the title line of
// their export in more than one way: with or without quotes, with blanks, with a varying number of
// empty columns at its end. A marker therefore matches a line that equals it, and a line whose
// leading fields equal the marker's fields once quotes and blanks are taken off both and the
// marker's empty trailing fields are dropped. An empty marker matches a line without any text in
// its fields.
#include "text/line_parser.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace jpkwb {

class BlockMarker {
public:
    BlockMarker(const QString& marker, const LineFormat& format);

    bool matches(QStringView line) const;
    const QString& text() const { return m_marker; }
    // The number of fields the marker compares (its empty trailing fields left out).
    int fieldCount() const { return static_cast<int>(m_fields.size()); }

private:
    QString m_marker;
    LineFormat m_format;
    bool m_byFields; // no separator: only the whole line compares
    QStringList m_fields;
};

} // namespace jpkwb

#pragma once
// Splits one import line into fields numbered from 1 and reads a field as text, integer, amount or
// date, each with a default for a missing or empty field. Index -1 reads valueText, where the
// expression evaluator puts an evaluated default value, so that it goes through the same
// conversions as a field.
#include "common/date_value.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

namespace jpkwb {

// How the fields of an import line are separated and read: the field separator (U+0000 for none),
// the decimal sign of amounts and the date layout code (see date_text.h).
struct LineFormat {
    QChar separator;
    QChar decimalSign;
    int dateLayout = -1;
};

class LineParser {
public:
    // No fields and an empty valueText.
    LineParser(const LineFormat& format, bool trimFields);
    // The same, then parse(line).
    LineParser(QStringView line, const LineFormat& format, bool trimFields);

    // Replaces the fields by those of the line and returns their count. The plain split (forced,
    // or for Tab) cuts at every separator; the quoted split honours double quotes.
    int parse(QStringView line, bool plainSplit = false);

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const QList<QString>& fields() const { return m_fields; }

    // Field `index` (1 = first, -1 = valueText); the default for a missing or empty field. With
    // trimming on, blanks at both ends are removed from the result, the default included.
    QString text(int index, const QString& defaultValue) const;
    // By the integer reading rule; the default when the field is empty or does not read.
    qint32 integer(int index, qint32 defaultValue) const;
    // Digits, "-" and the decimal sign kept, everything else dropped; the default when the rest
    // does not read.
    double amount(int index, double defaultValue) const;
    // By the date layout; a missing or empty field is the date value 0. Throws the errors of
    // readDateText.
    DateValue date(int index, DateValue defaultValue) const;

    const LineFormat& format() const { return m_format; }

    // What index -1 reads: the evaluated default value of the column being filled.
    QString valueText;

private:
    LineFormat m_format;
    bool m_trimFields;
    QList<QString> m_fields;
};

} // namespace jpkwb

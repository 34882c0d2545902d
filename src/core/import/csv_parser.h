#pragma once
// tcsvParser splits one import line into fields numbered from 1 and reads a field as text, integer,
// amount or date, each with a default for a missing or empty field. Index -1 reads ValueText, where
// the expression evaluator puts an evaluated default value.
#include "common/date_value.h"

#include <QChar>
#include <QList>
#include <QString>

namespace jpkwb {

class tcsvParser {
public:
    // Create: the settings, no fields, an empty ValueText.
    tcsvParser(QChar separator, QChar decimalSeparator, int dateLayout, bool trimFields);
    // CreateWithLine: the settings, then Parse(line, false).
    static tcsvParser CreateWithLine(const QString& line, QChar separator, QChar decimalSeparator, int dateLayout,
                                     bool trimFields);

    // Replaces the fields by those of the line and returns their count. The plain split (forced by
    // plainSplit, or for Tab) cuts at every separator; the quoted split honours double quotes.
    int Parse(const QString& line, bool plainSplit = false);

    QString AsString(int index, const QString& defaultValue) const;
    qint32 AsInteger(int index, qint32 defaultValue) const;
    double AsFloat(int index, double defaultValue) const;
    // Throws the errors of TextToDate; a missing or empty field is the date value 0.
    DateValue AsDate(int index, DateValue defaultValue) const;

    QString ValueText;
    int DateLayout;
    QChar DecimalSeparator;
    QList<QString> Fields;
    int FieldCount = 0;
    QChar Separator;
    bool TrimFields;
};

} // namespace jpkwb

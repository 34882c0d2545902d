/*
 * Builds the row-count outcome texts, passing CountedNoun the three Polish forms of the noun; the
 * read outcome uses the accusative singular.
 */
#include "app/outcomes.h"

#include "common/number_text.h"

namespace jpkwb {

QString rowCountText(qsizetype rows) {
    return CountedNoun(rows, "pozycja", "pozycje", "pozycji");
}

QString rowsReadOutcome(qsizetype rows, const QString& where) {
    QString text = QStringLiteral("Wczytano ") + CountedNoun(rows, "pozycję", "pozycje", "pozycji");
    if (!where.isEmpty())
        text += u' ' + where;
    return text;
}

} // namespace jpkwb

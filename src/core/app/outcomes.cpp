#include "app/outcomes.h"

namespace jpkwb {

QString rowsReadOutcome(qsizetype rows, const QString& where) {
    // Polish counts: 1 pozycję, 2–4 pozycje (but 12–14 pozycji), otherwise pozycji.
    const qsizetype lastTwo = rows % 100;
    const qsizetype last = rows % 10;
    const char* noun = "pozycji";
    if (rows == 1)
        noun = "pozycję";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        noun = "pozycje";
    QString text = QStringLiteral("Wczytano %1 %2").arg(rows).arg(QString::fromUtf8(noun));
    if (!where.isEmpty())
        text += u' ' + where;
    return text;
}

} // namespace jpkwb

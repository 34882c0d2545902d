#include "app/outcomes.h"

namespace jpkwb {

namespace {

// Polish counts: one (`single`), 2–4 but not 12–14 (pozycje), otherwise pozycji.
QString counted(qsizetype rows, const char* single) {
    const qsizetype lastTwo = rows % 100;
    const qsizetype last = rows % 10;
    const char* noun = "pozycji";
    if (rows == 1)
        noun = single;
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        noun = "pozycje";
    return QStringLiteral("%1 %2").arg(rows).arg(QString::fromUtf8(noun));
}

} // namespace

QString rowCountText(qsizetype rows) {
    return counted(rows, "pozycja");
}

QString rowsReadOutcome(qsizetype rows, const QString& where) {
    QString text = QStringLiteral("Wczytano ") + counted(rows, "pozycję");
    if (!where.isEmpty())
        text += u' ' + where;
    return text;
}

} // namespace jpkwb

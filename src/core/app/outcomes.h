#pragma once
// The short texts that tell how long work ended (Ui::showOutcome), shared by the actions.
#include <QString>

namespace jpkwb {

// "Wczytano 1 pozycję", "Wczytano 3 pozycje", "Wczytano 38 pozycji", with `where` after it.
QString rowsReadOutcome(qsizetype rows, const QString& where = QString());
// "1 pozycja", "3 pozycje", "38 pozycji".
QString rowCountText(qsizetype rows);

// A stop that left the data as it was.
inline QString importStoppedOutcome() {
    return QStringLiteral("Import przerwany — dane bez zmian");
}

} // namespace jpkwb

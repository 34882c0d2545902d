// Applies the statement connection table to N lines (default 1,000,000) and prints lines per
// second for N/4, N/2 and N, so that a cost growing faster than the number of lines shows as a
// falling rate. The mapping fills all six columns: five from their fields, NumerWiersza from a
// default expression on every line, and NazwaPodmiotu under a condition whose DEF action fires on
// every tenth line. The rows are kept as an import run keeps them.
#include "common/notes.h"
#include "mapping/apply_table.h"
#include "mapping/connection_table.h"
#include "statement/statement_table.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

using namespace jpkwb;

namespace {

QStringList MakeLines(int count) {
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1;%2-01-2018;%3;Przelew za fakturę FV/%1/2018;-1 %4,50;%5,25")
                     .arg(i + 1)
                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                     .arg(i % 10 == 0 ? QStringLiteral("-") : QStringLiteral("Sklep \"Alfa\" nr %1").arg(i))
                     .arg(i % 1000, 3, 10, QLatin1Char('0'))
                     .arg(100000 + i);
    return lines;
}

long ResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void Run(const ConnectionTable& rowTable, const ConnectionTable& substitutions, const QStringList& lines, int count) {
    NoNotes notes;
    const LineFormat format{u';', u',', 0}; // DD-MM-RRRR
    LongestSeen longestSeen;
    QList<StatementRow> rows;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        std::optional<StatementRow> row = applyStatementLine(lines[i], format, rowTable, &substitutions,
                                                             QStringLiteral("Wyciągi"), longestSeen, notes);
        if (row)
            rows.append(std::move(*row));
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%9d lines: %7.3f s, %10.0f lines/s, %lld rows, RSS %ld MB\n", count, seconds, count / seconds,
                static_cast<long long>(rows.size()), ResidentKilobytes() / 1024);
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    ConnectionTable wb = defaultTable(TableKind::Rows);
    for (int row = 2; row <= 6; ++row)
        wb.setCell(3, row, QString::number(row));
    wb.setCell(4, 1, QStringLiteral("#(@1)"));        // NumerWiersza: the default expression
    wb.setCell(4, 3, QStringLiteral("(brak) #(@4)")); // NazwaPodmiotu: the condition's DEF value
    wb.setCell(5, 3, QStringLiteral("@IF(3|-|DEF)"));

    const QStringList lines = MakeLines(n);
    const ConnectionTable substitutions = defaultTable(TableKind::Substitutions);
    std::printf("applyStatementLine: six columns, one condition, one default expression\n");
    for (int part : {n / 4, n / 2, n})
        Run(wb, substitutions, lines, part);
    return 0;
}

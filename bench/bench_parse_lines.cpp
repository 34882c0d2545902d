// Splits and reads N lines of six fields (default 1,000,000) and prints lines per second for N/4,
// N/2 and N, so that a non-linear cost shows as a falling rate.
#include "common/error.h"
#include "text/line_parser.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

using namespace jpkwb;

namespace {

// Each line has six fields: a quoted text whose inner quotes are doubled, and an amount with a
// space before its last three digits. For i = 0 it reads 1;01-01-2018;"Sklep ""Alfa"" nr
// 1";Przelew za fakturę FV/1/2018;-1 000,50;100000,25.
QStringList MakeLines(int count) {
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1;%2-01-2018;\"Sklep \"\"Alfa\"\" nr %1\";Przelew za fakturę FV/%1/2018;-1 %3,50;%4,25")
                     .arg(i + 1)
                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                     .arg(i % 1000, 3, 10, QLatin1Char('0'))
                     .arg(100000 + i);
    return lines;
}

// Only the first count lines of the list built once in main are parsed, so the three runs share
// the same input and time parsing alone.
double Run(const QStringList& lines, int count) {
    QElapsedTimer timer;
    timer.start();
    double checksum = 0;
    for (int i = 0; i < count; ++i) {
        // Fields are read by number from 1, with ';' between fields and ',' matching the decimal
        // comma in the generated amounts.
        const LineParser p(lines[i], LineFormat{u';', u',', 0}, true);
        checksum += p.integer(1, 0);
        checksum += p.date(2, 0);
        checksum += p.text(3, QString()).size() + p.text(4, QString()).size();
        checksum += p.amount(5, 0) + p.amount(6, 0);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The checksum is printed so every read result is used, and equal counts give the same figure.
    std::printf("%9d lines: %7.3f s, %10.0f lines/s (checksum %.0f)\n", count, seconds, count / seconds, checksum);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QStringList lines = MakeLines(n);
    std::printf("LineParser: split and read six fields per line\n");
    for (int part : {n / 4, n / 2, n})
        Run(lines, part);
    return 0;
}

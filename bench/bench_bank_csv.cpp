// Imports N operations (default 1,000,000) twice and prints operations per second for each: a text
// file in the program's own block layout through tables set by the user, and a bank's CSV export
// (mBank "Lista operacji", newest first) on a fresh start, through the preset that recognises it.
#include "app/actions.h"
#include "app/workspace.h"
#include "common/file_io.h"
#include "common/recording_ui.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace jpkwb;

namespace {

// Builds the own block layout: one line per operation between the [Wyciagi_Start] and
// [Wyciagi_Koniec] markers, with six fields separated by ';' in the order number, date,
// counterparty, description, amount and balance. The month steps every 28 operations: i = 30 gives
// (30 / 28) % 12 = 1, which is month 02, and day 1 + 30 % 28 = 3, so the date is 2024-02-03.
QByteArray OwnLayout(int count) {
    QByteArray text = "[Wyciagi_Start]\r\n";
    text.reserve(count * 80);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1;2024-%2-%3;Sklep \"Alfa\" nr %1;Przelew za fakturę FV/%1/2024;-%4,50;%5,25\r\n")
                    .arg(i + 1)
                    .arg(1 + (i / 28) % 12, 2, 10, QLatin1Char('0'))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i % 1000)
                    .arg(100000 + i)
                    .toUtf8();
    text += "[Wyciagi_Koniec]\r\n";
    return text;
}

// Builds the bank export. Its heading lines come before the column titles, and after them the
// operations are written from the newest (i = count) down to the oldest.
QByteArray BankExport(int count) {
    QByteArray text = "mBank S.A. Bankowość Przedsiębiorstw;\r\n;\r\nLista operacji;\r\n;\r\n#Za okres:;\r\n"
                      "01.01.2024;31.12.2024;\r\n;\r\n"
                      "#Data operacji;#Opis operacji;#Rachunek;#Kategoria;#Kwota;#Saldo po operacji;\r\n";
    text.reserve(count * 110);
    for (int i = count; i > 0; --i) { // newest first: the day of operation i grows with i
        // Spreads 336 days (12 months of 28 days) over the operations, with the product taken in
        // 64 bits. For count = 1000 and i = 1000, day = 999 * 336 / 1000 = 335, which gives month
        // 12 and day 24. For i = 1, day = 0, which gives 2024-01-01.
        const qint64 day = qint64(i - 1) * 336 / count;
        text += QStringLiteral("2024-%1-%2;\"PRZELEW  SKLEP ALFA NR %3  FV/%3/2024\";\"mBiznes 1140 ... 1002\";"
                               "\"Wydatki\";-%4,50 PLN;%5,25 PLN;\r\n")
                    .arg(1 + day / 28, 2, 10, QLatin1Char('0'))
                    .arg(1 + day % 28, 2, 10, QLatin1Char('0'))
                    .arg(i)
                    .arg(i % 1000)
                    .arg(100000 + i)
                    .toUtf8();
    }
    return text;
}

// The rate is the number of rows the import kept, divided by the seconds.
void Report(const char* what, int rows, double seconds) {
    std::printf("%-44s %9d operations: %7.3f s, %10.0f operations/s\n", what, rows, seconds, rows / seconds);
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("wlasny.txt"));
    const QString bank = dir.filePath(QStringLiteral("mbank.csv"));
    // Both files are written before any timer starts, so the time to build them is not counted.
    WriteFileAtomically(own, OwnLayout(n));
    WriteFileAtomically(bank, BankExport(n));

    {
        Workspace ws;
        RecordingUi ui;
        // The separator and the date layout are chosen by item index. The header is not taken from
        // the imported file. Rows 1 to 6 of column 3 of the row table name fields 1 to 6, one for
        // each of the six fields of a line.
        ws.settings().setItemIndex(Setting::FieldSeparator, 2);
        ws.settings().setItemIndex(Setting::DateLayout, 1);
        ws.settings().setChecked(Setting::HeaderFromCommonFile, false);
        for (int row = 1; row <= 6; ++row)
            ws.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
        QElapsedTimer timer;
        timer.start();
        // Only the import is timed, not the setup of the workspace.
        importCommonFile(ws, ui, own);
        Report("text import, the user's tables:", ws.statementRows().rowCount(), timer.nsecsElapsed() / 1e9);
    }
    {
        // A new workspace with untouched settings, so that the CSV has to go through the preset's
        // recognition.
        Workspace ws;
        RecordingUi ui;
        QElapsedTimer timer;
        timer.start();
        importCommonFile(ws, ui, bank);
        Report("bank CSV through recognition (mBank):", ws.statementRows().rowCount(), timer.nsecsElapsed() / 1e9);
        // Prints the first message the import recorded, to show what it reported.
        if (!ui.texts().isEmpty())
            std::printf("  %s\n", qPrintable(ui.texts().first()));
    }
    return 0;
}

// Every character and every amount of an import reaches the JPK file as the file wrote it, or
// convert names the loss, exits 1 and writes only with --accept-loss.
#include "mapping/connection_table.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_run.h"
#include "client_scripts.h"
#include "six_field_table.h"

#include <gtest/gtest.h>

namespace {

using jpktest::CliRun;
using jpktest::RunCli;

using CliExactData = SixFieldTable;

// Reads the file convert wrote; a file that cannot be opened, as when convert wrote nothing, gives
// an empty array, so the contains checks below fail instead of the test stopping.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kFirstRow = "1;2024-03-04;Sklep;Zakupy;-10,50;89,50\n";

} // namespace

// Rows that hold what a reading might change: each reaches the file exactly.
TEST_F(CliExactData, TextsAndAmountsReachTheFileAsWritten) {
    // 8 characters of "Faktura ", 240 of x and 8 of " FV/1/24" make 256, all ASCII so bytes and
    // characters agree; 256 is the length that the loss case past 256 characters exceeds.
    const QByteArray title = "Faktura " + QByteArray(240, 'x') + " FV/1/24"; // 256 characters
    // Guards the count, so the case tests a title exactly at the limit and not one short of it.
    ASSERT_EQ(QString::fromUtf8(title).size(), 256);
    struct Case {
        const char* name;
        QByteArray row;              // the second row of the import
        QList<QByteArray> inTheFile; // pieces the JPK file holds
    } cases[] = {
        {"grouped amounts",
         "2;2024-03-05;Firma;Wpłata;-1 234 567,89;-1 234 478,39\n",
         {"<KwotaOperacji>-1234567.89</KwotaOperacji>", "<SaldoOperacji>-1234478.39</SaldoOperacji>",
          "<SumaObciazen>1234578.39</SumaObciazen>"}},
        {"the largest amount of the file format, past what a double holds to the grosz",
         "2;2024-03-05;Firma;Wpłata;9 999 999 999 999 999,99;9999999999999999,97\n",
         {"<KwotaOperacji>9999999999999999.99</KwotaOperacji>", "<SaldoOperacji>9999999999999999.97</SaldoOperacji>",
          "<SumaUznan>9999999999999999.99</SumaUznan>"}},
        {"a currency code after the amount",
         "2;2024-03-05;Firma;Wpłata;12,5 PLN;102,00\n",
         {"<KwotaOperacji>12.50</KwotaOperacji>"}},
        {"a title of 256 characters",
         "2;2024-03-05;Firma;" + title + ";1,00;90,50\n",
         {"<OpisOperacji>" + title + "</OpisOperacji>"}},
        {"a name in other scripts",
         "2;2024-03-05;Hurtownia Ωμέγα Привет Øresund Straße 🚚;Wpłata;1,00;90,50\n",
         {"<NazwaPodmiotu>Hurtownia Ωμέγα Привет Øresund Straße 🚚</NazwaPodmiotu>"}},
    };
    // A loss would turn the exit status to 1, so exit 0 with an empty loss list shows each second
    // row was read as written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input =
            write(QStringLiteral("wiersze.txt"), "[Wyciagi_Start]\n" + kFirstRow + c.row + "[Wyciagi_Koniec]\n");
        // Removed before each run, so a convert that writes nothing cannot pass by leaving the
        // previous case's file to be read.
        QFile::remove(output);
        // settings() supplies the six-field table's settings; the import path comes last, after
        // them.
        const CliRun run = RunCli(QStringList{"convert", "--json", "-o", output} + settings() + QStringList{input});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(lossTexts(run.json()), QStringList());
        const QByteArray written = ReadAll(output);
        for (const QByteArray& piece : c.inTheFile)
            EXPECT_TRUE(written.contains(piece)) << piece.toStdString();
    }
}

// Each text that a reading would change: convert refuses with the loss naming the file, the line and
// the text; with --accept-loss the file is written without the amount (or with the cut title).
TEST_F(CliExactData, WhatDoesNotReadAsWrittenIsALoss) {
    // 300 characters, 44 past the limit of 256, which the loss text reports as length 300; with
    // --accept-loss the file holds a cut title, so the whole run of 300 must be absent.
    const QByteArray longTitle = QByteArray(300, 'y');
    struct Case {
        const char* name;
        QByteArray row;
        QString loss;            // after "Plik <file>, wiersz 3: "
        // Empty means nothing to look for: the cut-short row has no text a misreading would write.
        QByteArray notInTheFile; // what a reading that changes the text would have written
    } cases[] = {
        {"the other decimal sign", "2;2024-03-05;Zakład;Opłata;-386.40;50,00\n",
         QString::fromUtf8("kwota \"-386.40\" w kolumnie KwotaOperacji nie jest liczbą (inny znak dziesiętny niż "
                           "ustalony); pole pozostawiono puste"),
         "<KwotaOperacji>-38640.00"},
        {"points between thousands", "2;2024-03-05;Zakład;Opłata;-12.450.00;50,00\n",
         QString::fromUtf8("kwota \"-12.450.00\" w kolumnie KwotaOperacji nie jest liczbą (inny znak dziesiętny niż "
                           "ustalony); pole pozostawiono puste"),
         "<KwotaOperacji>-1245000.00"},
        {"brackets", "2;2024-03-05;Zakład;Opłata;(386,40);50,00\n",
         QString::fromUtf8("kwota \"(386,40)\" w kolumnie KwotaOperacji nie jest liczbą (kwota w nawiasach); pole "
                           "pozostawiono puste"),
         "<KwotaOperacji>386.40"},
        {"a letter in the amount", "2;2024-03-05;Zakład;Opłata;-38x6,40;50,00\n",
         QString::fromUtf8("kwota \"-38x6,40\" w kolumnie KwotaOperacji nie jest liczbą (znaki inne niż cyfry); pole "
                           "pozostawiono puste"),
         "<KwotaOperacji>-386.40"},
        {"a letter in the balance", "2;2024-03-05;Zakład;Opłata;-1,00;35 4x3,60\n",
         QString::fromUtf8("kwota \"35 4x3,60\" w kolumnie SaldoOperacji nie jest liczbą (błędne grupy tysięcy); pole "
                           "pozostawiono puste"),
         "<SaldoOperacji>3543.60"},
        {"a row cut short", "2;2024-03-01;Zaklad\n",
         QString::fromUtf8("wiersz ma 3 pola, a tabela połączeń czyta pole 4 (OpisOperacji)"), QByteArray()},
        {"a title past 256 characters", "2;2024-03-05;Firma;" + longTitle + ";1,00;90,50\n",
         QString::fromUtf8("Do pola OpisOperacji[256] wczytywana wartość ma długość 300 !"), longTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input =
            write(QStringLiteral("straty.txt"), "[Wyciagi_Start]\n" + kFirstRow + c.row + "[Wyciagi_Koniec]\n");
        const QString loss = QStringLiteral("Plik %1, wiersz 3: ").arg(input) + c.loss;
        QFile::remove(output);
        // The output was removed just above, so the existence check below tells whether this
        // refused run wrote anything.
        const CliRun refused = RunCli(QStringList{"convert", "--json", "-o", output} + settings() + QStringList{input});
        EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        const QJsonObject json = refused.json();
        EXPECT_EQ(lossTexts(json), QStringList{loss});
        // Besides its text, each loss carries the file and the line as their own members; exactly
        // one loss is expected for the one bad row.
        const QJsonArray losses = json["losses"].toArray();
        ASSERT_EQ(losses.size(), 1);
        EXPECT_EQ(losses[0]["file"], QJsonValue(input));
        EXPECT_EQ(losses[0]["line"], QJsonValue(3));

        const CliRun accepted =
            RunCli(QStringList{"convert", "--json", "--accept-loss", "-o", output} + settings() + QStringList{input});
        EXPECT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
        // Accepting keeps the loss in the report while the exit status turns 0.
        EXPECT_EQ(lossTexts(accepted.json()), QStringList{loss});
        const QByteArray written = ReadAll(output);
        EXPECT_FALSE(written.isEmpty());
        // For the amounts this is what a misreading would make of the text, e.g. "-386.40" with
        // the point taken as a thousands sign gives -38640.00, which must not appear.
        if (!c.notInTheFile.isEmpty()) {
            EXPECT_FALSE(written.contains(c.notInTheFile));
        }
    }
}

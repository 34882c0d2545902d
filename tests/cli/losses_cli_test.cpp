// Data that was not read as written (a loss) never ends in a JPK file with exit status 0: convert
// refuses to write it unless --accept-loss, and every command lists the losses in its JSON.
#include "test_paths.h"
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
using jpktest::Quoted;
using jpktest::RunCli;

const QByteArray kRow1 = "1;2024-03-04;Sklep;Zakupy;-10,50;89,50\n";
const QByteArray kRow2 = "2;2024-03-05;Firma;Wpłata;100,00;189,50\n";

// The convert tests' table and settings, and a client program of the test's own.
class CliLosses : public SixFieldTable {
protected:
    // The actions of the client program `name` that runs `body` (it writes to "$f"), and its
    // settings. The exchange file is the program's to write: it removes the one of a run before.
    QStringList clientApp(const char* name, const QByteArray& body) const {
        const QString exchange = dir.filePath(QStringLiteral("wymiana.txt"));
        const QString program = jpktest::WriteScript(dir.filePath(QString::fromLatin1(name)),
                                                     "f=" + Quoted(exchange) + "\nrm -f \"$f\"\n" + body);
        return {
            "--set", "fn_Imp_Aplikacja_FileName=" + program, "--set",       "fn_Imp_PlikWymiany_FileName=" + exchange,
            "--set", "chb_Imp_Application_Checked=TRUE",     "--client-app"};
    }
};

} // namespace

// Each lossy input: convert exits 1 and writes nothing; with --accept-loss it writes and lists the
// losses, in the JSON and on standard error.
TEST_F(CliLosses, ConvertWritesLossyDataOnlyWhenAccepted) {
    const QString wholeRows =
        QStringLiteral("[Wyciagi_Start]\n") + QString::fromUtf8(kRow1 + kRow2) + QStringLiteral("[Wyciagi_Koniec]\n");
    const QString nul = write("nul.txt", "[Wyciagi_Start]\n" + kRow1 + "2;2024-03-05;Fir" + QByteArray(1, '\0') +
                                             "ma;Wpłata;100,00;189,50\n[Wyciagi_Koniec]\n");
    const QString cut = write("cut.txt", "[Wyciagi_Start]\n" + kRow1 + "2;2024-03-05;Firma;Wp");
    const QString amount = write("amount.txt", "[Wyciagi_Start]\n" + kRow1 +
                                                   "2;2024-03-05;Firma;Wpłata;sto złotych;189,50\n[Wyciagi_Koniec]\n");
    const QString jpk = QStringLiteral(JPKWB_TEST_DATA "/validation/jpk_wb_amount_with_comma.xml");
    const QByteArray writes = "printf '%s' '" + wholeRows.toUtf8() + "' > \"$f\"\n";
    struct Case {
        const char* name;
        QStringList actions;
        QStringList losses; // their texts, in order
        int linesOfFirst;   // the line of the first loss
    } cases[] = {
        {"a character 0",
         {nul},
         {QString::fromUtf8("Plik %1 zawiera znak o kodzie 0 w wierszu 3: dalsza część pliku nie została wczytana")
              .arg(nul),
          QString::fromUtf8(
              "Plik %1: blok Wyciągi rozpoczęty w wierszu 1 nie ma znacznika końca [Wyciagi_Koniec]; plik "
              "mógł zostać ucięty")
              .arg(nul),
          QString::fromUtf8("Plik %1: ostatni wiersz (3) nie kończy się znakiem końca wiersza; mógł zostać ucięty w "
                            "połowie")
              .arg(nul),
          QString::fromUtf8("Plik %1, wiersz 3: wiersz ma 3 pola, a tabela połączeń czyta pole 4 (OpisOperacji)")
              .arg(nul)},
         3},
        {"a file cut in a row",
         {cut},
         {QString::fromUtf8(
              "Plik %1: blok Wyciągi rozpoczęty w wierszu 1 nie ma znacznika końca [Wyciagi_Koniec]; plik "
              "mógł zostać ucięty")
              .arg(cut),
          QString::fromUtf8("Plik %1: ostatni wiersz (3) nie kończy się znakiem końca wiersza; mógł zostać ucięty w "
                            "połowie")
              .arg(cut),
          QString::fromUtf8("Plik %1, wiersz 3: wiersz ma 4 pola, a tabela połączeń czyta pole 5 (KwotaOperacji)")
              .arg(cut)},
         1},
        {"an amount that does not read",
         {amount},
         {QString::fromUtf8("Plik %1, wiersz 3: kwota \"sto złotych\" w kolumnie KwotaOperacji nie jest liczbą "
                            "(znaki inne niż cyfry); pole pozostawiono puste")
              .arg(amount)},
         3},
        {"a JPK file with an amount that does not read",
         {"--jpk", jpk},
         {QString::fromUtf8("Wiersz 2 wyciągu: tekst '100,00' elementu <KwotaOperacji> nie jest kwotą, wczytano 0")},
         49},
        {"a client program that ends with code 7",
         clientApp("kod7.sh", writes + "exit 7\n"),
         {QString::fromUtf8("Aplikacja zakończyła się kodem 7")},
         0},
        {"a client program killed while it writes",
         clientApp("przerwany.sh", "printf '[Wyciagi_Start]\\n1;2024-03-04;Skl' > \"$f\"\nkill -9 $$\n"),
         {QString::fromUtf8("Aplikacja została przerwana sygnałem 9"),
          QStringLiteral("Plik %1: blok Wyciągi rozpoczęty w wierszu 1 nie ma znacznika końca [Wyciagi_Koniec]; plik "
                         "mógł zostać ucięty")
              .arg(dir.filePath(QStringLiteral("wymiana.txt"))),
          QString::fromUtf8("Plik %1: ostatni wiersz (2) nie kończy się znakiem końca wiersza; mógł zostać ucięty w "
                            "połowie")
              .arg(dir.filePath(QStringLiteral("wymiana.txt"))),
          QString::fromUtf8("Plik %1, wiersz 2: wiersz ma 3 pola, a tabela połączeń czyta pole 4 (OpisOperacji)")
              .arg(dir.filePath(QStringLiteral("wymiana.txt")))},
         0},
        {"a client program that outlasts --client-timeout",
         clientApp("dlugi.sh", writes + "exec sleep 5\n") + QStringList{"--client-timeout", "1"},
         {QString::fromUtf8("Przestano czekać na aplikację, która jeszcze działa: jej plik wymiany może być niepełny")},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        const CliRun refused = RunCli(QStringList{"convert", "--json", "-o", output} + settings() + c.actions);
        EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        const QJsonObject json = refused.json();
        EXPECT_EQ(lossTexts(json), c.losses);
        EXPECT_EQ(json["output"], QJsonValue(QJsonValue::Null));
        if (!json["losses"].toArray().isEmpty()) {
            EXPECT_EQ(json["losses"][0]["line"].toInt(), c.linesOfFirst);
        }
        const QString listed = QStringLiteral("- ") + c.losses.join(QStringLiteral("\n- "));
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8("Nie zapisano pliku JPK: część danych nie została wczytana "
                                                           "tak, jak zapisano ją w pliku:\n") +
                                         listed + QStringLiteral("\nAby zapisać plik mimo to, podaj --accept-loss.")))
            << refused.err.toStdString();

        QFile::remove(output);
        const CliRun accepted =
            RunCli(QStringList{"convert", "--json", "--accept-loss", "-o", output} + settings() + c.actions);
        EXPECT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(output));
        EXPECT_EQ(lossTexts(accepted.json()), c.losses);
        EXPECT_EQ(accepted.json()["output"], QJsonValue(output));
        EXPECT_TRUE(accepted.err.contains(QString::fromUtf8("Plik JPK zostanie zapisany mimo strat danych "
                                                            "(--accept-loss):\n") +
                                          listed))
            << accepted.err.toStdString();
    }
}

// preview and load show the losses with the file and the line; data without losses has none.
TEST_F(CliLosses, PreviewAndLoadListTheLosses) {
    const QString whole = write("whole.txt", "[Wyciagi_Start]\n" + kRow1 + "[Wyciagi_Koniec]\n");
    const QString cut = write("cut.txt", "[Wyciagi_Start]\n" + kRow1 + kRow2);

    CliRun run = RunCli(QStringList{"preview", "--json"} + settings() + QStringList{whole});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.json()["losses"], QJsonValue(QJsonArray()));

    run = RunCli(QStringList{"preview", "--json"} + settings() + QStringList{cut});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString(); // told, as warnings
    const QJsonArray losses = run.json()["losses"].toArray();
    ASSERT_EQ(losses.size(), 1);
    EXPECT_EQ(losses[0]["file"], QJsonValue(cut));
    EXPECT_EQ(losses[0]["line"], QJsonValue(1));
    EXPECT_TRUE(run.err.contains(losses[0]["text"].toString())) << run.err.toStdString();

    const QString jpk = QStringLiteral(JPKWB_TEST_DATA "/validation/jpk_wb_amount_with_comma.xml");
    run = RunCli({"load", jpk, "--json", "--no-config"});
    const QJsonArray loaded = run.json()["losses"].toArray();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0]["file"], QJsonValue(jpk));
    EXPECT_EQ(loaded[0]["line"], QJsonValue(49));
}

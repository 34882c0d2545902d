// Data that was not read as written (a loss) never ends in a JPK file with exit status 0: convert
// refuses to write it unless --accept-loss, and every command lists the losses in its JSON.
#include "test_paths.h"
#include "mapping/connection_table.h"

#include <QDir>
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

// Six fields separated by ';' with a decimal comma; the last field of kRow2, 189,50, is that of
// kRow1, 89,50, plus kRow2's amount 100,00. kRow2 holds the non-ASCII 'ł', so its bytes are UTF-8.
const QByteArray kRow1 = "1;2024-03-04;Sklep;Zakupy;-10,50;89,50\n";
const QByteArray kRow2 = "2;2024-03-05;Firma;Wpłata;100,00;189,50\n";

// The convert tests' table and settings, and a client program of the test's own.
class CliLosses : public SixFieldTable {
protected:
    // The actions of the client program `name` that runs `body` (it writes to "$f"), and its
    // settings. The exchange file is the program's to write: it removes the one of a run before.
    QStringList clientApp(const char* name, const QByteArray& body) const {
        // Every clientApp call uses this same path, and the "killed" case below expects it in its
        // messages. That is why each script starts with rm -f: a file left by an earlier case's
        // program is never read as this program's output.
        const QString exchange = dir.filePath(QStringLiteral("wymiana.txt"));
        // The script sets f to the quoted exchange path, deletes that file, then runs body, so
        // body writes to "$f".
        const QString program = jpktest::WriteScript(dir.filePath(QString::fromLatin1(name)),
                                                     "f=" + Quoted(exchange) + "\nrm -f \"$f\"\n" + body);
        // Three --set pairs give the program path, the exchange path and
        // chb_Imp_Application_Checked=TRUE. --client-app comes last, and a case may append more
        // options after it, as the timeout case does.
        return {
            "--set", "fn_Imp_Aplikacja_FileName=" + program, "--set",       "fn_Imp_PlikWymiany_FileName=" + exchange,
            "--set", "chb_Imp_Application_Checked=TRUE",     "--client-app"};
    }
};

} // namespace

// Each lossy input: convert exits 1 and writes nothing; with --accept-loss it writes and lists the
// losses, in the JSON and on standard error.
TEST_F(CliLosses, ConvertWritesLossyDataOnlyWhenAccepted) {
    // Both rows inside the start and end markers. It is used only inside `writes`, where it is
    // pasted between single quotes; this works because the rows hold no single quote.
    const QString wholeRows =
        QStringLiteral("[Wyciagi_Start]\n") + QString::fromUtf8(kRow1 + kRow2) + QStringLiteral("[Wyciagi_Koniec]\n");
    const QString nul = write("nul.txt", "[Wyciagi_Start]\n" + kRow1 + "2;2024-03-05;Fir" + QByteArray(1, '\0') +
                                             "ma;Wpłata;100,00;189,50\n[Wyciagi_Koniec]\n");
    const QString cut = write("cut.txt", "[Wyciagi_Start]\n" + kRow1 + "2;2024-03-05;Firma;Wp");
    const QString amount = write("amount.txt", "[Wyciagi_Start]\n" + kRow1 +
                                                   "2;2024-03-05;Firma;Wpłata;sto złotych;189,50\n[Wyciagi_Koniec]\n");
    const QString jpk = QStringLiteral(JPKWB_TEST_DATA "/validation/jpk_wb_amount_with_comma.xml");
    // A shell line that writes both whole rows to the exchange file, so a client program's rows
    // are complete and only its exit matters.
    const QByteArray writes = "printf '%s' '" + wholeRows.toUtf8() + "' > \"$f\"\n";
    // One lossy input, with the exact loss texts convert must report in the order they are
    // reported.
    struct Case {
        const char* name;
        QStringList actions;
        QStringList losses; // their texts, in order
        // The client program cases use 0: their first loss concerns the program's run, not a line
        // of a file.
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
        // The accepted run of the previous case leaves a file here. Without this removal, the
        // check that a refused run writes nothing could not fail.
        QFile::remove(output);
        // settings() and output come from the SixFieldTable fixture. c.actions is appended last.
        const CliRun refused = RunCli(QStringList{"convert", "--json", "-o", output} + settings() + c.actions);
        EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        const QJsonObject json = refused.json();
        EXPECT_EQ(lossTexts(json), c.losses);
        // A refused run reports no output path at all, as JSON null, not an empty string.
        EXPECT_EQ(json["output"], QJsonValue(QJsonValue::Null));
        // The loss count is already checked through the texts on the line before; this guard only
        // keeps the first-loss line check to runs that listed a loss.
        if (!json["losses"].toArray().isEmpty()) {
            EXPECT_EQ(json["losses"][0]["line"].toInt(), c.linesOfFirst);
        }
        // Each loss becomes a "- " item on its own line, e.g. losses A and B give "- A\n- B".
        const QString listed = QStringLiteral("- ") + c.losses.join(QStringLiteral("\n- "));
        // The heading, the list and the --accept-loss hint must appear as one unbroken block in
        // this order.
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8("Nie zapisano pliku JPK: część danych nie została wczytana "
                                                           "tak, jak zapisano ją w pliku:\n") +
                                         listed + QStringLiteral("\nAby zapisać plik mimo to, podaj --accept-loss.")))
            << refused.err.toStdString();

        // Removed again, so the existence check below proves the accepted run wrote the file, even
        // if the refused run wrote one despite the failed expectation.
        QFile::remove(output);
        const CliRun accepted =
            RunCli(QStringList{"convert", "--json", "--accept-loss", "-o", output} + settings() + c.actions);
        // Accepting changes only the exit status and the writing: the same losses must be
        // reported, both in the JSON and on standard error.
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
    // A complete block: this file must give an empty losses array, not a missing one.
    const QString whole = write("whole.txt", "[Wyciagi_Start]\n" + kRow1 + "[Wyciagi_Koniec]\n");
    const QString cut = write("cut.txt", "[Wyciagi_Start]\n" + kRow1 + kRow2);

    CliRun run = RunCli(QStringList{"preview", "--json"} + settings() + QStringList{whole});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.json()["losses"], QJsonValue(QJsonArray()));

    run = RunCli(QStringList{"preview", "--json"} + settings() + QStringList{cut});
    // preview writes nothing, so a loss does not change its exit status.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString(); // told, as warnings
    const QJsonArray losses = run.json()["losses"].toArray();
    ASSERT_EQ(losses.size(), 1);
    EXPECT_EQ(losses[0]["file"], QJsonValue(cut));
    EXPECT_EQ(losses[0]["line"], QJsonValue(1));
    EXPECT_TRUE(run.err.contains(losses[0]["text"].toString())) << run.err.toStdString();

    const QString jpk = QStringLiteral(JPKWB_TEST_DATA "/validation/jpk_wb_amount_with_comma.xml");
    // load runs with --no-config, so the loss comes from the XML file alone and not from any
    // settings.
    run = RunCli({"load", jpk, "--json", "--no-config"});
    const QJsonArray loaded = run.json()["losses"].toArray();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0]["file"], QJsonValue(jpk));
    EXPECT_EQ(loaded[0]["line"], QJsonValue(49));
}

namespace {

// One statement of March 2024, opening 10,00 and closing 15,00 after one credit of 5,00.
const QByteArray kStatement =
    ":20:WB/2024/3\r\n:25:/PL61109010140000071219812874\r\n:28C:3/1\r\n:60F:C240229PLN10,00\r\n"
    ":61:2403050305C5,00NTRFNONREF\r\n:86:051~00PRZELEW~20Faktura 3/2024~32Hurtownia\r\n"
    ":62F:C240331PLN15,00\r\n-\r\n";

// A header line in the default header table's order (DataOd ... Poczta), PelnaNazwa as given.
QByteArray HeaderLine(const QByteArray& fullName) {
    // Twenty ';'-separated fields with fullName as the ninth. The 10,00 and 15,00 match
    // kStatement's opening and closing balances.
    return "2024-03-01;2024-03-31;PL61109010140000071219812874;10,00;15,00;PLN;2412;9542751368;" + fullName +
           ";243567891;PL;śląskie;Gliwice;Gliwice;ul. Zwycięstwa;27;4;Gliwice;44-100;Gliwice\n";
}

} // namespace

// Each way data reaches convert with a loss it did not have before: a header's loss that a later
// import of the rows keeps, a date that does not read, files of a folder or a glob that are not
// read. Refused, convert exits 1 naming every loss and leaves the file there byte for byte, --yes
// or not; with --accept-loss it replaces the file. A header read again without a loss lets the
// data through.
TEST_F(CliLosses, LossesOfEveryPathKeepTheTargetUntilAccepted) {
    // Extra --set options prepended to the two header-file cases.
    const QStringList headerFile = {"--set", "rb_nag_OsobnyPlik_Checked=TRUE", "--set", "rb_nag_wiersz_Checked=TRUE"};
    const QString nulHeader =
        write("naglowek_nul.txt", HeaderLine(QByteArray("Przedsiębiorstwo Hand") + '\0' + "lowe"));
    const QString header = write("naglowek.txt", HeaderLine("Przedsiębiorstwo Handlowe"));
    const QString bank = write("wyciag.sta", kStatement);
    const QString badDate =
        write("data.txt", "[Wyciagi_Start]\n" + kRow1 + "2;2024-13-45;Firma;Wpłata;100,00;189,50\n" +
                              "3;2024-03-06;Sklep;Zakupy;-9,50;180,00\n[Wyciagi_Koniec]\n");

    // A folder of one statement and every kind of file that is not read.
    const QString folder = dir.filePath(QStringLiteral("wyciagi"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto inFolder = [&](const char* name) { return folder + u'/' + QLatin1String(name); };
    write("wyciagi/dobry.sta", kStatement);
    write("wyciagi/pusty.sta", QByteArray());
    write("wyciagi/czytaj.txt", "To nie jest wyciąg.\n");
    // Filler lines are added until the size is strictly over 64 * 1024 bytes (<= keeps the loop
    // going at exactly 65536). This puts the statement past the first 64 KB.
    QByteArray late;
    while (late.size() <= 64 * 1024)
        late += "Eksport wyciągów z systemu bankowego, strona nagłówka\r\n";
    write("wyciagi/naglowek_banku.sta", late + kStatement);
    // kStatement is plain ASCII, so following each byte with 0 gives its UTF-16 little-endian form
    // without a byte order mark.
    QByteArray utf16;
    for (const char c : kStatement)
        utf16 += QByteArray(1, c) + '\0';
    write("wyciagi/utf16.sta", utf16);
    // nie_ma.sta is never created, so zerwany.sta is a link to nothing.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nie_ma.sta")), inFolder("zerwany.sta")));
    const QString kLate = QString::fromUtf8("wyciąg zaczyna się dalej niż 64 KB od początku pliku, a format wyciągu "
                                            "rozpoznaje się po pierwszych 64 KB");
    const QString kUtf16 = QString::fromUtf8("tekst w UTF-16 bez znacznika BOM na początku, w którym nie rozpoznaje "
                                             "się wyciągu; zapisz plik w UTF-8 albo w UTF-16 ze znacznikiem BOM");
    const QString kBroken = QString::fromUtf8("dowiązanie symboliczne wskazuje nieistniejący plik");
    const auto fromFolder = [&](const char* name, const QString& why) {
        return QString::fromUtf8("Pominięto plik %1 z folderu %2: %3").arg(inFolder(name), folder, why);
    };
    // The glob matches only .sta names, so czytaj.txt appears in the folder case's losses but not
    // in the glob case's.
    const QString glob = folder + QStringLiteral("/*.sta");
    const auto fromGlob = [&](const char* name, const QString& why) {
        return QString::fromUtf8("Pominięto plik %1 pasujący do \"%2\": %3").arg(inFolder(name), glob, why);
    };

    // In both the folder and the glob case, the losses are expected sorted by file name, and
    // dobry.sta alone is read, giving one row.
    struct Case {
        const char* name;
        QStringList actions;
        // An empty list means the data arrives without loss, so the test only checks that the file
        // is written.
        QStringList losses;   // their texts, in order; none: the file is written at once
        QByteArray inTheFile; // what the file written holds
    } cases[] = {
        {"a header's loss, then a bank import that replaces the rows",
         headerFile + QStringList{"--header-file", nulHeader, "--bank-file", bank},
         {QString::fromUtf8("Plik %1 zawiera znak o kodzie 0 w wierszu 1: dalsza część pliku nie została wczytana")
              .arg(nulHeader)},
         "Przedsiębiorstwo Hand</"},
        {"a header's loss, then the header read again and a bank import",
         headerFile + QStringList{"--header-file", nulHeader, "--header-file", header, "--bank-file", bank},
         {},
         "Przedsiębiorstwo Handlowe</"},
        {"a date that does not read",
         {badDate},
         {QString::fromUtf8("Plik %1, wiersz 3: data \"2024-13-45\" w kolumnie DataOperacji nie jest datą (Błąd "
                            "określenia DATY wg(2024-13-45)); pole pozostawiono puste")
              .arg(badDate)},
         "LiczbaWierszy>3<"},
        {"a folder with files that are not read",
         {"--bank-file", folder},
         {fromFolder("czytaj.txt", QString::fromUtf8("plik nie jest wyciągiem MT940 ani camt.053")),
          fromFolder("naglowek_banku.sta", kLate), fromFolder("pusty.sta", QString::fromUtf8("plik jest pusty")),
          fromFolder("utf16.sta", kUtf16), fromFolder("zerwany.sta", kBroken)},
         "LiczbaWierszy>1<"},
        {"a glob with files that are not read",
         {"--bank-file", glob},
         {fromGlob("naglowek_banku.sta", kLate), fromGlob("pusty.sta", QString::fromUtf8("plik jest pusty")),
          fromGlob("utf16.sta", kUtf16), fromGlob("zerwany.sta", kBroken)},
         "LiczbaWierszy>1<"},
    };
    // Any bytes that differ from a JPK file; refused runs must leave exactly these.
    const QByteArray before = "poprzedni plik JPK";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the old file in place, so both the refusal and the replacement are
        // tested against an existing file.
        ASSERT_TRUE(jpktest::WriteFile(output, before));
        if (!c.losses.isEmpty()) {
            // The refusal must hold both without --yes and with it.
            for (const QStringList& yes : {QStringList(), QStringList{"--yes"}}) {
                const CliRun refused =
                    RunCli(QStringList{"convert", "--json", "-o", output} + yes + settings() + c.actions);
                EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
                EXPECT_EQ(lossTexts(refused.json()), c.losses);
                EXPECT_TRUE(refused.err.contains(QStringLiteral("- ") + c.losses.join(QStringLiteral("\n- ")) +
                                                 QString::fromUtf8("\nAby zapisać plik mimo to, podaj --accept-loss.")))
                    << refused.err.toStdString();
                QFile kept(output);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), before);
            }
        }
        // Cases with no loss are written without --accept-loss, which shows the flag is not needed
        // when nothing was lost.
        const QStringList accept = c.losses.isEmpty() ? QStringList() : QStringList{"--accept-loss"};
        // --yes is always given here, with the old file from the case start already in place.
        const CliRun written =
            RunCli(QStringList{"convert", "--json", "--yes", "-o", output} + accept + settings() + c.actions);
        EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
        EXPECT_EQ(lossTexts(written.json()), c.losses);
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Only the first 3000 bytes are printed on failure, to keep the message short.
        EXPECT_TRUE(bytes.contains(c.inTheFile)) << bytes.left(3000).toStdString();
    }
}

// A text import that could only make empty rows is an error, not data: no separator of fields, a
// stored statement table that is empty or written with tabs. convert writes no file, not even with
// --accept-loss.
TEST_F(CliLosses, ImportThatCouldOnlyMakeEmptyRowsIsAnError) {
    // Valid rows. Every failure in this test comes from the settings, not from the data.
    const QString rows = write("wiersze.txt", "[Wyciagi_Start]\n" + kRow1 + kRow2 + "[Wyciagi_Koniec]\n");
    // Writes a settings file with the window's section, separator index 2 and the given bytes as
    // the WB value.
    const auto settingsFile = [&](const char* name, const QByteArray& wb) {
        return write(QString::fromLatin1(name), "[Form_ImportJPKVAT]\r\nFormVersion=0\r\ncb_separator_ItemIndex=2\r\n"
                                                "cb_data_ItemIndex=1\r\ncb_PL_ItemIndex=1\r\nWB=" +
                                                    wb + "\r\n");
    };
    const QString emptyTable = settingsFile("pusta.ini", QByteArray());
    // One tab-separated line. Like the empty table, it must give kTableReadsNothing.
    const QString tabTable = settingsFile("tabulatory.ini", "Nazwa pola\tOpis pola\tTyp pola\t#pozycji\twartość "
                                                            "domyślna\twarunek IF\tNumerWiersza\tNumer "
                                                            "wiersza\tInteger\t1\t\t");
    const QString kTableReadsNothing = QString::fromUtf8(
        "Błąd imporu danych:Tabela połączeń Wyciągów nie wskazuje żadnego pola pliku (kolumna #pozycji jest pusta, "
        "nie ma wartości domyślnych ani warunków); import dałby puste dane. Uzupełnij tabelę albo wczytaj ją z pliku "
        ".ccv");
    struct Case {
        const char* name;
        QStringList args;
        QString error;
    } cases[] = {
        {"no separator of fields", settings() + QStringList{"--set", "cb_separator_ItemIndex=-1"},
         QString::fromUtf8("Błąd imporu danych:Nie wybrano separatora pola („Separator pola :” na karcie „Ustawienia "
                           "pliku importu”, cb_separator): wierszy pliku nie da się podzielić na pola")},
        {"an empty stored table", {"-c", emptyTable}, kTableReadsNothing},
        {"a stored table written with tabs", {"-c", tabTable}, kTableReadsNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        // --accept-loss and --yes are both given to show that neither lets an import through when
        // it could only make empty rows.
        const CliRun run = RunCli(QStringList{"convert", "--json", "--accept-loss", "--yes", "-o", output} + c.args +
                                  QStringList{rows});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
        // The JSON still comes out on failure, with no rows in it.
        EXPECT_EQ(run.json()["rows"].toArray().size(), 0);
    }
}

// jpkwb-cli wizard: a CSV of a layout no settings knew becomes a settings file that convert and
// preview use like any other; corrections by --column; what it refuses. Also the readable table
// form for --table and item texts for --set.
#include "cli_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpktest;

namespace {

// Builds expected texts from UTF-8 source literals, so Polish letters compare equal to the CLI's
// decoded output.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Writes the bytes unchanged, so each test sets the exact encoding the CLI must read. The QFile
// closes when this function returns, which puts the bytes on disk before the path reaches RunCli.
// A failed open only records a failure, and the path is returned anyway.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A bank's export of a layout none of the presets has: Windows-1250, notes before the titles,
// credits and debits in two columns, a counterparty under a title the wizard does not know.
QByteArray unknownExport() {
    // Encoded to Windows-1250, so the wizard has to find the encoding itself. The notes line makes
    // the titles the second row, and the quoted "Czynsz; marzec" holds the field separator inside
    // one field. Amounts such as "1 200,00" carry a space and a decimal comma. The closing "Razem"
    // line has no date and is not among the two rows expected below.
    return QStringEncoder("windows-1250")
        .encode(utf8("Zestawienie operacji;;;;;;\n"
                     "Data;Strona;Opis;Uznania;Obciążenia;Saldo;Kategoria\n"
                     "05.03.2024;Firma X sp. z o.o.;Zapłata FV 1/03;1 200,00;;5 200,00;Sprzedaż\n"
                     "06.03.2024;Zarządca Y;\"Czynsz; marzec\";;300,00;4 900,00;Lokal\n"
                     "Razem;;;1 200,00;300,00;;\n"));
}

// One expected imported row. The amount is signed, so a value from the debit column is given as
// negative.
struct Row {
    const char* date;
    const char* name;
    const char* title;
    double amount;
    double balance;
};

// Compares each row by its JSON key. The ASSERT on the count returns only from this helper, not
// from the calling test. SCOPED_TRACE(k) names the zero-based row in any failure below.
void expectRows(const QJsonArray& rows, const std::vector<Row>& expected) {
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const QJsonObject row = rows[qsizetype(k)].toObject();
        EXPECT_EQ(row.value("DataOperacji").toString(), utf8(expected[k].date));
        EXPECT_EQ(row.value("NazwaPodmiotu").toString(), utf8(expected[k].name));
        EXPECT_EQ(row.value("OpisOperacji").toString(), utf8(expected[k].title));
        EXPECT_DOUBLE_EQ(row.value("KwotaOperacji").toDouble(), expected[k].amount);
        EXPECT_DOUBLE_EQ(row.value("SaldoOperacji").toDouble(), expected[k].balance);
    }
}

} // namespace

TEST(CliWizard, SettingsOfAnUnknownLayoutImportIt) {
    QTemporaryDir dir;
    const QString csv = writeFile(dir, "zestawienie.csv", unknownExport());
    const QString ini = dir.filePath(QStringLiteral("ustawienia.ini"));

    // Strona is a title the wizard does not know, so --column gives it the counterparty role by
    // that title. Without it the counterparty stays empty, which the next test's proposal prints
    // as "-".
    const CliRun wizard = RunCli({"wizard", csv, "-o", ini, "--column", "Strona=NazwaPodmiotu"});
    ASSERT_EQ(wizard.exitCode, 0) << wizard.err.toStdString();
    // The report must name the separator it found and row 2 as the title row, the notes line being
    // row 1. It must also echo the ini path once the file is saved.
    EXPECT_TRUE(wizard.out.contains(utf8("Separator pola: ; (średnik)"))) << wizard.out.toStdString();
    EXPECT_TRUE(wizard.out.contains(utf8("Wiersz tytułów: 2"))) << wizard.out.toStdString();
    EXPECT_TRUE(wizard.out.contains(utf8("Obciazenia"))) << wizard.out.toStdString();
    EXPECT_TRUE(wizard.out.contains(utf8("Zapisano ustawienia: ") + ini)) << wizard.out.toStdString();

    // The saved settings alone drive preview. 05.03.2024 comes out as 2024-03-05, 1 200,00 in the
    // credit column as 1200, and 300,00 in the debit column as -300. The quotes around "Czynsz;
    // marzec" are dropped and the semicolon is kept.
    const CliRun preview = RunCli({"preview", "-c", ini, csv, "--json"});
    EXPECT_EQ(preview.exitCode, 0) << preview.err.toStdString();
    expectRows(preview.json().value("rows").toArray(),
               {{"2024-03-05", "Firma X sp. z o.o.", "Zapłata FV 1/03", 1200, 5200},
                {"2024-03-06", "Zarządca Y", "Czynsz; marzec", -300, 4900}});
    // No losses may be reported for this file.
    EXPECT_TRUE(preview.json().value("losses").toArray().isEmpty());

    // convert takes the same settings.
    const QString jpk = dir.filePath(QStringLiteral("JPK_WB.xml"));
    // convert also takes the period through --header DataOd and DataDo. Its JSON rows must match
    // preview's, and the XML file must exist afterwards.
    const CliRun convert = RunCli({"convert", "-c", ini, csv, "-o", jpk, "--header", "DataOd=2024-03-01", "--header",
                                   "DataDo=2024-03-31", "--json"});
    expectRows(convert.json().value("rows").toArray(),
               {{"2024-03-05", "Firma X sp. z o.o.", "Zapłata FV 1/03", 1200, 5200},
                {"2024-03-06", "Zarządca Y", "Czynsz; marzec", -300, 4900}});
    EXPECT_TRUE(QFile::exists(jpk));
}

TEST(CliWizard, WithoutOutputItOnlyShowsTheProposal) {
    QTemporaryDir dir;
    const QString csv = writeFile(dir, "zestawienie.csv", unknownExport());
    // Without -o the wizard only prints what it would save.
    const CliRun run = RunCli({"wizard", csv});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Both data rows are listed and the totals line is not counted. With no --column, the unknown
    // Strona column gives no counterparty, printed as "-".
    EXPECT_TRUE(run.out.contains(utf8("Pierwsze wiersze (2 z 2):"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(utf8("2024-03-06 | - | Czynsz; marzec | -300,00"))) << run.out.toStdString();
    // Only the CSV the test wrote is in the folder, so nothing was saved.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"zestawienie.csv"});
}

TEST(CliWizard, WhatItRefuses) {
    QTemporaryDir dir;
    const QString csv = writeFile(dir, "zestawienie.csv", unknownExport());
    const QString words = writeFile(dir, "slowa.csv", "Nazwa;Opis\nJan;Przelew\n");
    const QString ini = dir.filePath(QStringLiteral("ustawienia.ini"));
    // Exit code 2 marks a wrong command line and 1 a file from which no settings can be made.
    // error is a part the standard error output must contain.
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* error;
    } cases[] = {
        {"no file", {"wizard", "-o", ini}, 2, "jpkwb-cli wizard: podaj plik CSV, którego układ ma rozpoznać kreator"},
        {"an unknown role", {"wizard", csv, "-o", ini, "--column", "Strona=Adres"}, 2, "nieznana rola \"Adres\""},
        {"a column the file does not have",
         {"wizard", csv, "-o", ini, "--column=Waluta=pomin"},
         2,
         "plik nie ma kolumny \"Waluta\""},
        {"no date nor amount", {"wizard", words, "-o", ini}, 1, "nie ma wiersza z datą i kwotą"},
        {"the amount taken away",
         {"wizard", csv, "-o", ini, "--column", "4=pomin", "--column", "5=pomin"},
         1,
         "Żadna kolumna nie ma roli kwoty"},
    };
    // Columns can also be named by number from 1. In "the amount taken away", 4 and 5 are Uznania
    // and Obciążenia, so pomin on both leaves no column with an amount role. The words file has a
    // title row and a data row but no date or number anywhere.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(utf8(c.error))) << run.err.toStdString();
        // Checked after every case: no refusal may leave the settings file behind. A case that did
        // would also fail every case after it.
        EXPECT_FALSE(QFile::exists(ini));
    }
    // The help must show the --column syntax and list the role names, RachunekKontrahenta among
    // them.
    const CliRun help = RunCli({"wizard", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--column KOLUMNA=ROLA"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("RachunekKontrahenta"))) << help.out.toStdString();
}

// --table takes the readable text form of a table (as --save-table writes it to a .csv name), and
// --set an item's text as well as its number.
TEST(CliWizard, ReadableTablesAndItemTexts) {
    QTemporaryDir dir;
    // A data file whose rows lie between [Wyciagi_Start] and [Wyciagi_Koniec], with fields parted
    // by "|" as the --set below selects, and a description that holds ";".
    const QString data =
        writeFile(dir, "dane.txt", "[Wyciagi_Start]\n2024-03-05|Sklep|Zakupy; biuro|-12,50\n[Wyciagi_Koniec]\n");
    const QString table = dir.filePath(QStringLiteral("wb.csv"));
    // --save-table writes table WB as readable text to the .csv name. No data file is needed for
    // that.
    const CliRun saved = RunCli({"preview", "--no-config", "--save-table", QStringLiteral("WB=") + table});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The text starts with a UTF-8 byte order mark and a semicolon-separated title row, with the
    // field number column #pozycji among the titles.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFNazwa pola;Opis pola;Typ pola;#pozycji;")) << bytes.toStdString();
    QString text = QString::fromUtf8(bytes);
    // The user fills in the field numbers in a spreadsheet or an editor.
    text.replace(QStringLiteral("DataOperacji;Data operacji;Date;;"),
                 QStringLiteral("DataOperacji;Data operacji;Date;1;"));
    text.replace(QStringLiteral("NazwaPodmiotu;Nazwa podmiotu;String[256];;"),
                 QStringLiteral("NazwaPodmiotu;Nazwa podmiotu;String[256];2;"));
    // The description row also gets a text after its number, in CSV quoting. The outer quotes let
    // it hold "; ", and each doubled quote stands for one, so it reads back as #(@2); "x".
    text.replace(QStringLiteral("OpisOperacji;Opis operacji;String[256];;"),
                 QStringLiteral("OpisOperacji;Opis operacji;String[256];3;\"#(@2); \"\"x\"\"\""));
    text.replace(QStringLiteral("KwotaOperacji;Kwota operacji;Float;;"),
                 QStringLiteral("KwotaOperacji;Kwota operacji;Float;4;"));
    // Truncate, so the edited text replaces the saved one completely.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    // --set takes an item's text as well as its number. cb_separator=| matches the data file,
    // cb_data gives the date form of 2024-03-05, and cb_PL_ItemIndex is given the text UTF-8
    // rather than an index.
    const CliRun run =
        RunCli({"preview", "--no-config", "--set", "cb_separator=|", "--set", "cb_data=RRRR-MM-DD", "--set",
                "cb_PL_ItemIndex=UTF-8", "--table", QStringLiteral("WB=") + table, data, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray rows = run.json().value("rows").toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("DataOperacji").toString(), "2024-03-05");
    EXPECT_EQ(rows[0].toObject().value("NazwaPodmiotu").toString(), "Sklep");
    EXPECT_EQ(rows[0].toObject().value("OpisOperacji").toString(), "Zakupy; biuro");
    EXPECT_DOUBLE_EQ(rows[0].toObject().value("KwotaOperacji").toDouble(), -12.5);
    // The table comes back in the JSON. The size check guards index 4 used next, where the fifth
    // entry's fifth value must be the unquoted text set above.
    const QJsonArray wb = run.json().value("tables").toObject().value("WB").toArray();
    ASSERT_GE(wb.size(), 5);
    EXPECT_EQ(wb[4].toArray()[4].toString(), "#(@2); \"x\"");

    // Each --set is tried alone. The separator given by its symbol, its full item text, the word
    // "semicolon" or its index, and cb_koma given by an item text, are all accepted with exit 0. A
    // symbol that is no item, and an unknown setting name, give 2.
    struct Case {
        const char* set;
        int exitCode;
    } cases[] = {
        {"cb_separator=;", 0},         {"cb_separator=; - semicolon", 0},
        {"cb_separator=semicolon", 0}, {"cb_separator_ItemIndex=2", 0},
        {"cb_koma=kropka", 0},         {"cb_separator=:", 2},
        {"cb_nieznany=1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // The runs differ only in the --set, so it alone decides the exit code.
        EXPECT_EQ(RunCli({"preview", "--no-config", "--set", QString::fromUtf8(c.set)}).exitCode, c.exitCode);
    }
}

// jpkwb-cli with many bank files and accounts: a year of monthly MT940 files into one JPK_WB file
// (given as a folder, a glob or one by one), a month missing or repeated, a period taken out, a file
// of three accounts into three files, and an amount that is the same on screen, in the sums and in
// the file.
#include "test_paths.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "cli_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using jpktest::CliRun;
using jpktest::RunCli;

const QString kExampleSettings = QStringLiteral(JPKWB_SOURCE_DIR "/examples/ustawienia_przyklad.ini");
const QString kBank = QStringLiteral(JPKWB_TEST_DATA "/bank/");
const QString kPrefix = QString::fromUtf8("Błąd importu wyciągu bankowego: ");

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QString write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString amountText(long long grosze) {
    return QStringLiteral("%1,%2").arg(std::llabs(grosze) / 100).arg(std::llabs(grosze) % 100, 2, 10, QLatin1Char('0'));
}

// The month's MT940 statement of the year 2024, in Windows-1250: statement number `month`, two
// operations, and the balance carried on from the month before (opening 10 000,00 in January).
long long closingOf(int month) {
    long long balance = 1'000'000;
    for (int m = 1; m <= month; ++m)
        balance += (100'000 + m * 100) - (20'000 + m * 11);
    return balance;
}

QByteArray monthFile(int month) {
    const QDate first(2024, month, 1);
    const QDate openingDay = first.addDays(-1);
    const QDate last = first.addMonths(1).addDays(-1);
    const long long opening = closingOf(month - 1);
    const long long credit = 100'000 + month * 100;
    const long long debit = 20'000 + month * 11;
    const QString text =
        QStringLiteral(":20:WB/2024/%1\r\n:25:/PL61109010140000071219812874\r\n:28C:%2/1\r\n:60F:C%3PLN%4\r\n")
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(month)
            .arg(openingDay.toString(QStringLiteral("yyMMdd")), amountText(opening)) +
        QStringLiteral(
            ":61:%1%2C%3NTRFNONREF\r\n:86:051~00PRZELEW PRZYCHODZĄCY~20Zapłata za fakturę %4/2024~32Hurtownia "
            "Żółw s.c.\r\n")
            .arg(first.addDays(4).toString(QStringLiteral("yyMMdd")), first.addDays(4).toString(QStringLiteral("MMdd")),
                 amountText(credit))
            .arg(month) +
        QStringLiteral(":61:%1%2D%3NCHGNONREF\r\n:86:073~00OPŁATA~20Opłata za prowadzenie rachunku\r\n")
            .arg(last.toString(QStringLiteral("yyMMdd")), last.toString(QStringLiteral("MMdd")), amountText(debit)) +
        QStringLiteral(":62F:C%1PLN%2\r\n-\r\n")
            .arg(last.toString(QStringLiteral("yyMMdd")), amountText(closingOf(month)));
    QStringEncoder windows1250("windows-1250");
    return windows1250.encode(text);
}

QString monthName(int month) {
    return QStringLiteral("2024_%1.sta").arg(month, 2, 10, QLatin1Char('0'));
}

// A folder with the year's files (`months`), named by month.
QString yearFolder(const QTemporaryDir& dir, const QString& name, const std::vector<int>& months) {
    const QString folder = dir.filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    for (int month : months)
        write(QDir(folder).filePath(monthName(month)), monthFile(month));
    write(QDir(folder).filePath(QStringLiteral("czytaj.txt")), "To nie jest wyciąg.\n");
    return folder;
}

// The loss of the folder's file that is no statement.
QString readmeLoss(const QString& folder) {
    return QString::fromUtf8("Pominięto plik %1/czytaj.txt z folderu %1: plik nie jest wyciągiem MT940 ani camt.053")
        .arg(folder);
}

QStringList texts(const CliRun& run, const char* kind) {
    QStringList out;
    for (const QJsonValue& m : run.json().value(QStringLiteral("messages")).toArray())
        if (m[QStringLiteral("kind")].toString() == QLatin1String(kind))
            out << m[QStringLiteral("text")].toString();
    return out;
}

QJsonValue header(const CliRun& run, const char* name) {
    return run.json().value(QStringLiteral("header")).toObject().value(QLatin1String(name));
}

} // namespace

// Twelve monthly files of one account: one JPK_WB file whose balances chain from January's opening
// balance to December's closing one, the same whether the files come as a folder, a glob or one by one.
TEST(CliBankYear, TwelveMonthlyFilesBecomeOneFile) {
    QTemporaryDir dir;
    const QString folder = yearFolder(dir, QStringLiteral("rok"), {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const QString out = dir.filePath(QStringLiteral("JPK_WB_2024.xml"));
    const CliRun run = RunCli({"convert", "-c", kExampleSettings, "--bank-file", folder, "--od", "2024-01-01", "--do",
                               "2024-12-31", "-o", out, "--validate", "--json", "--accept-loss"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The folder's file that is no statement is a loss, written over only with --accept-loss.
    const QStringList warnings = texts(run, "warning");
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], readmeLoss(folder));
    EXPECT_TRUE(warnings[1].startsWith(utf8("Plik JPK zostanie zapisany mimo strat danych (--accept-loss)")));
    const QJsonArray rows = run.json().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 24);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("DataOperacji")), QJsonValue("2024-01-05"));
    EXPECT_EQ(rows[23].toObject().value(QStringLiteral("DataOperacji")), QJsonValue("2024-12-31"));
    EXPECT_EQ(rows[23].toObject().value(QStringLiteral("SaldoOperacji")), QJsonValue(closingOf(12) / 100.0));
    EXPECT_EQ(header(run, "SaldoPoczatkowe"), QJsonValue(10000.0));
    EXPECT_EQ(header(run, "SaldoKoncowe"), QJsonValue(closingOf(12) / 100.0));
    EXPECT_EQ(header(run, "DataOd"), QJsonValue("2024-01-01"));
    EXPECT_EQ(header(run, "DataDo"), QJsonValue("2024-12-31"));
    EXPECT_EQ(run.json().value(QStringLiteral("valid")), QJsonValue(true));

    // The content checks of the file find nothing wrong with its balances or its period.
    const CliRun check = RunCli({"check", "--json", out});
    for (const QJsonValue& f : check.json().value(QStringLiteral("findings")).toArray())
        EXPECT_NE(f[QStringLiteral("severity")].toString(), QStringLiteral("error"))
            << f[QStringLiteral("text")].toString().toStdString();

    // The same files as a glob and one by one give the same rows.
    QStringList oneByOne{"preview", "--no-config", "--json"};
    for (int month = 12; month >= 1; --month)
        oneByOne << "--bank-file" << QDir(folder).filePath(monthName(month));
    for (const QStringList& args :
         {QStringList{"preview", "--no-config", "--json", "--bank-file", folder + QStringLiteral("/2024_*.sta")},
          oneByOne}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun other = RunCli(args);
        EXPECT_EQ(other.exitCode, 0) << other.err.toStdString();
        EXPECT_EQ(other.json().value(QStringLiteral("rows")), QJsonValue(rows));
    }
}

// A month missing is a finding that names the two statements around it; a month given twice is
// taken once with a note.
TEST(CliBankYear, AMissingAndARepeatedMonthAreTold) {
    QTemporaryDir dir;
    const QString missing = yearFolder(dir, QStringLiteral("bez_czerwca"), {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12});
    CliRun run = RunCli({"preview", "--no-config", "--json", "--bank-file", missing});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(texts(run, "warning"),
              (QStringList{readmeLoss(missing),
                           utf8("Między wyciągami 5/1 (2024_05.sta) i 7/1 (2024_07.sta) brakuje wyciągu: po numerze "
                                "5/1 jest numer 7/1"),
                           utf8("Wyciągi 5/1 (2024_05.sta) i 7/1 (2024_07.sta) nie łączą się: saldo końcowe %1 wyciągu "
                                "5/1 (2024_05.sta) różni się od salda początkowego %2 wyciągu 7/1 (2024_07.sta)")
                               .arg(utf8("14 013,35"), utf8("14 818,69"))}));
    EXPECT_EQ(run.json().value(QStringLiteral("rows")).toArray().size(), 22);
    // With the content checks, each gap is also a finding at July's first row, in the data and in
    // the file written from it.
    const QString out = QDir(dir.path()).filePath(QStringLiteral("rok.xml"));
    for (const QStringList& args : {QStringList{"preview", "--no-config", "--json", "--check", "--bank-file", missing},
                                    QStringList{"convert", "--no-config", "--json", "--check", "--accept-gaps",
                                                "--accept-loss", "--bank-file", missing, "-o", out}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun checked = RunCli(args);
        QStringList gaps;
        for (const QJsonValue& f : checked.json().value(QStringLiteral("findings")).toArray())
            if (f[QStringLiteral("rule")].toString() == QLatin1String("ciaglosc-wyciagow"))
                gaps << QStringLiteral("%1 %2 %3 %4")
                            .arg(f[QStringLiteral("severity")].toString())
                            .arg(f[QStringLiteral("row")].toInt())
                            .arg(f[QStringLiteral("item")].toString(), f[QStringLiteral("text")].toString());
        const QStringList warnings = texts(run, "warning").mid(1); // after the loss of czytaj.txt
        ASSERT_EQ(warnings.size(), 2);
        EXPECT_EQ(gaps, (QStringList{QStringLiteral("warning 11 NumerWiersza Wiersz 11: ") + warnings[0],
                                     QStringLiteral("warning 11 SaldoOperacji Wiersz 11: ") + warnings[1]}));
        EXPECT_TRUE(checked.err.contains(QStringLiteral("WARNING row 11: Wiersz 11: ") + warnings[0]))
            << checked.err.toStdString();
    }

    const QString repeated = yearFolder(dir, QStringLiteral("maj_dwa_razy"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    write(QDir(repeated).filePath(QStringLiteral("2024_05_kopia.sta")), monthFile(5));
    run = RunCli({"preview", "--no-config", "--json", "--bank-file", repeated});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(texts(run, "warning"), QStringList{readmeLoss(repeated)});
    EXPECT_EQ(texts(run, "info"),
              (QStringList{utf8("Wyciąg 5/1 z pliku 2024_05_kopia.sta powtarza wyciąg z pliku 2024_05.sta: wzięto go "
                                "raz"),
                           utf8("Wczytano 24 pozycje z wyciągu bankowego")}));
}

// A quarter out of the year: its operations, the period as given and the balances at its edges.
TEST(CliBankYear, APeriodOfTheYear) {
    QTemporaryDir dir;
    const QString folder = yearFolder(dir, QStringLiteral("rok"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const CliRun run =
        RunCli({"preview", "--no-config", "--json", "--od", "2024-04-01", "--do", "2024-06-30", "--bank-file", folder});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray rows = run.json().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("DataOperacji")), QJsonValue("2024-04-05"));
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("NumerWiersza")), QJsonValue(1));
    EXPECT_EQ(rows[5].toObject().value(QStringLiteral("DataOperacji")), QJsonValue("2024-06-30"));
    EXPECT_EQ(header(run, "DataOd"), QJsonValue("2024-04-01"));
    EXPECT_EQ(header(run, "DataDo"), QJsonValue("2024-06-30"));
    EXPECT_EQ(header(run, "SaldoPoczatkowe"), QJsonValue(closingOf(3) / 100.0));
    EXPECT_EQ(header(run, "SaldoKoncowe"), QJsonValue(closingOf(6) / 100.0));
}

// A file of three accounts: convert refuses one file for them, naming them; a folder or a name with
// {rachunek} gets one schema-valid file per account, each with its own account, currency and rows.
TEST(CliBankAccounts, ThreeAccountsBecomeThreeFiles) {
    QTemporaryDir dir;
    const QString file = kBank + QStringLiteral("three_accounts.sta");
    CliRun run =
        RunCli({"convert", "-c", kExampleSettings, "--bank-file", file, "-o", dir.filePath("JPK.xml"), "--json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(texts(run, "error"),
              QStringList{utf8("Wyciągi dotyczą 3 rachunków: PL61109010140000071219812874, "
                               "PL27114020040000300201355387, PL57102024720000640201234567. Plik JPK_WB obejmuje jeden "
                               "rachunek: podaj w -o folder albo nazwę pliku z {rachunek}, by zapisać każdy rachunek w "
                               "osobnym pliku.")});
    EXPECT_TRUE(run.json().value(QStringLiteral("output")).isNull());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    struct Expected {
        const char* account;
        const char* currency;
        const char* amount;
    } expected[] = {{"PL61109010140000071219812874", "PLN", "120.00"},
                    {"PL27114020040000300201355387", "EUR", "-30.25"},
                    {"PL57102024720000640201234567", "PLN", "75.50"}};
    const QString folder = dir.filePath(QStringLiteral("wyniki"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& pattern : {folder, dir.filePath(QStringLiteral("JPK_WB_{rachunek}_2024_06.xml"))}) {
        SCOPED_TRACE(pattern.toStdString());
        run = RunCli({"convert", "-c", kExampleSettings, "--bank-file", file, "-o", pattern, "--validate", "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonArray outputs = run.json().value(QStringLiteral("outputs")).toArray();
        ASSERT_EQ(outputs.size(), 3);
        for (qsizetype k = 0; k < 3; ++k) {
            const QString account = QLatin1String(expected[k].account);
            const QString written = outputs[k][QStringLiteral("file")].toString();
            EXPECT_EQ(outputs[k][QStringLiteral("account")].toString(), account);
            EXPECT_EQ(written, pattern == folder ? QDir(folder).filePath(QStringLiteral("JPK_WB_%1.xml").arg(account))
                                                 : QString(pattern).replace(QStringLiteral("{rachunek}"), account));
            const QByteArray bytes = readBytes(written);
            EXPECT_TRUE(bytes.contains("<NumerRachunku>" + account.toLatin1() + "</NumerRachunku>"));
            EXPECT_TRUE(
                bytes.contains(QByteArray("<DomyslnyKodWaluty>") + expected[k].currency + "</DomyslnyKodWaluty>"));
            EXPECT_TRUE(bytes.contains(QByteArray("<KwotaOperacji>") + expected[k].amount + "</KwotaOperacji>"));
            EXPECT_EQ(bytes.count("<WyciagWiersz typ=\"G\">"), 1);
            EXPECT_EQ(RunCli({"validate", written}).exitCode, 0);
        }
        EXPECT_EQ(run.json().value(QStringLiteral("output")), outputs[0][QStringLiteral("file")]);
        EXPECT_EQ(run.json().value(QStringLiteral("valid")), QJsonValue(true));
    }

    // Without --json each line names the account and its file.
    run = RunCli({"convert", "-c", kExampleSettings, "--bank-file", file, "-o", folder, "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString lines;
    for (const Expected& e : expected)
        lines +=
            QStringLiteral("%1: %2\n")
                .arg(QLatin1String(e.account), QDir(folder).filePath(QStringLiteral("JPK_WB_%1.xml").arg(e.account)));
    EXPECT_EQ(run.out, lines);
}

// An amount of two decimals is one number in the grid, the sums and the file; three decimals in a
// currency of two are refused with their line.
TEST(CliBankAmounts, OneNumberOnScreenInTheSumsAndInTheFile) {
    QTemporaryDir dir;
    auto entry = [](const char* amount, const char* direction, const char* title) {
        return QByteArray("<Ntry><Amt Ccy=\"PLN\">") + amount + "</Amt><CdtDbtInd>" + direction +
               "</CdtDbtInd><BookgDt><Dt>2024-05-02</Dt></BookgDt><NtryDtls><TxDtls><RltdPties><Cdtr><Nm>Sklep</Nm>"
               "</Cdtr><Dbtr><Nm>Klient</Nm></Dbtr></RltdPties><RmtInf><Ustrd>" +
               title + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    };
    auto camt = [&](const QByteArray& entries) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
               "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt><Stmt><Id>S1</Id>"
               "<Acct><Id><IBAN>PL61109010140000071219812874</IBAN></Id><Ccy>PLN</Ccy></Acct>\n" +
               entries + "</Stmt></BkToCstmrStmt></Document>\n";
    };
    const QString good = write(
        dir.filePath(QStringLiteral("grosze.xml")),
        camt(entry("100.01", "DBIT", "Zakupy") + entry("0.10", "CRDT", "Zwrot 1") + entry("0.20", "CRDT", "Zwrot 2")));
    const QString out = dir.filePath(QStringLiteral("JPK_grosze.xml"));
    CliRun run = RunCli({"convert", "-c", kExampleSettings, "--bank-file", good, "--do", "sumy", "-o", out, "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray rows = run.json().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("KwotaOperacji")), QJsonValue(-100.01));
    EXPECT_TRUE(texts(run, "info").contains(utf8("Sumy wyciągów\rUznanie___: 0,30\rObciążenie: 100,01")));
    const QByteArray bytes = readBytes(out);
    EXPECT_TRUE(bytes.contains("<KwotaOperacji>-100.01</KwotaOperacji>"));
    EXPECT_TRUE(bytes.contains("<SumaObciazen>100.01</SumaObciazen>"));
    EXPECT_TRUE(bytes.contains("<SumaUznan>0.30</SumaUznan>"));
    const CliRun shown = RunCli({"preview", "--no-config", "--bank-file", good});
    EXPECT_TRUE(shown.out.contains(utf8("-100,01"))) << shown.out.toStdString();

    const QString bad = write(dir.filePath(QStringLiteral("tysieczne.xml")), camt(entry("100.005", "DBIT", "Zakupy")));
    run = RunCli({"preview", "--no-config", "--json", "--bank-file", bad});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(texts(run, "error"),
              QStringList{kPrefix + utf8("Błąd w pliku camt.053, wiersz 4: kwota „100.005”: więcej "
                                         "cyfr po przecinku (3), niż ma waluta PLN (2)")});
    EXPECT_TRUE(run.json().value(QStringLiteral("rows")).toArray().isEmpty());
}

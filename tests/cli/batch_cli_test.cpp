// jpkwb-cli convert as an accounting office runs it over folders of statements: each way a folder
// goes wrong ends with its exit status, its files and its message; account numbers from the bank
// files never lead a file outside the folder -o names, nor onto another file.
#include "test_paths.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "cli_run.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using jpktest::CliRun;
using jpktest::RunCli;

// Settings used where a case needs the office's tables; other runs use `--no-config` instead.
const QString kExampleSettings = QStringLiteral(JPKWB_SOURCE_DIR "/examples/ustawienia_przyklad.ini");
// The account every generated statement belongs to unless another is passed. Expected output names
// are built from it.
const QString kOwn = QStringLiteral("PL61109010140000071219812874");
// A second client's account, used to mix in statements that belong elsewhere.
const QString kForeign = QStringLiteral("PL27114020040000300201355387");

// Creates missing parent folders first, so nested paths such as `in/0.sta` work. Returns the path
// so callers can collect it as a command-line word. A failed open is a non-fatal expectation.
QString write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// A file that cannot be opened reads as an empty array, so a missing output fails the comparison
// instead of stopping the test.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Formats grosze as MT940 amounts with a comma and two decimal digits, dropping the sign because
// the C/D mark carries it. 1080089 becomes "10800,89"; 5 becomes "0,05".
QString amount(qint64 grosze) {
    return QStringLiteral("%1,%2").arg(std::llabs(grosze) / 100).arg(std::llabs(grosze) % 100, 2, 10, QLatin1Char('0'));
}

// A month of 2024 as the bank states it: two operations, the balance carried on from the month
// before (10 000,00 at the start of the year).
struct Month {
    // Calendar month of 2024, from 1 to 12.
    int month;
    // Opening balance is the previous month's closing. Month 1 gives closingOf(0) = 1 000 000
    // grosze, which is 10 000,00.
    qint64 opening() const { return closingOf(month - 1); }
    // Credit grows by 1,00 a month, so month 3 gives 100 300 grosze.
    qint64 credit() const { return 100'000 + month * 100; }
    // Debit grows by 0,11 a month, so month 3 gives 20 033 grosze.
    qint64 debit() const { return 20'000 + month * 11; }
    QDate first() const { return QDate(2024, month, 1); }
    // Last day of the month: 2024-02-01 plus one month minus one day gives 2024-02-29.
    QDate last() const { return first().addMonths(1).addDays(-1); }
    // Each month adds 80 000 + 89·m grosze. Month 1 closes at 1 080 089, and month 12 at 1 966
    // 942, which is 19669.42.
    static qint64 closingOf(int month) {
        qint64 balance = 1'000'000;
        for (int m = 1; m <= month; ++m)
            balance += (100'000 + m * 100) - (20'000 + m * 11);
        return balance;
    }
};

// The month as MT940, of `account`, numbered `number` ("M/1" by default); `shift` raises the credit
// and the closing balance (another statement under the same number).
QByteArray mt940(const Month& m, const QString& account = kOwn, const QString& number = QString(), qint64 shift = 0) {
    // Builds one statement with a reference, account, number (default "month/1"), an opening
    // balance dated the day before the month, a credit on day 5, a fee on the last day and a
    // closing balance. The shift raises both the credit and the closing, so the altered statement
    // still balances but differs.
    const QString text = QStringLiteral(":20:WB/2024/%1\r\n:25:/%2\r\n:28C:%3\r\n:60F:C%4PLN%5\r\n")
                             .arg(m.month)
                             .arg(account, number.isEmpty() ? QStringLiteral("%1/1").arg(m.month) : number,
                                  m.first().addDays(-1).toString(QStringLiteral("yyMMdd")), amount(m.opening())) +
                         QStringLiteral(":61:%1%2C%3NTRFNONREF\r\n:86:051~00PRZELEW~20Faktura %4/2024~32Hurtownia\r\n")
                             .arg(m.first().addDays(4).toString(QStringLiteral("yyMMdd")),
                                  m.first().addDays(4).toString(QStringLiteral("MMdd")), amount(m.credit() + shift))
                             .arg(m.month) +
                         QStringLiteral(":61:%1%2D%3NCHGNONREF\r\n:86:073~00OPLATA~20Oplata za rachunek\r\n")
                             .arg(m.last().toString(QStringLiteral("yyMMdd")),
                                  m.last().toString(QStringLiteral("MMdd")), amount(m.debit())) +
                         QStringLiteral(":62F:C%1PLN%2\r\n-\r\n")
                             .arg(m.last().toString(QStringLiteral("yyMMdd")), amount(m.closingOf(m.month) + shift));
    // The text is encoded as windows-1250, as the statement files are written.
    return QStringEncoder("windows-1250").encode(text);
}

// The same month as camt.053: the same balances and operations, its number in ElctrncSeqNb and its
// period in FrToDt.
QByteArray camt(const Month& m, const QByteArray& accountElement = QByteArray()) {
    // Dot-decimal amount for XML with no sign; every value passed in is positive. 1080089 gives
    // "10800.89".
    auto xmlAmount = [](qint64 g) {
        return QByteArray::number(g / 100) + '.' + QByteArray::number(g % 100).rightJustified(2, '0');
    };
    // Every balance is marked CRDT, which holds because the generated balances never fall below
    // zero.
    auto balance = [&](const char* code, qint64 g, const QDate& day) {
        return QByteArray("<Bal><Tp><CdOrPrtry><Cd>") + code + "</Cd></CdOrPrtry></Tp><Amt Ccy=\"PLN\">" +
               xmlAmount(g) + "</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>" + day.toString(Qt::ISODate).toLatin1() +
               "</Dt></Dt></Bal>\n";
    };
    // One booked entry with its debtor name and unstructured remittance title.
    auto entry = [&](qint64 g, const char* direction, const QDate& day, const QByteArray& title) {
        return QByteArray("<Ntry><Amt Ccy=\"PLN\">") + xmlAmount(g) + "</Amt><CdtDbtInd>" + direction +
               "</CdtDbtInd><BookgDt><Dt>" + day.toString(Qt::ISODate).toLatin1() +
               "</Dt></BookgDt><NtryDtls><TxDtls><RltdPties><Dbtr><Nm>Hurtownia</Nm></Dbtr></RltdPties><RmtInf>"
               "<Ustrd>" +
               title + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    };
    // An empty element means kOwn's IBAN. Any other bytes go inside Acct/Id as they are, which
    // lets a case supply an Othr identifier.
    const QByteArray account = accountElement.isEmpty() ? "<IBAN>" + kOwn.toLatin1() + "</IBAN>" : accountElement;
    // Same balances and entries as mt940() for the month, never shifted, so a camt file can repeat
    // an MT940 statement exactly.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
           "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt><Stmt><Id>C" +
           QByteArray::number(m.month) + "</Id><ElctrncSeqNb>" + QByteArray::number(m.month) +
           "</ElctrncSeqNb><FrToDt><FrDtTm>" + m.first().toString(Qt::ISODate).toLatin1() +
           "T00:00:00</FrDtTm><ToDtTm>" + m.last().toString(Qt::ISODate).toLatin1() +
           "T23:59:59</ToDtTm></FrToDt>\n<Acct><Id>" + account + "</Id><Ccy>PLN</Ccy></Acct>\n" +
           balance("OPBD", m.opening(), m.first().addDays(-1)) + balance("CLBD", Month::closingOf(m.month), m.last()) +
           entry(m.credit(), "CRDT", m.first().addDays(4), "Faktura " + QByteArray::number(m.month) + "/2024") +
           entry(m.debit(), "DBIT", m.last(), "Oplata za rachunek") + "</Stmt></BkToCstmrStmt></Document>\n";
}

// Month 3 gives "2024_03.sta"; the zero padding keeps the folder sorted by month.
QString monthFile(int month, const char* extension = "sta") {
    return QStringLiteral("2024_%1.%2").arg(month, 2, 10, QLatin1Char('0')).arg(QLatin1String(extension));
}

// Every file under `root`, by its path from there.
QSet<QString> filesUnder(const QString& root) {
    // Hidden and system files count too, so no file written outside the expected ones goes unseen.
    QSet<QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root).relativeFilePath(it.next()));
    return files;
}

// Collects the texts of the JSON messages of one kind ("info", "warning" or "error") from the
// run's standard output.
QStringList messages(const CliRun& run, const char* kind) {
    QStringList out;
    for (const QJsonValue& m : run.json().value(QStringLiteral("messages")).toArray())
        if (m[QStringLiteral("kind")].toString() == QLatin1String(kind))
            out << m[QStringLiteral("text")].toString();
    return out;
}

// Substring match, so expectations name only a stable part of a message.
bool anyContains(const QStringList& texts, const QString& part) {
    for (const QString& text : texts)
        if (text.contains(part))
            return true;
    return false;
}

} // namespace

// A table of small folders, each converted for the year 2024 into a folder: the exit status, the
// files written and the message that says why.
TEST(CliBatchFolders, EachWayAFolderGoesWrongEndsWithItsStatusFilesAndMessage) {
    // One folder scenario with its inputs, extra options and every expected outcome.
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> fill;
        QStringList extra; // more arguments
        int exitCode;
        QStringList written; // the file names in the output folder
        const char* message; // a part of a message of that kind
        const char* kind;
        // -1 skips the row count check; it is also skipped when no file is expected.
        int rows = -1; // the rows of the data, when checked
    };
    // The name expected when `-o` names a folder: the prefix followed by the account.
    const QString ownFile = QStringLiteral("JPK_WB_%1.xml").arg(kOwn);
    const QString foreignFile = QStringLiteral("JPK_WB_%1.xml").arg(kForeign);
    // Returns a filler that writes one MT940 file per listed month into the case's folder.
    auto year = [](const std::vector<int>& months) {
        return [months](const QString& folder) {
            for (int m : months)
                write(QDir(folder).filePath(monthFile(m)), mt940(Month{m}));
        };
    };
    const std::vector<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The year with its first or last month removed; noJune is filled by the loop below.
    std::vector<int> noJanuary(all.begin() + 1, all.end()), noDecember(all.begin(), all.end() - 1), noJune;
    for (int m : all)
        if (m != 6)
            noJune.push_back(m);
    const Case cases[] = {
        {"the clean year", year(all), {}, 0, {ownFile}, "Wczytano 24 pozycje", "info", 24},
        {"January missing", year(noJanuary), {}, 1, {}, "Brakuje wyciągu na początku okresu", "error"},
        {"June missing", year(noJune), {}, 1, {}, "brakuje wyciągu: po numerze 5/1 jest numer 7/1", "error"},
        {"December missing", year(noDecember), {}, 1, {}, "Brakuje wyciągu na końcu okresu", "error"},
        {"June missing, gaps accepted", year(noJune), {"--accept-gaps"}, 0, {ownFile}, "--accept-gaps", "warning", 22},
        {"one month in MT940 and camt.053",
         [&](const QString& folder) {
             // The full MT940 year, plus June again as camt.053. The JPK is still written with 24
             // rows, since the repeat is only reported.
             year(all)(folder);
             write(QDir(folder).filePath(QStringLiteral("czerwiec.xml")), camt(Month{6}));
         },
         {},
         0,
         {ownFile},
         "powtarza wyciąg z pliku",
         "info",
         24},
        {"two statements numbered 3/1",
         [&](const QString& folder) {
             year(all)(folder);
             // A second 3/1 with its credit and closing raised by 5,00 conflicts with the first
             // and stops the run.
             write(QDir(folder).filePath(QStringLiteral("2024_03_inny.sta")), mt940(Month{3}, kOwn, {}, 500));
         },
         {},
         1,
         {},
         "dwa różne wyciągi o numerze 3/1",
         "error"},
        {"another client's June",
         [&](const QString& folder) {
             year(all)(folder);
             // The foreign June forms a second account. That account cannot cover the year, so
             // only the own account's file appears.
             write(QDir(folder).filePath(QStringLiteral("obcy_06.sta")), mt940(Month{6}, kForeign));
         },
         {},
         1,
         {ownFile},
         "Nie zapisano pliku JPK rachunku PL27114020040000300201355387",
         "error"},
        {"another client's June left out by --rachunek",
         [&](const QString& folder) {
             // `--rachunek` is given with spaces and grouping; the foreign statements are then
             // skipped, not refused.
             year(all)(folder);
             write(QDir(folder).filePath(QStringLiteral("obcy_06.sta")), mt940(Month{6}, kForeign));
         },
         {"--rachunek", "PL 61 1090 1014 0000 0712 1981 2874"},
         0,
         {ownFile},
         "Pominięto wyciągi rachunków",
         "info",
         24},
        {"an account that no statement has",
         year(all),
         {"--rachunek", kForeign},
         1,
         {},
         "wyciągi nie dotyczą rachunku PL27114020040000300201355387",
         "error"},
        {"a period without statements",
         year(all),
         {"--od", "2025-01-01", "--do", "2025-12-31"},
         1,
         {},
         "nie ma wyciągów w okresie 2025-01-01 – 2025-12-31",
         "error"},
        {"a cut file",
         [&](const QString& folder) {
             // July is replaced by its first 60 bytes, so loading fails and nothing is written.
             year(all)(folder);
             write(QDir(folder).filePath(monthFile(7)), mt940(Month{7}).left(60));
         },
         {},
         1,
         {},
         "Nie zapisano pliku JPK: dane nie zostały wczytane",
         "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh temporary folder per case keeps one case's outputs out of the next case's
        // listing.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("wyciagi"));
        QDir().mkpath(folder);
        c.fill(folder);
        // The trailing slash makes `-o` name a folder, where files are named by account.
        const QString out = dir.filePath(QStringLiteral("wyniki/"));
        QDir().mkpath(out);
        QStringList args{"convert", "-c", kExampleSettings, "--bank-file", folder, "-o", out, "--json"};
        // Every case runs for 2024 unless it sets its own `--od`.
        if (!c.extra.contains(QStringLiteral("--od")))
            args << "--od"
                 << "2024-01-01"
                 << "--do"
                 << "2024-12-31";
        args << c.extra;
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // Sorted by name, so the list compares in a fixed order.
        QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(anyContains(messages(run, c.kind), QString::fromUtf8(c.message))) << run.err.toStdString();
        if (c.rows >= 0 && !c.written.isEmpty()) {
            const QByteArray bytes = readBytes(QDir(out).filePath(c.written.first()));
            // Twelve months of two operations give 24 rows; without June, 22.
            EXPECT_EQ(bytes.count("<WyciagWiersz typ=\"G\">"), c.rows);
            if (c.rows == 24) {
                // The opening of January is 1 000 000 grosze.
                EXPECT_TRUE(bytes.contains("<SaldoPoczatkowe>10000.00</SaldoPoczatkowe>"));
                // closingOf(12) = 1 966 942 gives "19669.42".
                EXPECT_TRUE(bytes.contains("<SaldoKoncowe>" + QByteArray::number(Month::closingOf(12) / 100) + '.' +
                                           QByteArray::number(Month::closingOf(12) % 100).rightJustified(2, '0') +
                                           "</SaldoKoncowe>"));
                EXPECT_TRUE(bytes.contains("<DataOd>2024-01-01</DataOd>"));
                EXPECT_TRUE(bytes.contains("<DataDo>2024-12-31</DataDo>"));
            }
        }
    }
}

// The shell's words of an unquoted "*.sta" are positional files: each MT940 file is imported as a
// bank file (told), so the quarter gets all its months; without the glob the same.
TEST(CliBatchFolders, AnUnquotedGlobImportsEveryFileAsABankFile) {
    QTemporaryDir dir;
    QStringList words;
    // Each path goes into `words` the way a shell expands `*.sta`, as loose positional arguments.
    for (int m : {1, 2, 3})
        words << write(dir.filePath(monthFile(m)), mt940(Month{m}));
    const QString out = dir.filePath(QStringLiteral("JPK_Q1.xml"));
    QStringList args{"convert", "-c", kExampleSettings};
    args << words << QStringList{"--od", "2024-01-01", "--do", "2024-03-31", "-o", out, "--json"};
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Three months of two operations give 6 rows.
    EXPECT_EQ(run.json().value(QStringLiteral("rows")).toArray().size(), 6);
    EXPECT_TRUE(
        anyContains(messages(run, "info"), QStringLiteral("to wyciąg MT940: zaimportowano go jak --bank-file")));
    EXPECT_EQ(readBytes(out).count("<WyciagWiersz typ=\"G\">"), 6);
}

// Account numbers that a hostile or broken bank file holds: every file lands in the folder -o
// names, each account gets a file of its own (names that meet get a number, told), nothing that
// was there is replaced, and the JSON names every output.
TEST(CliBatchNames, HostileAccountNumbersStayInTheFolderAndApart) {
    struct Case {
        const char* name;
        QList<QByteArray> files; // the bank files, one statement each
        const char* pattern;     // -o, below the temporary folder
        QStringList names;       // the files written, in account order
    };
    // Every case uses January only; what varies is the account text carried into the file name.
    auto statement = [](const QString& account) { return mt940(Month{1}, account); };
    auto camtWith = [](const QByteArray& element) { return camt(Month{1}, element); };
    const QString longAccount = QString(200, u'A');
    // Expected names show the mapping: each of ".", "/", "\", ":", "?", "*" and a line break
    // becomes "_", while a space is dropped. Names that meet get "_2", and both 200-character
    // accounts are cut to 51 characters with the trailing B still telling them apart.
    const Case cases[] = {
        {"a path up", {statement(QStringLiteral("../../evil"))}, "out/{rachunek}.xml", {"______evil.xml"}},
        {"a path up into a folder", {statement(QStringLiteral("../../evil"))}, "out/", {"JPK_WB_______evil.xml"}},
        {"slash, backslash and colon",
         {statement(QStringLiteral("BPHKPLPK/320000546101")), statement(QStringLiteral("A\\B")),
          statement(QStringLiteral("C:D"))},
         "out/JPK_{rachunek}.xml",
         {"JPK_BPHKPLPK_320000546101.xml", "JPK_A_B.xml", "JPK_C_D.xml"}},
        {"names that meet",
         {statement(QStringLiteral("KONTO?1")), statement(QStringLiteral("KONTO*1")),
          statement(QStringLiteral("KONTO 1"))},
         "out/{rachunek}.xml",
         {"KONTO_1.xml", "KONTO_1_2.xml", "KONTO1.xml"}},
        {"a line break and an absolute path in camt",
         {camtWith("<Othr><Id>/etc/\nprofile</Id></Othr>"), camtWith("<Othr><Id>..</Id></Othr>")},
         "out/{rachunek}.xml",
         {"etc_profile.xml", "__.xml"}},
        {"200 characters",
         {statement(longAccount), statement(longAccount.left(199) + u'B')},
         "out/{rachunek}.xml",
         {QString(51, u'A') + QStringLiteral(".xml"), QString(50, u'A') + QStringLiteral("B.xml")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The root lies two levels deep, so "../../" would still land inside the temporary folder,
        // where filesUnder sees it.
        const QString root = dir.filePath(QStringLiteral("a/b"));
        QDir().mkpath(root + QStringLiteral("/out"));
        QStringList args{"convert", "--no-config", "--json", "--accept-gaps"};
        // Each statement goes in its own file under `in/`, with ".xml" for camt content and ".sta"
        // otherwise.
        for (qsizetype k = 0; k < c.files.size(); ++k)
            args << "--bank-file"
                 << write(QStringLiteral("%1/in/%2.%3")
                              .arg(root)
                              .arg(k)
                              .arg(c.files[k].startsWith("<?xml") ? "xml" : "sta"),
                          c.files[k]);
        // A file already in the output folder that must survive with its bytes unchanged.
        const QString kept = write(root + QStringLiteral("/out/keep.xml"), "nie zmieniać");
        args << "-o" << QString::fromUtf8(c.pattern);
        // Listed after the inputs and the kept file exist, so only the run's own files can differ.
        const QSet<QString> before = filesUnder(dir.path());
        // Runs with the root as working directory, so the relative `-o` resolves under it.
        const CliRun run = RunCli(args, root);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Only the output folder got files, exactly the ones named.
        QSet<QString> expected = before;
        for (const QString& name : c.names)
            expected.insert(QStringLiteral("a/b/out/") + name);
        EXPECT_EQ(filesUnder(dir.path()), expected);
        EXPECT_EQ(readBytes(kept), QByteArray("nie zmieniać"));
        // None of these account texts is a real IBAN or NRB, so each run must warn about it.
        EXPECT_TRUE(anyContains(messages(run, "warning"), QStringLiteral("nie jest poprawnym numerem IBAN ani NRB")));
        QStringList outputs;
        const QJsonArray list = run.json().value(QStringLiteral("outputs")).toArray();
        for (const QJsonValue& o : list)
            outputs << QFileInfo(o[QStringLiteral("file")].toString()).fileName();
        // Several files are reported in "outputs", in account order; a single file is reported in
        // "output".
        if (c.files.size() > 1)
            EXPECT_EQ(outputs, c.names);
        else
            EXPECT_EQ(QFileInfo(run.json().value(QStringLiteral("output")).toString()).fileName(), c.names.first());
    }
}

// A target that is one of the files read is refused, the file stays; so is a name whose last part
// holds "\" or ":" (no folder here); a folder that is not there is named.
TEST(CliBatchNames, TargetsThatAreInputsOrNoFolderAreRefused) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("wyciagi"));
    // A camt.053 file named as its account's file in the folder would be.
    const QString input = write(QDir(folder).filePath(QStringLiteral("JPK_WB_%1.xml").arg(kOwn)), camt(Month{1}));
    const QByteArray original = readBytes(input);
    // `--yes` is passed, yet the target is still refused because the run reads from it.
    CliRun run = RunCli({"convert", "--no-config", "--bank-file", input, "-o", folder + u'/', "--yes", "--json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(anyContains(messages(run, "error"), QStringLiteral("to plik, z którego wczytano dane")))
        << run.err.toStdString();
    EXPECT_EQ(readBytes(input), original);

    // The C++ text "A\\B" is A\B on the command line.
    struct Refused {
        const char* output;
        const char* message;
    } refused[] = {
        {"A\\B", "zawiera znak \"\\\" lub \":\""},
        {"C:D", "zawiera znak \"\\\" lub \":\""},
        {"brak/", "folder"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.output);
        // A separate working folder per target, named from a hash of it. Nothing may appear there,
        // not even a folder.
        const QString work =
            dir.filePath(QStringLiteral("praca_%1").arg(QString::number(qHash(QLatin1String(r.output)))));
        QDir().mkpath(work);
        run =
            RunCli({"convert", "--no-config", "--bank-file", input, "-o", QString::fromUtf8(r.output), "--json"}, work);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(anyContains(messages(run, "error"), QString::fromUtf8(r.message))) << run.err.toStdString();
        EXPECT_TRUE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    // `run` holds the last case, "brak/", whose message must say that the folder does not exist.
    EXPECT_TRUE(anyContains(messages(run, "error"), QStringLiteral("nie istnieje"))) << run.err.toStdString();

    // The report never takes the place of the file it reports on.
    const QString jpk = dir.filePath(QStringLiteral("JPK.xml"));
    // Builds a real JPK to report on.
    ASSERT_EQ(RunCli({"convert", "--no-config", "--bank-file", input, "-o", jpk}).exitCode, 0);
    const QByteArray jpkBytes = readBytes(jpk);
    run = RunCli({"report", jpk, "-o", jpk, "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("to plik JPK, z którego powstaje raport"))) << run.err.toStdString();
    EXPECT_EQ(readBytes(jpk), jpkBytes);
}

// One account and -o naming a folder: the file is named by the account as several accounts' are.
// Several accounts: each output in the JSON with its own rows, header, gaps, validity and findings;
// each finding on standard error after its file.
TEST(CliBatchOutputs, EachAccountHasItsOwnFileAndResult) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("wyniki/"));
    QDir().mkpath(out);
    // Two statements, January and February, concatenated in one file give 4 rows.
    const QString own = write(dir.filePath(QStringLiteral("own.sta")), mt940(Month{1}) + mt940(Month{2}));
    CliRun run = RunCli({"convert", "--no-config", "--bank-file", own, "-o", out, "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.json().value(QStringLiteral("output")).toString(), out + QStringLiteral("JPK_WB_%1.xml").arg(kOwn));

    const QString foreign = write(dir.filePath(QStringLiteral("foreign.sta")), mt940(Month{1}, kForeign));
    // Both accounts with the example settings; the foreign one holds only January.
    run = RunCli({"convert", "-c", kExampleSettings, "--bank-file", own, "--bank-file", foreign, "-o", out, "--json",
                  "--validate", "--check", "--yes"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString(); // the foreign account ends in January
    const QJsonArray outputs = run.json().value(QStringLiteral("outputs")).toArray();
    ASSERT_EQ(outputs.size(), 2);
    const QJsonObject first = outputs[0].toObject(), second = outputs[1].toObject();
    EXPECT_EQ(first.value(QStringLiteral("account")).toString(), kOwn);
    EXPECT_EQ(first.value(QStringLiteral("rows")).toInt(), 4);
    EXPECT_EQ(first.value(QStringLiteral("valid")), QJsonValue(true));
    EXPECT_EQ(first.value(QStringLiteral("gaps")).toArray().size(), 0);
    EXPECT_TRUE(first.value(QStringLiteral("findings")).isArray());
    EXPECT_EQ(first.value(QStringLiteral("header")).toObject().value(QStringLiteral("NumerRachunku")).toString(), kOwn);
    EXPECT_EQ(second.value(QStringLiteral("account")).toString(), kForeign);
    EXPECT_EQ(second.value(QStringLiteral("rows")).toInt(), 2);
    // A refused account has null file and validity, but its rows, header and gap are still
    // reported.
    EXPECT_TRUE(second.value(QStringLiteral("file")).isNull());
    EXPECT_TRUE(second.value(QStringLiteral("valid")).isNull());
    ASSERT_EQ(second.value(QStringLiteral("gaps")).toArray().size(), 1);
    EXPECT_TRUE(second.value(QStringLiteral("gaps"))[0][QStringLiteral("text")].toString().contains(
        QStringLiteral("Brakuje wyciągu na końcu okresu")));
    EXPECT_EQ(second.value(QStringLiteral("header")).toObject().value(QStringLiteral("NumerRachunku")).toString(),
              kForeign);
    const QString written = first.value(QStringLiteral("file")).toString();
    // Each finding of the written file must appear on standard error as the path, ": " and the
    // severity in capitals.
    for (const QJsonValue& f : first.value(QStringLiteral("findings")).toArray())
        EXPECT_TRUE(
            run.err.contains(written + QStringLiteral(": ") + f[QStringLiteral("severity")].toString().toUpper()))
            << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("JPK_WB_%1.xml").arg(kForeign)));
}

// Standard input and output, "--option=value", --quiet and the help of report.
TEST(CliConventions, DashOptionEqualsValueQuietAndHelp) {
    QTemporaryDir dir;
    const QString bank = write(dir.filePath(QStringLiteral("styczen.sta")), mt940(Month{1}));
    const QString file = dir.filePath(QStringLiteral("JPK.xml"));
    // The reference file written normally, to compare with the copy sent to standard output.
    const CliRun plain = RunCli({"convert", "--no-config", "--bank-file", bank, "--od", "2024-01-01", "-o", file});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();

    // The same run spelled with "=": the same rows.
    const CliRun spelled = RunCli({"preview", "--no-config", "--bank-file=" + bank, "--od=2024-01-01",
                                   "--do=2024-01-31", "--rachunek=" + kOwn, "--json"});
    EXPECT_EQ(spelled.exitCode, 0) << spelled.err.toStdString();
    EXPECT_EQ(spelled.json().value(QStringLiteral("rows")).toArray().size(), 2);
    // A value on `--json`, which takes none, is a usage error with exit code 2.
    EXPECT_EQ(RunCli({"preview", "--no-config", "--json=1"}).exitCode, 2);

    // "-o -": the file on standard output, the same as the file written (but its creation time).
    CliRun toOut = RunCli({"convert", "--no-config", "--bank-file", bank, "--od", "2024-01-01", "-o", "-"});
    EXPECT_EQ(toOut.exitCode, 0) << toOut.err.toStdString();
    // Cuts a fixed 40 bytes starting at the creation time tag, the only part that differs between
    // two runs. With no tag the bytes are returned unchanged.
    auto withoutTime = [](QByteArray bytes) {
        const qsizetype at = bytes.indexOf("<DataWytworzeniaJPK>");
        return at < 0 ? bytes : bytes.remove(at, 40);
    };
    EXPECT_EQ(withoutTime(toOut.out.toUtf8()), withoutTime(readBytes(file)));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.xml")}, QDir::Files) == QStringList{"JPK.xml"});

    // "-": standard input, for validate, check and load (the example, a file that conforms).
    for (const char* command : {"validate", "check", "load"}) {
        SCOPED_TRACE(command);
        // QProcess is used directly because RunCli gives no way to feed standard input.
        QProcess process;
        process.start(QStringLiteral(JPKWB_CLI),
                      {QLatin1String(command), QStringLiteral("-"), QStringLiteral("--json")});
        process.write(readBytes(QStringLiteral(JPKWB_SOURCE_DIR "/examples/JPK_WB_2024_03.xml")));
        // Closing the write channel ends the input, so the command reading "-" can finish.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60'000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        if (QLatin1String(command) == QLatin1String("load")) {
            EXPECT_TRUE(process.readAllStandardOutput().contains("\"NumerRachunku\": \"PL"));
        }
    }

    // --quiet: the information stays in the JSON, not on standard error.
    const CliRun quiet = RunCli({"preview", "--no-config", "--bank-file", bank, "--quiet", "--json"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_FALSE(quiet.err.contains(QStringLiteral("Wczytano"))) << quiet.err.toStdString();
    EXPECT_TRUE(anyContains(messages(quiet, "info"), QStringLiteral("Wczytano 2 pozycje")));
    const CliRun loud = RunCli({"preview", "--no-config", "--bank-file", bank, "--json"});
    EXPECT_TRUE(loud.err.contains(QStringLiteral("Wczytano 2 pozycje")));

    // The report on standard output.
    const CliRun pdf = RunCli({"report", QStringLiteral(JPKWB_SOURCE_DIR "/examples/JPK_WB_2024_03.xml"), "-o", "-"});
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    // A PDF starts with "%PDF-", so the report went to standard output as a whole.
    EXPECT_TRUE(pdf.out.startsWith(QStringLiteral("%PDF-")));

    const CliRun help = RunCli({"report", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The report help must list each of these options.
    for (const char* option : {"--yes", "--podpisy", "--bez-pozycji", "--quiet"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
}

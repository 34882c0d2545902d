// jpkwb-cli --bank-file, run as a program: the mBank samples and a camt.053 file, malformed files,
// the order of the actions, the usage errors, and the JPK files written from the samples.
#include "test_paths.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "cli_run.h"
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using jpktest::CliRun;
using jpktest::RunCli;

// The sample folder is reached from the schema directory by going up two levels. The trailing
// slash lets each case append a bare file name, as in kSamples + "mBank__mt940.sta".
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/bank_exports/");
const QString kExampleSettings = QStringLiteral(JPKWB_SOURCE_DIR "/examples/ustawienia_przyklad.ini");
const QString kCamt = QStringLiteral(JPKWB_TEST_DATA "/import/camt053_v08.xml");
// Every failed import is expected to report this prefix followed by the reader's own message. The
// cases below therefore build their errors as kPrefix + text, and a change to the prefix touches
// all of them at once.
const QString kPrefix = QString::fromUtf8("Błąd importu wyciągu bankowego: ");

// Expected texts hold Polish letters. Decoding each literal explicitly as UTF-8 keeps the
// comparison with the program's output in one known encoding.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The count in its Polish form: "1 pozycję", "2 pozycje", "5 pozycji".
QString imported(int count) {
    // This is the info line that closes each successful import here. Its count is the number of
    // rows across all files together: imported(5) stands for three MT940 rows plus two camt.053
    // rows.
    return utf8("Wczytano %1 z wyciągu bankowego").arg(jpkwb::CountedNoun(count, "pozycję", "pozycje", "pozycji"));
}

// One expected entry of the JSON "messages" array. The kind is compared as Latin-1 with the
// entry's "kind", and the text must equal the entry's "text" whole.
struct Message {
    const char* kind;
    QString text;
};

// Messages are compared in order, so the same messages in another order fail. The ASSERT on the
// count returns only from this helper, so the calling test goes on with its row and header checks
// and reports those too.
void expectMessages(const QJsonObject& json, const std::vector<Message>& expected) {
    const QJsonArray messages = json.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), static_cast<qsizetype>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
        const QJsonObject m = messages[qsizetype(k)].toObject();
        EXPECT_EQ(m.value(QStringLiteral("kind")).toString(), QLatin1String(expected[k].kind));
        EXPECT_EQ(m.value(QStringLiteral("text")).toString(), expected[k].text);
    }
}

// A missing "rows" key gives an empty array through toArray. So isEmpty() holds both for a run
// that printed no rows and for one that printed an empty list.
QJsonArray rowsOf(const CliRun& run) {
    return run.json().value(QStringLiteral("rows")).toArray();
}

// An absent header or key gives an undefined value, which compares unequal to any number. A header
// item dropped by the program therefore fails the check rather than reading as zero.
QJsonValue headerItem(const CliRun& run, const char* name) {
    return run.json().value(QStringLiteral("header")).toObject().value(QLatin1String(name));
}

// A failed open is only recorded as a non-fatal expectation, and the path is still returned. The
// case then runs on and also fails on the program's own message. The files go away with the
// temporary folder.
QString write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The path goes into the failure message so that a missing sample is named. The test then
// continues with whatever readAll returns.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

// Each case runs preview with --no-config and --json, so only the bank file shapes the result. The
// exit code, the messages, every row and the header are then compared.
TEST(CliBankFile, SamplesImportAsTheirSourcesDescribe) {
    struct Row {
        const char* date;
        const char* name;
        double amount;
        double balance;
    };
    struct Case {
        const char* name;
        QString file;
        int exitCode;
        std::vector<Message> messages;
        std::vector<Row> rows;
        // The balances are kept as JSON values so a case can expect a plain number. The MT942 case
        // expects both balances as 0 even though nothing was imported.
        QJsonValue opening;
        QJsonValue closing;
        const char* account;
        const char* from;
        const char* to;
    } cases[] = {
        {"mBank MT940",
         kSamples + "mBank__mt940.sta",
         0,
         {{"info", imported(3)}},
         {{"2017-01-19", "JAN NOWAK  UL. NIJAKA 1 M 2 31-234 KRAKOW", 0.01, 0.41},
          {"2017-01-19", "JAN NOWAK  UL. NIJAKA 1 M 2 31-234 KRAKOW", 0.01, 0.42},
          {"2017-01-19", "JAN NOWAK  UL. NIJAKA 1 M 2 31-234 KRAKOW", 0.01, 0.43}},
         0.4,
         0.43,
         "PL29114010810000267002001002",
         "2017-01-19",
         "2017-01-19"},
        {"mBank MT940 whose closing balance does not follow",
         kSamples + "mBank__with_newline_in_tnr.sta",
         0,
         {{"warning", utf8("Wyciąg 3/1: saldo końcowe 860,17 nie wynika z salda początkowego 0,46 i sumy operacji "
                           "89,00 (0,46 + 89,00 = 89,46)")},
          {"info", imported(2)}},
         {{"2017-02-01", "AAAAAA AAAAAA  UL.AAAAAAAAAAA 27 M.32 31-000 AAAAAA", 45.0, 45.46},
          {"2017-02-01", "AAAAA AAAAAAAAA  UL.AAAAAAA AAAAAAAAAAAAA 22 31-000 AAAAAA", 44.0, 89.46}},
         0.46,
         860.17,
         "PL29114010810000267002001002",
         "2017-02-01",
         "2017-02-01"},
        {"mBank MT942",
         kSamples + "mBank__mt942.sta",
         1,
         {{"error", kPrefix + utf8("Plik jest raportem śródokresowym MT942 (pole :34F: w wierszu 5), a nie wyciągiem "
                                   "MT940: raport nie ma salda początkowego ani końcowego, więc nie może być wczytany "
                                   "jako wyciąg. Pobierz z banku wyciąg MT940.")}},
         {},
         0,
         0,
         "",
         nullptr,
         nullptr},
        {"camt.053.001.08",
         kCamt,
         0,
         {{"info", imported(2)}},
         {{"2024-05-02", "Anna Wiśniewska", 2.5, 12.5}, {"2024-05-03", "Anna Wiśniewska", -2.5, 10.0}},
         10.0,
         10.0,
         "PL29114010810000267002001002",
         "2024-05-02", // the days of its balances
         "2024-05-03"},
    };
    for (const Case& c : cases) {
        // The case name goes into every failure report from this iteration, since all four cases
        // share the same assertions.
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli({"preview", "--no-config", "--json", "--bank-file", c.file});
        // Standard error is printed on a wrong exit code, so the program's own complaint shows up
        // beside the failure.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        const QJsonObject json = run.json();
        expectMessages(json, c.messages);
        const QJsonArray rows = json.value(QStringLiteral("rows")).toArray();
        // An ASSERT here ends the whole test, not just this case. This keeps the row loop below
        // from indexing past the returned array.
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(c.rows.size()));
        for (size_t k = 0; k < c.rows.size(); ++k) {
            // Rows are traced from 1 to match NumerWiersza, which the first case expects as 1, 2,
            // 3 in file order.
            SCOPED_TRACE(k + 1);
            const QJsonObject row = rows[qsizetype(k)].toObject();
            // JSON numbers are doubles, so QJsonValue(int(k) + 1) compares equal to the program's
            // 1, 2, 3.
            EXPECT_EQ(row.value(QStringLiteral("NumerWiersza")), QJsonValue(int(k) + 1));
            EXPECT_EQ(row.value(QStringLiteral("DataOperacji")).toString(), QLatin1String(c.rows[k].date));
            EXPECT_EQ(row.value(QStringLiteral("NazwaPodmiotu")).toString(), utf8(c.rows[k].name));
            // The numbers as the file writes them, without binary noise.
            EXPECT_EQ(row.value(QStringLiteral("KwotaOperacji")), QJsonValue(c.rows[k].amount));
            // In the second case the balances run 0.46 + 45.00 = 45.46, then + 44.00 = 89.46. The
            // file, however, states a closing balance of 860.17. The rows carry 45.46 and 89.46,
            // the header keeps 860.17, and the mismatch is only a warning with exit code 0.
            EXPECT_EQ(row.value(QStringLiteral("SaldoOperacji")), QJsonValue(c.rows[k].balance));
        }
        const QJsonObject header = json.value(QStringLiteral("header")).toObject();
        // In the camt.053 case, 10.0 + 2.5 = 12.5 and 12.5 − 2.5 = 10.0, so its opening and
        // closing balances are both 10.0.
        EXPECT_EQ(header.value(QStringLiteral("SaldoPoczatkowe")), c.opening);
        EXPECT_EQ(header.value(QStringLiteral("SaldoKoncowe")), c.closing);
        // The account is compared via toString, so an absent key and an empty string both match
        // the MT942 case's "".
        EXPECT_EQ(header.value(QStringLiteral("NumerRachunku")).toString(), QLatin1String(c.account));
        // For a null date the key must be present with a null value. header.value of an absent key
        // is undefined, and undefined does not compare equal to QJsonValue().
        EXPECT_EQ(header.value(QStringLiteral("DataOd")), c.from ? QJsonValue(c.from) : QJsonValue());
        EXPECT_EQ(header.value(QStringLiteral("DataDo")), c.to ? QJsonValue(c.to) : QJsonValue());
    }

    // Without --json the messages go to standard error as they are shown.
    const CliRun text = RunCli({"preview", "--no-config", "--bank-file", kSamples + "mBank__with_newline_in_tnr.sta"});
    // The exit code is 0 despite the warning. Each message is followed by a blank line, and the
    // warning comes before the count, as in the JSON list.
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.err, utf8("Wyciąg 3/1: saldo końcowe 860,17 nie wynika z salda początkowego 0,46 i sumy operacji "
                             "89,00 (0,46 + 89,00 = 89,46)\n\nWczytano 2 pozycje z wyciągu bankowego\n\n"));
}

// A malformed file ends with its message (exit 1) and imports nothing: the rows of the action
// before it stay.
TEST(CliBankFile, MalformedFilesImportNothing) {
    QTemporaryDir dir;
    const QByteArray mt940 = readBytes(kSamples + "mBank__mt940.sta");
    // The buffer is filled from a generator with a fixed seed. The "random" file is therefore the
    // same bytes on every run, and a failure can be repeated.
    QByteArray random(2048, Qt::Uninitialized);
    QRandomGenerator generator(940);
    for (char& b : random)
        b = static_cast<char>(generator.bounded(256));
    // Each case damages a known-good file in one place. The first removes the amount from the :61:
    // field. The second cuts the MT940 file at the first TNR marker, so it ends before :62F:; this
    // relies on the marker being in the sample, since a failed indexOf would make left(-1) keep
    // the whole file. The third turns the first PLN entry of the camt.053 sample into EUR. The
    // last is pure noise.
    struct Case {
        const char* name;
        QString file;
        QString message;
    } cases[] = {
        {":61: without an amount",
         write(dir, "bez_kwoty.sta", QByteArray(mt940).replace(":61:1701190119CN0,01NTRF", ":61:1701190119CNTRF")),
         utf8("Błąd w pliku MT940, wiersz 6: w polu :61: brak kwoty operacji")},
        {"cut short", write(dir, "urwany.sta", mt940.left(mt940.indexOf("TNR: 179171073864192"))),
         utf8("Błąd w pliku MT940, wiersz 16: wyciąg rozpoczęty w wierszu 2 urywa się przed saldem końcowym (:62F:); "
              "plik jest niepełny lub uszkodzony")},
        {"a camt.053 entry in euro on a zloty account",
         write(dir, "waluta_eur.xml",
               readBytes(kCamt).replace("<Amt Ccy=\"PLN\">2.50</Amt><CdtDbtInd>CRDT",
                                        "<Amt Ccy=\"EUR\">2.50</Amt><CdtDbtInd>CRDT")),
         utf8("Błąd w pliku camt.053 waluta_eur.xml, wiersz 19: operacja w walucie EUR na rachunku w walucie PLN — "
              "jej kwota nie jest kwotą rachunku i saldo wyciągu nie byłoby prawdziwe")},
        {"random bytes", write(dir, "losowe.sta", random),
         utf8("Nie rozpoznano formatu wyciągu bankowego: plik nie jest wyciągiem MT940 (pola :20:, :25:, :60F:, :61:, "
              ":62F:) ani wyciągiem XML camt.053")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable is not const because it holds the second, two-file run below.
        CliRun run = RunCli({"preview", "--no-config", "--json", "--bank-file", c.file});
        EXPECT_EQ(run.exitCode, 1);
        // Only one message is expected, the error, with no info line, since nothing is imported.
        expectMessages(run.json(), {{"error", kPrefix + c.message}});
        EXPECT_TRUE(rowsOf(run).isEmpty());

        // Among several files, one that fails ends the one import they make, naming the file.
        run = RunCli({"preview", "--no-config", "--json", "--bank-file", kCamt, "--bank-file", c.file});
        EXPECT_EQ(run.exitCode, 1);
        // With two files, the message gains "Plik " and the path exactly as given on the command
        // line, placed between the prefix and the reader's text. The rows stay empty, so the two
        // rows of the valid camt.053 file are dropped as well.
        expectMessages(run.json(), {{"error", kPrefix + utf8("Plik %1: ").arg(c.file) + c.message}});
        EXPECT_TRUE(rowsOf(run).isEmpty());
    }
}

TEST(CliBankFile, ActionsRunInCommandLineOrder) {
    // Both runs use the same three-row sample, whose closing balance is 0.43.
    const QString mt940 = kSamples + "mBank__mt940.sta";
    // A header value typed after the import wins, one typed before is replaced.
    CliRun run = RunCli({"preview", "--no-config", "--json", "--bank-file", mt940, "--header", "SaldoKoncowe=1.5"});
    // The header option follows the import, so its 1.5 overrides the imported closing balance.
    EXPECT_EQ(headerItem(run, "SaldoKoncowe"), QJsonValue(1.5));
    run = RunCli({"preview", "--no-config", "--json", "--header", "SaldoKoncowe=1.5", "--bank-file", mt940});
    // Here the import comes last and replaces the 1.5 with the sample's own 0.43.
    EXPECT_EQ(headerItem(run, "SaldoKoncowe"), QJsonValue(0.43));

    // Every --bank-file is one import where the first stands: the statements in order of day, whatever
    // the order of the files, and what lies between them told with both statements named.
    run = RunCli(
        {"preview", "--no-config", "--json", "--bank-file", kCamt, "--header", "NIP=9542751368", "--bank-file", mt940});
    // The exit code is 0 although the statements do not join: the gap and the balance mismatch are
    // only warnings.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray rows = rowsOf(run);
    // Three MT940 rows and two camt.053 rows are joined into one import, although a --header
    // stands between the two files.
    ASSERT_EQ(rows.size(), 5);
    // The 2017 MT940 rows come first even though the 2024 camt.053 file was named first.
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("DataOperacji")), QJsonValue("2017-01-19"));
    EXPECT_EQ(rows[4].toObject().value(QStringLiteral("NumerWiersza")), QJsonValue(5));
    // Row 5 is the camt.053 file's last row. Its balance, 10.0, is the one from that statement,
    // not a sum carried on from the MT940 closing balance of 0.43.
    EXPECT_EQ(rows[4].toObject().value(QStringLiteral("SaldoOperacji")), QJsonValue(10.0));
    // The NIP typed between the two --bank-file options survives the import of the second file.
    EXPECT_EQ(headerItem(run, "NIP"), QJsonValue("9542751368"));
    // The messages name the statements in day order, 1/1 before 31, each with the file it came
    // from.
    expectMessages(
        run.json(),
        {{"warning", utf8("Między wyciągami 1/1 (mBank__mt940.sta) i 31 (camt053_v08.xml) brakuje wyciągu: "
                          "po numerze 1/1 jest numer 31")},
         {"warning", utf8("Wyciągi 1/1 (mBank__mt940.sta) i 31 (camt053_v08.xml) nie łączą się: saldo "
                          "końcowe 0,43 wyciągu 1/1 (mBank__mt940.sta) różni się od salda początkowego 10,00 "
                          "wyciągu 31 (camt053_v08.xml)")},
         {"info", imported(5)}});
}

// Each case is a usage error: exit code 2, the complaint on standard error prefixed with the
// command name, and nothing on standard output. The cases cover --od given without --bank-file,
// the non-existent day 2024-02-30, and --od later than --do.
TEST(CliBankFile, AFileThatIsNotThereIsAUsageError) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("brak.sta"));
    struct Case {
        const char* name;
        QStringList args;
        QString err;
    } cases[] = {
        {"missing file",
         {"preview", "--no-config", "--bank-file", kCamt, "--bank-file", missing},
         QStringLiteral("jpkwb-cli preview: --bank-file: brak pliku \"%1\"\n").arg(missing)},
        {"a folder without bank files",
         {"convert", "--no-config", "--bank-file", dir.path()},
         utf8("jpkwb-cli convert: --bank-file: w folderze \"%1\" nie ma wyciągów MT940 ani camt.053\n")
             .arg(dir.path())},
        {"a glob that matches nothing",
         {"preview", "--no-config", "--bank-file", dir.filePath(QStringLiteral("*.sta"))},
         utf8("jpkwb-cli preview: --bank-file: żaden plik nie pasuje do \"%1\"\n").arg(dir.filePath("*.sta"))},
        {"a period without bank files",
         {"preview", "--no-config", "--od", "2024-01-01"},
         utf8("jpkwb-cli preview: --od i --do wybierają okres operacji wyciągów bankowych: podaj też --bank-file\n")},
        {"a day that does not exist",
         {"preview", "--no-config", "--bank-file", kCamt, "--do", "2024-02-30"},
         utf8("jpkwb-cli preview: --do: data w postaci rrrr-mm-dd, podano \"2024-02-30\"\n")},
        {"a period that ends before it starts",
         {"preview", "--no-config", "--bank-file", kCamt, "--od", "2024-03-01", "--do", "2024-02-01"},
         utf8("jpkwb-cli preview: --od 2024-03-01 jest późniejsza niż --do 2024-02-01\n")},
        {"no file named",
         {"preview", "--no-config", "--bank-file"},
         QStringLiteral("jpkwb-cli preview: brak wartości opcji --bank-file\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary folder is passed with every run; the folder and glob cases point into it.
        const CliRun run = RunCli(c.args, dir.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, QString()); // nothing ran
    }
    // After all seven runs the temporary folder holds no files, so none of the runs left one
    // there, the convert case included.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    const CliRun help = RunCli({"--help"});
    // The help line is matched with its leading spaces, padding and newline. Changing the column
    // layout of the help text breaks this check.
    EXPECT_TRUE(help.out.contains(utf8("  --bank-file F        Importuj wyciąg bankowy (MT940, camt.053)\n")));
}

// Each mBank sample converted with the example's company data: the two statements become files that
// the schema accepts; the interim report imports nothing and the run fails.
TEST(CliBankFile, ConvertedSamplesPassTheSchema) {
    QTemporaryDir dir;
    struct Case {
        const char* sample;
        int exitCode;
        int rows;
    } cases[] = {
        {"mBank__mt940.sta", 0, 3},
        {"mBank__with_newline_in_tnr.sta", 0, 2},
        {"mBank__mt942.sta", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        // Each output is named after its sample with .sta replaced by .xml, so the three cases
        // write three separate files in one folder.
        const QString out = dir.filePath(QString::fromLatin1(c.sample).replace(".sta", ".xml"));
        const CliRun run = RunCli(
            {"convert", "-c", kExampleSettings, "--bank-file", kSamples + c.sample, "-o", out, "--validate", "--json"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // The MT942 case gives 0 rows together with exit code 1.
        EXPECT_EQ(rowsOf(run).size(), c.rows);
        // A failed import writes no file: none to validate.
        EXPECT_EQ(run.json().value(QStringLiteral("valid")),
                  c.exitCode == 0 ? QJsonValue(true) : QJsonValue(QJsonValue::Null));
        // Nothing was written for the failed import, so the file checks are skipped.
        if (c.exitCode != 0)
            continue;
        const QByteArray written = readBytes(out);
        // Each imported operation must appear as exactly one G row element.
        EXPECT_EQ(written.count("<WyciagWiersz typ=\"G\">"), c.rows);
        EXPECT_TRUE(written.contains("<NumerRachunku>PL29114010810000267002001002</NumerRachunku>"));
        // The written file is validated again by a separate run of the validate command, apart
        // from the --validate of the conversion.
        const CliRun validate = RunCli({"validate", out});
        EXPECT_EQ(validate.exitCode, 0) << validate.err.toStdString();
    }
}

// The content checks of each converted sample find no balance fault but the one the file has: the
// closing balance that the unreconciled statement states.
TEST(CliBankFile, ContentChecksOfTheConvertedSamplesFindOnlyTheBalanceTheFileHas) {
    QTemporaryDir dir;
    // Findings of these five rules are compared exactly. Any other rule may appear, but only as a
    // warning.
    const QStringList balanceRules{"saldo-koncowe", "saldo-ciaglosc", "suma-obciazen", "suma-uznan", "liczba-wierszy"};
    struct Finding {
        const char* rule;
        const char* severity;
        const char* text;
    };
    struct Case {
        const char* sample;
        int exitCode;
        std::vector<Finding> balanceFindings;
    } cases[] = {
        {"mBank__mt940.sta", 0, {}},
        {"mBank__with_newline_in_tnr.sta",
         1,
         {{"saldo-koncowe", "error",
           "SaldoKoncowe 860,17 nie wynika z salda początkowego 0,46 i kwot operacji (razem 89,00); powinno być "
           "89,46"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        const QString out = dir.filePath(QString::fromLatin1(c.sample).replace(".sta", ".xml"));
        const CliRun convert =
            RunCli({"convert", "-c", kExampleSettings, "--bank-file", kSamples + c.sample, "-o", out});
        // Conversion must succeed for both samples, the unreconciled one included. The mismatch
        // that import reports as a warning becomes an error only in check.
        ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
        const CliRun check = RunCli({"check", "--json", out});
        // check is expected to exit 1 for the sample whose expected findings hold an error, and 0
        // for the other.
        EXPECT_EQ(check.exitCode, c.exitCode) << check.err.toStdString();
        std::vector<QJsonObject> found;
        for (const QJsonValue& f : check.json().value(QStringLiteral("findings")).toArray()) {
            const QJsonObject finding = f.toObject();
            if (balanceRules.contains(finding.value(QStringLiteral("rule")).toString()))
                found.push_back(finding);
            else // other findings are only warnings (the three operations of one grosz look alike)
                EXPECT_EQ(finding.value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
        }
        // The findings are compared pairwise and in order with the expected list. The one error is
        // 0.46 + 89.00 = 89.46 against the stated 860.17.
        ASSERT_EQ(found.size(), c.balanceFindings.size());
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].value(QStringLiteral("rule")).toString(), QLatin1String(c.balanceFindings[k].rule));
            EXPECT_EQ(found[k].value(QStringLiteral("severity")).toString(),
                      QLatin1String(c.balanceFindings[k].severity));
            EXPECT_EQ(found[k].value(QStringLiteral("text")).toString(), utf8(c.balanceFindings[k].text));
        }
    }
}

// The bundled MT940 example, as the user guide converts it: seven operations of the example's
// account, a file the schema accepts and the content checks find nothing in.
TEST(CliBankFile, TheBundledExampleConvertsCleanly) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("JPK_WB_2024_04.xml"));
    const CliRun run = RunCli({"convert", "-c", kExampleSettings, "--bank-file",
                               QStringLiteral(JPKWB_SOURCE_DIR "/examples/wyciag_2024_04.sta"), "-o", out, "--validate",
                               "--check", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Seven rows are expected. With --validate and --check together, the JSON must report valid as
    // true and an empty findings list.
    EXPECT_EQ(rowsOf(run).size(), 7);
    EXPECT_EQ(run.json().value(QStringLiteral("valid")), QJsonValue(true));
    EXPECT_EQ(run.json().value(QStringLiteral("findings")).toArray().size(), 0);
    const QByteArray written = readBytes(out);
    EXPECT_TRUE(written.contains("<NumerRachunku>PL57102024720000640201234567</NumerRachunku>"));
    // Balances are written with a dot and two decimals, while the messages show amounts with a
    // comma.
    EXPECT_TRUE(written.contains("<SaldoPoczatkowe>50777.42</SaldoPoczatkowe>"));
    EXPECT_TRUE(written.contains("<SaldoKoncowe>40178.09</SaldoKoncowe>"));
    EXPECT_TRUE(written.contains("<NazwaPodmiotu>Przedsiębiorstwo Budowlane \"Śląsk\" S.A.</NazwaPodmiotu>"));
}

// jpkwb-cli check, and --check of preview and convert, run as a program.
#include "test_paths.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_run.h"

#include <gtest/gtest.h>

namespace {

using jpktest::CliRun;
using jpktest::RunCli;

// Runs the built jpkwb-cli as a separate process through RunCli and checks its exit code, standard
// error and the JSON on standard output against fixed expected texts for the check command and for
// --check on preview and convert. The inputs are the example JPK_WB file, settings and statement
// from the source tree, or copies of the example that EditedExample makes with one text swapped to
// cause a chosen finding. Finding builds the JSON object expected for each finding, and Texts
// pulls out just the message texts. In these cases exit 0 means no errors (warnings allowed), 1
// means errors or no file written, and 2 means a wrong command line.
const QString kSource = QStringLiteral(JPKWB_SOURCE_DIR);
const QString kExample = kSource + QStringLiteral("/examples/JPK_WB_2024_03.xml");
const QString kExampleSettings = kSource + QStringLiteral("/examples/ustawienia_przyklad.ini");
const QString kExampleStatement = kSource + QStringLiteral("/examples/wyciag_2024_03.txt");

// A copy of the example with each text replaced once.
QString EditedExample(const QTemporaryDir& dir, const char* name,
                      const std::vector<std::pair<const char*, const char*>>& edits) {
    QFile in(kExample);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    for (const auto& [from, to] : edits) {
        // Each text must occur exactly once in the example, so an edit can neither miss nor change
        // a second place unnoticed; the streamed text names the failing edit.
        EXPECT_EQ(text.count(QString::fromUtf8(from)), 1) << from;
        text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    }
    // The copy lives in the test's QTemporaryDir, so it is removed together with that folder.
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

// A row of 0 or less becomes JSON null, which is how findings about the header rather than a
// statement row are expected (DataWytworzeniaJPK, KodUrzedu, SaldoKoncowe). The text is read as
// UTF-8 because it holds Polish letters; the other fields are Latin-1.
QJsonObject Finding(const char* rule, const char* severity, int row, const char* item, const char* text) {
    return QJsonObject{{QStringLiteral("rule"), QString::fromLatin1(rule)},
                       {QStringLiteral("severity"), QString::fromLatin1(severity)},
                       {QStringLiteral("row"), row > 0 ? QJsonValue(row) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("item"), QString::fromLatin1(item)},
                       {QStringLiteral("text"), QString::fromUtf8(text)}};
}

// Only the "text" of each message is kept, so tests compare wording and ignore the other keys; a
// document without "messages" gives an empty list.
QStringList Texts(const QJsonObject& json) {
    QStringList texts;
    for (const QJsonValue& m : json.value(QStringLiteral("messages")).toArray())
        texts << m[QStringLiteral("text")].toString();
    return texts;
}

TEST(CliCheck, FilesWithAndWithoutFindings) {
    QTemporaryDir dir;
    // Lowering row 1's balance by 100 breaks two rows: 48 250,00 − 12 450,00 = 35 800,00, not 35
    // 700,00. Row 2's 35 413,60 followed from 35 800,00 − 386,40, but not from the new 35 700,00.
    const QString brokenBalance = EditedExample(
        dir, "saldo.xml", {{"<SaldoOperacji>35800.00</SaldoOperacji>", "<SaldoOperacji>35700.00</SaldoOperacji>"}});
    // A creation date of 2024-03-30 falls before DataDo 2024-03-31, which is only a warning, so
    // the exit code stays 0.
    const QString lateCreation = EditedExample(dir, "data.xml", {{"2026-12-16T11:36:04", "2024-03-30T10:00:00"}});
    struct Case {
        QString file;
        int exitCode;
        const char* err;
        QJsonArray findings;
    } cases[] = {
        {kExample, 0, "Kontrola zgodności: brak uwag\n\n", {}},
        {brokenBalance,
         1,
         "Kontrola zgodności: 2 błędy\n\n"
         "ERROR row 1: Wiersz 1: saldo 35 700,00 nie wynika z salda początkowego 48 250,00 i kwoty -12 450,00\n"
         "ERROR row 2: Wiersz 2: saldo 35 413,60 nie wynika z poprzedniego salda 35 700,00 i kwoty -386,40\n",
         {Finding("saldo-ciaglosc", "error", 1, "SaldoOperacji",
                  "Wiersz 1: saldo 35 700,00 nie wynika z salda początkowego 48 250,00 i kwoty -12 450,00"),
          Finding("saldo-ciaglosc", "error", 2, "SaldoOperacji",
                  "Wiersz 2: saldo 35 413,60 nie wynika z poprzedniego salda 35 700,00 i kwoty -386,40")}},
        {lateCreation,
         0,
         "Kontrola zgodności: 1 ostrzeżenie\n\n"
         "WARNING DataWytworzeniaJPK: DataWytworzeniaJPK 2024-03-30 jest wcześniejsza niż koniec okresu (DataDo "
         "2024-03-31)\n",
         {Finding("data-wytworzenia", "warning", 0, "DataWytworzeniaJPK",
                  "DataWytworzeniaJPK 2024-03-30 jest wcześniejsza niż koniec okresu (DataDo 2024-03-31)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // In text mode the summary and the finding lines all go to standard error, and standard
        // output stays empty.
        const CliRun text = RunCli({QStringLiteral("check"), c.file});
        EXPECT_EQ(text.exitCode, c.exitCode);
        EXPECT_EQ(text.err, QString::fromUtf8(c.err));
        EXPECT_TRUE(text.out.isEmpty()) << text.out.toStdString();

        const CliRun json = RunCli({QStringLiteral("check"), QStringLiteral("--json"), c.file});
        EXPECT_EQ(json.exitCode, c.exitCode);
        const QJsonObject document = json.json();
        // QJsonObject::keys() is sorted, so this requires exactly these two keys and no others.
        EXPECT_EQ(document.keys(), (QStringList{QStringLiteral("findings"), QStringLiteral("messages")}));
        EXPECT_EQ(document.value(QStringLiteral("findings")).toArray(), c.findings);
        // The messages hold only the summary, the first line of the expected stderr; the finding
        // lines are not repeated as messages.
        EXPECT_EQ(Texts(document), QStringList{QString::fromUtf8(c.err).section(u'\n', 0, 0)});
        // The findings lines on standard error also with --json.
        EXPECT_EQ(json.err, text.err);
    }
}

TEST(CliCheck, SchemaErrorsAreFindingsWithTheirLine) {
    QTemporaryDir dir;
    // 026 is not an allowed KodUrzedu value. The schema finding has rule "schemat" and a null row,
    // and the XML line number appears only inside its text.
    const QString file = EditedExample(dir, "kod.xml", {{"<KodUrzedu>2412</KodUrzedu>", "<KodUrzedu>026</KodUrzedu>"}});
    const CliRun run = RunCli({QStringLiteral("check"), QStringLiteral("--json"), file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.json().value(QStringLiteral("findings")).toArray(),
              QJsonArray{Finding("schemat", "error", 0, "KodUrzedu",
                                 "Linia 12: niezgodność ze schemą: wartość '026' elementu KodUrzedu nie należy do "
                                 "dozwolonych wartości")});
}

TEST(CliCheck, PreviewChecksTheDataAfterTheActions) {
    const QStringList example = {QStringLiteral("preview"), QStringLiteral("-c"), kExampleSettings, kExampleStatement};
    // --check comes after the preview actions, so it checks the data those actions produced.
    CliRun run = RunCli(example + QStringList{QStringLiteral("--check"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.json().value(QStringLiteral("findings")), QJsonValue(QJsonArray()));
    // The check's summary is the last message, after preview's own messages.
    EXPECT_EQ(Texts(run.json()).last(), QStringLiteral("Kontrola zgodności: brak uwag"));

    // A NIP typed with a wrong check digit is an error; a period that ends after today only warns
    // that the file would be made before it ends.
    run = RunCli(example +
                 QStringList{QStringLiteral("--header"), QStringLiteral("NIP=9542751367"), QStringLiteral("--check")});
    // A wrong NIP check digit is an error, so the run ends with 1 even though the preview itself
    // succeeds.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral(
        "Kontrola zgodności: 1 błąd\n\nERROR NIP: NIP 9542751367: błędna cyfra kontrolna 7 (powinna być 8)\n")))
        << run.err.toStdString();

    run = RunCli(example + QStringList{QStringLiteral("--header"), QStringLiteral("DataDo=2099-12-31"),
                                       QStringLiteral("--check"), QStringLiteral("--json")});
    // A period ending in 2099 gives only a warning, so the exit code is 0; the finding is about
    // the header, so its row is null.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray findings = run.json().value(QStringLiteral("findings")).toArray();
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0][QStringLiteral("rule")].toString(), QStringLiteral("data-wytworzenia"));
    EXPECT_EQ(findings[0][QStringLiteral("severity")].toString(), QStringLiteral("warning"));
    EXPECT_TRUE(findings[0][QStringLiteral("row")].isNull());
    // Only the end of the text is compared, because it begins with the creation date, which
    // depends on the day the test runs.
    EXPECT_TRUE(findings[0][QStringLiteral("text")].toString().endsWith(
        QStringLiteral("jest wcześniejsza niż koniec okresu (DataDo 2099-12-31)")));

    // Without --check there are no checks and no "findings".
    run = RunCli(example + QStringList{QStringLiteral("--json")});
    // Without --check the JSON has no "findings" key at all, not an empty array.
    EXPECT_FALSE(run.json().contains(QStringLiteral("findings")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("Kontrola zgodności")));
}

TEST(CliCheck, ConvertChecksTheFileWritten) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("JPK_WB_2024_03.xml"));
    // --yes lets convert write the file, and the SaldoKoncowe header value is set so that it
    // disagrees with the operations.
    const QStringList convert = {
        QStringLiteral("convert"), QStringLiteral("-c"),       kExampleSettings,
        kExampleStatement,         QStringLiteral("-o"),       out,
        QStringLiteral("--yes"),   QStringLiteral("--header"), QStringLiteral("SaldoKoncowe=50000"),
        QStringLiteral("--check")};
    // 48 250,00 + 2 527,42 = 50 777,42, so the given 50 000,00 is reported as an error in the
    // written file.
    const QJsonArray expected = {
        Finding("saldo-koncowe", "error", 0, "SaldoKoncowe",
                "SaldoKoncowe 50 000,00 nie wynika z salda początkowego 48 250,00 i kwot operacji (razem 2 527,42); "
                "powinno być 50 777,42")};
    // Checked on its own, or by the verification after writing: the same findings, after "valid".
    for (const QStringList& extra :
         {QStringList{QStringLiteral("--json")}, QStringList{QStringLiteral("--json"), QStringLiteral("--validate")}}) {
        SCOPED_TRACE(extra.join(u' ').toStdString());
        const CliRun run = RunCli(convert + extra);
        EXPECT_EQ(run.exitCode, 1);
        const QJsonObject json = run.json();
        EXPECT_EQ(json.value(QStringLiteral("output")).toString(), out);
        EXPECT_EQ(json.value(QStringLiteral("findings")).toArray(), expected);
        EXPECT_EQ(Texts(json).last(), QStringLiteral("Kontrola zgodności: 1 błąd"));
        EXPECT_TRUE(run.err.endsWith(QStringLiteral("\nERROR SaldoKoncowe: ") +
                                     expected[0][QStringLiteral("text")].toString() + u'\n'));
        // The key order is checked in the raw output text, because a parsed QJsonObject does not
        // keep the order the tool printed: "findings" must come after "output" and "messages".
        const qsizetype findingsAt = run.out.indexOf(QStringLiteral("\"findings\""));
        EXPECT_GT(findingsAt, run.out.indexOf(QStringLiteral("\"output\"")));
        EXPECT_GT(findingsAt, run.out.indexOf(QStringLiteral("\"messages\"")));
        if (extra.contains(QStringLiteral("--validate"))) {
            EXPECT_EQ(json.value(QStringLiteral("valid")), QJsonValue(true));
            EXPECT_GT(findingsAt, run.out.indexOf(QStringLiteral("\"valid\"")));
            // Even when --validate's check after writing also runs, the summary message appears
            // only once.
            EXPECT_EQ(Texts(json).count(QStringLiteral("Kontrola zgodności: 1 błąd")), 1);
        }
    }

    // A file that is not written is not checked: no findings, exit 1.
    const CliRun declined =
        RunCli({QStringLiteral("convert"), QStringLiteral("-c"), kExampleSettings, kExampleStatement,
                QStringLiteral("-o"), out, QStringLiteral("--check"), QStringLiteral("--json")});
    // Without --yes no file is written: "output" is null, "findings" is present but empty, and the
    // exit code is still 1.
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_TRUE(declined.json().value(QStringLiteral("output")).isNull());
    EXPECT_EQ(declined.json().value(QStringLiteral("findings")), QJsonValue(QJsonArray()));
}

TEST(CliCheck, WrongCommandLinesAreUsageErrors) {
    // Cases: no file, an unknown option, two files, a missing file, a missing settings file, the
    // --validate and --check options given to check, and --check given to validate. A missing
    // input file counts as a command-line error, not as a finding.
    const QStringList cases[] = {
        {QStringLiteral("check")},
        {QStringLiteral("check"), QStringLiteral("--nieznana"), kExample},
        {QStringLiteral("check"), kExample, kExample},
        {QStringLiteral("check"), kSource + QStringLiteral("/nie-ma-takiego.xml")},
        {QStringLiteral("check"), QStringLiteral("-c"), kSource + QStringLiteral("/nie-ma.ini"), kExample},
        {QStringLiteral("check"), QStringLiteral("--validate"), kExample},
        {QStringLiteral("check"), QStringLiteral("--check"), kExample},
        {QStringLiteral("validate"), QStringLiteral("--check"), kExample},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        // args[0] is the command, so the error prefix must name the command that was run (check or
        // validate).
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("jpkwb-cli %1: ").arg(args[0]))) << run.err.toStdString();
    }
    // The settings options are accepted as validate accepts them.
    for (const QStringList& options :
         {QStringList{QStringLiteral("--no-config")}, QStringList{QStringLiteral("--cnf"), QStringLiteral("inny")},
          QStringList{QStringLiteral("-c"), kExampleSettings},
          QStringList{QStringLiteral("--config"), kExampleSettings, QStringLiteral("--yes"),
                      QStringLiteral("--no-progress")}}) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        // Exit 0 shows that each set of settings options was parsed and that the example still has
        // no errors.
        EXPECT_EQ(RunCli(QStringList{QStringLiteral("check")} + options + QStringList{kExample}).exitCode, 0);
    }
}

} // namespace

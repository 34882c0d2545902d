// jpkwb-cli convert and load, run as a program.
#include "test_paths.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "cli_run.h"
#include "xmllint.h"

#include "entity_bomb.h"

#include <gtest/gtest.h>

namespace {

// Paths in the source tree; every ConvertExample run reads the example settings and statement, and
// a later test compares against the committed example output beside them.
const QString kSource = QStringLiteral(JPKWB_SOURCE_DIR);
const QString kExampleSettings = kSource + QStringLiteral("/examples/ustawienia_przyklad.ini");
const QString kExampleStatement = kSource + QStringLiteral("/examples/wyciag_2024_03.txt");

using jpktest::CliRun;
using jpktest::RunCli;

// Returns xmllint's exit status for the file, 0 being what the tests take as acceptance by the
// schema; its text output is copied out only when a pointer is given.
int Xmllint(const QString& file, QString* output = nullptr) {
    const jpktest::LintResult lint = jpktest::Xmllint(file);
    if (output)
        *output = lint.output;
    return lint.exitCode;
}

// Texts of the messages array in order; a JSON without messages gives an empty list.
QStringList Texts(const QJsonObject& json) {
    QStringList texts;
    for (const QJsonValue& m : json.value(QStringLiteral("messages")).toArray())
        texts << m[QStringLiteral("text")].toString();
    return texts;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opened WriteOnly, which for a QFile also truncates, so shorter content replaces longer content
// whole; a failed ASSERT here ends only this helper, not the calling test.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The convert command for the example, with the output last so callers can append flags after it.
QStringList ConvertExample(const QString& out) {
    return {QStringLiteral("convert"), QStringLiteral("-c"), kExampleSettings,
            kExampleStatement,         QStringLiteral("-o"), out};
}

TEST(CliConvert, TheExampleBecomesAFileThatTheOfficialSchemaAccepts) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("JPK_WB_2024_03.xml"));

    CliRun run = RunCli(ConvertExample(out));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Without --json, standard output holds only the written path and a newline; the report text
    // goes to standard error.
    EXPECT_EQ(run.out, out + u'\n');
    EXPECT_TRUE(run.err.contains(QStringLiteral("Utworzono plik JPK_WB\n%1\n\n").arg(out))) << run.err.toStdString();
    QString lint;
    EXPECT_EQ(Xmllint(out, &lint), 0) << lint.toStdString();
    const QByteArray bytes = ReadBytes(out);
    // The example statement gives 38 rows, each of type G, and the count in the control element
    // must agree.
    EXPECT_EQ(bytes.count("<WyciagWiersz typ=\"G\">"), 38);
    EXPECT_TRUE(bytes.contains("<LiczbaWierszy>38</LiczbaWierszy>"));

    // JSON: the file name, the messages in order, and the verdict when asked to validate.
    QFile::remove(out);
    // The file from the first run was removed above; if it remained, the overwrite question would
    // be answered No without --yes and the run would exit 1.
    run = RunCli(ConvertExample(out) + QStringList{QStringLiteral("--json"), QStringLiteral("--validate")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.json().value(QStringLiteral("output")).toString(), out);
    EXPECT_EQ(run.json().value(QStringLiteral("valid")), QJsonValue(true));
    const QStringList texts = Texts(run.json());
    ASSERT_FALSE(texts.isEmpty());
    // With --validate the verdict is the last message, and the creation message printed to
    // standard error in text mode is not among the JSON messages.
    EXPECT_EQ(texts.last(), QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(out));
    EXPECT_FALSE(texts.join(u'\n').contains(u"Utworzono plik"));
}

// The example's file as committed is what the writer wrote for it: the same bytes apart from the
// creation time.
TEST(CliConvert, TheExampleIsWrittenByteForByteAsTheCommittedExampleFile) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("JPK_WB_2024_03.xml"));
    const CliRun run = RunCli(ConvertExample(out));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Empties the creation-time element in both texts, the only part expected to differ; [^<]*
    // takes whatever time the element holds.
    const auto masked = [](const QByteArray& bytes) {
        QString text = QString::fromUtf8(bytes);
        text.replace(QRegularExpression(QStringLiteral("<DataWytworzeniaJPK>[^<]*</DataWytworzeniaJPK>")),
                     QStringLiteral("<DataWytworzeniaJPK/>"));
        return text.toUtf8();
    };
    const QByteArray committed = ReadBytes(kSource + QStringLiteral("/examples/JPK_WB_2024_03.xml"));
    ASSERT_FALSE(committed.isEmpty());
    EXPECT_EQ(masked(ReadBytes(out)), masked(committed));
}

TEST(CliConvert, TheOutputNameFollowsTheFileNameRuleAndAnExistingFileIsReplacedOnlyWithYes) {
    QTemporaryDir dir;
    // "wyciąg marzec.txt" breaks the rule's pattern: ą and the space each become _, and .txt
    // becomes .xml, giving "wyci_g_marzec.xml".
    const QString typed = dir.filePath(QStringLiteral("wyciąg marzec.txt"));
    const QString final = dir.filePath(QStringLiteral("wyci_g_marzec.xml"));

    CliRun run = RunCli(ConvertExample(typed) + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.json().value(QStringLiteral("output")).toString(), final);
    EXPECT_TRUE(Texts(run.json())
                    .contains(QStringLiteral("Skorygowano nazwę pliku na zgodną z XSD:\r\n"
                                             "<xs:pattern value=\"[a-zA-Z0-9_\\.\\-]{5,55}\"/>\r\n"
                                             "było:wyciąg marzec.txt\r\njest:wyci_g_marzec.xml")));
    EXPECT_EQ(run.json().value(QStringLiteral("fileNameCorrected")).toObject(),
              (QJsonObject{{QStringLiteral("asked"), typed}, {QStringLiteral("written"), final}}));
    // The corrected name is the one written, and that file passes xmllint.
    EXPECT_EQ(Xmllint(final), 0);

    // A change that the rule makes without its message (the extension alone) is told all the same,
    // on standard error and in the JSON; a name the rule leaves alone is not.
    const QString upper = dir.filePath(QStringLiteral("JPK_WB_2024.XML"));
    // Upper-case .XML turns into .xml, the whole change for this name.
    const QString lower = dir.filePath(QStringLiteral("JPK_WB_2024.xml"));
    run = RunCli(ConvertExample(upper) + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.json().value(QStringLiteral("output")).toString(), lower);
    EXPECT_EQ(run.json().value(QStringLiteral("fileNameCorrected")).toObject(),
              (QJsonObject{{QStringLiteral("asked"), upper}, {QStringLiteral("written"), lower}}));
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("jpkwb-cli convert: plik zapisano jako \"%1\" (podano \"%2\")\n").arg(lower, upper)))
        << run.err.toStdString();
    // --yes is needed because the previous run already wrote this name; the name needs no
    // correction, so neither the JSON member nor the standard error line appears.
    run = RunCli(ConvertExample(lower) + QStringList{QStringLiteral("--json"), QStringLiteral("--yes")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.json().contains(QStringLiteral("fileNameCorrected")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("plik zapisano jako")));

    // The file now exists: without --yes the question is answered No, nothing is written, exit 1.
    WriteBytes(final, "stary");
    run = RunCli(ConvertExample(typed) + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    // output is null when nothing was written; the question is the last message, with its answer
    // recorded.
    EXPECT_TRUE(run.json().value(QStringLiteral("output")).isNull());
    const QJsonArray messages = run.json().value(QStringLiteral("messages")).toArray();
    ASSERT_FALSE(messages.isEmpty());
    const QJsonObject question = messages.last().toObject();
    EXPECT_EQ(question.value(QStringLiteral("kind")).toString(), QStringLiteral("question"));
    EXPECT_EQ(question.value(QStringLiteral("answer")).toString(), QStringLiteral("no"));
    EXPECT_EQ(question.value(QStringLiteral("text")).toString(),
              QStringLiteral("Plik o podanej nazwie %1 istnieje, wymienić go na nowy (nadpisać) ?").arg(final));
    EXPECT_EQ(ReadBytes(final), QByteArray("stary"));

    // Same name as typed, so the correction happens again and the existing file is replaced.
    run = RunCli(ConvertExample(typed) + QStringList{QStringLiteral("--yes")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, final + u'\n');
    EXPECT_EQ(Xmllint(final), 0);
}

TEST(CliConvert, AFileThatCannotBeSavedOrDoesNotConformFailsWithStatusOne) {
    QTemporaryDir dir;
    // A folder in the file's place.
    const QString folder = dir.filePath(QStringLiteral("JPK_katalog.xml"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // --yes answers any overwrite question, so the failure comes from saving onto a folder, not
    // from a refusal.
    CliRun run = RunCli(ConvertExample(folder) + QStringList{QStringLiteral("--yes"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.json().value(QStringLiteral("output")).isNull());
    const QJsonObject last = run.json().value(QStringLiteral("messages")).toArray().last().toObject();
    EXPECT_EQ(last.value(QStringLiteral("kind")).toString(), QStringLiteral("error"));
    // The error text begins with the target path and a carriage return; what follows is not
    // checked.
    EXPECT_TRUE(last.value(QStringLiteral("text"))
                    .toString()
                    .startsWith(QStringLiteral("Błąd zapisu JPK do:") + folder + u'\r'));
    // The failed save leaves the folder in place.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Nothing imported: the header is empty, there are no rows; the file is written and fails validation.
    const QString lean = dir.filePath(QStringLiteral("JPK_pusty.xml"));
    // No config and no input: the file is still written and fails validation, so output holds the
    // path while the exit status is 1, unlike the failed save above where output is null.
    run = RunCli({QStringLiteral("convert"), QStringLiteral("--no-config"), QStringLiteral("-o"), lean,
                  QStringLiteral("--validate"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.json().value(QStringLiteral("output")).toString(), lean);
    EXPECT_EQ(run.json().value(QStringLiteral("valid")), QJsonValue(false));
    EXPECT_TRUE(QFileInfo::exists(lean));
}

TEST(CliLoad, AConvertedFileLoadsBackToWhatTheImportGave) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("JPK_WB_2024_03.xml"));
    ASSERT_EQ(RunCli(ConvertExample(out)).exitCode, 0);

    // preview with the same settings and statement gives what the import produced, the reference
    // for the loaded header and rows.
    const CliRun imported = RunCli({QStringLiteral("preview"), QStringLiteral("-c"), kExampleSettings,
                                    kExampleStatement, QStringLiteral("--json")});
    const CliRun loaded = RunCli({QStringLiteral("load"), out, QStringLiteral("--json")});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    EXPECT_EQ(Texts(loaded.json()), QStringList{QStringLiteral("Wczytano pozycji Wyciągów:38")});

    QJsonObject importedHeader = imported.json().value(QStringLiteral("header")).toObject();
    QJsonObject loadedHeader = loaded.json().value(QStringLiteral("header")).toObject();
    // The creation time differs between the runs, so it is only checked to be present in the
    // loaded header and removed from both before comparing.
    EXPECT_FALSE(loadedHeader.value(QStringLiteral("DataWytworzeniaJPK")).toString().isEmpty());
    importedHeader.remove(QStringLiteral("DataWytworzeniaJPK"));
    loadedHeader.remove(QStringLiteral("DataWytworzeniaJPK"));
    EXPECT_EQ(loadedHeader, importedHeader);

    // The example's amounts have two decimals and its rows are numbered 1, 2, 3, ...: the rows come
    // back exactly.
    const QJsonArray importedRows = imported.json().value(QStringLiteral("rows")).toArray();
    const QJsonArray loadedRows = loaded.json().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(loadedRows.size(), 38);
    EXPECT_EQ(loadedRows, importedRows);
    // NumerWiersza runs 1 to 38 in file order.
    for (int i = 0; i < loadedRows.size(); ++i)
        EXPECT_EQ(loadedRows[i][QStringLiteral("NumerWiersza")].toInt(), i + 1);

    // load prints the header and the rows as text without --json.
    const CliRun text = RunCli({QStringLiteral("load"), out});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains(QStringLiteral("NIP: 9542751368"))) << text.out.toStdString();
    // Without --json the count message and a blank line go to standard error, while the header and
    // rows go to standard output.
    EXPECT_EQ(text.err, QStringLiteral("Wczytano pozycji Wyciągów:38\n\n"));

    // --jpk as an action of convert: load, then write again.
    const QString again = dir.filePath(QStringLiteral("JPK_WB_ponownie.xml"));
    // --jpk takes a JPK file as the input of convert instead of an import; the rewritten file must
    // pass validation and xmllint.
    const CliRun rewrite = RunCli({QStringLiteral("convert"), QStringLiteral("--no-config"), QStringLiteral("--jpk"),
                                   out, QStringLiteral("-o"), again, QStringLiteral("--validate")});
    EXPECT_EQ(rewrite.exitCode, 0) << rewrite.err.toStdString();
    EXPECT_EQ(Xmllint(again), 0);
}

// load exits 0 when it only warns or informs and 1 on an error; each case gives the message kinds
// in order and how the first message begins.
TEST(CliLoad, ExitStatusTellsErrorsFromReports) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("JPK_WB_2024_03.xml"));
    ASSERT_EQ(RunCli(ConvertExample(out)).exitCode, 0);
    const QString written = QString::fromUtf8(ReadBytes(out));

    // The content is taken as given; load must refuse it with the same XML read error as text that
    // is not XML.
    const QByteArray bomb = jpktest::EntityBombJpk();

    struct Case {
        const char* name;
        QByteArray content;
        int exitCode;
        QStringList kinds;
        const char* firstText; // the first message begins so
    };
    // A missing KodUrzedu gives a warning and an info with exit 0; a wrong KodSystemowy, text that
    // is not XML, the bomb and a row number V each give one error and exit 1.
    const Case cases[] = {
        {"missing elements are reports",
         QString(written).remove(QStringLiteral("<KodUrzedu>2412</KodUrzedu>")).toUtf8(),
         0,
         {QStringLiteral("warning"), QStringLiteral("info")},
         "Nie odnaleziono <KodUrzedu>"},
        {"another kind of file",
         QString(written).replace(QStringLiteral("JPK_WB (1)"), QStringLiteral("JPK_WB (2)")).toUtf8(),
         1,
         {QStringLiteral("error")},
         "Plik XML nie zawiera odpowiedniego atrybutu KodSystemowy=\"JPK_WB (1)\""},
        {"not XML", "DataOd;DataDo\n", 1, {QStringLiteral("error")}, "Błąd wczytania pliku XML\r"},
        {"entity bomb", bomb, 1, {QStringLiteral("error")}, "Błąd wczytania pliku XML\r"},
        {"unreadable row number",
         QString(written)
             .replace(QStringLiteral("<NumerWiersza>5</NumerWiersza>"),
                      QStringLiteral("<NumerWiersza>V</NumerWiersza>"))
             .toUtf8(),
         1,
         {QStringLiteral("error")},
         "'V' nie jest poprawną liczbą całkowitą"},
    };
    // All cases write the same file name; WriteBytes truncates, so each run reads only its own
    // content.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("wejscie.xml"));
        WriteBytes(file, c.content);
        const CliRun run = RunCli({QStringLiteral("load"), file, QStringLiteral("--json")});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        QStringList kinds;
        for (const QJsonValue& m : run.json().value(QStringLiteral("messages")).toArray())
            kinds << m[QStringLiteral("kind")].toString();
        // The kinds must match in number and order, so an extra message fails the case.
        EXPECT_EQ(kinds, c.kinds);
        ASSERT_FALSE(Texts(run.json()).isEmpty());
        // Only how the first message begins is fixed by the case.
        EXPECT_TRUE(Texts(run.json()).first().startsWith(QString::fromUtf8(c.firstText)))
            << Texts(run.json()).first().toStdString();
    }
}

} // namespace

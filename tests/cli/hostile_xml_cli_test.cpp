// validate, check and load read a JPK file through one reader with the same limits: on every
// hostile or broken file they give the same verdict and the same reason, in Polish, and nothing
// reaches the rows.
#include "test_paths.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_run.h"
#include "jpk_text_edits.h"

#include <gtest/gtest.h>

namespace {

using jpktest::CliRun;
using jpktest::RunCli;

// Collects the text member of each object in the named array; a missing member gives an empty
// list, which the size checks below then report.
QStringList Texts(const QJsonObject& json, const char* member) {
    QStringList out;
    for (const QJsonValue& value : json[QLatin1String(member)].toArray())
        out << value["text"].toString();
    return out;
}

} // namespace

TEST(CliHostileXml, ValidateCheckAndLoadAgreeOnEveryFile) {
    // 100,000 attributes, a0="1" to a99999="1", far past the 256 that the expected reason names.
    QByteArray attributes;
    for (int i = 0; i < 100'000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    // 300 opening tags then 300 closing ones: well formed, but 300 levels inside OpisOperacji
    // exceed the 256 the reason names.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    // Every case but the first edits this file, one change at a time; unedited it loads with two
    // rows and check finds nothing.
    const QByteArray written = jpktest::WrittenJpk();
    // Worked number for the entity case: 20,000 references of 3 bytes are 60,000 bytes in the
    // file, and each expands to 100,000 bytes, 2,000,000,000 bytes in all.
    struct Case {
        const char* name;
        QByteArray text;
        // Only the start is compared because most reasons end with a line number that depends on
        // where the edit falls.
        const char* reason; // how the reason begins; null for a file that reads
    } cases[] = {
        {"the written file", written, nullptr},
        {"one 100 KB entity referred to 20,000 times (174 KB)",
         jpktest::WithDoctype(
             jpktest::Replaced(written, jpktest::kWrittenDescription,
                               "<OpisOperacji>" + QByteArray("&e;").repeated(20'000) + "</OpisOperacji>"),
             "<!ENTITY e \"" + QByteArray(100'000, 'x') + "\">"),
         "Odwołania do encji rozwijają się do ponad "},
        {"100,000 attributes on one element (1.1 MB)",
         jpktest::Replaced(written, "<WyciagCtrl>", "<WyciagCtrl" + attributes + ">"),
         "Element ma więcej niż 256 atrybutów (wiersz "},
        {"an external entity in an amount",
         jpktest::WithDoctype(jpktest::Replaced(written, jpktest::kWrittenAmount, "<KwotaOperacji>&x;</KwotaOperacji>"),
                              "<!ENTITY x SYSTEM \"file:///etc/hostname\">"),
         "Dokument deklaruje encję zewnętrzną 'x' (SYSTEM \"file:///etc/hostname\"); program nie wczytuje encji "
         "zewnętrznych (wiersz 3)"},
        {"a public external entity in a name",
         jpktest::WithDoctype(jpktest::Replaced(written, "<NazwaPodmiotu>", "<NazwaPodmiotu>&p;"),
                              "<!ENTITY p PUBLIC \"-//Firma//Nazwa\" \"http://example.invalid/nazwa.txt\">"),
         "Dokument deklaruje encję zewnętrzną 'p' (PUBLIC \"-//Firma//Nazwa\" \"http://example.invalid/nazwa.txt\"); "
         "program nie wczytuje encji zewnętrznych"},
        {"an external parameter entity",
         jpktest::WithDoctype(written, "<!ENTITY % d SYSTEM \"file:///etc/hostname\"> %d;"),
         "Dokument deklaruje encję zewnętrzną '%d' (SYSTEM \"file:///etc/hostname\")"},
        {"an entity that holds markup",
         jpktest::WithDoctype(
             jpktest::Replaced(written, jpktest::kWrittenDescription, "<OpisOperacji>&m;</OpisOperacji>"),
             "<!ENTITY m \"<b/>\">"),
         "Encja 'm' zawiera znaczniki XML, których program nie odczytuje (wiersz "},
        {"20 MB of blanks",
         jpktest::Replaced(written, jpktest::kWrittenDescription,
                           jpktest::kWrittenDescription + QByteArray(20'000'000, ' ')),
         "Węzeł tekstowy jest dłuższy niż 10000000 bajtów (wiersz "},
        {"a comment of 50 MB",
         jpktest::Replaced(written, jpktest::kWrittenDescription,
                           jpktest::kWrittenDescription + "<!--" + QByteArray(50'000'000, 'c') + "-->"),
         "Tekst, komentarz lub nazwa dłuższe niż pozwala program (10 000 000 bajtów) (wiersz "},
        {"a file that ends too early", written.left(written.indexOf(jpktest::kWrittenAmount) + 16),
         "Plik kończy się w środku dokumentu XML (ucięty plik?) (wiersz "},
        {"mismatched tags", jpktest::Replaced(written, "</Salda>", "</Saldo>"),
         "Znacznik zamykający nie pasuje do otwierającego (wiersz "},
        {"bytes that are no UTF-8",
         jpktest::Replaced(written, jpktest::kWrittenDescription,
                           "<OpisOperacji>Wp\xb3"
                           "ata</OpisOperacji>"),
         "Bajty niezgodne z kodowaniem UTF-8, a dokument nie deklaruje innego kodowania (wiersz "},
        {"elements nested 300 deep",
         jpktest::Replaced(written, jpktest::kWrittenDescription, "<OpisOperacji>" + deep + "</OpisOperacji>"),
         "Elementy zagnieżdżone głębiej niż 256 poziomów (wiersz "},
    };
    // One path serves every case; Truncate drops whatever a longer earlier case left past the new
    // end.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("JPK_WB.xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.text);
        }
        // The same file goes to all three commands, so any difference in verdict or reason comes
        // from the command, not the input.
        const CliRun validate = RunCli({"validate", path, "--json"});
        const CliRun check = RunCli({"check", path, "--json"});
        const CliRun load = RunCli({"load", path, "--json", "--no-config"});
        // A null reason marks the readable file; the loop skips the refusal checks for it.
        if (!c.reason) {
            EXPECT_EQ(validate.exitCode, 0) << validate.err.toStdString();
            EXPECT_EQ(load.exitCode, 0) << load.err.toStdString();
            EXPECT_EQ(load.json()["rows"].toArray().size(), 2);
            EXPECT_TRUE(check.json()["findings"].toArray().isEmpty()) << check.err.toStdString();
            continue;
        }
        // One reason, told by all three.
        EXPECT_EQ(validate.exitCode, 1);
        EXPECT_EQ(check.exitCode, 1);
        // All three exit 1 on every hostile file, whichever limit it meets.
        EXPECT_EQ(load.exitCode, 1);
        const QStringList validated = Texts(validate.json(), "messages");
        ASSERT_EQ(validated.size(), 1) << validate.err.toStdString();
        // validate puts a colon and a carriage return before the reason, load only the carriage
        // return; cutting validate's prefix gives the bare reason that load and check must repeat
        // exactly.
        const QString prefix = QString::fromUtf8("Błąd wczytania pliku XML:\r");
        ASSERT_TRUE(validated[0].startsWith(prefix)) << validated[0].toStdString();
        const QString reason = validated[0].mid(prefix.size());
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.reason))) << reason.toStdString();
        EXPECT_EQ(Texts(load.json(), "messages"),
                  QStringList{QString::fromUtf8("Błąd wczytania pliku XML\r") + reason});
        // A refused file yields no rows at all, not the part read before the fault.
        EXPECT_TRUE(load.json()["rows"].toArray().isEmpty());
        const QStringList findings = Texts(check.json(), "findings");
        ASSERT_FALSE(findings.isEmpty()) << check.err.toStdString();
        // check may report earlier findings; only its last must end with the reason.
        EXPECT_TRUE(findings.last().endsWith(QString::fromUtf8("nie można odczytać pliku XML: ") + reason))
            << findings.last().toStdString();
        // Nothing of libxml2's own on the standard error.
        for (const CliRun* run : {&validate, &check, &load})
            EXPECT_FALSE(run->err.contains(QStringLiteral(".c:")) || run->err.contains(QStringLiteral("parser error")))
                << run->err.toStdString();
    }
}

// A camt.053 statement is refused as a JPK file is: an external entity by its declaration, a tag of
// too many attributes before the parser meets it; nothing is imported.
TEST(CliHostileXml, BankStatementsAreRefusedAlike) {
    // A camt.053 statement from the test data; both cases insert text into it and import it as a
    // bank file.
    QFile source(QStringLiteral(JPKWB_TEST_DATA "/import/camt053_v02.xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray camt = source.readAll();
    QByteArray attributes;
    for (int i = 0; i < 100'000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    // The root's opening, before which the DOCTYPE with the external entity is inserted.
    const QByteArray root = "<Document xmlns=";
    struct Case {
        const char* name;
        QByteArray text;
        const char* message;
    } cases[] = {
        {"an external entity",
         jpktest::Replaced(camt, root, "<!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>\n" + root),
         "Błąd importu wyciągu bankowego: Plik camt.053 nie może zostać wczytany: Dokument deklaruje encję zewnętrzną "
         "'x' (SYSTEM \"file:///etc/hostname\"); program nie wczytuje encji zewnętrznych"},
        {"100,000 attributes", jpktest::Replaced(camt, "<GrpHdr>", "<GrpHdr" + attributes + ">"),
         "Błąd importu wyciągu bankowego: Plik camt.053 nie jest poprawnym dokumentem XML: Element ma więcej niż 256 "
         "atrybutów (wiersz 5)"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One path, truncated for each case, as in the test above.
    const QString path = dir.filePath(QStringLiteral("wyciag.xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.text);
        }
        // preview imports the statement through --bank-file without settings; each refusal must
        // give exactly one message, the import error carrying the reader's reason, and no rows.
        const CliRun run = RunCli({"preview", "--json", "--no-config", "--bank-file", path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(Texts(run.json(), "messages"), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(run.json()["rows"].toArray().isEmpty());
    }
}

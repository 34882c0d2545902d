/*
 * Tests schema validation of JPK_WB files, both through verifyJpkFile, which reports to a
 * recording UI, and through XmlValidator directly. Check runs the validator's two steps in the
 * order the verification uses: reading namespace and schema, which may already yield a report,
 * then validation. Valid files must pass offline against the schema copies beside the test
 * program, with progress counted in file bytes, and a cancelled run must show no message. A file
 * declaring any schema location but the official one gets a warning naming that location and is
 * judged by the official schema, with nothing fetched from the local HTTP server. External
 * entities in a document or schema are refused without their content reaching the report.
 */
#include "test_paths.h"
#include "app/actions.h"
#include "common/progress.h"
#include "common/recording_ui.h"
#include "validation/declaration_block.h"
#include "validation/schema_resolver.h"
#include "validation/xml_validator.h"

#include "local_http_server.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace jpkwb;

namespace {

// Folder of the test's own XML inputs; the trailing slash lets file names be appended directly.
const QString kData = QStringLiteral(JPKWB_TEST_DATA "/validation/");
// The sample files are read where they lie, beside the schema set.
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/jpk_wb");
const QString kMainSchemaName = QString::fromLatin1(kJpkWbSchemaFileName);

// Reads a whole file as UTF-8; an open failure is a non-fatal failure and yields empty text.
QString ReadText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// ASSERT in a void helper returns from this helper only, so the calling test goes on with whatever
// the file holds.
void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
}

// The success text verifyJpkFile shows, with the path exactly as it was passed in.
QString Verified(const QString& fileName) {
    return QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(fileName);
}

// What the validator reports for its file: the reading of the namespace and schema, then the
// validation, as the verification runs them.
ValidationReport Check(XmlValidator& validator) {
    // A report from the first step ends the check, so validate never runs when namespace or schema
    // could not be read.
    if (const std::optional<ValidationReport> failed = validator.readNamespaceAndSchema())
        return *failed;
    NoProgress progress;
    return validator.validate(progress);
}

// ---- valid files ---------------------------------------------------------------------------------------

TEST(VerifyJpkFile, ValidFilesConformOffline) {
    // The schema copies lie beside the test program, as beside jpkwb; nothing here may reach a network.
    ASSERT_FALSE(findSchemaFile(kMainSchemaName).isEmpty());
    // The test's written file and two sample files; each must pass with a single Info message.
    const QString files[] = {
        kData + QStringLiteral("jpk_wb_written.xml"),
        kSamples + QStringLiteral("/JpkEdytor__jpk_wb1_valid.xml"),
        kSamples + QStringLiteral("/ochnios__5474886762_PL80109024023367267123281484_2024-02-01_2024-02-29_2.xml"),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        RecordingUi ui;
        EXPECT_TRUE(verifyJpkFile(ui, file));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Info);
        EXPECT_EQ(ui.messages[0].text, Verified(file));
        // The progress counts the bytes of the file, from none to all.
        const qint64 size = QFileInfo(file).size();
        ASSERT_FALSE(ui.progressReports.isEmpty());
        // The first report is (0, size) and the last is (size, size), both in bytes of the file on
        // disk.
        EXPECT_EQ(ui.progressReports.first(), (std::pair<qint64, qint64>(0, size)));
        EXPECT_EQ(ui.progressReports.last(), (std::pair<qint64, qint64>(size, size)));
        EXPECT_EQ(ui.progressEnds, 1);
    }
}

// Reports at every look at the clock while alive, so that a short run shows its middle.
class EveryProgressReport {
public:
    // A zero interval makes every clock check report; the destructor restores kInterval so later
    // tests see the normal pacing.
    EveryProgressReport() { ProgressMeter::setIntervalForTesting(std::chrono::milliseconds(0)); }
    ~EveryProgressReport() { ProgressMeter::setIntervalForTesting(ProgressMeter::kInterval); }
    // Copying is deleted, so only one object sets and restores the interval.
    EveryProgressReport(const EveryProgressReport&) = delete;
    EveryProgressReport& operator=(const EveryProgressReport&) = delete;
};

// A valid file of many rows (the schema does not check the control sums).
QString WriteLongValidFile(const QTemporaryDir& dir, int rows) {
    const QString written = ReadText(kData + QStringLiteral("jpk_wb_written.xml"));
    // start is where the first row's indentation begins. end is searched from start and moved 16
    // characters on, past the 15-character closing tag plus the one character after it.
    const qsizetype start = written.indexOf(QStringLiteral("  <WyciagWiersz"));
    const qsizetype end = written.indexOf(QStringLiteral("</WyciagWiersz>"), start) + 16;
    // A positive start means a row was found and the header precedes it.
    EXPECT_GT(start, 0);
    const QString row = written.mid(start, end - start);
    // The copies go in before the existing first row, so the file ends with the rows it already
    // had.
    QString text = written.left(start);
    for (int i = 0; i < rows; ++i)
        text += row;
    text += written.mid(start);
    const QString path = dir.filePath(QStringLiteral("dlugi.xml"));
    WriteText(path, text);
    return path;
}

TEST(VerifyJpkFile, StoppedVerificationSaysNothing) {
    // The long file first passes without cancelling, to show that the failures below come from
    // cancellation alone. Stopping at once or once some bytes are done must return false with no
    // message. The last report must fall short of the size while still giving it as total, and the
    // progress must end once.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 10,000 copied rows make the run long enough to be stopped between its first and last report.
    const QString path = WriteLongValidFile(dir, 10000);
    const qint64 size = QFileInfo(path).size();
    {
        RecordingUi whole;
        ASSERT_TRUE(verifyJpkFile(whole, path));
        EXPECT_EQ(whole.texts(), QStringList{Verified(path)});
    }
    // Set after the full run, so only the cancelled runs report at every clock check.
    EveryProgressReport everyReport;
    struct Case {
        const char* name;
        std::function<bool(qint64, qint64)> when;
    } cases[] = {
        {"at once", [](qint64, qint64) { return true; }},
        {"in the middle", [](qint64 done, qint64) { return done > 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUi ui;
        ui.cancelWhen = c.when;
        EXPECT_FALSE(verifyJpkFile(ui, path));
        EXPECT_TRUE(ui.cancelled);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
        ASSERT_FALSE(ui.progressReports.isEmpty());
        EXPECT_LT(ui.progressReports.last().first, size);
        EXPECT_EQ(ui.progressReports.last().second, size);
        EXPECT_EQ(ui.progressEnds, 1);
    }
}

// The written file declares the official address. Each other published form, https and
// percent-encoded parentheses alone or together, is swapped in and must still validate from the
// local copy. The validator keeps the address as written and has nothing left to fetch.
TEST(VerifyJpkFile, EveryPublishedFormOfTheSchemaAddressResolvesLocally) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = ReadText(kData + QStringLiteral("jpk_wb_written.xml"));
    const QString published =
        QStringLiteral("http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd");
    ASSERT_TRUE(written.contains(published));
    const char* addresses[] = {
        "https://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd",
        "http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB%281%29_v1-0.xsd",
        "https://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB%281%29_v1-0.xsd",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        const QString path = dir.filePath(QStringLiteral("jpk.xml"));
        // QString(written) makes a copy, since replace changes its string in place and written is
        // reused for each address.
        WriteText(path, QString(written).replace(published, QString::fromLatin1(address)));
        XmlValidator validator;
        validator.xmlFile = path;
        const ValidationReport report = Check(validator);
        EXPECT_TRUE(report.isValid()) << report.message.toStdString();
        EXPECT_EQ(report.outcome, ValidationReport::Outcome::Valid);
        EXPECT_FALSE(report.isError());
        // The document's own schema reference is what it was validated against.
        EXPECT_EQ(validator.schema, QString::fromLatin1(address));
        EXPECT_EQ(validator.namespaceUri, QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03092/"));
        EXPECT_TRUE(validator.schemaToFetch().isEmpty()); // a local copy stands for it
        EXPECT_EQ(report.message, Verified(path));
    }
}

// A schema that lets anything in the JPK namespace through.
const QByteArray kPermissiveSchema =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "targetNamespace=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03092/\" elementFormDefault=\"qualified\">"
    "<xs:element name=\"JPK\"><xs:complexType><xs:sequence>"
    "<xs:any processContents=\"skip\" minOccurs=\"0\" maxOccurs=\"unbounded\" namespace=\"##any\"/>"
    "</xs:sequence><xs:anyAttribute processContents=\"skip\"/></xs:complexType></xs:element></xs:schema>";

// The address the written file declares; BrokenFileDeclaring replaces it, and error reports must
// start with it.
const QString kOfficialAddress =
    QStringLiteral("http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd");

// The written file with a wrong tax office code, an element too many and an amount that is none,
// declaring `location` instead of the official address.
QString BrokenFileDeclaring(const QString& location) {
    QString text = ReadText(kData + QStringLiteral("jpk_wb_written.xml"));
    EXPECT_TRUE(text.contains(kOfficialAddress));
    text.replace(kOfficialAddress, location);
    // A tax office code, an amount that is no number and an extra element, so the official schema
    // rejects the file while the permissive one accepts it.
    text.replace(QStringLiteral("<KodUrzedu>1471</KodUrzedu>"), QStringLiteral("<KodUrzedu>9999</KodUrzedu>"));
    text.replace(QStringLiteral("<KwotaOperacji>100.00</KwotaOperacji>"),
                 QStringLiteral("<KwotaOperacji>sto</KwotaOperacji><Nadmiar/>"));
    return text;
}

// Warning text for a declared location that is not used, quoting the location exactly as the file
// declares it.
QString Ignored(const QString& location) {
    return QStringLiteral("Pominięto wskazaną w pliku lokalizację schemy \"%1\": plik sprawdzono według oficjalnej "
                          "schemy")
        .arg(location);
}

// The permissive schema first accepts the broken file when set by hand with readFromFile off. Then
// a relative name, an absolute path, a file URL and a file URL with a fragment each give the
// warning, followed by an official-schema Error that mentions KodUrzedu.
TEST(VerifyJpkFile, ADeclaredLocationThatIsNotOfficialIsIgnoredAndNamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString permissive = dir.filePath(QStringLiteral("luzna.xsd"));
    {
        QFile file(permissive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPermissiveSchema);
    }
    // The permissive schema does accept the broken file: it is not what judges it.
    {
        const QString path = dir.filePath(QStringLiteral("sprawdzian.xml"));
        WriteText(path, BrokenFileDeclaring(kOfficialAddress));
        XmlValidator validator;
        validator.xmlFile = path;
        validator.schema = permissive;
        validator.readFromFile = false;
        validator.namespaceUri = QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03092/");
        NoProgress progress;
        ASSERT_TRUE(validator.validate(progress).isValid());
    }
    const QString locations[] = {
        QStringLiteral("luzna.xsd"),
        permissive,
        QUrl::fromLocalFile(permissive).toString(),
        QStringLiteral("file:///etc/passwd#.xsd"),
    };
    for (const QString& location : locations) {
        SCOPED_TRACE(location.toStdString());
        const QString path = dir.filePath(QStringLiteral("JPK_WB.xml"));
        WriteText(path, BrokenFileDeclaring(location));
        RecordingUi ui;
        EXPECT_FALSE(verifyJpkFile(ui, path));
        ASSERT_EQ(ui.messages.size(), 2) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Warning);
        EXPECT_EQ(ui.messages[0].text, Ignored(location));
        EXPECT_EQ(ui.messages[1].kind, UiMessage::Error);
        EXPECT_TRUE(ui.messages[1].text.startsWith(kOfficialAddress + QStringLiteral("\r\n\r\nErrorCode: ")))
            << ui.messages[1].text.toStdString();
        EXPECT_TRUE(ui.messages[1].text.contains(u"KodUrzedu")) << ui.messages[1].text.toStdString();
    }

    // A real sample that names a schema beside it: checked against the official one, and valid.
    const QString sample = dir.filePath(QStringLiteral("zczyzowska.xml"));
    // A sample naming a relative schema, with a permissive file of that name placed beside it,
    // still gets the warning and passes under the official schema.
    ASSERT_TRUE(QFile::copy(kSamples + QStringLiteral("/zczyzowska__JPK_WB.xml"), sample));
    ASSERT_TRUE(QFile::copy(permissive, dir.filePath(QStringLiteral("jpk_wb_v1-0.xsd"))));
    RecordingUi ui;
    EXPECT_TRUE(verifyJpkFile(ui, sample));
    EXPECT_EQ(ui.texts(), (QStringList{Ignored(QStringLiteral("jpk_wb_v1-0.xsd")), Verified(sample)}));
}

// ---- files that do not conform -----------------------------------------------------------------------

TEST(VerifyJpkFile, BrokenFilesGiveTheBuildErrorWithCodeAndReason) {
    // Each test file breaks one rule. The single Error must start with the official address, a
    // blank line and "ErrorCode: ", then a nonzero integer, another blank line and a reason whose
    // ending is fixed per case.
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        // The reason as the file check words it.
        {"jpk_wb_missing_dataod.xml",
         "Linia 9: niezgodność ze schemą: element DataDo nie jest tu oczekiwany; oczekiwano: DataOd"},
        {"jpk_wb_amount_with_comma.xml", "Linia 49: niezgodność ze schemą: wartość '100,00' elementu KwotaOperacji nie "
                                         "jest poprawną wartością typu TKwotowy"},
        {"jpk_wb_root_dokument.xml", "niezgodność ze schemą: element Dokument nie jest elementem głównym, który "
                                     "schema deklaruje"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingUi ui;
        EXPECT_FALSE(verifyJpkFile(ui, kData + QString::fromLatin1(c.file)));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
        const QString& text = ui.messages[0].text;
        const QString head = QStringLiteral(
            "http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd\r\n\r\nErrorCode: ");
        ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
        // The code runs up to the next double CRLF, and ASSERT_GT ensures that the code text is
        // not empty.
        const qsizetype codeEnd = text.indexOf(QStringLiteral("\r\n\r\n"), head.size());
        ASSERT_GT(codeEnd, head.size());
        bool number = false;
        // toInt sets number only when the whole text parses, and a code of zero also fails.
        EXPECT_NE(text.mid(head.size(), codeEnd - head.size()).toInt(&number), 0);
        EXPECT_TRUE(number);
        // Adding 4 skips the double CRLF between code and reason.
        EXPECT_TRUE(text.mid(codeEnd + 4).endsWith(QString::fromUtf8(c.reason))) << text.toStdString();
    }
}

TEST(XmlValidator, ANamespaceWithoutAnOfficialSchemaGivesTheVerifierErrorText) {
    // Nothing declared and no official set for the namespace: there is nothing to validate with.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A document in namespace urn:x/ with no schema location must give ValidatorFailed as an
    // error, leaving schema empty and nothing to fetch.
    const QString path = dir.filePath(QStringLiteral("dok.xml"));
    WriteText(path, QStringLiteral("<Dokument xmlns=\"urn:x/\"><a/></Dokument>"));
    XmlValidator validator;
    validator.xmlFile = path;
    const ValidationReport report = Check(validator);
    EXPECT_FALSE(report.isValid());
    EXPECT_EQ(report.outcome, ValidationReport::Outcome::ValidatorFailed);
    EXPECT_TRUE(report.isError());
    EXPECT_EQ(validator.schema, QString());
    EXPECT_TRUE(validator.schemaToFetch().isEmpty());
    // The message is an XML-like error block with the namespace and an empty schema, CR line ends
    // and the standing hints after it. Its Komunikat names the namespace that has no official
    // schema.
    const QString& text = report.message;
    const QString head = QStringLiteral("<Blad typ=\"Problem z weryfikatorem XSD\">\r<NameSpace>urn:x/</NameSpace>\r"
                                        "<Schema></Schema>\r<Komunikat>");
    const QString tail = QStringLiteral("</Komunikat>\r</Blad>\r\rSprawdź czy :\r"
                                        "- masz niezbędne do weryfikacji aktywne połączenie z internetem.\r"
                                        "- nie ma problemów ze stroną zawierającą adres wzorców weryfikacji XSD");
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(tail)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Komunikat>Brak oficjalnej schemy XSD dla przestrzeni nazw \"urn:x/\"")));
}

// A local server offers a permissive schema and a DTD. A file can point at them through
// noNamespaceSchemaLocation, a schemaLocation pair or a DOCTYPE system identifier. Each way must
// give the warning naming that address and the official schema's Error, with zero requests to the
// server.
TEST(VerifyJpkFile, AddressesThatAreNotOfficialAreNeverFetched) {
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    server.answer("/f.xsd", {"200 OK", {}, kPermissiveSchema, -1});
    server.answer("/jpk.dtd", {"200 OK", {}, "<!ELEMENT JPK ANY>", -1});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString url = server.url(QStringLiteral("/f.xsd"));
    const QString dtd = server.url(QStringLiteral("/jpk.dtd"));

    struct Case {
        const char* name;
        QString text;
        QString location;
    } cases[] = {
        {"noNamespaceSchemaLocation", BrokenFileDeclaring(url), url},
        {"schemaLocation",
         BrokenFileDeclaring(kOfficialAddress)
             .replace(QStringLiteral("xsi:noNamespaceSchemaLocation=\"") + kOfficialAddress + u'"',
                      QStringLiteral("xsi:schemaLocation=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03092/ %1\"").arg(url)),
         url},
        {"a document type's system identifier",
         BrokenFileDeclaring(kOfficialAddress)
             .replace(QStringLiteral("<JPK "), QStringLiteral("<!DOCTYPE JPK SYSTEM \"%1\">\n<JPK ").arg(dtd)),
         dtd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("JPK_f.xml"));
        WriteText(file, c.text);
        RecordingUi ui;
        // Cleared per case, so any fetch made by this case would show in the count.
        server.requests.clear();
        EXPECT_FALSE(verifyJpkFile(ui, file));
        EXPECT_EQ(server.requests.size(), 0);
        ASSERT_EQ(ui.messages.size(), 2) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ui.messages[0].text, Ignored(c.location));
        EXPECT_TRUE(ui.messages[1].text.startsWith(kOfficialAddress + QStringLiteral("\r\n\r\nErrorCode: ")))
            << ui.messages[1].text.toStdString();
    }

    // A document of another namespace is checked as a JPK_WB file, and fails.
    const QString other = dir.filePath(QStringLiteral("inny.xml"));
    // A document of namespace urn:f pointing at the served schema is still judged by the official
    // JPK schema, whose root element it does not have.
    WriteText(other, QStringLiteral("<Dokument xmlns=\"urn:f\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                    "xsi:schemaLocation=\"urn:f %1\">12</Dokument>")
                         .arg(url));
    RecordingUi ui;
    server.requests.clear();
    EXPECT_FALSE(verifyJpkFile(ui, other));
    EXPECT_EQ(server.requests.size(), 0);
    ASSERT_EQ(ui.messages.size(), 2) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].text, Ignored(url));
    EXPECT_TRUE(ui.messages[1].text.contains(u"nie jest elementem głównym, który schema deklaruje"))
        << ui.messages[1].text.toStdString();
}

// A file holding a marker text lies beside the schema and the document. The entity in the document
// makes the file unreadable without an error, while the entity in the schema is refused as an
// error. In both cases the marker must never appear in the report.
TEST(XmlValidator, ExternalEntitiesAreNeverLoaded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.filePath(QStringLiteral("sekret.txt")), QStringLiteral("SEKRET"));
    const QString plainSchema =
        QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:f\">"
                       "<xs:element name=\"Dokument\" type=\"xs:int\"/></xs:schema>");
    // The same target namespace as plainSchema, but Dokument is xs:string and the entity is used
    // inside an annotation.
    const QString entitySchema =
        QStringLiteral("<!DOCTYPE xs:schema [<!ENTITY e SYSTEM \"sekret.txt\">]>"
                       "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:f\">"
                       "<xs:annotation><xs:documentation>&e;</xs:documentation></xs:annotation>"
                       "<xs:element name=\"Dokument\" type=\"xs:string\"/></xs:schema>");
    const QString plainDocument = QStringLiteral("<Dokument xmlns=\"urn:f\">SEKRET</Dokument>");
    const QString entityDocument = QStringLiteral(
        "<!DOCTYPE Dokument [<!ENTITY e SYSTEM \"sekret.txt\">]><Dokument xmlns=\"urn:f\">&e;</Dokument>");
    struct Case {
        const char* name;
        QString schema;
        QString document;
        const char* fragment;
        bool error; // told as an error (else the file is only unreadable)
    } cases[] = {
        // The document that declares the entity is not read at all.
        {"in the document", plainSchema, entityDocument,
         "Błąd wczytania pliku XML:\rDokument deklaruje encję zewnętrzną 'e' (SYSTEM \"sekret.txt\")", false},
        // The schema loader refuses the entity, and so the whole schema.
        {"in the schema", entitySchema, plainDocument, "Odmowa wczytania zewnętrznej encji: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(dir.filePath(QStringLiteral("f.xsd")), c.schema);
        WriteText(dir.filePath(QStringLiteral("f.xml")), c.document);
        XmlValidator validator;
        validator.xmlFile = dir.filePath(QStringLiteral("f.xml"));
        // readFromFile is off, so the validator uses the schema path set here.
        validator.schema = dir.filePath(QStringLiteral("f.xsd"));
        validator.readFromFile = false;
        const ValidationReport report = Check(validator);
        EXPECT_FALSE(report.isValid());
        // isError tells the two refusals apart: a refused schema is an error, a refused document
        // is only unreadable.
        EXPECT_EQ(report.isError(), c.error);
        EXPECT_TRUE(report.message.contains(QString::fromUtf8(c.fragment))) << report.message.toStdString();
        // The marker must be absent whichever refusal happened, so the entity's file content never
        // reaches the message.
        EXPECT_FALSE(report.message.contains(QStringLiteral("SEKRET"))) << report.message.toStdString();
    }
}

} // namespace

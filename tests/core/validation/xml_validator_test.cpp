#include "common/recording_ui.h"
#include "jpk/xml_document.h"
#include "validation/declaration_block.h"
#include "validation/schema_resolver.h"
#include "validation/xml_validator.h"

#include "local_http_server.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

const QString kData = QStringLiteral(JPKWB_TEST_DATA "/validation/");
// The sample files are read where they lie, beside the schema set.
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/jpk_wb");
const QString kMainSchemaName = QString::fromLatin1(kJpkWbSchemaFileName);

QString ReadText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
}

QString Verified(const QString& fileName) {
    return QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(fileName);
}

const QString kNoBlock = QStringLiteral("Nie odnaleziono bloku właściwego dla dokumentów klasy deklaracji XML.");

// ---- valid files ---------------------------------------------------------------------------------------

TEST(VerifyJpkFile, ValidFilesConformOffline) {
    // The schema copies lie beside the test program, as beside jpkwb; nothing here may reach a network.
    ASSERT_FALSE(FindSchemaFile(kMainSchemaName).isEmpty());
    const QString files[] = {
        kData + QStringLiteral("jpk_wb_written.xml"),
        kSamples + QStringLiteral("/JpkEdytor__jpk_wb1_valid.xml"),
        kSamples + QStringLiteral("/ochnios__5474886762_PL80109024023367267123281484_2024-02-01_2024-02-29_2.xml"),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        RecordingUi ui;
        EXPECT_TRUE(VerifyJpkFile(file, ui));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Info);
        EXPECT_EQ(ui.messages[0].text, Verified(file));
    }
}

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
        WriteText(path, QString(written).replace(published, QString::fromLatin1(address)));
        RecordingUi ui;
        XmlValidator validator(ui);
        validator.JvFilenameEdit_XML = path;
        EXPECT_TRUE(validator.Weryfikacja2()) << ui.texts().join(u'\n').toStdString();
        // The document's own schema reference is what it was validated against.
        EXPECT_EQ(validator.fn_ShematXSD, QString::fromLatin1(address));
        EXPECT_EQ(validator.ed_NameSpace, QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03092/"));
        EXPECT_EQ(ui.texts(), QStringList{Verified(path)});
    }
}

TEST(VerifyJpkFile, RelativeSchemaHintIsLookedUpBesideTheDocument) {
    // This sample names "jpk_wb_v1-0.xsd" in xsi:schemaLocation, which then replaces the local schema.
    const QString sample = kSamples + QStringLiteral("/zczyzowska__JPK_WB.xml");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("JPK_WB.xml"));
    ASSERT_TRUE(QFile::copy(sample, copy));

    RecordingUi missing;
    EXPECT_FALSE(VerifyJpkFile(copy, missing));
    ASSERT_EQ(missing.messages.size(), 1);
    EXPECT_EQ(missing.messages[0].kind, UiMessage::Error);
    EXPECT_TRUE(missing.messages[0].text.contains(QStringLiteral("<Schema>jpk_wb_v1-0.xsd</Schema>")));

    ASSERT_TRUE(QFile::copy(FindSchemaFile(kMainSchemaName), dir.filePath(QStringLiteral("jpk_wb_v1-0.xsd"))));
    RecordingUi found;
    EXPECT_TRUE(VerifyJpkFile(copy, found));
    EXPECT_EQ(found.texts(), QStringList{Verified(copy)});
}

// ---- files that do not conform -----------------------------------------------------------------------

TEST(VerifyJpkFile, BrokenFilesGiveTheBuildErrorWithCodeAndReason) {
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"jpk_wb_missing_dataod.xml", "DataDo': This element is not expected. Expected is ( "
                                      "{http://jpk.mf.gov.pl/wzor/2016/03/09/03092/}DataOd )."},
        {"jpk_wb_amount_with_comma.xml", "'100,00' is not a valid value of the atomic type"},
        {"jpk_wb_root_dokument.xml", "Dokument': No matching global declaration available for the validation root."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingUi ui;
        EXPECT_FALSE(VerifyJpkFile(kData + QString::fromLatin1(c.file), ui));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
        const QString& text = ui.messages[0].text;
        const QString head = QStringLiteral(
            "http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd\r\n\r\nErrorCode: ");
        ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
        const qsizetype codeEnd = text.indexOf(QStringLiteral("\r\n\r\n"), head.size());
        ASSERT_GT(codeEnd, head.size());
        bool number = false;
        EXPECT_NE(text.mid(head.size(), codeEnd - head.size()).toInt(&number), 0);
        EXPECT_TRUE(number);
        EXPECT_TRUE(text.mid(codeEnd + 4).contains(QString::fromUtf8(c.reason))) << text.toStdString();
    }
}

TEST(Weryfikacja2, SchemaThatCannotBeLoadedGivesTheVerifierErrorText) {
    // Nothing declared and no local schema: the block's namespace becomes the schema, which no
    // loader can open.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dok.xml"));
    WriteText(path, QStringLiteral("<Dokument xmlns=\"urn:x/\"><a/></Dokument>"));
    RecordingUi ui;
    XmlValidator validator(ui);
    validator.JvFilenameEdit_XML = path;
    EXPECT_FALSE(validator.Weryfikacja2());
    EXPECT_EQ(validator.fn_ShematXSD, QStringLiteral("urn:x/schemat.xsd"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    const QString& text = ui.messages[0].text;
    const QString head = QStringLiteral("<Blad typ=\"Problem z weryfikatorem XSD\">\r<NameSpace>urn:x/</NameSpace>\r"
                                        "<Schema>urn:x/schemat.xsd</Schema>\r<Komunikat>");
    const QString tail = QStringLiteral("</Komunikat>\r</Blad>\r\rSprawdź czy :\r"
                                        "- masz niezbędne do weryfikacji aktywne połączenie z internetem.\r"
                                        "- nie ma problemów ze stroną zawierającą adres wzorców weryfikacji XSD");
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(tail)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Komunikat>Nieobsługiwany adres schemy: urn:x/schemat.xsd")));
}

TEST(Weryfikacja2, UnknownAddressIsFetchedAndAFailedFetchIsTheVerifierError) {
    LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    const QByteArray schema = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:f\" "
                              "elementFormDefault=\"qualified\"><xs:element name=\"Dokument\" type=\"xs:int\"/>"
                              "</xs:schema>";
    server.answer("/f.xsd", {"200 OK", {}, schema, -1});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    struct Case {
        const char* path;
        const char* value;
        bool valid;
        const char* fragment; // of the one message
    } cases[] = {
        {"/f.xsd", "12", true, "zgodna ze schemą XSD"},
        {"/f.xsd", "dwanaście", false, "ErrorCode: "},
        {"/brak.xsd", "12", false, "HTTP/1.1 404 Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString url = server.url(QString::fromLatin1(c.path));
        const QString file = dir.filePath(QStringLiteral("f.xml"));
        WriteText(file,
                  QStringLiteral("<Dokument xmlns=\"urn:f\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xsi:schemaLocation=\"urn:f %1\">%2</Dokument>")
                      .arg(url, QString::fromUtf8(c.value)));
        RecordingUi ui;
        EXPECT_EQ(VerifyJpkFile(file, ui), c.valid);
        EXPECT_FALSE(server.requests.isEmpty());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].text.contains(QString::fromUtf8(c.fragment))) << ui.messages[0].text.toStdString();
        EXPECT_EQ(ui.messages[0].kind, c.valid ? UiMessage::Info : UiMessage::Error);
    }
}

TEST(Weryfikacja2, ExternalEntitiesAreNeverLoaded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.filePath(QStringLiteral("sekret.txt")), QStringLiteral("SEKRET"));
    const QString plainSchema =
        QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:f\">"
                       "<xs:element name=\"Dokument\" type=\"xs:int\"/></xs:schema>");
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
    } cases[] = {
        // Expanded, the entity would make the document "SEKRET", which is no integer: the error
        // would quote it.
        {"in the document", plainSchema, entityDocument, "ErrorCode: "},
        // The schema loader refuses the entity, and so the whole schema.
        {"in the schema", entitySchema, plainDocument, "Odmowa wczytania zewnętrznej encji: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(dir.filePath(QStringLiteral("f.xsd")), c.schema);
        WriteText(dir.filePath(QStringLiteral("f.xml")), c.document);
        RecordingUi ui;
        XmlValidator validator(ui);
        validator.JvFilenameEdit_XML = dir.filePath(QStringLiteral("f.xml"));
        validator.fn_ShematXSD = dir.filePath(QStringLiteral("f.xsd"));
        validator.cbh_GetFromXML = false;
        EXPECT_FALSE(validator.Weryfikacja2());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].text.contains(QString::fromUtf8(c.fragment))) << ui.messages[0].text.toStdString();
        EXPECT_FALSE(ui.messages[0].text.contains(QStringLiteral("SEKRET"))) << ui.messages[0].text.toStdString();
    }
}

} // namespace

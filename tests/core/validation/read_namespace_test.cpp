/*
 * Tests how XmlValidator finds the declaration block of an XML file, the block's namespace and the
 * schema to use. It also covers how the validator reports a file with no block or one that cannot
 * be read. ReadCases feeds both the full readNamespaceAndSchema test and a test that the streaming
 * scan and the tree search choose the same block. Each document is written to a temporary file,
 * and the validator's fields (xmlFile, documentElementIsBlock, a preset schema with readFromFile
 * off) are set before the call and read back after it. The last tests cover completeSchemaFileName
 * and schemaHintFileName.
 */
#include "validation/declaration_block.h"
#include "validation/xml_validator.h"
#include "xml/xml_document.h"

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The xsi namespace declaration that Doc puts in place of each XSI marker.
const char kXsi[] = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
// The text that both noDeclarationBlockMessage and a NoBlock report must carry.
const QString kNoBlock = QStringLiteral("Nie odnaleziono bloku właściwego dla dokumentów klasy deklaracji XML.");

TEST(DeclarationBlock, MessageWhenNoneIsFound) {
    EXPECT_EQ(noDeclarationBlockMessage(), kNoBlock);
}

// One document and what reading it must give. result is true when readNamespaceAndSchema returns
// no report; block, nameSpace, schema and ignored are checked only then, and message only when it
// is false.
struct ReadCase {
    const char* name;
    QString document;
    QString presetSchema; // with reading from the file turned off when not empty
    // Copied into documentElementIsBlock, which makes the root the block even when its name is not
    // one of the block names.
    bool noDek = false;
    bool result;
    const char* block; // qualified name of xsdNode
    const char* nameSpace;
    const char* schema;
    QStringList ignored; // the declared locations that were not taken
    QString message;     // the one message, if any
};

// Replaces each uppercase XSI with the declaration. The replace is case-sensitive, so the
// lowercase xsi: prefixes stay as written.
QString Doc(const char* text) {
    return QString::fromUtf8(text).replace(QStringLiteral("XSI"), QString::fromLatin1(kXsi));
}

// The namespace the validator is expected to map to the schema address in kOfficial.
const char kJpkNs[] = "http://jpk.mf.gov.pl/wzor/2016/03/09/03092/";
const char kOfficial[] = "http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd";

// The schema is chosen by the namespace of the block, never by what the document declares: a
// declared location is only named (ignored) unless it is a published address of the official set.
std::vector<ReadCase> ReadCases() {
    // The cases are independent of one another. The streaming test skips the one with noDek set,
    // and only the no-block case carries a message.
    return {
        {"schemaLocation whose prefix is no XSI is a declared location all the same",
         Doc(R"(<JPK xmlns="urn:j" xmlns:xsi="urn:not-xsi" xsi:schemaLocation="urn:x C:/Schematy/Schemat_JPK_WB(1)_v1-0.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "urn:j",
         "",
         {"C:/Schematy/Schemat_JPK_WB(1)_v1-0.xsd"},
         {}},
        {"a schema folder is ignored",
         Doc(R"(<JPK xmlns:xsi="urn:not-xsi" xsi:noNamespaceSchemaLocation="C:\Schematy\"/>)"),
         {},
         false,
         true,
         "JPK",
         "",
         "",
         {"C:\\Schematy\\"},
         {}},
        {"nothing declared and no official set: no schema",
         Doc(R"(<Dokument xmlns="urn:x/"><a/></Dokument>)"),
         {},
         false,
         true,
         "Dokument",
         "urn:x/",
         "",
         {},
         {}},
        {"a prefixed root matches the block name",
         Doc(R"(<etd:Dokument xmlns:etd="urn:e/"/>)"),
         {},
         false,
         true,
         "etd:Dokument",
         "urn:e/",
         "",
         {},
         {}},
        {"a root that is no block",
         Doc(R"(<Faktura xmlns="urn:f"><Pozycja/></Faktura>)"),
         {},
         false,
         false,
         "",
         "",
         "",
         {},
         kNoBlock},
        {"a root that is no block, taken as it is",
         Doc(R"(<Faktura xmlns="urn:f"><Pozycja/></Faktura>)"),
         {},
         true,
         true,
         "Faktura",
         "urn:f",
         "",
         {},
         {}},
        {"Dokument below JPK wins over the root",
         Doc(R"(<JPK xmlns="urn:j"><Naglowek/><Dane><Dokument xmlns="urn:d/"/></Dane></JPK>)"),
         {},
         false,
         true,
         "Dokument",
         "urn:d/",
         "",
         {},
         {}},
        {"an earlier name of the list wins wherever it stands",
         Doc(R"(<JPK><Dokument xmlns="urn:d/"/><x><y><Deklaracja xmlns="urn:k/"/></y></x></JPK>)"),
         {},
         false,
         true,
         "Deklaracja",
         "urn:k/",
         "",
         {},
         {}},
        {"of two equal names the first in document order wins",
         Doc(R"(<JPK><a><b><Dokument xmlns="urn:1/"/></b></a><Dokument xmlns="urn:2/"/></JPK>)"),
         {},
         false,
         true,
         "Dokument",
         "urn:1/",
         "",
         {},
         {}},
        {"the root's XSI schemaLocation is ignored, once",
         Doc(R"(<JPK xmlns="urn:j" XSI xsi:schemaLocation="urn:j   dir/jpk.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "urn:j",
         "",
         {"dir/jpk.xsd"},
         {}},
        {"a declared location does not replace a preset schema",
         Doc(R"(<JPK xmlns="urn:j" XSI xsi:noNamespaceSchemaLocation="http://a/b.xsd"/>)"),
         QStringLiteral("/lokalna.xsd"),
         false,
         true,
         "JPK",
         "urn:j",
         "/lokalna.xsd",
         {"http://a/b.xsd"},
         {}},
        {"a preset schema stays when the file declares none",
         Doc(R"(<tns:JPK xmlns:tns="urn:t"/>)"),
         QStringLiteral("/lokalna.xsd"),
         false,
         true,
         "tns:JPK",
         "urn:t",
         "/lokalna.xsd",
         {},
         {}},
        {"xmlns:tns that is the block's namespace is no location",
         Doc(R"(<tns:JPK xmlns:tns="urn:t/"/>)"),
         {},
         false,
         true,
         "tns:JPK",
         "urn:t/",
         "",
         {},
         {}},
        {"xmlns:tns of another namespace is a declared location",
         Doc(R"(<JPK xmlns="urn:j" xmlns:tns="C:/x.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "urn:j",
         "",
         {"C:/x.xsd"},
         {}},
        {"a document type's system identifier is a declared location",
         Doc(R"(<!DOCTYPE JPK SYSTEM "jpk.dtd"><JPK xmlns="urn:j"/>)"),
         {},
         false,
         true,
         "JPK",
         "urn:j",
         "",
         {"jpk.dtd"},
         {}},
        {"escaped characters in the attribute read as meant",
         Doc(R"(<JPK XSI xsi:noNamespaceSchemaLocation="a&amp;b&#x41;.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "",
         "",
         {"a&bA.xsd"},
         {}},
        {"internal entities in the attribute are expanded",
         Doc(R"(<!DOCTYPE JPK [<!ENTITY plik "b.xsd">]><JPK XSI xsi:noNamespaceSchemaLocation="a/&plik;"/>)"),
         {},
         false,
         true,
         "JPK",
         "",
         "",
         {"a/b.xsd"},
         {}},
        {"the block's attributes only count on the block",
         Doc(R"(<Wniosek xmlns="urn:w/"><JPK xmlns:xsi="urn:n" xsi:noNamespaceSchemaLocation="x.xsd"/></Wniosek>)"),
         {},
         false,
         true,
         "Wniosek",
         "urn:w/",
         "",
         {},
         {}},
        {"the JPK_WB namespace chooses the official schema",
         Doc(R"(<JPK xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/"/>)"),
         {},
         false,
         true,
         "JPK",
         kJpkNs,
         kOfficial,
         {},
         {}},
        {"a published address of the main schema is shown as declared",
         Doc(R"(<JPK xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/" XSI xsi:noNamespaceSchemaLocation="https://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB%281%29_v1-0.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         kJpkNs,
         "https://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB%281%29_v1-0.xsd",
         {},
         {}},
        {"a permissive local schema beside the official namespace is ignored",
         Doc(R"(<JPK xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/" XSI xsi:schemaLocation="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/ file:///etc/passwd#.xsd" xsi:noNamespaceSchemaLocation="luzna.xsd"/>)"),
         QStringLiteral("/lokalna.xsd"),
         false,
         true,
         "JPK",
         kJpkNs,
         kOfficial,
         {"file:///etc/passwd#.xsd", "luzna.xsd"},
         {}},
    };
}

// Gives each test a fresh temporary directory to hold the documents.
class ReadNamespaceAndSchemaTest : public testing::Test {
protected:
    // Every call reuses dok.xml, and Truncate drops what the previous case left.
    QString write(const QString& text) {
        const QString path = dir.filePath(QStringLiteral("dok.xml"));
        QFile file(path);
        // EXPECT, not ASSERT, because an ASSERT cannot be used in a function that returns a value;
        // a failed open still fails the test.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ReadNamespaceAndSchemaTest, FindsBlockNamespaceAndSchema) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        XmlValidator validator;
        validator.xmlFile = write(c.document);
        // Without this flag, the "taken as it is" case would report NoBlock like the row before
        // it.
        validator.documentElementIsBlock = c.noDek;
        // A preset schema comes with readFromFile off, so only a preset schema turns reading off;
        // the rows check that the preset stays unless the official namespace picks kOfficial.
        if (!c.presetSchema.isEmpty()) {
            validator.schema = c.presetSchema;
            validator.readFromFile = false;
        }
        // Holds no value when the read succeeds; otherwise it holds the report to show.
        const std::optional<ValidationReport> failed = validator.readNamespaceAndSchema();
        EXPECT_EQ(!failed.has_value(), c.result);
        if (!c.result) {
            ASSERT_TRUE(failed.has_value());
            EXPECT_EQ(failed->outcome, ValidationReport::Outcome::NoBlock);
            EXPECT_FALSE(failed->isError()); // told as information
            EXPECT_FALSE(failed->isValid());
            EXPECT_EQ(failed->message, c.message);
            // A failed read keeps no block.
            EXPECT_FALSE(validator.xsdNode().has_value());
            continue;
        }
        ASSERT_TRUE(validator.xsdNode().has_value());
        EXPECT_EQ(validator.xsdNode()->qualifiedName, QString::fromUtf8(c.block));
        EXPECT_EQ(validator.namespaceUri, QString::fromUtf8(c.nameSpace));
        EXPECT_EQ(validator.schema, QString::fromUtf8(c.schema));
        // The locations that were not taken, in document order; in the last case that puts the
        // schemaLocation value before noNamespaceSchemaLocation.
        EXPECT_EQ(validator.ignoredLocations, c.ignored);
    }
}

// The streaming pass and the search over a tree must pick the same block.
TEST_F(ReadNamespaceAndSchemaTest, StreamingScanAgreesWithTheTreeSearch) {
    for (const ReadCase& c : ReadCases()) {
        // These cases force the root to be the block, which neither search does by itself.
        if (c.noDek)
            continue;
        SCOPED_TRACE(c.name);
        const XmlDocument document = XmlDocument::parse(c.document.toUtf8());
        // The tree search gives an XmlNode that is false when nothing is found; the scan gives an
        // optional, so both are compared as found or not found.
        const XmlNode onTree = findDeclarationBlock(document.documentElement());
        const std::optional<XmlBlockInfo> scanned = findDeclarationBlock(scanXmlFile(write(c.document)));
        ASSERT_EQ(bool(onTree), scanned.has_value());
        // Only the no-block case carries a message, so it is the only one where the scan must find
        // nothing.
        EXPECT_EQ(scanned.has_value(), c.message.isEmpty());
        if (scanned) {
            // blockInfoOf brings the tree node into the scan's form, so the whole block
            // description is compared, not just the name.
            EXPECT_EQ(blockInfoOf(onTree), *scanned);
            EXPECT_EQ(scanned->qualifiedName, QString::fromUtf8(c.block));
        }
    }
}

// Each file breaks parsing in a different way, and the reason is matched only as a fragment of the
// parser's own message.
TEST_F(ReadNamespaceAndSchemaTest, FileThatCannotBeReadIsTheLoadError) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason; // in the library's text
    } cases[] = {
        {"mismatched tags", "<JPK><a></JPK>", "Opening and ending tag mismatch"},
        {"empty file", "", "Document is empty"},
        {"undeclared prefix", "<etd:JPK/>", "Namespace prefix etd on JPK is not defined"},
        {"entity loop", "<!DOCTYPE a [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><a>&a;</a>", "loop"},
        {"text after the root", "<JPK/>tekst", "Extra content at the end of the document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("zly.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closed before the validator opens the path, so the bytes are on disk when it reads them.
        file.close();
        XmlValidator validator;
        validator.xmlFile = path;
        const std::optional<ValidationReport> failed = validator.readNamespaceAndSchema();
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->outcome, ValidationReport::Outcome::Unreadable);
        EXPECT_FALSE(failed->isError()); // told as information
        // The fixed prefix, a carriage return, then the parser's reason.
        EXPECT_TRUE(failed->message.startsWith(QStringLiteral("Błąd wczytania pliku XML:\r")));
        EXPECT_TRUE(failed->message.contains(QString::fromUtf8(c.reason))) << failed->message.toStdString();
    }
    // A path that does not exist gives the same Unreadable outcome, with the open failure as its
    // reason.
    XmlValidator validator;
    validator.xmlFile = dir.filePath(QStringLiteral("nie-ma.xml"));
    const std::optional<ValidationReport> failed = validator.readNamespaceAndSchema();
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->outcome, ValidationReport::Outcome::Unreadable);
    EXPECT_TRUE(failed->message.startsWith(QStringLiteral("Błąd wczytania pliku XML:\rNie można otworzyć pliku")))
        << failed->message.toStdString();
}

// Appends schemat.xsd when the schema does not end in .xsd, ignoring case, and adds no separator:
// "C:\Schematy" becomes "C:\Schematyschemat.xsd". An empty schema stays empty.
TEST(CompleteSchemaFileName, AppendsTheFileNameOnlyWithoutXsd) {
    struct Case {
        const char* given;
        const char* completed;
    } cases[] = {{"", ""},
                 {"C:\\Schematy\\", "C:\\Schematy\\schemat.xsd"},
                 {"C:\\Schematy", "C:\\Schematyschemat.xsd"},
                 {"urn:x/", "urn:x/schemat.xsd"},
                 {"schema.XSD", "schema.XSD"},
                 {"a.xsd.bak", "a.xsd.bak"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        XmlValidator validator;
        validator.schema = QString::fromUtf8(c.given);
        validator.completeSchemaFileName();
        EXPECT_EQ(validator.schema, QString::fromUtf8(c.completed));
    }
}

// Leading and trailing blanks are dropped, and any run of spaces or tabs counts as one blank. A
// value with no blank is returned whole, and only the first blank splits, so later pairs stay in
// the result.
TEST(SchemaHintFileName, TakesWhatFollowsTheFirstBlank) {
    EXPECT_EQ(schemaHintFileName(QStringLiteral("urn:a  b.xsd")), QStringLiteral("b.xsd"));
    EXPECT_EQ(schemaHintFileName(QStringLiteral("  urn:a\tb.xsd ")), QStringLiteral("b.xsd"));
    EXPECT_EQ(schemaHintFileName(QStringLiteral("http://a/b.xsd")), QStringLiteral("http://a/b.xsd"));
    EXPECT_EQ(schemaHintFileName(QStringLiteral("urn:a b.xsd urn:c d.xsd")), QStringLiteral("b.xsd urn:c d.xsd"));
}

} // namespace

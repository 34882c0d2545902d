#include "validation/declaration_block.h"
#include "validation/xml_validator.h"
#include "xml/xml_document.h"

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

const char kXsi[] = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
const QString kNoBlock = QStringLiteral("Nie odnaleziono bloku właściwego dla dokumentów klasy deklaracji XML.");

TEST(DeclarationBlock, MessageWhenNoneIsFound) {
    EXPECT_EQ(noDeclarationBlockMessage(), kNoBlock);
}

struct ReadCase {
    const char* name;
    QString document;
    QString presetSchema; // with reading from the file turned off when not empty
    bool noDek = false;
    bool result;
    const char* block; // qualified name of xsdNode
    const char* nameSpace;
    const char* schema;
    QString message; // the one message, if any
};

QString Doc(const char* text) {
    return QString::fromUtf8(text).replace(QStringLiteral("XSI"), QString::fromLatin1(kXsi));
}

std::vector<ReadCase> ReadCases() {
    return {
        {"schemaLocation whose prefix is no XSI keeps digits after the last hyphen",
         Doc(R"(<JPK xmlns="urn:j" xmlns:xsi="urn:not-xsi" xsi:schemaLocation="urn:x C:/Schematy/Schemat_JPK_WB(1)_v1-0.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "urn:j",
         "0.xsd",
         {}},
        {"schemaLocation with a plain path keeps the path",
         Doc(R"(<JPK xmlns="urn:j" xmlns:xsi="urn:not-xsi" xsi:schemaLocation="urn:x C:/Schematy/schema.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "urn:j",
         "C:/Schematy/schema.xsd",
         {}},
        {"schema folder ending in a backslash gets the file name",
         Doc(R"(<JPK xmlns:xsi="urn:not-xsi" xsi:noNamespaceSchemaLocation="C:\Schematy\"/>)"),
         {},
         false,
         true,
         "JPK",
         "",
         "C:\\Schematy\\schemat.xsd",
         {}},
        {"schema folder without a backslash gets the file name glued on",
         Doc(R"(<JPK xmlns:xsi="urn:not-xsi" xsi:noNamespaceSchemaLocation="C:\Schematy"/>)"),
         {},
         false,
         true,
         "JPK",
         "",
         "C:\\Schematyschemat.xsd",
         {}},
        {"nothing declared: the namespace becomes the schema",
         Doc(R"(<Dokument xmlns="urn:x/"><a/></Dokument>)"),
         {},
         false,
         true,
         "Dokument",
         "urn:x/",
         "urn:x/schemat.xsd",
         {}},
        {"a prefixed root matches the block name",
         Doc(R"(<etd:Dokument xmlns:etd="urn:e/"/>)"),
         {},
         false,
         true,
         "etd:Dokument",
         "urn:e/",
         "urn:e/schemat.xsd",
         {}},
        {"a root that is no block",
         Doc(R"(<Faktura xmlns="urn:f"><Pozycja/></Faktura>)"),
         {},
         false,
         false,
         "",
         "",
         "",
         kNoBlock},
        {"a root that is no block, taken as it is",
         Doc(R"(<Faktura xmlns="urn:f"><Pozycja/></Faktura>)"),
         {},
         true,
         true,
         "Faktura",
         "urn:f",
         "urn:fschemat.xsd",
         {}},
        {"Dokument below JPK wins over the root",
         Doc(R"(<JPK xmlns="urn:j"><Naglowek/><Dane><Dokument xmlns="urn:d/"/></Dane></JPK>)"),
         {},
         false,
         true,
         "Dokument",
         "urn:d/",
         "urn:d/schemat.xsd",
         {}},
        {"an earlier name of the list wins wherever it stands",
         Doc(R"(<JPK><Dokument xmlns="urn:d/"/><x><y><Deklaracja xmlns="urn:k/"/></y></x></JPK>)"),
         {},
         false,
         true,
         "Deklaracja",
         "urn:k/",
         "urn:k/schemat.xsd",
         {}},
        {"of two equal names the first in document order wins",
         Doc(R"(<JPK><a><b><Dokument xmlns="urn:1/"/></b></a><Dokument xmlns="urn:2/"/></JPK>)"),
         {},
         false,
         true,
         "Dokument",
         "urn:1/",
         "urn:1/schemat.xsd",
         {}},
        {"the root's XSI schemaLocation: the part after the namespace",
         Doc(R"(<JPK xmlns="urn:j" XSI xsi:schemaLocation="urn:j   dir/jpk.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "urn:j",
         "dir/jpk.xsd",
         {}},
        {"the root's XSI noNamespaceSchemaLocation",
         Doc(R"(<JPK XSI xsi:noNamespaceSchemaLocation="http://a/b.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "",
         "http://a/b.xsd",
         {}},
        {"the root's schema reference replaces a preset schema",
         Doc(R"(<JPK xmlns="urn:j" XSI xsi:noNamespaceSchemaLocation="http://a/b.xsd"/>)"),
         QStringLiteral("/lokalna.xsd"),
         false,
         true,
         "JPK",
         "urn:j",
         "http://a/b.xsd",
         {}},
        {"a preset schema stays when the file declares none",
         Doc(R"(<tns:JPK xmlns:tns="urn:t"/>)"),
         QStringLiteral("/lokalna.xsd"),
         false,
         true,
         "tns:JPK",
         "urn:t",
         "/lokalna.xsd",
         {}},
        {"xmlns:tns when nothing else names a schema",
         Doc(R"(<tns:JPK xmlns:tns="urn:t/"/>)"),
         {},
         false,
         true,
         "tns:JPK",
         "urn:t/",
         "urn:t/schemat.xsd",
         {}},
        {"a document type's system identifier is the schema reference",
         Doc(R"(<!DOCTYPE JPK SYSTEM "jpk.dtd"><JPK xmlns="urn:j"/>)"),
         {},
         false,
         true,
         "JPK",
         "urn:j",
         "jpk.dtdschemat.xsd",
         {}},
        {"escaped characters in the attribute read as meant",
         Doc(R"(<JPK XSI xsi:noNamespaceSchemaLocation="a&amp;b&#x41;.xsd"/>)"),
         {},
         false,
         true,
         "JPK",
         "",
         "a&bA.xsd",
         {}},
        {"internal entities in the attribute are expanded",
         Doc(R"(<!DOCTYPE JPK [<!ENTITY plik "b.xsd">]><JPK XSI xsi:noNamespaceSchemaLocation="a/&plik;"/>)"),
         {},
         false,
         true,
         "JPK",
         "",
         "a/b.xsd",
         {}},
        {"the block's attributes only count on the block",
         Doc(R"(<Wniosek xmlns="urn:w/"><JPK xmlns:xsi="urn:n" xsi:noNamespaceSchemaLocation="x.xsd"/></Wniosek>)"),
         {},
         false,
         true,
         "Wniosek",
         "urn:w/",
         "urn:w/schemat.xsd",
         {}},
    };
}

class ReadNamespaceAndSchemaTest : public testing::Test {
protected:
    QString write(const QString& text) {
        const QString path = dir.filePath(QStringLiteral("dok.xml"));
        QFile file(path);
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
        validator.documentElementIsBlock = c.noDek;
        if (!c.presetSchema.isEmpty()) {
            validator.schema = c.presetSchema;
            validator.readFromFile = false;
        }
        const std::optional<ValidationReport> failed = validator.readNamespaceAndSchema();
        EXPECT_EQ(!failed.has_value(), c.result);
        if (!c.result) {
            ASSERT_TRUE(failed.has_value());
            EXPECT_EQ(failed->outcome, ValidationReport::Outcome::NoBlock);
            EXPECT_FALSE(failed->isError()); // told as information
            EXPECT_FALSE(failed->isValid());
            EXPECT_EQ(failed->message, c.message);
            EXPECT_FALSE(validator.xsdNode().has_value());
            continue;
        }
        ASSERT_TRUE(validator.xsdNode().has_value());
        EXPECT_EQ(validator.xsdNode()->qualifiedName, QString::fromUtf8(c.block));
        EXPECT_EQ(validator.namespaceUri, QString::fromUtf8(c.nameSpace));
        EXPECT_EQ(validator.schema, QString::fromUtf8(c.schema));
    }
}

// The streaming pass and the search over a tree must pick the same block.
TEST_F(ReadNamespaceAndSchemaTest, StreamingScanAgreesWithTheTreeSearch) {
    for (const ReadCase& c : ReadCases()) {
        if (c.noDek)
            continue;
        SCOPED_TRACE(c.name);
        const XmlDocument document = XmlDocument::parse(c.document.toUtf8());
        const XmlNode onTree = findDeclarationBlock(document.documentElement());
        const std::optional<XmlBlockInfo> scanned = findDeclarationBlock(scanXmlFile(write(c.document)));
        ASSERT_EQ(bool(onTree), scanned.has_value());
        EXPECT_EQ(scanned.has_value(), c.message.isEmpty());
        if (scanned) {
            EXPECT_EQ(blockInfoOf(onTree), *scanned);
            EXPECT_EQ(scanned->qualifiedName, QString::fromUtf8(c.block));
        }
    }
}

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
        file.close();
        XmlValidator validator;
        validator.xmlFile = path;
        const std::optional<ValidationReport> failed = validator.readNamespaceAndSchema();
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->outcome, ValidationReport::Outcome::Unreadable);
        EXPECT_FALSE(failed->isError()); // told as information
        EXPECT_TRUE(failed->message.startsWith(QStringLiteral("Błąd wczytania pliku XML:\r")));
        EXPECT_TRUE(failed->message.contains(QString::fromUtf8(c.reason))) << failed->message.toStdString();
    }
    XmlValidator validator;
    validator.xmlFile = dir.filePath(QStringLiteral("nie-ma.xml"));
    const std::optional<ValidationReport> failed = validator.readNamespaceAndSchema();
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->outcome, ValidationReport::Outcome::Unreadable);
    EXPECT_TRUE(failed->message.startsWith(QStringLiteral("Błąd wczytania pliku XML:\rNie można otworzyć pliku")))
        << failed->message.toStdString();
}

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

TEST(SchemaFromSchemaLocation, KeepsTheTrailingPathCharacters) {
    struct Case {
        const char* value;
        const char* schema;
    } cases[] = {
        {"urn:x C:/Schematy/Schemat_JPK_WB(1)_v1-0.xsd", "0.xsd"},
        {"urn:x C:/Schematy/schema.xsd", "C:/Schematy/schema.xsd"},
        {"urn:x C:/Schematy/schema.XSD urn:y other.xsd", "C:/Schematy/schema.XSD"},
        {"urn:x C:\\Schematy\\schema.xsd", "C:\\Schematy\\schema.xsd"},
        {"schema.xsd", "schema.xsd"},
        // Without ".xsd" the last four characters are never looked at.
        {"urn:x a b-c d", "b-c d"},
        {"a b", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(schemaFromSchemaLocation(QString::fromUtf8(c.value)), QString::fromUtf8(c.schema));
    }
}

TEST(SchemaHintFileName, TakesWhatFollowsTheFirstBlank) {
    EXPECT_EQ(schemaHintFileName(QStringLiteral("urn:a  b.xsd")), QStringLiteral("b.xsd"));
    EXPECT_EQ(schemaHintFileName(QStringLiteral("  urn:a\tb.xsd ")), QStringLiteral("b.xsd"));
    EXPECT_EQ(schemaHintFileName(QStringLiteral("http://a/b.xsd")), QStringLiteral("http://a/b.xsd"));
    EXPECT_EQ(schemaHintFileName(QStringLiteral("urn:a b.xsd urn:c d.xsd")), QStringLiteral("b.xsd urn:c d.xsd"));
}

} // namespace

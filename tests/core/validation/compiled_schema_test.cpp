// The schema set is compiled once per run and kept: many validations and checks share it, a schema
// whose files changed is compiled again, and a failed compilation is never kept.
#include "test_paths.h"
#include "app/actions.h"
#include "common/progress.h"
#include "common/recording_ui.h"
#include "validation/content_checks.h"
#include "validation/xml_validator.h"

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

const QString kData = QStringLiteral(JPKWB_TEST_DATA "/validation/");

void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

TEST(CompiledSchema, OneCompilationServesEveryVerificationAndCheckOfARun) {
    releaseCompiledSchemas();
    const int before = schemaCompilationCount();
    // Valid and broken files in turn, each verified and checked: a kept schema carries nothing from
    // one file to the next.
    const struct {
        const char* file;
        bool valid;
        bool checkFindsErrors;
    } files[] = {
        {"jpk_wb_written.xml", true, false},
        {"jpk_wb_amount_with_comma.xml", false, true},
        {"jpk_wb_written.xml", true, false},
        {"jpk_wb_missing_dataod.xml", false, true},
    };
    for (const auto& file : files) {
        const QString path = kData + QLatin1String(file.file);
        SCOPED_TRACE(path.toStdString());
        RecordingUi ui;
        EXPECT_EQ(verifyJpkFile(ui, path), file.valid) << ui.texts().join(u'|').toStdString();
        NoProgress progress;
        const ContentCheckResult checked = checkJpkFile(path, progress);
        EXPECT_EQ(checked.errorCount > 0, file.checkFindsErrors);
    }
    // Every published form of the main schema's address stands for the same kept set.
    for (const char* address : {"https://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd",
                                "http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB%281%29_v1-0.xsd"}) {
        SCOPED_TRACE(address);
        XmlValidator validator = jpkFileValidator(kData + QStringLiteral("jpk_wb_written.xml"));
        validator.schema = QString::fromLatin1(address);
        NoProgress progress;
        EXPECT_TRUE(validator.validate(progress).isValid());
    }
    EXPECT_EQ(schemaCompilationCount() - before, 1);

    // Freed at the end of the run: the next verification compiles again, once.
    releaseCompiledSchemas();
    for (int i = 0; i < 2; ++i) {
        RecordingUi ui;
        EXPECT_TRUE(verifyJpkFile(ui, kData + QStringLiteral("jpk_wb_written.xml")));
    }
    EXPECT_EQ(schemaCompilationCount() - before, 2);
}

// A schema that the user chose, with a type file beside it.
const QByteArray kMainSchema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:proba" xmlns="urn:proba"
           elementFormDefault="qualified">
  <xs:include schemaLocation="typy.xsd"/>
  <xs:element name="Dokument" type="TDokument"/>
</xs:schema>
)";
// The same with another root element: the document no longer conforms.
const QByteArray kOtherRootSchema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:proba" xmlns="urn:proba"
           elementFormDefault="qualified">
  <xs:include schemaLocation="typy.xsd"/>
  <xs:element name="InnyDokument" type="TDokument"/>
</xs:schema>
)";
QByteArray TypesOf(const char* amountType) {
    return QByteArray(R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:proba" xmlns="urn:proba"
           elementFormDefault="qualified">
  <xs:complexType name="TDokument">
    <xs:sequence><xs:element name="Kwota" type=")") +
           amountType + R"("/></xs:sequence>
  </xs:complexType>
</xs:schema>
)";
}

TEST(CompiledSchema, ASchemaWhoseFilesChangedIsCompiledAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mainPath = dir.filePath(QStringLiteral("glowna.xsd"));
    const QString typesPath = dir.filePath(QStringLiteral("typy.xsd"));
    const QString document = dir.filePath(QStringLiteral("dok.xml"));
    WriteText(document, R"(<Dokument xmlns="urn:proba"><Kwota>1.5</Kwota></Dokument>)");

    releaseCompiledSchemas();
    const int before = schemaCompilationCount();
    // Each step writes the files it names (an empty text removes the file), then validates.
    const struct {
        const char* what;
        QByteArray main;
        QByteArray types;
        ValidationReport::Outcome outcome;
        int compilations; // since the start
    } steps[] = {
        {"the type file missing", kMainSchema, {}, ValidationReport::Outcome::ValidatorFailed, 1},
        {"a failed compilation is not kept", kMainSchema, {}, ValidationReport::Outcome::ValidatorFailed, 2},
        {"the type file written", kMainSchema, TypesOf("xs:decimal"), ValidationReport::Outcome::Valid, 3},
        {"nothing changed", kMainSchema, TypesOf("xs:decimal"), ValidationReport::Outcome::Valid, 3},
        {"the included file changed", kMainSchema, TypesOf("xs:positiveInteger"), ValidationReport::Outcome::Invalid,
         4},
        {"the included file back", kMainSchema, TypesOf("xs:decimal"), ValidationReport::Outcome::Valid, 5},
        {"the main file changed", kOtherRootSchema, TypesOf("xs:decimal"), ValidationReport::Outcome::Invalid, 6},
        {"nothing changed again", kOtherRootSchema, TypesOf("xs:decimal"), ValidationReport::Outcome::Invalid, 6},
    };
    QByteArray writtenMain, writtenTypes;
    bool typesThere = false;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.main != writtenMain) {
            WriteText(mainPath, step.main);
            writtenMain = step.main;
        }
        if (step.types.isEmpty() && typesThere) {
            ASSERT_TRUE(QFile::remove(typesPath));
            typesThere = false;
        } else if (!step.types.isEmpty() && (step.types != writtenTypes || !typesThere)) {
            WriteText(typesPath, step.types);
            writtenTypes = step.types;
            typesThere = true;
        }
        XmlValidator validator;
        validator.xmlFile = document;
        validator.schema = mainPath;
        validator.namespaceUri = QStringLiteral("urn:proba");
        validator.readFromFile = false;
        NoProgress progress;
        const ValidationReport report = validator.validate(progress);
        EXPECT_EQ(report.outcome, step.outcome) << report.message.toStdString();
        EXPECT_EQ(schemaCompilationCount() - before, step.compilations);
    }
    releaseCompiledSchemas();
}

} // namespace

#include "validation/xml_validator.h"

#include "common/error.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "validation/schema_compile.h"
#include "xml/document_reader.h"
#include "xml/libxml_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace jpkwb {

using detail::parserLine;
using detail::SchemaValidation;

namespace {

// The outcome of the validating pass: code 0 when the document conforms.
struct Verdict {
    int code = 0;
    QString reason;
};

// Streams the document through libxml2's schema validation behind the one reading of every
// document (xml/document_reader.h): the validation gets each text node in one piece (it joins
// pieces by copying, which made a long text cost its square) and the text that internal entities
// stand for, never a reference (it has no handling of references and says so on standard error).
// No tree is built; the first error stops the pass.
Verdict ValidateStream(QFile& file, ProgressMeter& meter, xmlSchemaPtr schema, SchemaLoadScope& scope) {
    SchemaValidation validation(xmlSchemaNewValidCtxt(schema));
    if (!validation)
        throw Error(QStringLiteral("Brak pamięci na kontekst weryfikacji"));
    xmlSAXHandlerPtr plugged = nullptr;
    void* pluggedData = nullptr;
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validation.get(), &plugged, &pluggedData);
    if (!plug)
        throw Error(QStringLiteral("Nie można włączyć weryfikacji schemą"));
    xml::DocumentReader reader(file, *plugged, pluggedData, xml::kReadOptions, &meter);
    xmlSchemaValidateSetLocator(validation.get(), &parserLine, reader.parser());
    scope.setDocumentPhase(true);
    try {
        reader.read();
    } catch (...) {
        scope.setDocumentPhase(false);
        xmlSchemaSAXUnplug(plug);
        throw;
    }
    scope.setDocumentPhase(false);
    xmlSchemaSAXUnplug(plug);

    Verdict verdict;
    const std::optional<xml::LibraryErrorCopy>& first = reader.firstError();
    if (const std::optional<xml::ReadFailure>& failure = reader.failure()) {
        verdict.code = first && first->code != 0 ? first->code : -1;
        verdict.reason = failure->reason;
    } else if (first) {
        verdict.code = first->code != 0 ? first->code : -1;
        verdict.reason = first->domain == XML_FROM_SCHEMASV ? detail::describeSchemaError(*first) : first->description;
    } else if (xmlSchemaIsValid(validation.get()) != 1) {
        verdict.code = -1;
        verdict.reason = QStringLiteral("Dokument nie jest zgodny ze schemą");
    }
    return verdict;
}

// Every location that the document declares, in the order met, each once.
QStringList DeclaredLocations(const XmlFileFacts& facts, const XmlBlockInfo& block) {
    QStringList locations = facts.declaredLocations;
    locations << block.noNamespaceSchemaLocation.trimmed();
    const QStringList words = block.schemaLocation.simplified().split(u' ', Qt::SkipEmptyParts);
    for (qsizetype w = words.size() == 1 ? 0 : 1; w < words.size(); w += 2)
        locations << words[w];
    // xmlns:tns names a namespace; it counts as a location only when it is not the block's.
    if (block.xmlnsTns != block.namespaceUri)
        locations << block.xmlnsTns.trimmed();
    QStringList out;
    for (const QString& location : locations)
        if (!location.isEmpty() && !out.contains(location))
            out << location;
    return out;
}

} // namespace

void XmlValidator::completeSchemaFileName() {
    if (!schema.isEmpty() && !schema.contains(QLatin1String(".xsd"), Qt::CaseInsensitive))
        schema += QLatin1String("schemat.xsd");
}

std::optional<ValidationReport> XmlValidator::readNamespaceAndSchema() {
    if (readFromFile) {
        namespaceUri.clear();
        schema.clear();
    }
    ignoredLocations.clear();
    XmlFileFacts facts;
    try {
        facts = scanXmlFile(xmlFile);
    } catch (const Error& e) {
        return ValidationReport{ValidationReport::Outcome::Unreadable,
                                QStringLiteral("Błąd wczytania pliku XML:\r") + e.message()};
    }
    m_xsdNode = documentElementIsBlock ? facts.documentElement : findDeclarationBlock(facts);
    if (!m_xsdNode)
        return ValidationReport{ValidationReport::Outcome::NoBlock,
                                documentElementIsBlock ? QString() : noDeclarationBlockMessage()};
    if (!m_xsdNode->namespaceUri.isEmpty())
        namespaceUri = m_xsdNode->namespaceUri;

    // The namespace chooses the official set; what the document declares only names it.
    const OfficialSchemaSet* set = officialSchemaSetFor(namespaceUri);
    QString named;
    for (const QString& location : DeclaredLocations(facts, *m_xsdNode)) {
        if (!isOfficialSchemaAddress(location))
            ignoredLocations << location;
        else if (set && named.isEmpty() && isMainSchemaAddress(location, *set))
            named = location;
    }
    if (set)
        schema = named.isEmpty() ? QString::fromLatin1(set->mainSchemaAddress) : named;
    completeSchemaFileName();
    return std::nullopt;
}

QString XmlValidator::schemaToFetch() const {
    return needsFetching(schema) ? schema : QString();
}

ValidationReport XmlValidator::validate(ProgressSink& progress, const FetchedSchemas& fetched) {
    QFile file(xmlFile);
    installSchemaEntityLoader();
    Verdict verdict;
    try {
        detail::OpenForReading(file);
        ProgressMeter meter(progress, file.size());
        if (schema.isEmpty())
            throw Error(QStringLiteral("Brak oficjalnej schemy XSD dla przestrzeni nazw \"%1\"").arg(namespaceUri));
        SchemaLoadScope scope(fetched);
        // A schema given as a file may bring the files beside it; nothing else but the schema
        // folders is opened.
        const SchemaFolders folders = defaultSchemaFolders();
        QStringList allowed = {folders.programDir, folders.configDir};
        if (!isOfficialSchemaAddress(schema) && !needsFetching(schema))
            allowed << QFileInfo(schema).absolutePath();
        scope.setAllowedFolders(allowed);
        const std::shared_ptr<xmlSchema> compiled = detail::sharedSchema(schema, scope);
        verdict = ValidateStream(file, meter, compiled.get(), scope);
        meter.finish();
    } catch (const Error& e) {
        return {ValidationReport::Outcome::ValidatorFailed,
                QStringLiteral("<Blad typ=\"Problem z weryfikatorem XSD\">\r<NameSpace>") + namespaceUri +
                    QStringLiteral("</NameSpace>\r") + QStringLiteral("<Schema>") + schema +
                    QStringLiteral("</Schema>") + QStringLiteral("\r") + QStringLiteral("<Komunikat>") + e.message() +
                    QStringLiteral("</Komunikat>\r</Blad>") + QStringLiteral("\r\r") +
                    QStringLiteral("Sprawdź czy :\r") +
                    QStringLiteral("- masz niezbędne do weryfikacji aktywne połączenie z internetem.\r") +
                    QStringLiteral("- nie ma problemów ze stroną zawierającą adres wzorców weryfikacji XSD")};
    }

    if (verdict.code != 0)
        return {ValidationReport::Outcome::Invalid, schema + QStringLiteral("\r\n\r\n") +
                                                        QStringLiteral("ErrorCode: ") + QString::number(verdict.code) +
                                                        QStringLiteral("\r\n\r\n") + verdict.reason};
    return {ValidationReport::Outcome::Valid, QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(xmlFile)};
}

QString ignoredLocationMessage(const QString& location) {
    return FormatMessage(QStringLiteral("Pominięto wskazaną w pliku lokalizację schemy \"%s\": plik sprawdzono według "
                                        "oficjalnej schemy"),
                         {location});
}

XmlValidator jpkFileValidator(const QString& fileName) {
    XmlValidator validator;
    validator.xmlFile = fileName;
    validator.schema = QString::fromLatin1(jpkWbSchemaSet().mainSchemaAddress);
    validator.readFromFile = false;
    return validator;
}

} // namespace jpkwb

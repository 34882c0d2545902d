#include "validation/xml_validator.h"

#include "common/error.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "validation/schema_compile.h"
#include "xml/document_limits.h"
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

using detail::compileSchema;
using detail::parserLine;
using detail::SchemaValidation;

namespace {

// Feeds the file to the parser and counts its bytes for the progress. An exception must not pass
// through libxml2: a cancel ends the reading like a read error, and is thrown once the parser is out.
struct FileFeed {
    QFile* file;
    ProgressMeter* meter;
    qint64 done = 0;
    bool cancelled = false;

    static int Read(void* context, char* buffer, int length) {
        auto* feed = static_cast<FileFeed*>(context);
        try {
            feed->meter->advance(feed->done);
        } catch (const Cancelled&) {
            feed->cancelled = true;
            return -1;
        }
        const qint64 got = feed->file->read(buffer, length);
        if (got < 0)
            return -1;
        feed->done += got;
        return static_cast<int>(got);
    }
};

// The outcome of the validating pass: code 0 when the document conforms.
struct Verdict {
    int code = 0;
    QString reason;
};

// Stands between the parser and libxml2's streaming schema validation, for three reasons: the text
// of a node is handed over in one piece (the validation joins pieces by copying, which made a long
// text cost its square); a reference to an internal entity is handed over as the entity's text,
// as loading reads it, and the parser's own events from inside the entity are dropped (the
// validation has no handling of references and says so on standard error); and the limits of
// every reading of a document apply.
struct ValidationFront {
    xmlParserCtxtPtr parser = nullptr;
    xml::DocumentLimits* limits = nullptr;
    xmlSAXHandlerPtr plugged = nullptr; // the validation's handlers
    void* pluggedData = nullptr;
    QByteArray text;    // the text node being gathered
    bool cdata = false; // whether `text` is a CDATA section

    void flush() {
        if (text.isEmpty())
            return;
        const auto* chars = reinterpret_cast<const xmlChar*>(text.constData());
        const int length = static_cast<int>(text.size());
        if (cdata) {
            if (plugged->cdataBlock)
                plugged->cdataBlock(pluggedData, chars, length);
        } else if (plugged->characters) {
            plugged->characters(pluggedData, chars, length);
        }
        text.clear();
        cdata = false;
    }
};

ValidationFront* FrontOf(void* context) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* front = parser ? static_cast<ValidationFront*>(parser->_private) : nullptr;
    return front && front->parser == parser ? front : nullptr; // not the parser of an entity's text
}

void FrontStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                       int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                       const xmlChar** attributes) {
    ValidationFront* front = FrontOf(context);
    if (!front)
        return;
    front->flush();
    front->limits->endText();
    if (!front->limits->attributes(nbAttributes, attributes))
        return;
    // Attribute values with references: their text, as loading reads it ("&" written "&#38;",
    // which is how the validation expects a plain "&" from a parser that does not substitute).
    std::vector<QByteArray> values;
    std::vector<const xmlChar*> copy;
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar* begin = attributes[5 * i + 3];
        const xmlChar* end = attributes[5 * i + 4];
        if (std::memchr(begin, '&', static_cast<size_t>(end - begin))) {
            if (copy.empty())
                copy.assign(attributes, attributes + 5 * nbAttributes);
            values.push_back(front->limits->attributeText(begin, end).replace("&", "&#38;"));
        }
    }
    if (!copy.empty()) {
        size_t v = 0;
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar* begin = attributes[5 * i + 3];
            const xmlChar* end = attributes[5 * i + 4];
            if (!std::memchr(begin, '&', static_cast<size_t>(end - begin)))
                continue;
            const QByteArray& value = values[v++];
            copy[5 * i + 3] = reinterpret_cast<const xmlChar*>(value.constData());
            copy[5 * i + 4] = reinterpret_cast<const xmlChar*>(value.constData() + value.size());
        }
        attributes = copy.data();
    }
    if (front->plugged->startElementNs)
        front->plugged->startElementNs(front->pluggedData, localName, prefix, uri, nbNamespaces, namespaces,
                                       nbAttributes, nbDefaulted, attributes);
}

void FrontEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    ValidationFront* front = FrontOf(context);
    if (!front)
        return;
    front->flush();
    front->limits->endText();
    if (front->plugged->endElementNs)
        front->plugged->endElementNs(front->pluggedData, localName, prefix, uri);
}

void FrontCharacters(void* context, const xmlChar* chars, int length) {
    ValidationFront* front = FrontOf(context);
    if (!front || !front->limits->addText(length))
        return;
    if (front->cdata)
        front->flush();
    front->text.append(reinterpret_cast<const char*>(chars), length);
}

void FrontCData(void* context, const xmlChar* chars, int length) {
    ValidationFront* front = FrontOf(context);
    if (!front)
        return;
    if (!front->cdata)
        front->flush();
    front->limits->endText();
    front->cdata = true;
    front->text.append(reinterpret_cast<const char*>(chars), length);
}

void FrontMarkup(void* context) {
    if (ValidationFront* front = FrontOf(context)) {
        front->flush();
        front->limits->endText();
    }
}

void FrontComment(void* context, const xmlChar*) {
    FrontMarkup(context);
}

void FrontProcessingInstruction(void* context, const xmlChar*, const xmlChar*) {
    FrontMarkup(context);
}

void FrontReference(void* context, const xmlChar* name) {
    ValidationFront* front = FrontOf(context);
    if (!front)
        return;
    if (const std::optional<QByteArray> text = front->limits->reference(name)) {
        if (front->cdata)
            front->flush();
        front->text += *text;
    }
}

// Streams the document through libxml2's schema validation: no tree is built, the first error
// stops the pass.
Verdict ValidateStream(xmlParserCtxtPtr parser, xmlSchemaPtr schema, SchemaLoadScope& scope) {
    SchemaValidation validation(xmlSchemaNewValidCtxt(schema));
    if (!validation)
        throw Error(QStringLiteral("Brak pamięci na kontekst weryfikacji"));
    xmlSchemaValidateSetLocator(validation.get(), &parserLine, parser);

    // The validation is plugged in behind the front; the parser keeps libxml2's declaration
    // handlers and the front's: no tree is built.
    xmlSAXHandlerPtr plugged = nullptr;
    void* pluggedData = nullptr;
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validation.get(), &plugged, &pluggedData);
    if (!plug)
        throw Error(QStringLiteral("Nie można włączyć weryfikacji schemą"));
    detail::InitDeclarationHandlers(*parser->sax);
    xmlSAXHandler& handlers = *parser->sax;
    handlers.startElementNs = &FrontStartElement;
    handlers.endElementNs = &FrontEndElement;
    handlers.characters = &FrontCharacters;
    handlers.ignorableWhitespace = &FrontCharacters;
    handlers.cdataBlock = &FrontCData;
    handlers.comment = &FrontComment;
    handlers.processingInstruction = &FrontProcessingInstruction;
    handlers.reference = &FrontReference;
    xml::DocumentLimits limits(parser);
    ValidationFront front;
    front.parser = parser;
    front.limits = &limits;
    front.plugged = plugged;
    front.pluggedData = pluggedData;
    parser->_private = &front;
    parser->userData = parser;

    detail::LibraryErrorCapture errors;
    errors.stopOnFirstError(parser);
    scope.setDocumentPhase(true);
    xmlParseDocument(parser);
    scope.setDocumentPhase(false);
    xmlSchemaSAXUnplug(plug);
    parser->_private = nullptr;

    Verdict verdict;
    if (limits.failed()) {
        verdict.code = -1;
        verdict.reason = limits.failure();
    } else if (const detail::LibraryError* first = errors.firstError()) {
        verdict.code = first->code != 0 ? first->code : -1;
        verdict.reason = detail::Describe(*first);
    } else if (!parser->wellFormed || !parser->nsWellFormed || xmlSchemaIsValid(validation.get()) != 1) {
        verdict.code = parser->errNo != 0 ? parser->errNo : -1;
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
    detail::ParserPtr parser;
    xmlInitParser();
    parser.reset(xmlNewParserCtxt());
    if (!parser)
        return {ValidationReport::Outcome::ValidatorFailed,
                QStringLiteral("CoDOMDocument60.Create:") + QStringLiteral("brak pamięci na parser XML")};

    installSchemaEntityLoader();
    Verdict verdict;
    try {
        detail::OpenForReading(file);
        ProgressMeter meter(progress, file.size());
        FileFeed feed{&file, &meter};
        xmlParserInputBufferPtr source =
            xmlParserInputBufferCreateIO(&FileFeed::Read, nullptr, &feed, XML_CHAR_ENCODING_NONE);
        xmlParserInputPtr input = source ? xmlNewIOInputStream(parser.get(), source, XML_CHAR_ENCODING_NONE) : nullptr;
        if (!input) {
            if (source)
                xmlFreeParserInputBuffer(source);
            throw Error(QStringLiteral("Brak pamięci na odczyt pliku XML"));
        }
        inputPush(parser.get(), input);
        // Never NOENT (entity substitution) nor HUGE (it lifts the entity-loop limits); no DTD loading.
        xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);
        parser->userData = parser.get();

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
        const auto compiled = compileSchema(schema, scope);
        verdict = ValidateStream(parser.get(), compiled.get(), scope);
        if (feed.cancelled)
            throw Cancelled();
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

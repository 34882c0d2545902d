#include "validation/xml_validator.h"

#include "common/error.h"
#include "common/progress.h"
#include "xml/libxml_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace jpkwb {

namespace {

bool IsKeptSchemaLocationChar(QChar c) {
    const char16_t u = c.unicode();
    return u == u'.' || u == u'/' || u == u':' || u == u'\\' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
           (u >= u'A' && u <= u'Z');
}

// An address with a scheme of two letters or more ("http:", "urn:") is handed to the loader as it
// is; so is an absolute path. A relative path names a file beside the XML file when one lies there
// (schema hints are relative to the document), else it stays relative to the working folder.
QString SchemaSourceFor(const QString& schema, const QString& xmlFile) {
    const qsizetype colon = schema.indexOf(u':');
    if (colon >= 2 || QFileInfo(schema).isAbsolute())
        return schema;
    const QFileInfo besideDocument(QFileInfo(xmlFile).absoluteDir(), schema);
    return besideDocument.isFile() ? besideDocument.absoluteFilePath() : schema;
}

int LineOfParser(void* parser, const char** file, unsigned long* line) {
    auto* context = static_cast<xmlParserCtxtPtr>(parser);
    if (file)
        *file = nullptr;
    if (line)
        *line = context && context->input ? static_cast<unsigned long>(context->input->line) : 0;
    return 0;
}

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

struct SchemaDeleter {
    void operator()(xmlSchemaPtr schema) const { xmlSchemaFree(schema); }
};
struct ValidDeleter {
    void operator()(xmlSchemaValidCtxtPtr context) const { xmlSchemaFreeValidCtxt(context); }
};

// The outcome of the validating pass: code 0 when the document conforms.
struct Verdict {
    int code = 0;
    QString reason;
};

// The compiled schema at `source`, its imports resolved by the schema loader. Any load that failed
// (an address without a local copy, a missing file) fails the whole schema, even when libxml2 would
// skip the import and go on.
std::unique_ptr<xmlSchema, SchemaDeleter> CompileSchema(const QString& source, SchemaLoadScope& scope) {
    detail::LibraryErrorCapture errors;
    xmlSchemaParserCtxtPtr parserContext = xmlSchemaNewParserCtxt(QFile::encodeName(source).constData());
    if (!parserContext)
        throw Error(QStringLiteral("Brak pamięci na kontekst schemy"));
    std::unique_ptr<xmlSchema, SchemaDeleter> schema(xmlSchemaParse(parserContext));
    xmlSchemaFreeParserCtxt(parserContext);
    if (schema && scope.failures().isEmpty())
        return schema;
    QStringList reasons = scope.failures();
    reasons << errors.describe(6);
    if (reasons.isEmpty())
        reasons << QStringLiteral("Nie można wczytać schemy %1").arg(source);
    throw Error(reasons.join(u'\r'));
}

// Streams the document through libxml2's schema validation: no tree is built, the first error
// stops the pass.
Verdict ValidateStream(xmlParserCtxtPtr parser, xmlSchemaPtr schema, SchemaLoadScope& scope) {
    std::unique_ptr<xmlSchemaValidCtxt, ValidDeleter> validation(xmlSchemaNewValidCtxt(schema));
    if (!validation)
        throw Error(QStringLiteral("Brak pamięci na kontekst weryfikacji"));
    xmlSchemaValidateSetLocator(validation.get(), &LineOfParser, parser);

    // Under the validation layer only the declaration handlers remain: no tree is built.
    detail::InitDeclarationHandlers(*parser->sax);
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validation.get(), &parser->sax, &parser->userData);
    if (!plug)
        throw Error(QStringLiteral("Nie można włączyć weryfikacji schemą"));
    detail::LibraryErrorCapture errors;
    errors.stopOnFirstError(parser);
    scope.setDocumentPhase(true);
    xmlParseDocument(parser);
    scope.setDocumentPhase(false);
    xmlSchemaSAXUnplug(plug);

    Verdict verdict;
    if (const detail::LibraryError* first = errors.firstError()) {
        verdict.code = first->code != 0 ? first->code : -1;
        verdict.reason = detail::Describe(*first);
    } else if (!parser->wellFormed || !parser->nsWellFormed || xmlSchemaIsValid(validation.get()) != 1) {
        verdict.code = parser->errNo != 0 ? parser->errNo : -1;
        verdict.reason = QStringLiteral("Dokument nie jest zgodny ze schemą");
    }
    return verdict;
}

} // namespace

QString schemaFromSchemaLocation(const QString& value) {
    QString text = value;
    const qsizetype xsd = text.indexOf(QLatin1String(".xsd"), 0, Qt::CaseInsensitive);
    if (xsd >= 0)
        text.truncate(xsd + 4);
    // Positions counted from 1, as the rule is stated: from length - 4 down to 1.
    for (qsizetype position = text.size() - 4; position >= 1; --position)
        if (!IsKeptSchemaLocationChar(text[position - 1])) {
            text.remove(0, position);
            break;
        }
    return text;
}

void XmlValidator::completeSchemaFileName() {
    if (!schema.isEmpty() && !schema.contains(QLatin1String(".xsd"), Qt::CaseInsensitive))
        schema += QLatin1String("schemat.xsd");
}

std::optional<ValidationReport> XmlValidator::readNamespaceAndSchema() {
    if (readFromFile) {
        namespaceUri.clear();
        schema.clear();
    }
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
    if (!facts.schemaReference.isEmpty())
        schema = facts.schemaReference;
    if (schema.isEmpty()) {
        QString named = m_xsdNode->noNamespaceSchemaLocation;
        if (named.isEmpty())
            named = m_xsdNode->xmlnsTns;
        if (!named.isEmpty())
            schema = named;
        else if (!m_xsdNode->schemaLocation.isEmpty())
            schema = schemaFromSchemaLocation(m_xsdNode->schemaLocation);
        if (schema.isEmpty() && !namespaceUri.isEmpty())
            schema = namespaceUri;
    }
    completeSchemaFileName();
    return std::nullopt;
}

QString XmlValidator::schemaToFetch() const {
    const QString source = SchemaSourceFor(schema, xmlFile);
    return needsFetching(source) ? source : QString();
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

        SchemaLoadScope scope(fetched);
        const auto compiled = CompileSchema(SchemaSourceFor(schema, xmlFile), scope);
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

XmlValidator jpkFileValidator(const QString& fileName) {
    XmlValidator validator;
    validator.xmlFile = fileName;
    const QString local = findSchemaFile(QString::fromLatin1(kJpkWbSchemaFileName));
    if (!local.isEmpty()) {
        validator.schema = local;
        validator.readFromFile = false;
    }
    return validator;
}

} // namespace jpkwb

#include "xml/libxml_support.h"

#include "common/error.h"

#include <climits>
#include <cstring>

#include <libxml/SAX2.h>

namespace jpkwb::detail {

namespace {

constexpr size_t kKeptErrors = 32;

int ReadFromFile(void* context, char* buffer, int length) {
    auto* file = static_cast<QFile*>(context);
    const qint64 got = file->read(buffer, length);
    return got < 0 ? -1 : static_cast<int>(got);
}

} // namespace

QString Describe(const LibraryError& error) {
    QString reason = error.message;
    if (reason.isEmpty())
        reason = QStringLiteral("błąd XML (kod %1)").arg(error.code);
    if (error.line > 0 && error.column > 0)
        return QStringLiteral("%1 (wiersz %2, kolumna %3)").arg(reason).arg(error.line).arg(error.column);
    if (error.line > 0)
        return QStringLiteral("%1 (wiersz %2)").arg(reason).arg(error.line);
    return reason;
}

LibraryErrorCapture::LibraryErrorCapture()
    : m_oldHandler(xmlStructuredError), m_oldContext(xmlStructuredErrorContext), m_oldGeneric(xmlGenericError),
      m_oldGenericContext(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(this, &LibraryErrorCapture::Collect);
    // libxml2's generic notes ("Unimplemented block at ...") would go to standard error.
    xmlSetGenericErrorFunc(this, &LibraryErrorCapture::Drop);
}

LibraryErrorCapture::~LibraryErrorCapture() {
    xmlSetStructuredErrorFunc(m_oldContext, m_oldHandler);
    xmlSetGenericErrorFunc(m_oldGenericContext, m_oldGeneric);
}

void LibraryErrorCapture::Drop(void*, const char*, ...) {}

void LibraryErrorCapture::Collect(void* self, xmlErrorPtr error) {
    auto* capture = static_cast<LibraryErrorCapture*>(self);
    if (!error)
        return;
    const bool isError = error->level >= XML_ERR_ERROR;
    const bool inDocument =
        capture->m_watched && error->ctxt == capture->m_watched && capture->m_watched->inputNr <= 1;
    const bool firstOfDocument = isError && inDocument && capture->m_firstDocumentError < 0;
    if (capture->m_errors.size() < kKeptErrors || (isError && capture->m_firstError < 0) || firstOfDocument) {
        LibraryError kept;
        kept.code = error->code;
        kept.level = error->level;
        kept.line = error->line;
        kept.column = error->int2;
        kept.inWatchedDocument = inDocument;
        kept.message = QString::fromUtf8(error->message ? error->message : "").trimmed();
        capture->m_errors.push_back(kept);
        const int index = static_cast<int>(capture->m_errors.size()) - 1;
        if (isError && capture->m_firstError < 0)
            capture->m_firstError = index;
        if (firstOfDocument)
            capture->m_firstDocumentError = index;
    }
    if (isError && capture->m_stop && capture->m_watched) {
        // An error of the input (a character that its encoding cannot convert) is raised while the
        // parser grows its input: halting the parser there frees the buffer under its feet. Such
        // an error only silences the parser, which then ends at the failed input by itself.
        if (error->domain == XML_FROM_PARSER || error->domain == XML_FROM_NAMESPACE)
            xmlStopParser(capture->m_watched);
        else
            capture->m_watched->disableSAX = 1;
    }
}

const LibraryError* LibraryErrorCapture::firstError() const {
    return m_firstError < 0 ? nullptr : &m_errors[static_cast<size_t>(m_firstError)];
}

const LibraryError* LibraryErrorCapture::firstDocumentError() const {
    if (m_firstDocumentError >= 0)
        return &m_errors[static_cast<size_t>(m_firstDocumentError)];
    return firstError();
}

QStringList LibraryErrorCapture::describe(int count) const {
    QStringList out;
    for (const LibraryError& e : m_errors) {
        if (out.size() >= count)
            break;
        out << Describe(e);
    }
    return out;
}

void ParserDeleter::operator()(xmlParserCtxtPtr parser) const {
    FreeDeclarations(parser);
    xmlFreeParserCtxt(parser);
}

void OpenForReading(QFile& file) {
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(file.fileName(), file.errorString()));
}

void InitDeclarationHandlers(xmlSAXHandler& sax) {
    std::memset(&sax, 0, sizeof sax);
    xmlSAXVersion(&sax, 2);
    sax.resolveEntity = nullptr;
    sax.externalSubset = nullptr;
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.startElementNs = nullptr;
    sax.endElementNs = nullptr;
    sax.reference = nullptr;
    sax.characters = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.cdataBlock = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
}

void FreeDeclarations(xmlParserCtxtPtr parser) {
    if (parser && parser->myDoc) {
        xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
    }
}

ParserPtr OpenFileParser(QFile& file, xmlSAXHandler* sax) {
    xmlInitParser();
    ParserPtr parser(xmlCreateIOParserCtxt(sax, nullptr, &ReadFromFile, nullptr, &file, XML_CHAR_ENCODING_NONE));
    if (!parser)
        throw Error(QStringLiteral("Brak pamięci na parser XML"));
    // Never NOENT (entity substitution) nor HUGE (it lifts the entity-loop limits); no DTD loading.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);
    return parser;
}

} // namespace jpkwb::detail

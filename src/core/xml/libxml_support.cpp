/*
 * Collects libxml2's errors on one thread, words them for the user, and sets up the handlers and
 * cleanup that a reading shares. LibraryErrorCapture puts its static Collect in place of the
 * thread's structured handler while it lives, stores errors in one vector with indices to the
 * first of each kind, and halts a watched parser on an error. Describe renders a kept error, and
 * reading errors get a Polish text through ReadingErrorText. InitDeclarationHandlers keeps
 * libxml2's declaration handlers, and FreeDeclarations, also run by ParserDeleter, frees the
 * document those handlers leave in parser->myDoc.
 */
#include "xml/libxml_support.h"

#include "common/error.h"
#include "common/file_io.h"

#include <climits>
#include <cstring>

#include <libxml/SAX2.h>

namespace jpkwb::detail {

namespace {

// Collect keeps every error and warning while fewer than 32 are held. After that it adds only an
// error that becomes one of the four tracked firsts, and each first is set once, so the vector
// never passes 36 entries.
constexpr size_t kKeptErrors = 32;

bool Mentions(const QString& message, const char* text) {
    return message.contains(QLatin1String(text), Qt::CaseInsensitive);
}

// The Polish text of an error met while a document is read, by its kind.
QString ReadingErrorText(const LibraryError& error) {
    const QString& m = error.message;
    // Input errors are tested first, by domain or by a code from XML_IO_UNKNOWN up to but not
    // including XML_XINCLUDE_RECURSION in libxml2's numbering, so a failed read is never worded as
    // a malformed document.
    if (error.domain == XML_FROM_IO || (error.code >= XML_IO_UNKNOWN && error.code < XML_XINCLUDE_RECURSION))
        return QStringLiteral("Błąd odczytu pliku");
    // The message tests run before the code switch, so an error whose text names depth,
    // truncation, size or UTF-8 gets that wording whatever its code.
    if (Mentions(m, "Excessive depth"))
        return QStringLiteral("Elementy zagnieżdżone głębiej niż 256 poziomów");
    if (Mentions(m, "Premature end of data") || error.code == XML_ERR_TAG_NOT_FINISHED)
        return QStringLiteral("Plik kończy się w środku dokumentu XML (ucięty plik?)");
    if (Mentions(m, "too big") || Mentions(m, "too long") || Mentions(m, "huge text"))
        return QStringLiteral("Tekst, komentarz lub nazwa dłuższe niż pozwala program (10 000 000 bajtów)");
    if (Mentions(m, "not proper UTF-8"))
        return QStringLiteral("Bajty niezgodne z kodowaniem UTF-8, a dokument nie deklaruje innego kodowania");
    switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
        return QStringLiteral("Plik nie zawiera dokumentu XML");
    case XML_ERR_DOCUMENT_END:
        return QStringLiteral("Po elemencie głównym dokumentu stoi dalsza treść");
    case XML_ERR_TAG_NAME_MISMATCH:
        return QStringLiteral("Znacznik zamykający nie pasuje do otwierającego");
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_ENCODING_NAME:
        return QStringLiteral("Nieobsługiwane kodowanie znaków");
    case XML_ERR_INVALID_ENCODING:
    case XML_I18N_CONV_FAILED:
        return QStringLiteral("Bajty, których nie da się odczytać w kodowaniu zadeklarowanym w dokumencie");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF:
        return QStringLiteral("Znak niedozwolony w dokumencie XML");
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return QStringLiteral("Atrybut powtórzony w jednym elemencie");
    case XML_ERR_ENTITY_LOOP:
        return QStringLiteral("Encje odwołują się do siebie w pętli albo rozwijają się do zbyt długiego tekstu");
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return QStringLiteral("Odwołanie do niezadeklarowanej encji");
    case XML_ERR_NO_MEMORY:
        return QStringLiteral("Brak pamięci na odczyt dokumentu XML");
    default:
        break;
    }
    // Only codes that the switch did not name reach here; the namespace domain or the namespace
    // code range share one text.
    if (error.domain == XML_FROM_NAMESPACE ||
        (error.code >= XML_NS_ERR_XML_NAMESPACE && error.code <= XML_NS_ERR_COLON))
        return QStringLiteral("Błąd przestrzeni nazw (np. prefiks bez deklaracji)");
    if ((error.code >= XML_ERR_ENTITYREF_AT_EOF && error.code <= XML_ERR_UNPARSED_ENTITY) ||
        (error.code >= XML_ERR_ENTITY_PE_INTERNAL && error.code <= XML_ERR_ENTITY_BOUNDARY) ||
        error.code == XML_ERR_ENTITY_PROCESSING)
        return QStringLiteral("Błędne odwołanie do encji");
    return QStringLiteral("Dokument XML nie jest poprawnie zbudowany");
}

} // namespace

bool IsReadingDomain(int domain) {
    switch (domain) {
    case XML_FROM_PARSER:
    case XML_FROM_NAMESPACE:
    case XML_FROM_IO:
    case XML_FROM_I18N:
    case XML_FROM_MEMORY:
        return true;
    default:
        return false;
    }
}

namespace {

// The column comes from libxml2's int2 field. A line of 0 shows no location at all, and a column
// is never shown without its line.
QString Location(const LibraryError& error) {
    if (error.line > 0 && error.column > 0)
        return QStringLiteral(" (wiersz %1, kolumna %2)").arg(error.line).arg(error.column);
    if (error.line > 0)
        return QStringLiteral(" (wiersz %1)").arg(error.line);
    return QString();
}

void DropMessage(void*, const char*, ...) {}
void DropError(void*, xmlErrorPtr) {}

} // namespace

QString Describe(const LibraryError& error) {
    // Newlines become spaces and simplified() collapses runs of whitespace, so a multi-line
    // libxml2 message fits on one line of the user's text.
    QString details = error.message;
    details.replace(u'\n', u' ');
    details = details.simplified();
    if (IsReadingDomain(error.domain)) {
        QString text = ReadingErrorText(error) + Location(error);
        if (!details.isEmpty())
            text += QStringLiteral("; szczegóły: ") + details;
        return text;
    }
    if (details.isEmpty())
        details = QStringLiteral("błąd XML (kod %1)").arg(error.code);
    return details + Location(error);
}

// Only the no-op sinks are set here. A LibraryErrorCapture made later on a thread replaces them
// there while it lives and puts them back when it is destroyed.
void SilenceLibrary() {
    // The defaults of threads that start to use the library later, and this thread's own.
    xmlThrDefSetGenericErrorFunc(nullptr, &DropMessage);
    xmlThrDefSetStructuredErrorFunc(nullptr, &DropError);
    xmlSetGenericErrorFunc(nullptr, &DropMessage);
    xmlSetStructuredErrorFunc(nullptr, &DropError);
}

// Saves this thread's current handlers and contexts for the destructor to reinstate, so captures
// nest and an inner one restores the outer one's Collect. They must be destroyed in reverse order
// of construction, on the thread that made them, and `this` stays registered as the context until
// then.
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
    // An error belongs to the watched document only when the watched parser raised it with at most
    // one input open. A higher inputNr means a further input, such as an entity's text, is stacked
    // on the document.
    const bool inDocument = capture->m_watched && error->ctxt == capture->m_watched && capture->m_watched->inputNr <= 1;
    const bool firstOfDocument = isError && inDocument && capture->m_firstDocumentError < 0;
    const bool reading = isError && IsReadingDomain(error->domain);
    const bool firstReading = reading && capture->m_firstReadingError < 0;
    const bool firstReadingOfDocument = reading && inDocument && capture->m_firstReadingDocumentError < 0;
    if (capture->m_errors.size() < kKeptErrors || (isError && capture->m_firstError < 0) || firstOfDocument ||
        firstReading || firstReadingOfDocument) {
        LibraryError kept;
        kept.domain = error->domain;
        kept.code = error->code;
        kept.level = error->level;
        kept.line = error->line;
        kept.column = error->int2;
        kept.inWatchedDocument = inDocument;
        kept.message = QString::fromUtf8(error->message ? error->message : "").trimmed();
        capture->m_errors.push_back(kept);
        // Positions are stored as indices rather than pointers because later push_back calls may
        // move the vector's elements.
        const int index = static_cast<int>(capture->m_errors.size()) - 1;
        if (isError && capture->m_firstError < 0)
            capture->m_firstError = index;
        if (firstOfDocument)
            capture->m_firstDocumentError = index;
        if (firstReading)
            capture->m_firstReadingError = index;
        if (firstReadingOfDocument)
            capture->m_firstReadingDocumentError = index;
    }
    // This is not limited to the watched document: any error reported on this thread while a
    // stopping parser is watched halts it, including one from entity text or from another context.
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

// The pointers these accessors return point into m_errors and may dangle once a later error is
// collected.
const LibraryError* LibraryErrorCapture::firstError() const {
    return m_firstError < 0 ? nullptr : &m_errors[static_cast<size_t>(m_firstError)];
}

// Falls back to the first error of any origin, so the result is null only when firstError is null.
const LibraryError* LibraryErrorCapture::firstDocumentError() const {
    if (m_firstDocumentError >= 0)
        return &m_errors[static_cast<size_t>(m_firstDocumentError)];
    return firstError();
}

const LibraryError* LibraryErrorCapture::firstReadingError() const {
    if (m_firstReadingDocumentError >= 0)
        return &m_errors[static_cast<size_t>(m_firstReadingDocumentError)];
    return m_firstReadingError < 0 ? nullptr : &m_errors[static_cast<size_t>(m_firstReadingError)];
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
    // FreeDeclarations runs first because it reaches the document through the parser's myDoc
    // field.
    FreeDeclarations(parser);
    xmlFreeParserCtxt(parser);
}

void OpenForReading(QFile& file) {
    // The reason from NotReadableFileReason is preferred; Qt's errorString is used only when that
    // check passes but open still fails.
    if (const QString reason = NotReadableFileReason(file.fileName()); !reason.isEmpty())
        throw Error(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(file.fileName(), reason));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(file.fileName(), file.errorString()));
}

void InitDeclarationHandlers(xmlSAXHandler& sax) {
    // Zeroing first leaves null every field that xmlSAXVersion does not fill. xmlSAXVersion then
    // installs libxml2's default SAX2 handlers, and the lines below null those for external
    // loading, elements and text.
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
    // It accepts a null parser and resets myDoc, so calling it before ParserDeleter, which calls
    // it again, frees the document only once.
    if (parser && parser->myDoc) {
        xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
    }
}

} // namespace jpkwb::detail

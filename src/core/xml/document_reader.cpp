#include "xml/document_reader.h"

#include "common/error.h"
#include "common/progress.h"
#include "xml/libxml_support.h"
#include "xml/markup_scanner.h"
#include "xml/xml_document.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>

namespace jpkwb::xml {

struct DocumentReader::State {
    QFile* file = nullptr;
    ProgressMeter* progress = nullptr;
    xmlSAXHandler next{}; // the reader's own handlers
    void* context = nullptr;
    bool wantsText = false; // the handlers take text: it is gathered (else only counted)
    detail::ParserPtr parser;
    std::unique_ptr<DocumentLimits> limits;
    MarkupScanner scanner;
    qint64 bytesRead = 0;
    bool cancelled = false;
    bool inputFailed = false;
    QByteArray text;                // the text node being gathered
    bool cdata = false;             // whether `text` is a CDATA section
    std::vector<QByteArray> values; // attribute values with their references replaced
    std::vector<const xmlChar*> attributes;
    std::optional<ReadFailure> failure;
    std::optional<LibraryErrorCopy> firstError;

    // Hands the gathered text on in one piece.
    void flush() {
        if (text.isEmpty())
            return;
        const auto* chars = reinterpret_cast<const xmlChar*>(text.constData());
        const int length = static_cast<int>(text.size());
        if (cdata) {
            if (next.cdataBlock)
                next.cdataBlock(context, chars, length);
        } else if (next.characters) {
            next.characters(context, chars, length);
        }
        text.resize(0); // keeps the room for the next node
        cdata = false;
    }

    // Any markup ends a text node.
    void markup() {
        flush();
        limits->endText();
    }
};

namespace {

using State = DocumentReader::State;

// The handlers get the parser as their context (libxml2's declaration handlers need it); the state
// rides on the parser. libxml2 parses the text of an entity with a parser of its own that shares
// the state: its events are not the document's and are dropped (the reference hands the text on).
State* StateOf(void* context) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* state = parser ? static_cast<State*>(parser->_private) : nullptr;
    return state && state->parser.get() == parser ? state : nullptr;
}

// Feeds the file to the parser: counted for the progress and seen by the markup scanner first. An
// exception must not pass through libxml2: a stop ends the input like a read error and is thrown
// once the parser is out.
int ReadInput(void* context, char* buffer, int length) {
    auto* state = static_cast<State*>(context);
    if (state->progress) {
        try {
            state->progress->advance(state->bytesRead);
        } catch (const Cancelled&) {
            state->cancelled = true;
            return -1;
        }
    }
    const qint64 got = state->file->read(buffer, length);
    if (got < 0) {
        state->inputFailed = true;
        return -1;
    }
    if (!state->scanner.feed(buffer, got))
        return -1; // the bytes of a tag past the limit never reach the parser
    state->bytesRead += got;
    return static_cast<int>(got);
}

void OnInternalSubset(void* context, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
    xmlSAX2InternalSubset(context, name, externalId, systemId);
    if (State* state = StateOf(context); state && state->next.internalSubset)
        state->next.internalSubset(state->context, name, externalId, systemId);
}

void OnEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                  xmlChar* content) {
    const bool external = type == XML_EXTERNAL_GENERAL_PARSED_ENTITY || type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY ||
                          type == XML_EXTERNAL_PARAMETER_ENTITY;
    if (!external) {
        xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
        return;
    }
    if (State* state = StateOf(context))
        state->limits->refuseExternalEntity(name, publicId, systemId, type == XML_EXTERNAL_PARAMETER_ENTITY);
}

void OnUnparsedEntityDecl(void* context, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId,
                          const xmlChar*) {
    if (State* state = StateOf(context))
        state->limits->refuseExternalEntity(name, publicId, systemId, false);
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
    State* state = StateOf(context);
    if (!state || state->limits->failed())
        return;
    state->markup();
    if (!state->limits->attributes(nbAttributes, attributes))
        return;
    // Values with references get their text, as the document means them ("&" written "&#38;", as
    // libxml2 hands over a plain "&" when it does not substitute entities). Each replaced value
    // ends with a NUL byte, which tells libxml2's tree handlers that it holds references still.
    state->values.clear();
    state->attributes.clear();
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar* begin = attributes[5 * i + 3];
        const xmlChar* end = attributes[5 * i + 4];
        if (!std::memchr(begin, '&', static_cast<size_t>(end - begin)))
            continue;
        if (state->attributes.empty()) {
            state->attributes.assign(attributes, attributes + 5 * nbAttributes);
            state->values.reserve(static_cast<size_t>(nbAttributes));
        }
        state->values.push_back(state->limits->attributeText(begin, end).replace("&", "&#38;"));
        const QByteArray& value = state->values.back();
        state->attributes[5 * i + 3] = reinterpret_cast<const xmlChar*>(value.constData());
        state->attributes[5 * i + 4] = reinterpret_cast<const xmlChar*>(value.constData() + value.size());
    }
    if (!state->attributes.empty())
        attributes = state->attributes.data();
    if (state->next.startElementNs)
        state->next.startElementNs(state->context, localName, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                                   nbDefaulted, attributes);
}

void OnEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    State* state = StateOf(context);
    if (!state || state->limits->failed())
        return;
    state->markup();
    if (state->next.endElementNs)
        state->next.endElementNs(state->context, localName, prefix, uri);
}

void OnCharacters(void* context, const xmlChar* chars, int length) {
    State* state = StateOf(context);
    if (!state || !state->limits->addText(length) || !state->wantsText)
        return;
    if (state->cdata)
        state->flush();
    state->text.append(reinterpret_cast<const char*>(chars), length);
}

void OnIgnorableWhitespace(void* context, const xmlChar* chars, int length) {
    State* state = StateOf(context);
    if (!state || !state->next.ignorableWhitespace) {
        OnCharacters(context, chars, length);
        return;
    }
    if (!state->limits->addText(length)) // dropped from the tree, but counted as any text
        return;
    state->flush();
    state->next.ignorableWhitespace(state->context, chars, length);
}

void OnCData(void* context, const xmlChar* chars, int length) {
    State* state = StateOf(context);
    if (!state || !state->limits->addText(length) || !state->wantsText)
        return;
    if (!state->cdata)
        state->flush();
    state->cdata = true;
    state->text.append(reinterpret_cast<const char*>(chars), length);
}

void OnComment(void* context, const xmlChar* value) {
    State* state = StateOf(context);
    if (!state || state->limits->failed())
        return;
    state->markup();
    if (state->next.comment)
        state->next.comment(state->context, value);
}

void OnProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    State* state = StateOf(context);
    if (!state || state->limits->failed())
        return;
    state->markup();
    if (state->next.processingInstruction)
        state->next.processingInstruction(state->context, target, data);
}

// A reference to an internal entity stands for its text, in its place.
void OnReference(void* context, const xmlChar* name) {
    State* state = StateOf(context);
    if (!state)
        return;
    const std::optional<QByteArray> text = state->limits->reference(name);
    if (text && state->wantsText) {
        if (state->cdata)
            state->flush();
        state->text += *text;
    }
}

LibraryErrorCopy CopyOf(const detail::LibraryError& error) {
    return {error.domain, error.code, error.line, error.message, detail::Describe(error)};
}

} // namespace

DocumentReader::DocumentReader(QFile& file, const xmlSAXHandler& handlers, void* context, int options,
                               ProgressMeter* progress)
    : m_state(std::make_unique<State>()) {
    InstallSafeEntityLoader();
    State& state = *m_state;
    state.file = &file;
    state.progress = progress;
    state.next = handlers;
    state.context = context;
    state.wantsText = handlers.characters || handlers.cdataBlock;

    xmlSAXHandler sax;
    detail::InitDeclarationHandlers(sax);
    state.parser.reset(xmlCreateIOParserCtxt(&sax, nullptr, &ReadInput, nullptr, &state, XML_CHAR_ENCODING_NONE));
    if (!state.parser)
        throw Error(QStringLiteral("Brak pamięci na parser XML"));
    xmlCtxtUseOptions(state.parser.get(), options);
    // After the options, which set some handlers of their own.
    xmlSAXHandler& own = *state.parser->sax;
    own.internalSubset = &OnInternalSubset;
    own.entityDecl = &OnEntityDecl;
    own.unparsedEntityDecl = &OnUnparsedEntityDecl;
    own.startElementNs = &OnStartElement;
    own.endElementNs = &OnEndElement;
    own.characters = &OnCharacters;
    // Blank text between elements is told apart only where the options drop it (the parser then
    // asks the tree being built); else it is text like any other, as the same handler tells libxml2.
    own.ignorableWhitespace = (options & XML_PARSE_NOBLANKS) ? &OnIgnorableWhitespace : &OnCharacters;
    own.cdataBlock = &OnCData;
    own.comment = &OnComment;
    own.processingInstruction = &OnProcessingInstruction;
    own.reference = &OnReference;
    state.parser->_private = &state;
    state.limits = std::make_unique<DocumentLimits>(state.parser.get());
}

DocumentReader::~DocumentReader() = default;

xmlParserCtxtPtr DocumentReader::parser() const {
    return m_state->parser.get();
}

void DocumentReader::read() {
    State& state = *m_state;
    xmlParserCtxtPtr parser = state.parser.get();
    {
        detail::LibraryErrorCapture errors;
        errors.stopOnFirstError(parser);
        DocumentParseScope scope;
        xmlParseDocument(parser);
        if (const detail::LibraryError* first = errors.firstError())
            state.firstError = CopyOf(*first);
        if (state.cancelled)
            throw Cancelled();
        const int line = parser->input ? parser->input->line : 0;
        if (state.scanner.failed()) {
            state.failure = ReadFailure{state.scanner.failure(), state.scanner.failureLine()};
        } else if (state.limits->failed()) {
            state.failure = ReadFailure{state.limits->failure(), line};
        } else if (state.inputFailed) {
            state.failure = ReadFailure{
                QStringLiteral("Błąd odczytu pliku \"%1\": %2").arg(state.file->fileName(), state.file->errorString()),
                line};
        } else if (const detail::LibraryError* reading = errors.firstReadingError()) {
            state.failure = ReadFailure{detail::Describe(*reading), reading->line};
        } else if (!parser->wellFormed || !parser->nsWellFormed) {
            state.failure = ReadFailure{
                QStringLiteral("Dokument XML nie jest poprawnie zbudowany (kod %1)").arg(parser->errNo), line};
        }
    }
}

const std::optional<ReadFailure>& DocumentReader::failure() const {
    return m_state->failure;
}

const std::optional<LibraryErrorCopy>& DocumentReader::firstError() const {
    return m_state->firstError;
}

} // namespace jpkwb::xml

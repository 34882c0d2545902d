#pragma once
// Small pieces shared by every use of libxml2: its errors collected on this thread (the one
// collector of the program) and told in the user's words, the declaration handlers a reading keeps,
// and opening a file to read.
#include <QFile>
#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <memory>
#include <vector>

namespace jpkwb::detail {

struct LibraryError {
    int domain = 0;
    int code = 0;
    int level = 0;
    int line = 0;
    int column = 0;
    bool inWatchedDocument = false; // raised by the watched parser on its own document, not in entity text
    QString message;
};

// The reason as the user reads it. An error of reading a document (the parser's, the namespaces',
// the encoding's, the input's) gets a Polish text by its kind, then its line and column, and
// libxml2's own text only after "szczegóły:"; any other error is libxml2's text with its line.
QString Describe(const LibraryError& error);
// Whether errors of this domain are errors of reading a document (see Describe).
bool IsReadingDomain(int domain);

// Makes libxml2 silent on standard error and standard output on every thread, also where no
// LibraryErrorCapture collects its errors. Called once, before the library's first use.
void SilenceLibrary();

// While alive, libxml2's errors on this thread are collected here instead of printed (its generic
// notes, such as the one the streaming validation prints for an entity reference, are dropped). With a
// parser attached, the first error (level error or fatal) stops that parser: the first error is
// the one the user is told, and a broken file of a million rows is not read to its end.
class LibraryErrorCapture {
public:
    LibraryErrorCapture();
    ~LibraryErrorCapture();
    LibraryErrorCapture(const LibraryErrorCapture&) = delete;
    LibraryErrorCapture& operator=(const LibraryErrorCapture&) = delete;

    // Marks the errors that the parser raises on its own document (entity text is checked by
    // parsers of its own); with `stop`, the first error (level error or fatal) stops the parser.
    void watch(xmlParserCtxtPtr parser, bool stop) {
        m_watched = parser;
        m_stop = stop;
    }
    void stopOnFirstError(xmlParserCtxtPtr parser) { watch(parser, true); }

    // Errors and warnings in the order raised (at most a few dozen are kept).
    const std::vector<LibraryError>& all() const { return m_errors; }
    // The first error of level error or fatal, or null.
    const LibraryError* firstError() const;
    // The first such error of the watched parser's own document; else the first error at all.
    const LibraryError* firstDocumentError() const;
    // The first error of reading a document (the parser's, the namespaces', the encoding's, the
    // input's): of the watched parser's own document first, else of the text of an entity.
    const LibraryError* firstReadingError() const;
    // Up to `count` descriptions, warnings included.
    QStringList describe(int count) const;

private:
    static void Collect(void* self, xmlErrorPtr error);
    static void Drop(void* self, const char* message, ...);
    std::vector<LibraryError> m_errors;
    int m_firstError = -1;
    int m_firstDocumentError = -1;
    int m_firstReadingError = -1;
    int m_firstReadingDocumentError = -1;
    xmlParserCtxtPtr m_watched = nullptr;
    bool m_stop = false;
    xmlStructuredErrorFunc m_oldHandler;
    void* m_oldContext;
    xmlGenericErrorFunc m_oldGeneric;
    void* m_oldGenericContext;
};

// Frees the parser with the declarations it kept.
struct ParserDeleter {
    void operator()(xmlParserCtxtPtr parser) const;
};
using ParserPtr = std::unique_ptr<xmlParserCtxt, ParserDeleter>;

// libxml2's own handlers for the document type declaration (internal entities, notations, attribute
// lists), so that references to internal entities work as in any parser, and nothing else: no
// handler builds a tree, and none loads an external subset or an external entity. The handlers
// expect the parser itself as their user data; the caller adds its own element handlers.
void InitDeclarationHandlers(xmlSAXHandler& sax);
// Frees the document that the declaration handlers start to hold the entities and the DTD.
void FreeDeclarations(xmlParserCtxtPtr parser);

// Opens a file for reading; throws jpkwb::Error with a readable reason.
void OpenForReading(QFile& file);

} // namespace jpkwb::detail

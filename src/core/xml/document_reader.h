#pragma once
// The one reading of an XML file that every reader of the program goes through: the validation,
// the file check, the loading of a JPK file and the scan for the declaration block. The bytes of
// the file pass the markup scanner (xml/markup_scanner.h) on their way to libxml2, and the parser's
// events pass the limits (xml/document_limits.h) on their way to the reader's own handlers, which
// get a plain document: no entity references (an internal entity's text stands in its place, an
// external entity is refused where it is declared), each text node in one piece, attribute values
// with their references replaced. So every reader refuses the same files, for the same reason told
// in the same words, and sees the same text.
//
// libxml2 prints nothing meanwhile: its errors are collected, and the first error of reading stops
// the parser.
#include "xml/document_limits.h"

#include <QString>

#include <memory>
#include <optional>

#include <libxml/parser.h>

class QFile;

namespace jpkwb {
class ProgressMeter;
}

namespace jpkwb::xml {

// The parser options of a reading: no network, true line numbers past 65,535. Never NOENT (entity
// substitution) nor HUGE (it lifts the limits of entities and texts), no DTD loading.
inline constexpr int kReadOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES;

// Why a document could not be read: the reason for the user (with its line) and the line alone.
struct ReadFailure {
    QString reason;
    int line = 0;
};

// The first error that libxml2 reported during a reading, as the user is told it.
struct LibraryErrorCopy {
    int domain = 0;
    int code = 0;
    int line = 0;
    QString message;     // libxml2's own text
    QString description; // as the user reads it (Polish for an error of reading)
};

class DocumentReader {
public:
    // `handlers` get the document's events with `context` as their first argument: startElementNs,
    // endElementNs, characters, cdataBlock, comment, processingInstruction, ignorableWhitespace
    // (blank text that the options drop; characters get it when this is null) and internalSubset
    // (told after libxml2 took the declaration in). Any of them may be null. The progress, when
    // given, counts the bytes of the file and may stop the reading (read() throws Cancelled then).
    DocumentReader(QFile& file, const xmlSAXHandler& handlers, void* context, int options = kReadOptions,
                   ProgressMeter* progress = nullptr);
    ~DocumentReader();
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;

    // The parser: its dictionary, its line, and the tree that a reader builds with libxml2's own
    // SAX2 handlers (the parser is the context they expect; its document lives as long as this).
    xmlParserCtxtPtr parser() const;

    // Reads the document to its end or to its first error. Throws Cancelled when the progress asked
    // to stop (once the parser is out).
    void read();

    // After read(): why the document cannot be read; nothing when it was read whole and is
    // well-formed. The limits, the scanner and an input error come first, then libxml2's first
    // error of reading.
    const std::optional<ReadFailure>& failure() const;
    // After read(): libxml2's first error of any kind (a schema validation plugged in behind the
    // handlers reports its errors so), with its domain and code; nothing when there was none.
    const std::optional<LibraryErrorCopy>& firstError() const;

    struct State; // the reading's own, shared with its handlers

private:
    std::unique_ptr<State> m_state;
};

} // namespace jpkwb::xml

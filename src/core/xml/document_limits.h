#pragma once
// The limits that every reading of an XML document applies, so that loading a JPK file and
// validating it never disagree on whether a file can be read or on what it holds:
//  - a run of character data between two pieces of markup (a text node) holds at most
//    kMaxTextBytes bytes, blanks included;
//  - a reference to an internal entity stands for the entity's text, read as if it were written
//    in its place; an entity that holds markup is refused;
//  - what the references of the document expand to, together, stays within
//    kEntityTextFloor + kEntityTextFactor times the bytes read so far;
//  - an external entity (SYSTEM or PUBLIC, general or parameter) is refused where it is declared:
//    its text would come from a file or an address that the document names;
//  - an element has at most kMaxAttributesPerElement attributes (the raw bytes are counted before
//    the parser by xml/markup_scanner.h; the events are checked here again);
//  - elements nest at most as deep as libxml2 allows without XML_PARSE_HUGE (256 levels), and a
//    comment, processing instruction or CDATA section holds at most 10,000,000 bytes, which the
//    parser itself enforces.
// The first limit that is passed stops the parser; its message is the reason the file cannot be
// read. The checks are called from SAX handlers and cost no more than the text they look at.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

#include <libxml/parser.h>

namespace jpkwb::xml {

inline constexpr qint64 kMaxTextBytes = 10'000'000;
inline constexpr qint64 kEntityTextFloor = 1'000'000;
inline constexpr qint64 kEntityTextFactor = 10;

// Why a document that declares an external entity is refused: the entity's name and source.
QString externalEntityRefusal(const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId, bool parameter);

class DocumentLimits {
public:
    explicit DocumentLimits(xmlParserCtxtPtr parser) : m_parser(parser) {}

    // Whether a handler was called by the parser of the document itself; libxml2 parses the text
    // of an entity with a parser of its own, whose events are not the document's.
    bool isDocumentParser(void* context) const { return context == m_parser; }

    // Character data of the document appended to the current text node. False when the node grew
    // past the limit (the parser is stopped).
    bool addText(qint64 bytes);
    // Any markup (a tag, a comment, a processing instruction, a CDATA section) ends a text node.
    void endText() { m_textBytes = 0; }

    // A reference made by the document to a general entity in content. The entity's text (also
    // added to the current text node) for an internal entity; no value for an entity that has no
    // text here (external or undeclared, read as nothing); no value with the parser stopped when
    // a limit is passed or the entity holds markup.
    std::optional<QByteArray> reference(const xmlChar* name);
    // The attributes of a start tag as the parser hands them over without substitution
    // ("&name;" left in place, "&#38;" for a plain "&"): their number within the limit, and each
    // reference counting its text. False when a limit is passed.
    bool attributes(int count, const xmlChar** attributes);
    // The declaration of an external entity: refused (the parser is stopped). `parameter` for a
    // parameter entity ("%name;"). Always false.
    bool refuseExternalEntity(const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId, bool parameter);
    // The raw value with every reference replaced by its text (and "&#38;" by "&").
    QByteArray attributeText(const xmlChar* begin, const xmlChar* end);

    bool failed() const { return m_failure.has_value(); }
    // Why the parser was stopped: the reason the user reads, with the line.
    const QString& failure() const { return *m_failure; }

private:
    // The text an internal entity expands to; no value for one without text (external,
    // undeclared, holding markup: `markup` set for the last).
    std::optional<QByteArray> entityText(const xmlChar* name, int depth, bool& markup);
    bool charge(qint64 bytes);
    bool fail(const QString& reason);
    qint64 bytesRead() const;

    xmlParserCtxtPtr m_parser;
    qint64 m_textBytes = 0;
    qint64 m_entityBytes = 0;
    QHash<const void*, QByteArray> m_expanded;
    std::optional<QString> m_failure;
};

} // namespace jpkwb::xml

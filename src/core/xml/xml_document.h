#pragma once
// A small owning layer over libxml2: XmlDocument owns one parsed tree, XmlNode is a non-owning handle
// to one of its nodes, DetachedXmlNode owns a node that is not (yet) linked into the tree.
//
// Parsing is safe by construction: no network, no DTD loading, no entity substitution, libxml2's
// entity-loop protection left on, and whitespace-only text between elements dropped, so that the
// next sibling of an element is the next element or text that matters.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace jpkwb {

class DetachedXmlNode;

// A handle to one node of a tree owned by an XmlDocument, or no node. Copying it copies the handle
// only. A handle becomes invalid when its node is removed or its document is destroyed or cleared.
class XmlNode {
public:
    enum class Type {
        None,
        Element,
        Attribute,
        Text,
        CData,
        EntityReference,
        ProcessingInstruction,
        Comment,
        Document,
        Other
    };

    XmlNode() = default;
    explicit XmlNode(xmlNodePtr node) : m_node(node) {}

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    xmlNodePtr raw() const { return m_node; }
    bool operator==(const XmlNode& other) const = default;

    Type type() const;
    bool isElement() const { return type() == Type::Element; }
    // The qualified name: "etd:NIP", "JPK"; "#text", "#cdata-section", "#comment", "#document" for
    // those node kinds, the target for a processing instruction. Empty for no node.
    QString name() const;
    // The name less its prefix for elements and attributes (the target for a processing instruction);
    // empty for other nodes and for no node.
    QString localName() const;
    // nodeNameMatches(name(), segment) without building the name on the heap.
    bool nameMatches(QStringView segment) const;

    XmlNode parent() const;
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode nextSibling() const;
    XmlNode previousSibling() const;
    XmlNode firstChildElement() const;
    XmlNode nextSiblingElement() const;
    bool hasChildren() const { return firstChild().m_node != nullptr; }

    // Sets the text of the node: an element's single text (or CDATA) child gets the text, or one is
    // added to an empty element; an empty text leaves the element without children. Text, CDATA,
    // comment and processing-instruction nodes take the text as their content. Throws jpkwb::Error
    // for an element that holds anything else (child elements, several children, a comment), for a
    // document node, for no node, and for a text with a character that XML cannot hold (a control
    // character other than tab, line feed and carriage return).
    void setText(const QString& text) const;

    // A deep copy of the node (attributes and descendants), owned by the caller until it is linked.
    DetachedXmlNode cloneDeep() const;
    // Inserts a detached node as the last child, the previous sibling or the next sibling of this node
    // and returns the handle of the node now in the tree. Namespace declarations that the copy
    // carried only because it was cut from its context are dropped when the new place declares them.
    XmlNode appendChild(DetachedXmlNode&& child) const;
    XmlNode insertBefore(DetachedXmlNode&& sibling) const;
    XmlNode insertAfter(DetachedXmlNode&& sibling) const;
    // Takes the node out of the tree; the caller owns it from then on.
    DetachedXmlNode detach() const;
    // Takes the node out of the tree and frees it with its descendants; handles to them become invalid.
    void remove() const;

private:
    xmlNodePtr m_node = nullptr;
};

// A node that belongs to a document but to no place in its tree (a copy, or a node taken out).
// Move-only; frees the node when it is not linked back. Its names live in the document's
// dictionary, so it keeps the document's memory alive until it goes, even past its XmlDocument.
class DetachedXmlNode {
public:
    DetachedXmlNode() = default;
    explicit DetachedXmlNode(xmlNodePtr node);
    ~DetachedXmlNode();
    DetachedXmlNode(DetachedXmlNode&& other) noexcept
        : m_node(std::exchange(other.m_node, nullptr)), m_document(std::move(other.m_document)) {}
    DetachedXmlNode& operator=(DetachedXmlNode&& other) noexcept;
    DetachedXmlNode(const DetachedXmlNode&) = delete;
    DetachedXmlNode& operator=(const DetachedXmlNode&) = delete;

    // The node itself, to read or fill it before it is linked.
    XmlNode node() const { return XmlNode(m_node); }
    explicit operator bool() const { return m_node != nullptr; }
    // Gives up ownership (for the linking functions of XmlNode).
    xmlNodePtr release() noexcept;

private:
    xmlNodePtr m_node = nullptr;
    std::shared_ptr<void> m_document; // keeps the tree's memory while this node exists
};

// One XML document. Move-only; empty (no tree) when default-constructed, moved from or cleared.
// The tree is freed when the document and every DetachedXmlNode taken from it are gone.
class XmlDocument {
public:
    XmlDocument() = default;
    ~XmlDocument();
    XmlDocument(XmlDocument&& other) noexcept;
    XmlDocument& operator=(XmlDocument&& other) noexcept;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parses bytes in the encoding their byte order mark or XML declaration gives (UTF-8 without
    // either). `sourceName` names the source in nothing but libxml2's base address of the tree.
    // Throws jpkwb::Error with libxml2's reason, line and column when the bytes are not a
    // well-formed, namespace-well-formed document.
    static XmlDocument parse(QByteArrayView bytes, const QString& sourceName = QString());
    // Parses text that is already decoded; the encoding its XML declaration names is ignored.
    static XmlDocument parseText(const QString& text);
    // Reads a whole file and parses it like parse(). Throws jpkwb::Error when the file cannot be read
    // or is not well-formed.
    static XmlDocument loadFile(const QString& path);

    bool isNull() const { return m_doc == nullptr; }
    explicit operator bool() const { return m_doc != nullptr; }
    // Drops the tree; handles into it must not be used any more.
    void clear();

    XmlNode documentNode() const;    // the document itself (parent of the root element)
    XmlNode documentElement() const; // the root element, or no node

    // The document as UTF-8 with an XML declaration that says so, indented by two spaces per level.
    QByteArray toUtf8Bytes() const;
    // toUtf8Bytes() written aside and renamed into place; throws jpkwb::Error on failure.
    void saveToFile(const QString& path) const;

    // The tree for libxml2 functions that need it (validation); ownership stays here.
    xmlDocPtr raw() const { return m_doc; }

private:
    explicit XmlDocument(xmlDocPtr doc);
    xmlDocPtr m_doc = nullptr;
    std::shared_ptr<void> m_owner; // frees the tree when the last of this and detached nodes goes
};

namespace xml {

// The external entity loader policy of the program, process-wide:
//  - while an XmlDocument is being parsed on a thread, every external load (DTD, entity, any address)
//    is refused;
//  - otherwise, an address that the thread's current ScopedEntityResolver maps to a local file is
//    opened from that file;
//  - everything else goes to libxml2's no-network loader: XML catalogs apply, http and ftp are
//    refused, local files load (schema includes after a catalog rewrite).
// libxml2 has one loader per process: code that needs its own mapping uses ScopedEntityResolver
// instead of xmlSetExternalEntityLoader; code that must install a loader wraps SafeEntityLoader.
xmlParserInputPtr SafeEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context);

// Initialises libxml2 and installs SafeEntityLoader, once per process (thread-safe). Every parse of
// XmlDocument calls it; call it early where libxml2 is used directly (schema loading).
void InstallSafeEntityLoader();

// The options of every parse of a document that the program reads: no network, blank text between
// elements dropped, compact text storage and full line numbers. Never NOENT (entity substitution)
// nor HUGE (it lifts the entity-loop limits), no DTD loading or validation.
inline constexpr int kDocumentParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;

// While alive, a document is being parsed on this thread (see SafeEntityLoader). Nests.
class DocumentParseScope {
public:
    DocumentParseScope();
    ~DocumentParseScope();
    DocumentParseScope(const DocumentParseScope&) = delete;
    DocumentParseScope& operator=(const DocumentParseScope&) = delete;
};

// True while an XmlDocument is being parsed on this thread (a loader that wraps SafeEntityLoader
// refuses every load then, as SafeEntityLoader does).
bool IsParsingDocument();

// Maps an address (a system identifier or a schema location) to a local file path; an empty result
// leaves the address to the no-network loader.
using EntityResolver = std::function<QString(const QString& address)>;

// While alive, SafeEntityLoader on this thread consults the resolver first. Nests; not copyable.
class ScopedEntityResolver {
public:
    explicit ScopedEntityResolver(EntityResolver resolver);
    ~ScopedEntityResolver();
    ScopedEntityResolver(const ScopedEntityResolver&) = delete;
    ScopedEntityResolver& operator=(const ScopedEntityResolver&) = delete;

private:
    EntityResolver m_resolver;
    const ScopedEntityResolver* m_previous;
    friend xmlParserInputPtr SafeEntityLoader(const char*, const char*, xmlParserCtxtPtr);
};

} // namespace xml
} // namespace jpkwb

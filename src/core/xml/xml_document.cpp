/*
 * Wraps a libxml2 tree in XmlNode, a non-owning handle for walking and editing nodes, and
 * DetachedXmlNode, which owns a subtree unlinked from the tree. XmlDocument owns the document
 * through a DocumentOwner whose address is stored in doc->_private. Detached nodes look the owner
 * up there and share it, so the document lives until the last of them is gone. Parsing goes
 * through ParseMemory, which installs the entity loader once per process. It counts document
 * parses per thread so that the loader refuses every load while one runs. Saving writes the tree
 * back out as UTF-8.
 */
#include "xml/xml_document.h"

#include "common/error.h"
#include "common/file_io.h"
#include "xml/libxml_support.h"
#include "xml/node_name.h"

#include <QFile>
#include <QVarLengthArray>

#include <climits>
#include <memory>
#include <mutex>
#include <new>

#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

namespace jpkwb {

namespace {

const char* Chars(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);
}
const xmlChar* XmlChars(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// The qualified name of a node in two parts, without building it.
struct NameParts {
    const char* prefix = nullptr; // without the colon; null when the name has none
    const char* name = "";
};

// Returns pointers into the node's own strings, valid only while the node lives; names with no
// libxml2 name get a fixed "#..." string.
NameParts NamePartsOf(const xmlNode* node) {
    switch (node->type) {
    case XML_ELEMENT_NODE: {
        const char* prefix = node->ns && node->ns->prefix ? Chars(node->ns->prefix) : nullptr;
        return {prefix, Chars(node->name)};
    }
    case XML_ATTRIBUTE_NODE: {
        const auto* attr = reinterpret_cast<const xmlAttr*>(node);
        const char* prefix = attr->ns && attr->ns->prefix ? Chars(attr->ns->prefix) : nullptr;
        return {prefix, Chars(attr->name)};
    }
    case XML_TEXT_NODE:
        return {nullptr, "#text"};
    case XML_CDATA_SECTION_NODE:
        return {nullptr, "#cdata-section"};
    case XML_COMMENT_NODE:
        return {nullptr, "#comment"};
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return {nullptr, "#document"};
    case XML_DOCUMENT_FRAG_NODE:
        return {nullptr, "#document-fragment"};
    default:
        // Any other type uses its libxml2 name when it has one, or "" otherwise.
        return {nullptr, node->name ? Chars(node->name) : ""};
    }
}

// Entity references and the document type are leaves here: their children belong to the entity
// declarations, which a search or an edit must not wander into.
bool ChildrenAreWalkable(const xmlNode* node) {
    // firstChild and lastChild consult this, so every walk built on them stops at such nodes.
    return node->type != XML_ENTITY_REF_NODE && node->type != XML_DTD_NODE && node->type != XML_ENTITY_DECL;
}

[[noreturn]] void ThrowNoMemory() {
    throw std::bad_alloc();
}

// Points every namespace reference in the subtree of `top` that uses `from` to `to`.
void ReplaceNamespace(xmlNodePtr top, xmlNsPtr from, xmlNsPtr to) {
    // A pre-order walk without recursion: it goes down into element children, climbs back until a
    // node has a next sibling, and ends on returning to `top`, so `top`'s own siblings are never
    // visited.
    xmlNodePtr node = top;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            if (node->ns == from)
                node->ns = to;
            for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
                if (attr->ns == from)
                    attr->ns = to;
        }
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && node != top && !node->next)
            node = node->parent;
        if (!node || node == top)
            break;
        node = node->next;
    }
}

// A copy made out of its context carries the declarations of the namespaces it uses; once it stands
// where the same prefixes are declared with the same addresses, those declarations are dropped.
void DropRedundantNamespaces(xmlNodePtr node) {
    if (!node || node->type != XML_ELEMENT_NODE || !node->nsDef || !node->parent)
        return;
    // `link` points at the pointer that holds the current declaration, so a declaration can be cut
    // out of the singly linked nsDef list in place.
    xmlNsPtr* link = &node->nsDef;
    while (*link) {
        xmlNsPtr decl = *link;
        // The search starts at the parent, so the node's own declaration is never the one found.
        xmlNsPtr outer = xmlSearchNs(node->doc, node->parent, decl->prefix);
        if (outer && xmlStrEqual(outer->href, decl->href)) {
            // Every use of the declaration in the subtree is moved to the outer one before it is
            // freed, so no element or attribute is left pointing at freed memory.
            ReplaceNamespace(node, decl, outer);
            *link = decl->next;
            decl->next = nullptr;
            xmlFreeNs(decl);
        } else {
            link = &decl->next;
        }
    }
}

// Whether `ns` is declared on `node` or on one of its ancestors up to `top`.
bool DeclaredWithin(xmlNodePtr node, xmlNodePtr top, xmlNsPtr ns) {
    for (; node; node = node->parent) {
        for (xmlNsPtr decl = node->nsDef; decl; decl = decl->next)
            if (decl == ns)
                return true;
        // `top` itself is checked and then the walk stops, so declarations above the subtree do
        // not count.
        if (node == top)
            break;
    }
    return false;
}

// The declaration on `top` for the namespace of `ns` under the same prefix, added when missing.
xmlNsPtr DeclareOnTop(xmlNodePtr top, xmlNsPtr ns) {
    for (xmlNsPtr decl = top->nsDef; decl; decl = decl->next)
        if (xmlStrEqual(decl->prefix, ns->prefix))
            return xmlStrEqual(decl->href, ns->href) ? decl : nullptr;
    return xmlNewNs(top, ns->href, ns->prefix);
}

// A subtree cut out of its document keeps pointers to namespace declarations of its former
// ancestors; they are declared again on its top so that it stands on its own (and copies of it
// keep their prefixes, the default namespace included).
void MakeNamespacesSelfContained(xmlNodePtr top) {
    if (top->type != XML_ELEMENT_NODE)
        return;
    // A reference is re-pointed only when no declaration between its owner and `top` already holds
    // it.
    auto fix = [&](xmlNodePtr owner, xmlNsPtr& ns) {
        if (!ns || DeclaredWithin(owner, top, ns))
            return;
        if (xmlNsPtr decl = DeclareOnTop(top, ns))
            ns = decl;
    };
    // Uses the same bounded pre-order walk as ReplaceNamespace.
    xmlNodePtr node = top;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            fix(node, node->ns);
            for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
                fix(node, attr->ns);
        }
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && node != top && !node->next)
            node = node->parent;
        if (!node || node == top)
            break;
        node = node->next;
    }
}

xmlNodePtr TakeForLinking(xmlNodePtr parent, DetachedXmlNode& detached) {
    if (!parent || !detached)
        throw Error(QStringLiteral("Brak węzła do wstawienia"));
    xmlNodePtr node = detached.node().raw();
    // Nodes of another document would carry pointers into that document's dictionary and
    // declarations.
    if (node->doc != parent->doc)
        throw Error(QStringLiteral("Węzeł należy do innego dokumentu XML"));
    // A document holds one root element and no text.
    if (parent->type == XML_DOCUMENT_NODE && node->type != XML_COMMENT_NODE && node->type != XML_PI_NODE &&
        (node->type != XML_ELEMENT_NODE || xmlDocGetRootElement(parent->doc)))
        throw Error(QStringLiteral("Dokument XML może mieć tylko jeden element główny"));
    // Every check comes before the release, so on a throw `detached` still owns the node and frees
    // it.
    return detached.release();
}

// Puts a detached node in place with libxml2's `link` (xmlAddChild, xmlAddPrevSibling or
// xmlAddNextSibling) at `at`; `parent` is the node that will hold it. On failure the node is freed.
xmlNodePtr LinkDetached(xmlNodePtr parent, DetachedXmlNode& detached, xmlNodePtr (*link)(xmlNodePtr, xmlNodePtr),
                        xmlNodePtr at, const QString& failure) {
    xmlNodePtr node = TakeForLinking(parent, detached);
    // The node has already been released, so on failure it is freed here and nothing leaks.
    xmlNodePtr linked = link(at, node);
    if (!linked) {
        xmlFreeNode(node);
        throw Error(failure);
    }
    // The returned node is the one libxml2 reports as linked, and only it is tidied and handed
    // back.
    DropRedundantNamespaces(linked);
    return linked;
}

} // namespace

// ---- XmlNode --------------------------------------------------------------------------------------

XmlNode::Type XmlNode::type() const {
    // A null handle reports None; node kinds with no case of their own fall into Other.
    if (!m_node)
        return Type::None;
    switch (m_node->type) {
    case XML_ELEMENT_NODE:
        return Type::Element;
    case XML_ATTRIBUTE_NODE:
        return Type::Attribute;
    case XML_TEXT_NODE:
        return Type::Text;
    case XML_CDATA_SECTION_NODE:
        return Type::CData;
    case XML_ENTITY_REF_NODE:
        return Type::EntityReference;
    case XML_PI_NODE:
        return Type::ProcessingInstruction;
    case XML_COMMENT_NODE:
        return Type::Comment;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return Type::Document;
    default:
        return Type::Other;
    }
}

QString XmlNode::name() const {
    if (!m_node)
        return QString();
    // An element "etd:Naglowek" with a prefixed namespace gives "etd:Naglowek"; without a prefix
    // only the local part is returned.
    const NameParts parts = NamePartsOf(m_node);
    if (!parts.prefix)
        return QString::fromUtf8(parts.name);
    return QString::fromUtf8(parts.prefix) + u':' + QString::fromUtf8(parts.name);
}

QString XmlNode::localName() const {
    if (!m_node)
        return QString();
    // Text, comments and other kinds have no local name here, even though NamePartsOf gives them
    // "#..." names.
    switch (m_node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_PI_NODE:
        return QString::fromUtf8(Chars(m_node->name));
    default:
        return QString();
    }
}

bool XmlNode::nameMatches(QStringView segment) const {
    if (!m_node)
        return false;
    const NameParts parts = NamePartsOf(m_node);
    // Names are nearly always ASCII: widen them into a stack buffer; anything else is decoded.
    QVarLengthArray<char16_t, 96> buffer;
    bool ascii = true;
    auto widen = [&](const char* s) {
        // The loop stops at the first byte of 0x80 or above; the half-filled buffer is then
        // ignored, and name() decodes the full UTF-8.
        for (; *s && ascii; ++s) {
            const auto c = static_cast<unsigned char>(*s);
            if (c >= 0x80)
                ascii = false;
            else
                buffer.append(c);
        }
    };
    // The prefix and the colon are written in front, so the buffer holds the same qualified name
    // as name() for nodeNameMatches.
    if (parts.prefix) {
        widen(parts.prefix);
        buffer.append(u':');
    }
    widen(parts.name);
    if (ascii)
        return nodeNameMatches(QStringView(buffer.constData(), buffer.size()), segment);
    return nodeNameMatches(name(), segment);
}

XmlNode XmlNode::parent() const {
    return XmlNode(m_node ? m_node->parent : nullptr);
}

XmlNode XmlNode::firstChild() const {
    return XmlNode(m_node && ChildrenAreWalkable(m_node) ? m_node->children : nullptr);
}

XmlNode XmlNode::lastChild() const {
    return XmlNode(m_node && ChildrenAreWalkable(m_node) ? m_node->last : nullptr);
}

XmlNode XmlNode::nextSibling() const {
    return XmlNode(m_node ? m_node->next : nullptr);
}

XmlNode XmlNode::previousSibling() const {
    return XmlNode(m_node ? m_node->prev : nullptr);
}

XmlNode XmlNode::firstChildElement() const {
    XmlNode child = firstChild();
    while (child && !child.isElement())
        child = child.nextSibling();
    return child;
}

XmlNode XmlNode::nextSiblingElement() const {
    XmlNode sibling = nextSibling();
    while (sibling && !sibling.isElement())
        sibling = sibling.nextSibling();
    return sibling;
}

void XmlNode::setText(const QString& text) const {
    if (!m_node)
        throw Error(QStringLiteral("Brak węzła XML, któremu można nadać tekst"));
    // libxml2 would write such a character as it is, and the saved file would not be XML.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tab, LF and CR are the only control characters allowed; U+FFFE and U+FFFF are refused
        // too, and the first bad character aborts with its code in the message.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            throw Error(QStringLiteral("Tekst węzła <%1> zawiera znak niedozwolony w XML (kod %2)")
                            .arg(name())
                            .arg(static_cast<int>(u)));
    }
    const QByteArray utf8 = text.toUtf8();
    const auto* content = XmlChars(utf8.constData());
    // libxml2 takes lengths as int, so text longer than INT_MAX bytes is refused before the cast
    // below.
    if (utf8.size() > INT_MAX)
        throw Error(QStringLiteral("Tekst węzła <%1> jest zbyt długi").arg(name()));
    const int length = static_cast<int>(utf8.size());
    switch (m_node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        // Leaf nodes hold their text directly, so their content is replaced in place.
        xmlNodeSetContentLen(m_node, content, length);
        return;
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
        xmlNodePtr child = m_node->children;
        // An element or attribute takes text only when it has no child or a single text or CDATA
        // child; an element with child elements throws.
        if (child && (child->next || (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE)))
            throw Error(QStringLiteral("Węzeł <%1> nie zawiera pojedynczego węzła tekstowego").arg(name()));
        // An empty text removes the text child altogether, leaving an empty element rather than an
        // empty text node.
        if (length == 0) {
            if (child) {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            }
        } else if (child) {
            xmlNodeSetContentLen(child, content, length);
        } else {
            // With no child yet, a new text node is made in the node's document and appended.
            xmlNodePtr textNode = xmlNewDocTextLen(m_node->doc, content, length);
            if (!textNode)
                ThrowNoMemory();
            xmlAddChild(m_node, textNode);
        }
        return;
    }
    default:
        throw Error(QStringLiteral("Węzeł <%1> nie może przyjąć tekstu").arg(name()));
    }
}

DetachedXmlNode XmlNode::cloneDeep() const {
    // Documents and node kinds mapped to Other cannot be copied.
    if (!m_node || type() == Type::Document || type() == Type::Other)
        throw Error(QStringLiteral("Nie można skopiować węzła <%1>").arg(name()));
    // The deep copy is made in the same document, so it can later be linked anywhere in it; it
    // starts out unlinked and owned by the DetachedXmlNode.
    xmlNodePtr copy = xmlDocCopyNode(m_node, m_node->doc, 1);
    if (!copy)
        ThrowNoMemory();
    return DetachedXmlNode(copy);
}

XmlNode XmlNode::appendChild(DetachedXmlNode&& child) const {
    // For appendChild the handle itself is the parent; a null handle makes TakeForLinking throw.
    return XmlNode(LinkDetached(m_node, child, &xmlAddChild, m_node,
                                QStringLiteral("Nie można wstawić węzła do <%1>").arg(name())));
}

XmlNode XmlNode::insertBefore(DetachedXmlNode&& sibling) const {
    // For sibling insertion the parent is this node's parent, so a node without a parent, or a
    // null handle, throws before anything is linked.
    return XmlNode(LinkDetached(m_node ? m_node->parent : nullptr, sibling, &xmlAddPrevSibling, m_node,
                                QStringLiteral("Nie można wstawić węzła przed <%1>").arg(name())));
}

XmlNode XmlNode::insertAfter(DetachedXmlNode&& sibling) const {
    return XmlNode(LinkDetached(m_node ? m_node->parent : nullptr, sibling, &xmlAddNextSibling, m_node,
                                QStringLiteral("Nie można wstawić węzła za <%1>").arg(name())));
}

DetachedXmlNode XmlNode::detach() const {
    if (!m_node || type() == Type::Document)
        throw Error(QStringLiteral("Nie można odłączyć węzła <%1>").arg(name()));
    // The namespaces must be made self-contained while the ancestors are still reachable; after
    // the unlink their declarations could no longer be found.
    MakeNamespacesSelfContained(m_node);
    xmlUnlinkNode(m_node);
    return DetachedXmlNode(m_node);
}

void XmlNode::remove() const {
    if (!m_node || type() == Type::Document)
        throw Error(QStringLiteral("Nie można usunąć węzła <%1>").arg(name()));
    // The whole subtree is freed; this handle and any other handle into it must not be used
    // afterwards.
    xmlUnlinkNode(m_node);
    xmlFreeNode(m_node);
}

// ---- DetachedXmlNode ----------------------------------------------------------------------------

namespace {

// Owns a tree; doc->_private points to it, so that detached nodes can share the ownership.
struct DocumentOwner : std::enable_shared_from_this<DocumentOwner> {
    // The shared_ptr that creates this object is the one shared_from_this later extends, so it
    // must be built by make_shared, as the XmlDocument constructor does.
    explicit DocumentOwner(xmlDocPtr d) : doc(d) {}
    // The tree is freed when the last sharer (the XmlDocument or a detached node) lets go.
    ~DocumentOwner() { xmlFreeDoc(doc); }
    DocumentOwner(const DocumentOwner&) = delete;
    DocumentOwner& operator=(const DocumentOwner&) = delete;
    xmlDocPtr doc;
};

std::shared_ptr<void> OwnerOf(xmlNodePtr node) {
    // A document not wrapped by XmlDocument has no owner, and the detached node then shares
    // nothing.
    if (!node || !node->doc || !node->doc->_private)
        return {};
    return static_cast<DocumentOwner*>(node->doc->_private)->shared_from_this();
}

} // namespace

// Taking a share of the owner keeps the document, and so its dictionary and declarations, alive
// for as long as the detached node exists.
DetachedXmlNode::DetachedXmlNode(xmlNodePtr node) : m_node(node), m_document(OwnerOf(node)) {}

DetachedXmlNode::~DetachedXmlNode() {
    // The node is freed in the destructor body, before the m_document member is destroyed, so the
    // document still exists while its node goes.
    if (m_node)
        xmlFreeNode(m_node);
}

DetachedXmlNode& DetachedXmlNode::operator=(DetachedXmlNode&& other) noexcept {
    if (this != &other) {
        // The current node is freed while the old document is still held; only then is the new
        // owner moved in.
        if (m_node)
            xmlFreeNode(m_node);
        m_node = std::exchange(other.m_node, nullptr);
        m_document = std::move(other.m_document); // the old document may go only after its node
    }
    return *this;
}

xmlNodePtr DetachedXmlNode::release() noexcept {
    // The caller has linked, or is about to link, the node into a tree of the same document, which
    // that document's owner keeps alive.
    m_document.reset();
    return std::exchange(m_node, nullptr);
}

// ---- parsing --------------------------------------------------------------------------------------

namespace {

// Parses under way on this thread; while one runs, the entity loader refuses every load.
thread_local int t_documentParses = 0;

struct ContextDeleter {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};

constexpr int kParseOptions = xml::kDocumentParseOptions;

xmlDocPtr ParseMemory(QByteArrayView bytes, const QByteArray& url, const char* encoding, int extraOptions) {
    // The loader must be in place before the first parse; the call does real work only once.
    xml::InstallSafeEntityLoader();
    // xmlCtxtReadMemory takes an int length, so larger input is refused before the cast.
    if (bytes.size() > INT_MAX)
        throw Error(QStringLiteral("Dokument XML jest zbyt duży (ponad 2 GB)"));
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    if (!context)
        ThrowNoMemory();
    xmlDocPtr doc = nullptr;
    detail::LibraryErrorCapture errors;
    // Errors are captured per context, so the message below comes from this parse alone.
    errors.watch(context.get(), false);
    {
        // The scope covers only the read, so the entity loader refuses external loads during the
        // parse and accepts them again once it ends.
        xml::DocumentParseScope scope;
        doc = xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()),
                                url.isEmpty() ? nullptr : url.constData(), encoding, kParseOptions | extraOptions);
    }
    // A document that is returned but flagged as not well-formed, or not namespace well-formed, is
    // discarded as well.
    if (!doc || !context->wellFormed || !context->nsWellFormed) {
        xmlFreeDoc(doc);
        // The first error of the document itself is the one told; one inside entity text serves
        // when there is none.
        const detail::LibraryError* first = errors.firstDocumentError();
        throw Error(first ? detail::Describe(*first) : QStringLiteral("Dokument XML nie jest poprawnie zbudowany"));
    }
    return doc;
}

int WriteToByteArray(void* target, const char* data, int length) {
    // Returning the full length tells libxml2 that every byte was taken; a negative return would
    // mark an error.
    if (length > 0)
        static_cast<QByteArray*>(target)->append(data, length);
    return length;
}

} // namespace

// ---- XmlDocument --------------------------------------------------------------------------------

XmlDocument::XmlDocument(xmlDocPtr doc) : m_doc(doc) {
    std::shared_ptr<DocumentOwner> owner;
    try {
        // make_shared can throw; the document is then freed here, since no owner exists yet to
        // free it.
        owner = std::make_shared<DocumentOwner>(doc);
    } catch (...) {
        xmlFreeDoc(doc);
        throw;
    }
    // Stored as a raw pointer so that OwnerOf can reach the shared owner from any node of the
    // tree.
    doc->_private = owner.get();
    m_owner = std::move(owner);
}

XmlDocument::~XmlDocument() = default;

XmlDocument::XmlDocument(XmlDocument&& other) noexcept
    : m_doc(std::exchange(other.m_doc, nullptr)), m_owner(std::move(other.m_owner)) {}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
    if (this != &other) {
        m_doc = std::exchange(other.m_doc, nullptr);
        m_owner = std::move(other.m_owner);
    }
    return *this;
}

void XmlDocument::clear() {
    // The tree itself is freed only once no detached node still shares the owner.
    m_doc = nullptr;
    m_owner.reset();
}

XmlDocument XmlDocument::parse(QByteArrayView bytes, const QString& sourceName) {
    // The source name serves as the document's URL, so it appears in libxml2's messages; with no
    // encoding given, libxml2 detects it from the bytes.
    return XmlDocument(ParseMemory(bytes, QFile::encodeName(sourceName), nullptr, 0));
}

XmlDocument XmlDocument::parseText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The text was already decoded, so the bytes are declared UTF-8, and an encoding named in the
    // XML declaration is ignored.
    return XmlDocument(ParseMemory(utf8, QByteArray(), "UTF-8", XML_PARSE_IGNORE_ENC));
}

XmlDocument XmlDocument::loadFile(const QString& path) {
    const QByteArray bytes = ReadWholeFile(path);
    return parse(bytes, path);
}

XmlNode XmlDocument::documentNode() const {
    // With no document this is a null handle, since the cast of a null pointer stays null.
    return XmlNode(reinterpret_cast<xmlNodePtr>(m_doc));
}

XmlNode XmlDocument::documentElement() const {
    return XmlNode(m_doc ? xmlDocGetRootElement(m_doc) : nullptr);
}

QByteArray XmlDocument::toUtf8Bytes() const {
    if (!m_doc)
        throw Error(QStringLiteral("Brak dokumentu XML do zapisania"));
    QByteArray out;
    // XML_SAVE_FORMAT adds indentation; no close callback is given because the QByteArray needs
    // none.
    xmlSaveCtxtPtr save = xmlSaveToIO(&WriteToByteArray, nullptr, &out, "UTF-8", XML_SAVE_FORMAT);
    if (!save)
        ThrowNoMemory();
    const long written = xmlSaveDoc(save, m_doc);
    // Closing flushes buffered output, so its result is checked as well as the save's.
    const int closed = xmlSaveClose(save);
    if (written < 0 || closed < 0)
        throw Error(QStringLiteral("Nie można zapisać dokumentu XML w UTF-8"));
    return out;
}

void XmlDocument::saveToFile(const QString& path) const {
    // The bytes are fully serialised before the file is touched, so a serialisation failure leaves
    // the file as it was.
    WriteFileAtomically(path, toUtf8Bytes());
}

// ---- entity loading -----------------------------------------------------------------------------

namespace xml {

namespace {
thread_local const ScopedEntityResolver* t_resolver = nullptr;
} // namespace

ScopedEntityResolver::ScopedEntityResolver(EntityResolver resolver)
    : m_resolver(std::move(resolver)), m_previous(t_resolver) {
    t_resolver = this;
}

ScopedEntityResolver::~ScopedEntityResolver() {
    t_resolver = m_previous;
}

DocumentParseScope::DocumentParseScope() {
    ++t_documentParses;
}

DocumentParseScope::~DocumentParseScope() {
    --t_documentParses;
}

bool IsParsingDocument() {
    return t_documentParses > 0;
}

xmlParserInputPtr SafeEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    // During a document parse every external load is refused, whatever the URL.
    if (IsParsingDocument())
        return nullptr;
    if (t_resolver && t_resolver->m_resolver && url) {
        const QString local = t_resolver->m_resolver(QString::fromUtf8(url));
        // An empty result from the resolver falls through to libxml2's loader, which refuses
        // network URLs.
        if (!local.isEmpty())
            return xmlNewInputFromFile(context, QFile::encodeName(local).constData());
    }
    return xmlNoNetExternalEntityLoader(url, id, context);
}

void InstallSafeEntityLoader() {
    static std::once_flag once;
    // Runs once per process, so every thread shares the same loader; the per-thread counters and
    // resolvers decide what it allows.
    std::call_once(once, [] {
        xmlInitParser();
        detail::SilenceLibrary();
        xmlSetExternalEntityLoader(&SafeEntityLoader);
    });
}

} // namespace xml
} // namespace jpkwb

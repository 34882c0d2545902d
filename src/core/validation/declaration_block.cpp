/*
 * Locates the declaration block of an XML document, either by walking a parsed tree or in a single
 * SAX pass over a file. In the file pass, scanXmlFile hands a ScanState to the reader as the
 * callback context. OnInternalSubset records a DOCTYPE system identifier. OnStartElement reads the
 * root's names and schema attributes, then records, for each block name, the first element that
 * matches it. findDeclarationBlock over those facts takes the first recorded name in list order,
 * which gives the same block as the tree search, where each name is sought through the whole
 * document before the next is tried.
 */
#include "validation/declaration_block.h"

#include "common/error.h"
#include "xml/node_name.h"
#include "xml/node_path.h"
#include "xml/document_reader.h"
#include "xml/libxml_support.h"

#include <QFile>

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <unordered_map>

namespace jpkwb {

namespace {


constexpr char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

QString Utf8(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

QString Utf8(const xmlChar* begin, const xmlChar* end) {
    return QString::fromUtf8(reinterpret_cast<const char*>(begin), static_cast<qsizetype>(end - begin));
}

bool Is(const xmlChar* text, const char* expected) {
    return text && std::strcmp(reinterpret_cast<const char*>(text), expected) == 0;
}

QString QualifiedName(const xmlChar* prefix, const xmlChar* localName) {
    return prefix ? Utf8(prefix) + u':' + Utf8(localName) : Utf8(localName);
}

// ---- the streaming pass ------------------------------------------------------------------------------

struct ScanState {
    // Filled in as the callbacks arrive and returned by value once the whole file has been read.
    XmlFileFacts facts;
    bool rootSeen = false;
    // Set when the DOCTYPE carried a system identifier; that identifier then takes precedence over
    // the root's xsi attributes as the schema reference.
    bool haveDoctypeReference = false;
    // Which block names an element name matches, keyed by libxml2's interned name pointers, so
    // that the names of a million rows are compared only once each.
    struct Key {
        const xmlChar* prefix;
        const xmlChar* localName;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            // Hashes the pointers themselves, not the text, since an interned name has one address
            // for every occurrence.
            return std::hash<const void*>()(k.prefix) * 31 + std::hash<const void*>()(k.localName);
        }
    };
    std::unordered_map<Key, unsigned, KeyHash> matches;

    // An attribute value as the document means it (the reader hands "&" over as "&#38;").
    static QString attributeValue(const xmlChar* begin, const xmlChar* end) {
        const QString value = Utf8(begin, end);
        // For example "a&#38;b" becomes "a&b"; a value without '&' is returned as read.
        return value.contains(u'&') ? QString(value).replace(QStringLiteral("&#38;"), QStringLiteral("&")) : value;
    }

    unsigned matchMask(const xmlChar* prefix, const xmlChar* localName) {
        const Key key{prefix, localName};
        if (auto it = matches.find(key); it != matches.end())
            return it->second;
        // Past 4096 entries the whole map is dropped, and masks are recomputed as names come back.
        if (matches.size() > 4096) // names that libxml2 did not intern: keep the cache small
            matches.clear();
        const QString name = QualifiedName(prefix, localName);
        unsigned mask = 0;
        // Bit i stands for kDeclarationBlockNames[i]: a name matching "Dokument", index 4, gives
        // the mask 16. A name matching none gives 0, which is cached too, so the miss is not
        // recomputed.
        for (size_t i = 0; i < kDeclarationBlockNames.size(); ++i)
            if (nodeNameMatches(name, QStringView(kDeclarationBlockNames[i])))
                mask |= 1u << i;
        matches.emplace(key, mask);
        return mask;
    }

    XmlBlockInfo blockInfo(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int nbNamespaces,
                           const xmlChar** namespaces, int nbAttributes, const xmlChar** attributes) const {
        XmlBlockInfo info;
        info.qualifiedName = QualifiedName(prefix, localName);
        info.namespaceUri = Utf8(uri);
        // namespaces holds prefix and URI pairs, so entry i sits at 2*i and 2*i+1; only the URI
        // bound to the "tns" prefix is kept.
        for (int i = 0; i < nbNamespaces; ++i)
            if (Is(namespaces[2 * i], "tns"))
                info.xmlnsTns = Utf8(namespaces[2 * i + 1]);
        for (int i = 0; i < nbAttributes; ++i) {
            // Each libxml2 attribute takes five pointers: local name, prefix, namespace URI, and
            // the start and end of the value. Here an attribute is chosen by its "xsi" prefix, as
            // blockInfoOf looks attributes up by qualified name.
            const xmlChar** a = attributes + 5 * i;
            if (!Is(a[1], "xsi"))
                continue;
            if (Is(a[0], "noNamespaceSchemaLocation"))
                info.noNamespaceSchemaLocation = attributeValue(a[3], a[4]);
            else if (Is(a[0], "schemaLocation"))
                info.schemaLocation = attributeValue(a[3], a[4]);
        }
        return info;
    }

    void rootSchemaReference(int nbAttributes, const xmlChar** attributes) {
        // The DOCTYPE comes before the root element, so its system identifier is already set when
        // this runs, and it wins.
        if (haveDoctypeReference)
            return;
        QString schemaLocation, noNamespace;
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar** a = attributes + 5 * i;
            // Unlike blockInfo, this chooses the attribute by its namespace URI, so any prefix
            // bound to the XML Schema instance namespace counts.
            if (!Is(a[2], kXsiNamespace))
                continue;
            if (Is(a[0], "schemaLocation"))
                schemaLocation = attributeValue(a[3], a[4]);
            else if (Is(a[0], "noNamespaceSchemaLocation"))
                noNamespace = attributeValue(a[3], a[4]);
        }
        facts.schemaReference = schemaHintFileName(!schemaLocation.isEmpty() ? schemaLocation : noNamespace);
    }

    void rootLocations(int nbAttributes, const xmlChar** attributes) {
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar** a = attributes + 5 * i;
            if (!Is(a[2], kXsiNamespace))
                continue;
            const QString value = attributeValue(a[3], a[4]);
            if (Is(a[0], "schemaLocation")) {
                // schemaLocation holds namespace and location pairs, and the words at odd indexes
                // are the locations. For example "urn:a a.xsd urn:b b.xsd" adds "a.xsd" and
                // "b.xsd"; a trailing word without a partner is skipped.
                const QStringList words = value.simplified().split(u' ', Qt::SkipEmptyParts);
                for (qsizetype w = 1; w < words.size(); w += 2)
                    facts.declaredLocations << words[w];
            } else if (Is(a[0], "noNamespaceSchemaLocation") && !value.trimmed().isEmpty()) {
                facts.declaredLocations << value.trimmed();
            }
        }
    }
};

void OnInternalSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar* systemId) {
    auto* state = static_cast<ScanState*>(context);
    // An empty or absent system identifier leaves the reference to the root's attributes.
    if (systemId && *systemId) {
        state->facts.schemaReference = Utf8(systemId);
        state->facts.declaredLocations << Utf8(systemId);
        state->haveDoctypeReference = true;
    }
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int, const xmlChar** attributes) {
    auto* state = static_cast<ScanState*>(context);
    // The root also goes through the name matching below, so a root "JPK" is recorded like any
    // other element.
    if (!state->rootSeen) {
        state->rootSeen = true;
        state->facts.documentElement =
            state->blockInfo(localName, prefix, uri, nbNamespaces, namespaces, nbAttributes, attributes);
        state->rootSchemaReference(nbAttributes, attributes);
        state->rootLocations(nbAttributes, attributes);
    }
    const unsigned mask = state->matchMask(prefix, localName);
    if (!mask)
        return;
    // One element can match several names. Each slot keeps only the first element in document
    // order.
    for (size_t i = 0; i < kDeclarationBlockNames.size(); ++i)
        if ((mask & (1u << i)) && !state->facts.firstOfName[i])
            state->facts.firstOfName[i] =
                state->blockInfo(localName, prefix, uri, nbNamespaces, namespaces, nbAttributes, attributes);
}

} // namespace

// ---- over a tree ---------------------------------------------------------------------------------------

QString noDeclarationBlockMessage() {
    return QStringLiteral("Nie odnaleziono bloku właściwego dla dokumentów klasy deklaracji XML.");
}

XmlNode findNodeByName(XmlNode node, QStringView pattern) {
    // Recursion depth follows the depth of the tree; a null node ends the branch.
    if (!node)
        return {};
    if (node.isElement() && node.nameMatches(pattern))
        return node;
    for (XmlNode child = node.firstChild(); child; child = child.nextSibling())
        if (XmlNode hit = findNodeByName(child, pattern))
            return hit;
    return {};
}

XmlNode findDeclarationBlock(XmlNode root) {
    // The outer loop sets the priority: a later name is searched only after the whole tree has no
    // match for every earlier one.
    for (const char16_t* name : kDeclarationBlockNames)
        if (XmlNode hit = findNodeByName(root, QStringView(name)))
            return hit;
    return {};
}

XmlBlockInfo blockInfoOf(XmlNode element) {
    XmlBlockInfo info;
    // A node that is not an element yields all fields empty.
    if (!element.isElement())
        return info;
    info.qualifiedName = element.name();
    const xmlNsPtr ns = element.raw()->ns;
    info.namespaceUri = ns ? Utf8(ns->href) : QString();
    info.noNamespaceSchemaLocation = nodeAttribute(element, QStringLiteral("xsi:noNamespaceSchemaLocation"));
    info.xmlnsTns = nodeAttribute(element, QStringLiteral("xmlns:tns"));
    info.schemaLocation = nodeAttribute(element, QStringLiteral("xsi:schemaLocation"));
    return info;
}

// ---- over a file ---------------------------------------------------------------------------------------

XmlFileFacts scanXmlFile(const QString& path) {
    QFile file(path);
    detail::OpenForReading(file);
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.internalSubset = &OnInternalSubset;
    sax.startElementNs = &OnStartElement;
    ScanState state;
    xml::DocumentReader reader(file, sax, &state);
    reader.read();
    // A parse failure is reported with the reader's reason before any facts are looked at.
    if (const std::optional<xml::ReadFailure>& failure = reader.failure())
        throw Error(failure->reason);
    // A file that parses without ever reaching a root element is refused.
    if (!state.rootSeen)
        throw Error(QStringLiteral("Plik nie zawiera dokumentu XML"));
    return state.facts;
}

std::optional<XmlBlockInfo> findDeclarationBlock(const XmlFileFacts& facts) {
    // firstOfName is indexed in list order, so the first filled slot holds the highest-priority
    // name found anywhere in the file.
    for (const auto& hit : facts.firstOfName)
        if (hit)
            return hit;
    return std::nullopt;
}

QString schemaHintFileName(const QString& value) {
    const QString text = value.trimmed();
    // Any character up to U+0020 counts as the blank. For example "urn:a  b.xsd" splits after
    // "urn:a", and the rest trims to "b.xsd".
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() <= 0x20)
            return text.mid(i + 1).trimmed();
    return text;
}

} // namespace jpkwb

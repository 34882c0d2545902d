#pragma once
// Finding the declaration block of an XML document: the element whose namespace and schema
// attributes tell the validator what to validate against.
//
// The block is the first element, in document order, named "Deklaracja"; when there is none, the
// first named "ZgloszenieZaw"; and so on through the list below. Each name is looked for through
// the whole document before the next one is tried, so "Dokument" anywhere wins over a root "JPK".
// Names compare under nodeNameMatches: a prefix on the element does not matter.
//
// Two forms: over a parsed tree (findNodeByName, findDeclarationBlock), and in one streaming pass
// over a file (scanXmlFile), which gives the same answer without building the tree, so that a file
// of a million rows is read once and cheaply.
#include "xml/xml_document.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace jpkwb {

// The declaration block names, in the order they are tried.
inline constexpr std::array<const char16_t*, 7> kDeclarationBlockNames = {
    u"Deklaracja", u"ZgloszenieZaw", u"ZgloszenieRej", u"ZgloszenieNIP", u"Dokument", u"Wniosek", u"JPK"};

// "Nie odnaleziono bloku właściwego dla dokumentów klasy deklaracji XML."
QString noDeclarationBlockMessage();

// What the validator reads from the declaration block; attributes are looked up by their qualified
// name and read as empty when absent.
struct XmlBlockInfo {
    QString qualifiedName;
    QString namespaceUri;
    QString noNamespaceSchemaLocation; // "xsi:noNamespaceSchemaLocation"
    QString xmlnsTns;                  // "xmlns:tns"
    QString schemaLocation;            // "xsi:schemaLocation"

    bool operator==(const XmlBlockInfo&) const = default;
};

// Depth-first, pre-order: the node itself when it is an element whose qualified name matches
// `pattern`, else the first hit among its children in document order; no node when none matches.
XmlNode findNodeByName(XmlNode node, QStringView pattern);
// The block below (or at) `root`; no node when no name is found (the validator then says
// noDeclarationBlockMessage()).
XmlNode findDeclarationBlock(XmlNode root);
XmlBlockInfo blockInfoOf(XmlNode element);

// What one pass over an XML file tells the validator.
struct XmlFileFacts {
    // The document's schema reference: the system identifier of its document type declaration;
    // else the root element's schemaLocation, then noNamespaceSchemaLocation, of the XML Schema
    // instance namespace, each cut to what follows its first blank (the whole value when it has
    // none); else empty.
    QString schemaReference;
    // Every schema location that the document itself declares, in the order met: the system
    // identifier of its document type declaration, the locations of the root's xsi:schemaLocation
    // (each second word) and its xsi:noNamespaceSchemaLocation.
    QStringList declaredLocations;
    std::optional<XmlBlockInfo> documentElement;
    // For each declaration block name, the first element in document order that matches it.
    std::array<std::optional<XmlBlockInfo>, kDeclarationBlockNames.size()> firstOfName;
};

// Reads the whole file once, without building a tree, with the safe parser options (no network,
// no DTD, no entity substitution) and the limits of every reading of a document (xml/document_limits.h),
// so that a file the loader refuses is refused here too. Throws jpkwb::Error with the reason when
// the file cannot be read or is not a well-formed, namespace-well-formed document.
XmlFileFacts scanXmlFile(const QString& path);

// The block among the scanned names, in the order of the list; no value when none was found.
std::optional<XmlBlockInfo> findDeclarationBlock(const XmlFileFacts& facts);

// The part of a schema location hint that the schema reference keeps: what follows the first blank
// or control character (the value trimmed first), blanks around it removed; the whole value when it
// has no blank.
QString schemaHintFileName(const QString& value);

} // namespace jpkwb

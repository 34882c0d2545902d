#pragma once
// Node paths: finding nodes of an XML tree by name or by a short path, reading and setting their text,
// dates and amounts, and removing them. The functions keep no state: each works on the node it is
// given and on that node's neighbours.
//
// A path is one or more segments separated by "|". A segment is a name under nodeNameMatches; a
// segment that begins with "^" is looked for among the direct children of the node reached so far
// only. Any other last segment is looked for in this order: the node itself, then (when siblings are
// asked for) its following siblings nearest first and its preceding siblings nearest first, then
// its descendants, all children of a node before the subtree of its first child. So a search that
// starts at an element finds a name on the element, its siblings or its own descendants, never
// inside a sibling's subtree.
//
// Cost: a search visits each node it compares once. A search with siblings from an element that
// stands among many siblings (a row among a million rows) compares all of them first; per-row
// lookups therefore use a "^" segment or start at a row that is not yet linked into the tree.
#include "common/date_value.h"
#include "common/money.h"
#include "xml/node_name.h"
#include "xml/xml_document.h"

#include <QString>

#include <optional>

namespace jpkwb {

class NoteSink;

// The first direct child of `parent` whose name matches `name`; no node when there is none.
XmlNode findChildNode(XmlNode parent, const QString& name);
// The path search described above; `withSiblings` says whether the start node's siblings are
// compared (every caller outside this unit asks for them).
XmlNode findNodeByPath(XmlNode start, const QString& path, bool withSiblings);
// findNodeByPath with siblings; when nothing is found, shows "Nie odnaleziono <%s>" with the path.
XmlNode findNodeOrReport(XmlNode start, const QString& path, NoteSink& notes);

// The text of a text or CDATA node, or of an element whose only child is one; empty for anything
// else (child elements, several children, a comment, attributes, no node). Not trimmed.
QString nodeText(XmlNode node);
// The name less its prefix; empty for no node.
QString nodeLocalName(XmlNode node);
// The value of the attribute with that qualified name ("kodSystemowy", "xsi:noNamespaceSchemaLocation",
// also "xmlns" and "xmlns:etd"); empty when it is missing or the node is no element.
QString nodeAttribute(XmlNode element, const QString& name);

// The text of the node at the path, or `defaultText` when there is none; unless `quiet`, a missing
// node is reported as findNodeOrReport does.
QString textByPath(XmlNode start, const QString& path, const QString& defaultText, bool quiet, NoteSink& notes);
// textByPath quiet with an empty default.
QString optionalTextByPath(XmlNode start, const QString& path);

// Reads "yyyy-mm-dd": exactly 10 characters, year in 1-4, month in 6-7, day in 9-10, the characters
// between them not looked at. kNoDate for any text that is no such calendar date.
DateValue isoTextToDate(const QString& text);
// isoTextToDate of the quiet text at the path; kNoDate (and no message) for a missing node.
DateValue dateByPath(XmlNode start, const QString& path);
// The amount at the path, blanks and control characters trimmed: a point as decimal separator, an
// optional sign, decimals beyond the second only when they are zeros. No value for an empty text or
// anything else; a missing node is reported and gives no value.
std::optional<Money> amountByPath(XmlNode start, const QString& path, NoteSink& notes);

// Sets the text of the node at the path (found with siblings; nothing happens when there is none).
// An empty text with `removeWhenEmpty` removes the node instead. Throws jpkwb::Error when the node
// cannot take text (an element with child elements).
void setValueByPath(XmlNode start, const QString& path, const QString& text, bool removeWhenEmpty, NoteSink& notes);
// setValueByPath removing the node for an empty text.
void setTextByPath(XmlNode start, const QString& path, const QString& text, NoteSink& notes);
// Writes the date as "yyyy-mm-dd"; kNoDate removes the node.
void setDateByPath(XmlNode start, const QString& path, DateValue date, NoteSink& notes);
// Writes amountToXmlText of the amount; never removes the node.
void setAmountByPath(XmlNode start, const QString& path, Money amount);
// Two decimals, a point, no grouping, "-" for every value below zero: "1234.50", "-0.05".
QString amountToXmlText(Money amount);

// Removes the node at the path (found with siblings) with its descendants; nothing when there is
// none. A node that is not in its parent's list of children stays, and "Błąd usunięcia węzła <%s>
// (%s)" is shown with the path and the node's name.
void removeNodeByPath(XmlNode start, const QString& path, NoteSink& notes);

} // namespace jpkwb

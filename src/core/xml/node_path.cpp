/*
 * Resolves "|"-separated paths over the libxml2 tree through XmlNode handles, then reads, writes
 * or removes the node found. Every getter and setter goes through findNodeByPath. That function
 * narrows the start node segment by segment, using FindChildBySegment for "^" segments and
 * FindBySegment for the others. The text, date and amount helpers add conversions and report
 * missing nodes to the NoteSink. No state is shared between calls.
 */
#include "xml/node_path.h"

#include "common/blanks.h"
#include "common/number_text.h"
#include "common/notes.h"

#include <string>

#include <libxml/tree.h>

namespace jpkwb {

namespace {

// The first node of `first` and its following siblings whose name matches.
XmlNode FirstMatchFrom(XmlNode first, QStringView segment) {
    // Only `first` and the siblings after it are compared, so passing a middle child skips the
    // earlier ones.
    for (XmlNode node = first; node; node = node.nextSibling())
        if (node.nameMatches(segment))
            return node;
    return XmlNode();
}

// The descendants of `node`: all its children first, then the subtree of each child in turn.
// Searching every child with its siblings compares the same children again for each child and then
// goes down; comparing them once gives the same first match and keeps the search linear.
XmlNode FindInDescendants(XmlNode node, QStringView segment) {
    const XmlNode first = node.firstChild();
    // The whole child level is tried before any grandchild, so a match among the children wins
    // over a deeper one under the first child.
    if (XmlNode found = FirstMatchFrom(first, segment))
        return found;
    // Each child's subtree is then searched in document order, and the first hit ends the
    // recursion.
    for (XmlNode child = first; child; child = child.nextSibling())
        if (XmlNode found = FindInDescendants(child, segment))
            return found;
    return XmlNode();
}

// One segment without "^" and without "|".
XmlNode FindBySegment(XmlNode start, QStringView segment, bool withSiblings) {
    // The start node counts as a match of its own, so a path whose last segment names the start
    // returns the start unchanged.
    if (start.nameMatches(segment))
        return start;
    if (withSiblings) {
        // Following siblings come first, nearest first, then the preceding ones walked backwards,
        // again nearest first.
        if (XmlNode found = FirstMatchFrom(start.nextSibling(), segment))
            return found;
        for (XmlNode node = start.previousSibling(); node; node = node.previousSibling())
            if (node.nameMatches(segment))
                return node;
    }
    // Only the start's own descendants are searched here, never a sibling's subtree.
    return FindInDescendants(start, segment);
}

XmlNode FindChildBySegment(XmlNode parent, QStringView name) {
    // A null parent gives no node rather than reaching into a null handle.
    if (!parent)
        return XmlNode();
    return FirstMatchFrom(parent.firstChild(), name);
}

} // namespace

XmlNode findChildNode(XmlNode parent, const QString& name) {
    return FindChildBySegment(parent, name);
}

XmlNode findNodeByPath(XmlNode start, const QString& path, bool withSiblings) {
    if (!start)
        return XmlNode();
    XmlNode node = start;
    QStringView rest(path);
    // Each segment before the last is searched without siblings; the loop stops at the first
    // segment that finds nothing.
    for (qsizetype bar = rest.indexOf(u'|'); bar >= 0; bar = rest.indexOf(u'|')) {
        const QStringView segment = rest.left(bar);
        if (segment.startsWith(u'^'))
            node = FindChildBySegment(node, segment.mid(1));
        else
            node = FindBySegment(node, segment, false);
        if (!node)
            return XmlNode();
        rest = rest.mid(bar + 1);
    }
    // A final "^" segment is looked for among the direct children only, so `withSiblings` has no
    // effect on it.
    if (rest.startsWith(u'^'))
        return FindChildBySegment(node, rest.mid(1, 255));
    return FindBySegment(node, rest, withSiblings);
}

XmlNode findNodeOrReport(XmlNode start, const QString& path, NoteSink& notes) {
    const XmlNode node = findNodeByPath(start, path, true);
    if (!node)
        notes.warning(FormatMessage(QStringLiteral("Nie odnaleziono <%s>"), {path}));
    return node;
}

QString nodeText(XmlNode node) {
    switch (node.type()) {
    case XmlNode::Type::Text:
    case XmlNode::Type::CData:
        // libxml2 keeps content as UTF-8 bytes; a null content pointer gives an empty string.
        return QString::fromUtf8(reinterpret_cast<const char*>(node.raw()->content));
    case XmlNode::Type::Element: {
        const XmlNode child = node.firstChild();
        // An element with mixed content, such as a text, a comment and a text, gives an empty
        // string instead of joining them.
        if (!child || child.nextSibling())
            return QString();
        if (child.type() != XmlNode::Type::Text && child.type() != XmlNode::Type::CData)
            return QString();
        return QString::fromUtf8(reinterpret_cast<const char*>(child.raw()->content));
    }
    default:
        return QString();
    }
}

QString nodeLocalName(XmlNode node) {
    return node.localName();
}

QString nodeAttribute(XmlNode element, const QString& name) {
    if (!element.isElement())
        return QString();
    xmlNodePtr raw = element.raw();
    // Namespace declarations are attributes to the reader of a document, not to libxml2.
    if (name == u"xmlns" || name.startsWith(u"xmlns:")) {
        // "xmlns" (size 5) leaves the prefix empty and selects the default namespace; "xmlns:etd"
        // gives the prefix "etd".
        const QByteArray prefix = name.size() > 5 ? name.mid(6).toUtf8() : QByteArray();
        for (xmlNsPtr ns = raw->nsDef; ns; ns = ns->next) {
            // The default namespace is the declaration with a null prefix; an empty prefix must
            // not match a prefixed one.
            const bool same = prefix.isEmpty() ? ns->prefix == nullptr
                                               : ns->prefix && prefix == reinterpret_cast<const char*>(ns->prefix);
            if (same)
                return QString::fromUtf8(reinterpret_cast<const char*>(ns->href));
        }
        return QString();
    }
    for (xmlAttrPtr attr = raw->properties; attr; attr = attr->next) {
        const XmlNode attrNode(reinterpret_cast<xmlNodePtr>(attr));
        // The comparison uses the qualified name, so "xsi:type" does not match an attribute
        // written as plain "type".
        if (attrNode.name() != name)
            continue;
        // xmlNodeGetContent joins the attribute's text and entity children into one new buffer,
        // which is freed once it has been copied into the QString.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    }
    return QString();
}

QString textByPath(XmlNode start, const QString& path, const QString& defaultText, bool quiet, NoteSink& notes) {
    const XmlNode node = quiet ? findNodeByPath(start, path, true) : findNodeOrReport(start, path, notes);
    return node ? nodeText(node) : defaultText;
}

QString optionalTextByPath(XmlNode start, const QString& path) {
    const XmlNode node = findNodeByPath(start, path, true);
    return node ? nodeText(node) : QString();
}

DateValue isoTextToDate(const QString& text) {
    // Only the length is checked up front; for "2024-3-5" (8 characters) the parse never starts.
    if (text.size() != 10)
        return kNoDate;
    const QStringView view(text);
    const auto year = ReadDecimalInteger(view.mid(0, 4));
    const auto month = ReadDecimalInteger(view.mid(5, 2));
    const auto day = ReadDecimalInteger(view.mid(8, 2));
    DateValue date = kNoDate;
    // Any of the three parts failing to read, or a calendar check failing in TryEncodeDate, gives
    // kNoDate.
    if (!year || !month || !day || !TryEncodeDate(*year, *month, *day, date))
        return kNoDate;
    return date;
}

DateValue dateByPath(XmlNode start, const QString& path) {
    const XmlNode node = findNodeByPath(start, path, true);
    // For a missing node, "*" is one character long and so falls through the length check to
    // kNoDate without a message.
    return isoTextToDate(node ? nodeText(node) : QStringLiteral("*"));
}

std::optional<Money> amountByPath(XmlNode start, const QString& path, NoteSink& notes) {
    // Not quiet: a missing node is reported, and the empty default then trims to empty and gives
    // no value.
    const QString text = textByPath(start, path, QString(), false, notes);
    const QStringView trimmed = TrimBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return readPlainMoney(trimmed);
}

void setValueByPath(XmlNode start, const QString& path, const QString& text, bool removeWhenEmpty, NoteSink& notes) {
    if (text.isEmpty() && removeWhenEmpty) {
        // Removal also reports a node that cannot be unlinked; a missing node stays silent.
        removeNodeByPath(start, path, notes);
        return;
    }
    if (const XmlNode node = findNodeByPath(start, path, true))
        node.setText(text);
}

void setTextByPath(XmlNode start, const QString& path, const QString& text, NoteSink& notes) {
    setValueByPath(start, path, text, true, notes);
}

void setDateByPath(XmlNode start, const QString& path, DateValue date, NoteSink& notes) {
    // kNoDate becomes an empty text, which removes the node through setValueByPath.
    setValueByPath(start, path, date == kNoDate ? QString() : DateToText(date), true, notes);
}

void setAmountByPath(XmlNode start, const QString& path, Money amount) {
    // Unlike setValueByPath, a missing node here gets no message and an empty result never removes
    // it.
    if (const XmlNode node = findNodeByPath(start, path, true))
        node.setText(amountToXmlText(amount));
}

QString amountToXmlText(Money amount) {
    return moneyXmlText(amount);
}

void removeNodeByPath(XmlNode start, const QString& path, NoteSink& notes) {
    const XmlNode node = findNodeByPath(start, path, true);
    if (!node)
        return;
    // A node is in its parent's list when the links around it say so; checking them costs nothing,
    // unlike walking a list of a million rows.
    xmlNodePtr raw = node.raw();
    xmlNodePtr parent = raw->parent;
    // The node counts as listed only when its previous neighbour (or the parent's first child) and
    // its next neighbour (or the parent's last child) point back at it.
    const bool listed = parent && (raw->prev ? raw->prev->next == raw : parent->children == raw) &&
                        (raw->next ? raw->next->prev == raw : parent->last == raw);
    // An attribute is refused even when listed, because it hangs off the element's properties, not
    // its children.
    if (!listed || node.type() == XmlNode::Type::Attribute) {
        notes.error(FormatMessage(QStringLiteral("Błąd usunięcia węzła <%s> (%s)"), {path, node.name()}));
        return;
    }
    // Unlinks and frees the node with its subtree; any XmlNode handle still pointing at it must
    // not be used afterwards.
    node.remove();
}

} // namespace jpkwb

/*
 * Tests the node-path functions on small parsed trees. They cover the search order of
 * findNodeByPath with and without siblings, the "|", "^", prefix and "*" path syntax, the reading
 * of text, attributes, dates and amounts, and the setters and removal that edit the tree. ById is
 * a separate walk that picks start nodes by their id attribute, so the search under test is never
 * used to check itself. Failures to find are reported as warnings only by the reporting readers,
 * while setters that find no node stay silent. Text that cannot be stored throws Error.
 */
#include "xml/node_path.h"

#include "common/error.h"
#include "common/notes.h"
#include "xml/jpk_template.h"

#include "money_support.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The element whose attribute id has that value (a plain walk, independent of the code under test).
XmlNode ById(XmlNode node, const QString& id) {
    // Pre-order: node first, then its subtree, then its following siblings with their subtrees. It
    // returns the first element with a matching id, or a null node if none matches.
    for (; node; node = node.nextSibling()) {
        if (node.isElement() && nodeAttribute(node, QStringLiteral("id")) == id)
            return node;
        if (XmlNode found = ById(node.firstChild(), id))
            return found;
    }
    return XmlNode();
}

// A null node maps to "(none)" so that the expected results in the case tables can be plain
// strings.
QString IdOf(XmlNode node) {
    return node ? nodeAttribute(node, QStringLiteral("id")) : QStringLiteral("(none)");
}

// Names chosen so that every search order gives a different answer.
const char* const kSearchTree = R"(<r id="r" xmlns:x="urn:x">
  <q id="q1"/>
  <a id="a">
    <n id="a.n"/>
    <b id="a.b"><n id="a.b.n"/><m id="a.b.m"/></b>
    <x:n id="a.xn"/>
  </a>
  <c id="c"><m id="c.m"/><k id="c.k"/></c>
  <n id="r.n"/>
  <q id="q2"/>
  <deep id="deep"><deeper id="deeper"><k id="deep.k"/></deeper></deep>
</r>)";

class SearchTree : public testing::Test {
protected:
    XmlDocument doc = XmlDocument::parseText(QString::fromUtf8(kSearchTree));
    XmlNode root = doc.documentElement();
};

TEST_F(SearchTree, FindsInTheDocumentedOrder) {
    // expected is the id attribute of the node found, or "(none)" when the search returns null.
    struct Case {
        const char* start;
        const char* path;
        bool siblings;
        const char* expected;
    } cases[] = {
        // A direct child wins over any deeper node; the earlier child's whole subtree comes before
        // the next child's subtree (a.b.m before c.m although c.m is shallower).
        {"r", "n", true, "r.n"},
        {"r", "m", true, "a.b.m"},
        {"r", "k", true, "c.k"},
        {"r", "r", true, "r"},
        // Siblings come before the node's own descendants: following nearest first, then preceding.
        {"a", "n", true, "r.n"},
        {"a", "n", false, "a.n"},
        {"a", "q", true, "q2"},
        {"deep", "q", true, "q2"},
        {"deep", "a", true, "a"},
        {"c", "q", true, "q2"},
        // Never inside a sibling's subtree.
        {"a", "k", true, "(none)"},
        {"c", "b", true, "(none)"},
        // Segments of a path: each one from the node reached, without siblings.
        {"r", "a|b|n", false, "a.b.n"},
        {"r", "a|n", false, "a.n"},
        {"r", "c|n", false, "(none)"},
        {"r", "zz|n", true, "(none)"},
        {"a", "b|m", true, "a.b.m"},
        // The last segment keeps the siblings flag of the call: a sibling of the node reached counts
        // before that node's own children.
        {"r", "a|b|n", true, "a.xn"},
        {"r", "a|n", true, "r.n"},
        {"r", "c|n", true, "r.n"},
        {"r", "a|b|m", true, "a.b.m"},
        {"r", "a|^b|m", true, "a.b.m"},
        {"r", "c|m|k", true, "c.k"},
        {"r", "c|m|k", false, "(none)"},
        // "^" looks among the direct children only.
        {"r", "^n", true, "r.n"},
        {"r", "^b", true, "(none)"},
        {"r", "^a|^b", true, "a.b"},
        {"r", "^a|^b|^n", true, "a.b.n"},
        {"r", "^q", true, "q1"},
        // Prefixes: a segment without ":" ignores the prefix, one with ":" must match it exactly.
        {"a", "x:n", false, "a.xn"},
        {"a", "y:n", false, "(none)"},
        // "*": the part before it is a prefix of the name; "*" alone matches the start node.
        {"r", "de*", true, "deep"},
        {"r", "deep*|k", true, "deep.k"},
        {"a", "*", true, "a"},
        // An empty segment matches nothing.
        {"r", "", true, "(none)"},
        {"r", "a||n", true, "(none)"},
    };
    // For example, from a, path "q" with siblings: the following siblings c, r.n and q2 are tried
    // before the preceding q1, so the result is q2. From a, path "n": r.n, a following sibling, is
    // found before a's own child a.n.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " path " << c.path << " siblings " << c.siblings);
        const XmlNode start = ById(root, QString::fromUtf8(c.start));
        // A misspelt start id in the table stops the test here rather than searching from a null
        // node.
        ASSERT_TRUE(start);
        EXPECT_EQ(IdOf(findNodeByPath(start, QString::fromUtf8(c.path), c.siblings)), QString::fromUtf8(c.expected));
    }
}

// findChildNode returns the first matching direct child in document order (q1, not q2). It never
// descends (m lives only in grandchildren), it accepts a prefixed name, and it returns null for a
// leaf or a null parent.
TEST_F(SearchTree, FindChildNodeLooksAtDirectChildrenOnly) {
    EXPECT_EQ(IdOf(findChildNode(root, QStringLiteral("q"))), "q1");
    EXPECT_EQ(IdOf(findChildNode(root, QStringLiteral("m"))), "(none)");
    EXPECT_EQ(IdOf(findChildNode(ById(root, "a"), QStringLiteral("x:n"))), "a.xn");
    EXPECT_EQ(IdOf(findChildNode(ById(root, "q1"), QStringLiteral("q"))), "(none)");
    EXPECT_EQ(IdOf(findChildNode(XmlNode(), QStringLiteral("q"))), "(none)");
}

// findNodeByPath on a null start returns null without any note. findNodeOrReport adds one warning
// per failure, naming the path exactly as passed, with "|" and "^" kept; it adds a warning for a
// null start too and nothing on success.
TEST_F(SearchTree, NoStartNodeFindsNothingAndTheReportNamesThePathAsGiven) {
    NoteList notes;
    EXPECT_FALSE(findNodeByPath(XmlNode(), QStringLiteral("r"), true));
    EXPECT_FALSE(findNodeOrReport(XmlNode(), QStringLiteral("Podmiot1|^NIP"), notes));
    EXPECT_FALSE(findNodeOrReport(root, QStringLiteral("a|zz"), notes));
    EXPECT_TRUE(findNodeOrReport(root, QStringLiteral("a|n"), notes));
    EXPECT_EQ(notes.texts(), QStringList({"Nie odnaleziono <Podmiot1|^NIP>", "Nie odnaleziono <a|zz>"}));
    ASSERT_EQ(notes.notes.size(), 2);
    EXPECT_EQ(notes.notes[0].kind, NoteSink::Kind::Warning);
}

// ---- the template's own tree --------------------------------------------------------------------

class TemplateTree : public testing::Test {
protected:
    XmlDocument doc = XmlDocument::parseText(jpkWbTemplate());
    XmlNode root = doc.documentElement();
    NoteList notes;
};

TEST_F(TemplateTree, FindsTheElementsTheWriterAndReaderNeed) {
    const XmlNode podmiot = findNodeByPath(root, QStringLiteral("Podmiot1"), true);
    ASSERT_TRUE(podmiot);
    // From Podmiot1, Salda is found as a following sibling, but SaldoKoncowe lies inside Salda's
    // subtree, which a sibling search never enters.
    EXPECT_EQ(findNodeByPath(podmiot, QStringLiteral("Salda"), true).name(), "Salda");
    EXPECT_FALSE(findNodeByPath(podmiot, QStringLiteral("SaldoKoncowe"), true));
    const XmlNode naglowek = findNodeByPath(root, QStringLiteral("Naglowek"), true);
    // The parent check shows that DataOd is Naglowek's direct child, not a same-named node
    // elsewhere.
    EXPECT_EQ(findNodeByPath(naglowek, QStringLiteral("DataOd"), true).parent(), naglowek);
    EXPECT_EQ(findNodeByPath(root, QStringLiteral("Podmiot1|AdresPodmiotu|Gmina"), true).name(), "etd:Gmina");
    // "^Gmina" from the root looks only at JPK's direct children, so the deeply nested etd:Gmina
    // is not found.
    EXPECT_FALSE(findNodeByPath(root, QStringLiteral("^Gmina"), true));
    EXPECT_EQ(findNodeByPath(root, QStringLiteral("etd:NIP"), true).name(), "etd:NIP");
    EXPECT_FALSE(findNodeByPath(root, QStringLiteral("x:NIP"), true));
    // "Wyciag*" matches any name beginning with "Wyciag", and WyciagWiersz comes before WyciagCtrl
    // in document order.
    EXPECT_EQ(findNodeByPath(root, QStringLiteral("Wyciag*"), true).name(), "WyciagWiersz");
    // From the document node, the root element is found among its children even though a comment
    // comes first.
    EXPECT_EQ(findNodeByPath(doc.documentNode(), QStringLiteral("JPK"), true), root);
}

TEST(NodePath, PrefixedDocumentIsSearchedLikeAPlainOne) {
    const XmlDocument doc = XmlDocument::parseText(QStringLiteral(
        "<tns:JPK xmlns:tns=\"urn:jpk\" xmlns:etd=\"urn:etd\"><tns:Podmiot1><tns:IdentyfikatorPodmiotu>"
        "<etd:NIP>5261040828</etd:NIP><NIP xmlns=\"urn:x\">zly</NIP></tns:IdentyfikatorPodmiotu></tns:Podmiot1>"
        "<tns:Salda/></tns:JPK>"));
    const XmlNode root = doc.documentElement();
    // Every element carries the tns: prefix, and unprefixed names and segments still match by
    // their local name.
    EXPECT_TRUE(nodeNameMatches(root.name(), u"JPK"));
    EXPECT_EQ(nodeLocalName(root), "JPK");
    // Both NIP elements match a bare "NIP"; etd:NIP comes first, so its text is returned and the
    // second NIP is never reached.
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("Podmiot1|IdentyfikatorPodmiotu|NIP")), "5261040828");
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("^Podmiot1|^IdentyfikatorPodmiotu|^etd:NIP")), "5261040828");
    // "tns:NIP" demands that exact prefix, and neither NIP has it, so the reader quietly returns
    // an empty string.
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("Podmiot1|tns:NIP")), "");
    EXPECT_EQ(
        findNodeByPath(findNodeByPath(root, QStringLiteral("Podmiot1"), true), QStringLiteral("Salda"), true).name(),
        "tns:Salda");
}

// ---- reading --------------------------------------------------------------------------------------

TEST(NodePath, NodeText) {
    // nodeText returns content only for an element whose single child is a text or CDATA node. An
    // empty element, mixed content, text next to a comment, text next to CDATA, or a child element
    // all give "". Entities are decoded and surrounding spaces are kept.
    const XmlDocument doc = XmlDocument::parseText(QStringLiteral("<r>"
                                                                  "<t id=\"text\">  a &amp; b  </t>"
                                                                  "<t id=\"cdata\"><![CDATA[<x> & y]]></t>"
                                                                  "<t id=\"empty\"/>"
                                                                  "<t id=\"children\">tekst<b>x</b></t>"
                                                                  "<t id=\"comment\">tekst<!-- uwaga --></t>"
                                                                  "<t id=\"two\">a<![CDATA[b]]></t>"
                                                                  "<t id=\"nested\"><b>x</b></t>"
                                                                  "<t id=\"pl\">zażółć</t>"
                                                                  "</r>"));
    const XmlNode root = doc.documentElement();
    struct Case {
        const char* id;
        const char* text;
    } cases[] = {{"text", "  a & b  "}, {"cdata", "<x> & y"}, {"empty", ""},  {"children", ""},
                 {"comment", ""},       {"two", ""},          {"nested", ""}, {"pl", "zażółć"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(nodeText(ById(root, QString::fromUtf8(c.id))), QString::fromUtf8(c.text));
    }
    // The text and CDATA nodes themselves; attributes and comments give nothing.
    EXPECT_EQ(nodeText(ById(root, "text").firstChild()), "  a & b  ");
    EXPECT_EQ(nodeText(ById(root, "cdata").firstChild()), "<x> & y");
    EXPECT_EQ(nodeText(ById(root, "comment").lastChild()), "");
    // The element's first attribute node, wrapped as an XmlNode, also gives no text.
    EXPECT_EQ(nodeText(XmlNode(reinterpret_cast<xmlNodePtr>(ById(root, "text").raw()->properties))), "");
    EXPECT_EQ(nodeText(XmlNode()), "");
    EXPECT_EQ(nodeLocalName(XmlNode()), "");
}

// Attribute names are matched exactly: case matters and the prefix must be written, so
// "xsi:noNamespaceSchemaLocation" is found but the bare local name is not. Namespace declarations
// can be read as "xmlns" and "xmlns:etd", while an undeclared prefix gives "".
TEST(NodePath, Attributes) {
    const XmlDocument doc = XmlDocument::parseText(jpkWbTemplate());
    const XmlNode root = doc.documentElement();
    const XmlNode kod = findNodeByPath(root, QStringLiteral("KodFormularza"), true);
    EXPECT_EQ(nodeAttribute(kod, QStringLiteral("kodSystemowy")), "JPK_WB (1)");
    EXPECT_EQ(nodeAttribute(kod, QStringLiteral("KodSystemowy")), "");
    EXPECT_EQ(nodeAttribute(kod, QStringLiteral("brak")), "");
    EXPECT_EQ(nodeAttribute(root, QStringLiteral("xsi:noNamespaceSchemaLocation")),
              "http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd");
    EXPECT_EQ(nodeAttribute(root, QStringLiteral("noNamespaceSchemaLocation")), "");
    EXPECT_EQ(nodeAttribute(root, QStringLiteral("xmlns")), "http://jpk.mf.gov.pl/wzor/2016/03/09/03092/");
    EXPECT_EQ(nodeAttribute(root, QStringLiteral("xmlns:etd")),
              "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/");
    EXPECT_EQ(nodeAttribute(root, QStringLiteral("xmlns:tns")), "");
    EXPECT_EQ(nodeAttribute(kod.firstChild(), QStringLiteral("kodSystemowy")), "");
    EXPECT_EQ(nodeAttribute(XmlNode(), QStringLiteral("kodSystemowy")), "");

    const XmlDocument other = XmlDocument::parseText(QStringLiteral("<r a=\"\" b=\"x &amp; y\"/>"));
    // An empty attribute and a missing one both read as "", so nodeAttribute cannot tell them
    // apart; entities in values are decoded.
    EXPECT_EQ(nodeAttribute(other.documentElement(), QStringLiteral("a")), "");
    EXPECT_EQ(nodeAttribute(other.documentElement(), QStringLiteral("b")), "x & y");
}

// The default is returned only when the element is missing; an existing empty element gives "".
// Quiet true suppresses the note, and optionalTextByPath never reports anything.
TEST(NodePath, TextByPathReportsOnlyWhenNotQuiet) {
    const XmlDocument doc = XmlDocument::parseText(QStringLiteral("<r><a>tekst</a><e/></r>"));
    const XmlNode root = doc.documentElement();
    NoteList notes;
    EXPECT_EQ(textByPath(root, QStringLiteral("a"), QStringLiteral("dom"), false, notes), "tekst");
    EXPECT_EQ(textByPath(root, QStringLiteral("e"), QStringLiteral("dom"), false, notes), "");
    EXPECT_EQ(textByPath(root, QStringLiteral("b"), QStringLiteral("dom"), true, notes), "dom");
    EXPECT_TRUE(notes.notes.isEmpty());
    EXPECT_EQ(textByPath(root, QStringLiteral("b"), QStringLiteral("dom"), false, notes), "dom");
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("b")), "");
    EXPECT_EQ(notes.texts(), QStringList{"Nie odnaleziono <b>"});
}

// Accepted text is exactly four year digits, a separator, two month digits, a separator and two
// day digits. Any single character serves as a separator, as "2018x01y05" shows. Padding, a time
// suffix, short fields, year 0, month 13 and 30 February are all rejected, while 29 February 2020
// is accepted.
TEST(NodePath, isoTextToDate) {
    struct Case {
        const char* text;
        int y, m, d; // 0: no date
    } cases[] = {
        {"2018-01-05", 2018, 1, 5}, {"2018/01/05", 2018, 1, 5},
        {"2018x01y05", 2018, 1, 5}, {"2020-02-29", 2020, 2, 29},
        {"0001-01-01", 1, 1, 1},    {"9999-12-31", 9999, 12, 31},
        {"2018-1-5", 0, 0, 0},      {"2018-02-30", 0, 0, 0},
        {"05-01-2018", 0, 0, 0},    {"", 0, 0, 0},
        {" 2018-01-05", 0, 0, 0},   {"2018-01-05 ", 0, 0, 0},
        {"2018-01- 5", 0, 0, 0},    {"2018-13-01", 0, 0, 0},
        {"0000-01-01", 0, 0, 0},    {"2018-01-5x", 0, 0, 0},
        {"abcd-01-05", 0, 0, 0},    {"2018-01-05T00:00:00", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A year of zero marks a case that must give no date.
        const DateValue expected = c.y ? EncodeDate(c.y, c.m, c.d) : kNoDate;
        EXPECT_EQ(isoTextToDate(QString::fromUtf8(c.text)), expected);
    }
}

// dateByPath takes no note list. A leading space, a missing element and a null start all give
// kNoDate silently.
TEST(NodePath, DateByPathIsQuiet) {
    const XmlDocument doc =
        XmlDocument::parseText(QStringLiteral("<r><DataOd> 2018-01-05</DataOd><DataDo>2018-01-31</DataDo></r>"));
    EXPECT_EQ(dateByPath(doc.documentElement(), QStringLiteral("DataDo")), EncodeDate(2018, 1, 31));
    EXPECT_EQ(dateByPath(doc.documentElement(), QStringLiteral("DataOd")), kNoDate);
    EXPECT_EQ(dateByPath(doc.documentElement(), QStringLiteral("Brak")), kNoDate);
    EXPECT_EQ(dateByPath(XmlNode(), QStringLiteral("DataDo")), kNoDate);
}

// Whitespace around the number is trimmed, and a plus sign, leading zeros, ".5" and "5." are
// allowed. At most two decimals may be nonzero, so "12.500" is accepted but "12.505" is not.
// Exponents, commas, digit grouping, units, hex, inf, nan and non-ASCII digits are rejected.
// Unparseable text gives no value and no note.
TEST(NodePath, AmountByPath) {
    struct Case {
        const char* text;
        bool hasValue;
        double value;
    } cases[] = {
        {" 12.50 ", true, 12.5}, {"\t-3\r\n", true, -3}, {"1E3", false, 0},   {"+5", true, 5},
        {"-0.5e-1", false, 0},   {".5", true, 0.5},      {"5.", true, 5},     {"0012.50", true, 12.5},
        {"12.500", true, 12.5},  {"12.505", false, 0},   {"12,50", false, 0}, {"1 200.00", false, 0},
        {"12.50 PLN", false, 0}, {"", false, 0},         {"   ", false, 0},   {".", false, 0},
        {"1e", false, 0},        {"1e999", false, 0},    {"--1", false, 0},   {"0x10", false, 0},
        {"inf", false, 0},       {"nan", false, 0},      {"1.2.3", false, 0}, {"١٢", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc = XmlDocument::parseText(QStringLiteral("<r><Kwota/></r>"));
        NoteList notes;
        // With false, empty text leaves the element in place, so the "" and all-blank cases reach
        // amountByPath as an existing element rather than a missing one.
        setValueByPath(doc.documentElement(), QStringLiteral("Kwota"), QString::fromUtf8(c.text), false, notes);
        const std::optional<Money> amount = amountByPath(doc.documentElement(), QStringLiteral("Kwota"), notes);
        EXPECT_EQ(amount.has_value(), c.hasValue);
        if (c.hasValue && amount) {
            EXPECT_EQ(*amount, Zl(c.value));
        }
        EXPECT_TRUE(notes.notes.isEmpty());
    }
    // A missing element gives no value and is reported.
    XmlDocument doc = XmlDocument::parseText(QStringLiteral("<r/>"));
    NoteList notes;
    // Only a missing element produces a note; the path is named exactly as given.
    EXPECT_FALSE(amountByPath(doc.documentElement(), QStringLiteral("Salda|SaldoKoncowe"), notes));
    EXPECT_EQ(notes.texts(), QStringList{"Nie odnaleziono <Salda|SaldoKoncowe>"});
}

// ---- setting and removing -----------------------------------------------------------------------

TEST(NodePath, amountToXmlText) {
    struct Case {
        Money value;
        const char* text;
    } cases[] = {
        {Money(), "0.00"},
        {-0.00_zl, "0.00"},
        {1234567.5_zl, "1234567.50"},
        {0.13_zl, "0.13"},
        {-0.13_zl, "-0.13"},
        {-0.01_zl, "-0.01"},
        {100_zl, "100.00"},
        {-40.5_zl, "-40.50"},
        {0.1_zl + 0.2_zl, "0.30"},
        {123456789012345.67_zl, "123456789012345.67"},
        {9999999999999999.99_zl, "9999999999999999.99"},
        {Money::fromCents(Money::Cents(1000000000000000000) * 10000), "100000000000000000000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(amountToXmlText(c.value), QString::fromUtf8(c.text));
    }
}

// The tree holds an empty element, one with text, one with CDATA content, and Blok, which has a
// child element. xml() serializes the current document to UTF-8 so tests can check the escaping on
// disk.
class SetTree : public testing::Test {
protected:
    XmlDocument doc = XmlDocument::parseText(
        QStringLiteral("<r><Naglowek><DataOd/><DataDo>x</DataDo><Kod>1</Kod></Naglowek><Kwota/><c><![CDATA[a]]></c>"
                       "<Blok><b/></Blok></r>"));
    XmlNode root = doc.documentElement();
    NoteList notes;
    QString xml() const { return QString::fromUtf8(doc.toUtf8Bytes()); }
};

TEST_F(SetTree, SettingTextAndDates) {
    // Reading back gives the unescaped text; in the serialized form "<" and "&" are escaped but
    // quotes in element content are not.
    setTextByPath(root, QStringLiteral("Naglowek|Kod"), QStringLiteral("a < b & \"c\""), notes);
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("Kod")), "a < b & \"c\"");
    EXPECT_TRUE(xml().contains("<Kod>a &lt; b &amp; \"c\"</Kod>"));

    setDateByPath(root, QStringLiteral("DataOd"), EncodeDate(2018, 1, 5), notes);
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("DataOd")), "2018-01-05");
    // Year 123 is padded to four digits, "0123".
    setDateByPath(root, QStringLiteral("DataOd"), EncodeDate(123, 4, 5), notes);
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("DataOd")), "0123-04-05");

    // The new text replaces the CDATA content and reads back as "b".
    setTextByPath(root, QStringLiteral("c"), QStringLiteral("b"), notes);
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("c")), "b");

    // A missing node: nothing happens, nothing is shown.
    const QString before = xml();
    setTextByPath(root, QStringLiteral("Brak"), QStringLiteral("x"), notes);
    setAmountByPath(root, QStringLiteral("Brak"), 5_zl);
    setTextByPath(XmlNode(), QStringLiteral("Kod"), QStringLiteral("x"), notes);
    EXPECT_EQ(xml(), before);
    EXPECT_TRUE(notes.notes.isEmpty());
}

// Empty text through setTextByPath removes the element, setValueByPath with false empties it to
// "<Kod/>", and kNoDate removes a date element.
TEST_F(SetTree, EmptyTextRemovesOrEmptiesAsAsked) {
    setTextByPath(root, QStringLiteral("DataDo"), QString(), notes);
    EXPECT_FALSE(findNodeByPath(root, QStringLiteral("DataDo"), true));

    setValueByPath(root, QStringLiteral("Kod"), QString(), false, notes);
    const XmlNode kod = findNodeByPath(root, QStringLiteral("Kod"), true);
    ASSERT_TRUE(kod);
    EXPECT_FALSE(kod.hasChildren());
    EXPECT_TRUE(xml().contains("<Kod/>"));

    setDateByPath(root, QStringLiteral("DataOd"), kNoDate, notes);
    EXPECT_FALSE(findNodeByPath(root, QStringLiteral("DataOd"), true));

    // An amount is never removed, whatever its value.
    setAmountByPath(root, QStringLiteral("Kwota"), Money());
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("Kwota")), "0.00");
    EXPECT_TRUE(notes.notes.isEmpty());
}

TEST_F(SetTree, AmountsAreWrittenAsAmountText) {
    for (Money value : {0.0_zl, 1234567.5_zl, 0.13_zl, -0.13_zl, -0.01_zl}) {
        SCOPED_TRACE(moneyXmlText(value).toStdString());
        setAmountByPath(root, QStringLiteral("Kwota"), value);
        EXPECT_EQ(optionalTextByPath(root, QStringLiteral("Kwota")), amountToXmlText(value));
    }
    setAmountByPath(root, QStringLiteral("Kwota"), -0.13_zl);
    EXPECT_TRUE(xml().contains("<Kwota>-0.13</Kwota>"));
}

// An element whose child is an element throws Error naming the path, and its child stays.
// setAmountByPath on Naglowek, which holds three elements, throws too.
TEST_F(SetTree, AnElementWithChildElementsCannotTakeText) {
    try {
        setTextByPath(root, QStringLiteral("Blok"), QStringLiteral("x"), notes);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Węzeł <Blok> nie zawiera pojedynczego węzła tekstowego");
    }
    EXPECT_THROW(setAmountByPath(root, QStringLiteral("Naglowek"), 1_zl), Error);
    EXPECT_TRUE(findNodeByPath(root, QStringLiteral("Blok|b"), true));
}

// U+0001 cannot appear in XML 1.0 text; the Error message gives its code and the element's old
// value "1" is kept.
TEST_F(SetTree, ATextThatXmlCannotHoldIsRefused) {
    try {
        setTextByPath(root, QStringLiteral("Kod"),
                      QStringLiteral("a\x01"
                                     "b"),
                      notes);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Tekst węzła <Kod> zawiera znak niedozwolony w XML (kod 1)");
    }
    EXPECT_EQ(optionalTextByPath(root, QStringLiteral("Kod")), "1");
    // Tab, line feed and carriage return are kept, and the saved file reads back the same.
    setTextByPath(root, QStringLiteral("Kod"), QStringLiteral("a\tb\nc"), notes);
    const XmlDocument again = XmlDocument::parse(doc.toUtf8Bytes());
    EXPECT_EQ(optionalTextByPath(again.documentElement(), QStringLiteral("Kod")), "a\tb\nc");
}

// A path that is not found and a null start are both ignored silently. Removing Naglowek takes its
// whole subtree, leaving Kwota as the root's first child.
TEST_F(SetTree, Removing) {
    removeNodeByPath(root, QStringLiteral("Naglowek|Brak"), notes);
    removeNodeByPath(XmlNode(), QStringLiteral("Naglowek"), notes);
    EXPECT_TRUE(notes.notes.isEmpty());

    removeNodeByPath(root, QStringLiteral("Naglowek"), notes);
    EXPECT_FALSE(findNodeByPath(root, QStringLiteral("DataOd"), true));
    EXPECT_EQ(root.firstChild().name(), "Kwota");

    // The document node is in no list of children: its removal is refused and reported.
    removeNodeByPath(doc.documentNode(), QStringLiteral("#document"), notes);
    EXPECT_EQ(notes.texts(), QStringList{"Błąd usunięcia węzła <#document> (#document)"});
    // This refusal is reported as an Error note, not a Warning, and the root element stays in
    // place.
    EXPECT_EQ(notes.notes[0].kind, NoteSink::Kind::Error);
    EXPECT_EQ(doc.documentElement(), root);
}

} // namespace

/*
 * Tests XmlDocument and XmlNode from jpkwb: parsing from bytes or decoded text, error messages
 * with line and column, saving as indented UTF-8, move semantics, editing through detached nodes
 * and deep clones, and the handling of entity declarations. Documents come from inline strings or
 * from files written into a QTemporaryDir. The HostileInput fixture writes a marker file and a DTD
 * that carries the same marker. If any content were loaded from outside the document, that marker
 * would show up in the saved output or in an error message. The last two tests call libxml2's
 * external-entity loader directly, outside any document parse.
 */
#include "xml/xml_document.h"

#include "common/error.h"
#include "xml/jpk_template.h"
#include "xml/node_path.h"

#include "qt_printers.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libxml/parserInternals.h>

using namespace jpkwb;

namespace {

// Returns the message of the jpkwb Error that parse throws, or "(parsed)" when the bytes parse, so
// an expected error that never comes fails the comparison with a readable value. Exceptions of any
// other type are not caught here and leave the test.
QString ParseError(const QByteArray& bytes) {
    try {
        XmlDocument::parse(bytes);
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(parsed)");
}

// A failed open or a short write is recorded with ADD_FAILURE, which does not stop the test. The
// bytes are returned unchanged either way.
QByteArray WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return bytes;
}

// Whitespace-only text between elements makes no node, while text inside an element keeps its
// spaces (" x "). A comment stays as a "#comment" sibling, and the indentation after <d/> leaves d
// without a next sibling.
TEST(XmlDocument, BlankTextBetweenElementsIsNoNode) {
    const XmlDocument doc = XmlDocument::parseText(
        QStringLiteral("<r>\n  <a> x </a>\r\n\t<!-- c -->\n  <b>  </b>\n  <c>\n    <d/>\n  </c>\n</r>"));
    const XmlNode a = doc.documentElement().firstChild();
    EXPECT_EQ(a.name(), "a");
    EXPECT_EQ(nodeText(a), " x ");
    EXPECT_EQ(a.nextSibling().name(), "#comment");
    EXPECT_EQ(a.nextSibling().nextSibling().name(), "b");
    const XmlNode c = doc.documentElement().lastChild();
    EXPECT_EQ(c.name(), "c");
    EXPECT_EQ(c.firstChild().name(), "d");
    EXPECT_FALSE(c.firstChild().nextSibling());
}

// Every case must decode to the same four-letter text: once through a declared single-byte
// encoding, once through declared UTF-8, and once each through a UTF-8 or UTF-16LE byte order mark
// with no declaration.
TEST(XmlDocument, DecodesByDeclarationOrByteOrderMark) {
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"windows-1250", QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1250\"?><a>\xb3\xb9\x9c\xbf</a>")},
        {"utf-8 declared",
         QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xc5\x82\xc4\x85\xc5\x9b\xc5\xbc</a>")},
        {"utf-8 with bom", QByteArray("\xef\xbb\xbf<a>\xc5\x82\xc4\x85\xc5\x9b\xc5\xbc</a>")},
        {"utf-16le with bom",
         QByteArray("\xff\xfe", 2) + QByteArray::fromRawData(reinterpret_cast<const char*>(u"<a>łąśż</a>"), 2 * 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const XmlDocument doc = XmlDocument::parse(c.bytes);
        // In the UTF-16 case the literal has 3 + 4 + 4 = 11 code units, so 2 * 11 bytes follow the
        // two-byte mark and the terminator is left out.
        EXPECT_EQ(nodeText(doc.documentElement()), QString::fromUtf8("łąśż"));
    }
    // Text that is already decoded ignores the encoding it declares.
    const XmlDocument text =
        XmlDocument::parseText(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"Windows-1250\"?><a>łąśż</a>"));
    EXPECT_EQ(nodeText(text.documentElement()), QString::fromUtf8("łąśż"));
}

// Each message is the localized reason, then the 1-based line and column, then libxml2's own
// detail. In "<a><b></a>" the column is 11, one past the ten characters of the input.
TEST(XmlDocument, NotWellFormedInputGivesTheReasonAndItsPlace) {
    struct Case {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"<a><b></a>", "Znacznik zamykający nie pasuje do otwierającego (wiersz 1, kolumna 11); szczegóły: Opening and "
                       "ending tag mismatch: b line 1 and a"},
        {"<a>\n  <b>\n  </c>\n</a>",
         "Znacznik zamykający nie pasuje do otwierającego (wiersz 3, kolumna 7); szczegóły: "
         "Opening and ending tag mismatch: b line 2 and c"},
        {"", "Plik nie zawiera dokumentu XML (wiersz 1, kolumna 1); szczegóły: Document is empty"},
        {"<a/><b/>", "Po elemencie głównym dokumentu stoi dalsza treść (wiersz 1, kolumna 5); szczegóły: Extra content "
                     "at the end of the document"},
        {"<a>&nieznana;</a>",
         "Odwołanie do niezadeklarowanej encji (wiersz 1, kolumna 14); szczegóły: Entity 'nieznana' "
         "not defined"},
        {"<a>\xff</a>", "Bajty niezgodne z kodowaniem UTF-8, a dokument nie deklaruje innego kodowania (wiersz 1, "
                        "kolumna 4); szczegóły: Input is not proper UTF-8"},
        {"<tns:JPK><a/></tns:JPK>", "Błąd przestrzeni nazw (np. prefiks bez deklaracji) (wiersz 1, kolumna 9); "
                                    "szczegóły: Namespace prefix tns on JPK is not defined"},
        {"<?xml version=\"1.0\" encoding=\"nieznane\"?><a/>",
         "Nieobsługiwane kodowanie znaków (wiersz 1, kolumna 40); szczegóły: Unsupported encoding nieznane"},
        {"<a b=\"1\" b=\"2\"/>", "Atrybut powtórzony w jednym elemencie (wiersz 1, kolumna 15); szczegóły: Attribute "
                                 "b redefined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Only the prefix is compared, so text after the detail does not matter. The second
        // ParseError call is in the failure message, so it runs only when the check fails, to
        // print the full message.
        EXPECT_TRUE(ParseError(c.bytes).startsWith(QString::fromUtf8(c.message))) << ParseError(c.bytes).toStdString();
    }
}

TEST(XmlDocument, LoadFileReportsAMissingFileAndABrokenOne) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("zly.xml"));
    WriteFile(broken, "<?xml version=\"1.0\"?>\n<JPK>\n  <Naglowek>\n</JPK>\n");
    try {
        XmlDocument::loadFile(broken);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("Znacznik zamykający nie pasuje do otwierającego (wiersz 4, kolumna 7); "
                                    "szczegóły: Opening and ending tag mismatch: Naglowek line 3 and JPK"));
    }
    EXPECT_THROW(XmlDocument::loadFile(dir.filePath(QStringLiteral("brak.xml"))), Error);
}

// Saving replaces the declared encoding with UTF-8, keeps the comment before the root, indents
// children by two spaces, re-escapes &amp; and &lt;, and puts a newline after every line.
TEST(XmlDocument, SavesIndentedUtf8WithItsDeclaration) {
    XmlDocument doc = XmlDocument::parse(QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1250\"?>\n"
                                                    "<!-- xml:31.12.2016 -->\n<r><a>\xb3\xb9 &amp; &lt;</a><b/></r>"));
    const QByteArray bytes = doc.toUtf8Bytes();
    EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!-- xml:31.12.2016 -->\n"
                                "<r>\n"
                                "  <a>\xc5\x82\xc4\x85 &amp; &lt;</a>\n"
                                "  <b/>\n"
                                "</r>\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wynik.xml"));
    doc.saveToFile(path);
    const XmlDocument again = XmlDocument::loadFile(path);
    // Writing to a file and loading it again must give back exactly the same bytes.
    EXPECT_EQ(again.toUtf8Bytes(), bytes);
    // A default-constructed document has nothing to serialize, so toUtf8Bytes throws.
    EXPECT_THROW(XmlDocument().toUtf8Bytes(), Error);
}

// Moving keeps the same underlying nodes, so a node taken before the moves still equals the root
// afterwards. The moved-from document is null, and after clear the document has no root.
TEST(XmlDocument, MovesOwnership) {
    XmlDocument a = XmlDocument::parseText(QStringLiteral("<r/>"));
    const XmlNode root = a.documentElement();
    XmlDocument b = std::move(a);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(b.documentElement(), root);
    a = std::move(b);
    EXPECT_EQ(a.documentElement(), root);
    a.clear();
    EXPECT_FALSE(a.documentElement());
}

// ---- copies and structure ------------------------------------------------------------------------

TEST(XmlNodeEditing, CopiesOfARowKeepTheDocumentsNamespaces) {
    XmlDocument doc = XmlDocument::parseText(jpkWbTemplate());
    const XmlNode root = doc.documentElement();
    const XmlNode row = findNodeByPath(root, QStringLiteral("^WyciagWiersz"), true);
    const XmlNode ctrl = findNodeByPath(root, QStringLiteral("^WyciagCtrl"), true);
    // The template row is detached and used only as a pattern. Each deep clone is inserted before
    // the control element, so the rows numbered 1 and 2 stand in order just before it.
    DetachedXmlNode pattern = row.detach();
    {
        // A clone that is never linked is freed when its DetachedXmlNode leaves this scope, so its
        // "99" must not reach the output.
        DetachedXmlNode unused = pattern.node().cloneDeep(); // freed without ever being linked
        unused.node().firstChildElement().setText(QStringLiteral("99"));
    }
    for (int i = 1; i <= 2; ++i) {
        DetachedXmlNode copy = pattern.node().cloneDeep();
        copy.node().firstChildElement().setText(QString::number(i));
        // insertBefore takes the detached node by move and returns it as a linked node of the
        // document.
        const XmlNode linked = ctrl.insertBefore(std::move(copy));
        EXPECT_EQ(linked.nextSibling(), ctrl);
    }
    const XmlNode nip = findNodeByPath(root, QStringLiteral("etd:NIP"), true);
    nip.insertAfter(nip.cloneDeep()).setText(QStringLiteral("kopia"));

    const QString xml = QString::fromUtf8(doc.toUtf8Bytes());
    // Each namespace must still be declared exactly once, so clones must not bring their own xmlns
    // declarations into the saved text.
    EXPECT_EQ(xml.count(QStringLiteral("xmlns=")), 1) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("xmlns:etd=")), 1) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<WyciagWiersz typ=\"G\">")), 2);
    EXPECT_TRUE(xml.contains(QStringLiteral("<NumerWiersza>1</NumerWiersza>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<NumerWiersza>2</NumerWiersza>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("99")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<etd:NIP>kopia</etd:NIP>")));

    // The copies carry the namespace of the place they stand in.
    const XmlNode first = findNodeByPath(root, QStringLiteral("^WyciagWiersz"), true);
    // The comparison is on libxml2's namespace pointers, so the copies point to the root's
    // namespace object, not to a duplicate of it.
    EXPECT_EQ(first.raw()->ns, root.raw()->ns);
    EXPECT_EQ(first.firstChildElement().raw()->ns, root.raw()->ns);
}

// survivor is declared outside the document's scope. The detached node keeps the document's memory
// alive, so it can still be read after doc is destroyed.
TEST(XmlNodeEditing, ADetachedNodeMayOutliveItsDocument) {
    DetachedXmlNode survivor;
    {
        XmlDocument doc = XmlDocument::parseText(QStringLiteral("<r><a>tekst</a></r>"));
        survivor = doc.documentElement().firstChild().detach();
        EXPECT_EQ(nodeText(survivor.node()), "tekst");
        EXPECT_FALSE(doc.documentElement().hasChildren());
    }
    // The node keeps the document's memory: it can still be read, and is freed with it.
    EXPECT_EQ(nodeText(survivor.node()), "tekst");
    EXPECT_EQ(survivor.node().name(), "a");
}

// Refused operations: moving a node into another document, adding a child to a null node, giving
// the root a sibling, setting text on or removing the document node, and setting text on a null
// node.
TEST(XmlNodeEditing, RefusesWhatCannotBeDone) {
    XmlDocument doc = XmlDocument::parseText(QStringLiteral("<r><a/></r>"));
    XmlDocument other = XmlDocument::parseText(QStringLiteral("<s/>"));
    const XmlNode a = doc.documentElement().firstChild();
    EXPECT_THROW(a.appendChild(other.documentElement().cloneDeep()), Error);
    EXPECT_THROW(XmlNode().appendChild(a.cloneDeep()), Error);
    EXPECT_THROW(doc.documentElement().insertAfter(a.cloneDeep()), Error); // the root has no siblings
    EXPECT_THROW(doc.documentNode().setText(QStringLiteral("x")), Error);
    EXPECT_THROW(doc.documentNode().remove(), Error);
    EXPECT_THROW(XmlNode().setText(QStringLiteral("x")), Error);
    // After every refused call the document serializes exactly as parsed, so none of them left a
    // partial change behind.
    EXPECT_EQ(QString::fromUtf8(doc.toUtf8Bytes()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <a/>\n</r>\n");
}

// ---- safety ------------------------------------------------------------------------------------------

class HostileInput : public testing::Test {
protected:
    // The secret file and the DTD's entity share the same marker, so a loaded or expanded external
    // entity would show up in the saved output. The ASSERT stops the test before any case runs if
    // the temporary folder could not be made.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        secret = dir.filePath(QStringLiteral("tajne.txt"));
        WriteFile(secret, "SEKRET-42");
        dtd = dir.filePath(QStringLiteral("zewn.dtd"));
        WriteFile(dtd, "<!ENTITY e \"SEKRET-42\">");
    }
    QString url(const QString& path) const { return QStringLiteral("file://") + path; }

    QTemporaryDir dir;
    QString secret;
    QString dtd;
};

// The five cases are: an external entity pointing at the secret, one pointing at a system file, an
// external DTD, a parameter entity pulling in the DTD, and a relative system id. Each case may
// either load with the reference unexpanded or be refused.
TEST_F(HostileInput, ExternalEntitiesAreNeitherLoadedNorExpanded) {
    const QString cases[] = {
        QStringLiteral("<!DOCTYPE r [<!ENTITY xxe SYSTEM \"%1\">]><r><a>&xxe;</a></r>").arg(url(secret)),
        QStringLiteral("<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r><a>&xxe;</a></r>"),
        QStringLiteral("<!DOCTYPE r SYSTEM \"%1\"><r><a>&e;</a></r>").arg(url(dtd)),
        QStringLiteral("<!DOCTYPE r [<!ENTITY % p SYSTEM \"%1\"> %p;]><r><a>&e;</a></r>").arg(url(dtd)),
        QStringLiteral("<!DOCTYPE r [<!ENTITY xxe SYSTEM \"tajne.txt\">]><r><a>&xxe;</a></r>"),
    };
    int resolverCalls = 0;
    // Even a resolver that would hand out the secret is not consulted while a document is parsed.
    xml::ScopedEntityResolver resolver([&](const QString&) {
        ++resolverCalls;
        return secret;
    });
    int refused = 0;
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        // Either the document loads with the reference unexpanded, or it is refused.
        try {
            // The document path places the base inside dir, so the relative "tajne.txt" would
            // resolve to the secret if loading were allowed.
            const XmlDocument doc = XmlDocument::parse(text.toUtf8(), dir.filePath(QStringLiteral("dok.xml")));
            const QByteArray saved = doc.toUtf8Bytes();
            EXPECT_FALSE(saved.contains("SEKRET")) << saved.toStdString();
            EXPECT_FALSE(saved.contains("root:")) << saved.toStdString();
            // The <a> element holds only the unexpanded reference, so its text is empty.
            EXPECT_EQ(nodeText(doc.documentElement().firstChild()), "");
        } catch (const Error& e) {
            ++refused;
            EXPECT_FALSE(e.message().contains(QLatin1String("SEKRET")));
        }
    }
    EXPECT_EQ(resolverCalls, 0);
    // Fewer than five refusals proves that at least one case loaded, so the check is not met just
    // by refusing everything.
    EXPECT_LT(refused, 5); // the plain external entity reference loads unexpanded
}

// An internal entity also stays an EntityReference node with no children, and saving writes the
// reference back unchanged.
TEST_F(HostileInput, InternalEntitiesStayReferences) {
    // Entities are never substituted: the element holds a reference, not the entity's text.
    const XmlDocument doc =
        XmlDocument::parseText(QStringLiteral("<!DOCTYPE r [<!ENTITY i \"wewn\">]><r><a>&i;</a></r>"));
    const XmlNode a = doc.documentElement().firstChild();
    EXPECT_EQ(a.firstChild().type(), XmlNode::Type::EntityReference);
    EXPECT_FALSE(a.firstChild().hasChildren());
    EXPECT_EQ(nodeText(a), "");
    EXPECT_TRUE(doc.toUtf8Bytes().contains("<a>&i;</a>"));
}

TEST_F(HostileInput, EntityBombIsRefused) {
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        bomb += " <!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&lol" + (i > 1 ? QByteArray::number(i - 1) : QByteArray()) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<lolz>&lol9;</lolz>\n";
    EXPECT_EQ(ParseError(bomb), QString::fromUtf8("Encje odwołują się do siebie w pętli albo rozwijają się do zbyt "
                                                  "długiego tekstu (wiersz 14, kolumna 13); szczegóły: Detected an "
                                                  "entity reference loop"));

    // An entity that refers to itself.
    EXPECT_TRUE(ParseError("<!DOCTYPE r [<!ENTITY a \"&a;\">]><r>&a;</r>").contains("entity"));
}

// A listening local server stands behind an external DTD, an external entity and a parameter
// entity. Parsing must still succeed, and the server must see no connection.
TEST_F(HostileInput, ParsingNeverTouchesTheNetwork) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString text = QStringLiteral("<!DOCTYPE r SYSTEM \"%1a.dtd\" [<!ENTITY e SYSTEM \"%1e.xml\">"
                                        "<!ENTITY % p SYSTEM \"%1p.dtd\"> %p;]><r>&e;</r>")
                             .arg(base);
    const XmlDocument doc = XmlDocument::parse(text.toUtf8());
    EXPECT_TRUE(doc.documentElement());

    // The loader itself refuses a network address outside a document parse too.
    xml::InstallSafeEntityLoader();
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlParserInputPtr input =
        xmlLoadExternalEntity((base + QStringLiteral("x.xsd")).toUtf8().constData(), nullptr, context);
    // With no resolver installed, the loader returns null for an http address even when called
    // directly. The input is freed only if the check failed, so nothing leaks.
    EXPECT_EQ(input, nullptr);
    if (input)
        xmlFreeInputStream(input);
    xmlFreeParserCtxt(context);

    // This waits up to 100 ms for any connection to the server; none may arrive.
    EXPECT_FALSE(server.waitForNewConnection(100));
}

// Outside a document parse, the loader passes each address to the resolver. A returned path is
// opened, and an empty string makes the load return null. Both addresses are recorded in the order
// they were asked.
TEST_F(HostileInput, AResolverMapsAnAddressToALocalFileOutsideDocumentParsing) {
    xml::InstallSafeEntityLoader();
    QStringList asked;
    xml::ScopedEntityResolver resolver([&](const QString& address) {
        asked << address;
        return address.endsWith(QLatin1String("/tajne.txt")) ? secret : QString();
    });
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlParserInputPtr input = xmlLoadExternalEntity("http://example.invalid/tajne.txt", nullptr, context);
    ASSERT_NE(input, nullptr);
    // The grow call makes sure nine bytes are buffered before they are read through cur.
    ASSERT_GE(xmlParserInputGrow(input, 9), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(input->cur), 9), "SEKRET-42");
    xmlFreeInputStream(input);
    EXPECT_EQ(xmlLoadExternalEntity("http://example.invalid/inne.xsd", nullptr, context), nullptr);
    xmlFreeParserCtxt(context);
    EXPECT_EQ(asked, QStringList({"http://example.invalid/tajne.txt", "http://example.invalid/inne.xsd"}));
}

} // namespace

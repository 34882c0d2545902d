/*
 * Checks the built-in JPK_WB template in three ways: its literal lines and indentation, the
 * element tree and default values it parses into, and its namespaces against the schema file
 * shipped with the tests. The last group fills the template through the same node-path setters the
 * writer uses, saves it, and runs the external xmllint tool on the file. That group is skipped
 * when xmllint cannot be found on the search path. Each TemplateAgainstSchema test gets its own
 * freshly parsed document, note list and temporary directory from the fixture, so Fill must run
 * before SaveAndValidate for the saved file to conform.
 */
#include "test_paths.h"
#include "xml/jpk_template.h"

#include "common/notes.h"
#include "xml/node_path.h"
#include "xml/xml_document.h"

#include "qt_printers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "money_support.h"
#include "xmllint.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// JPKWB_SCHEMA_DIR is supplied at build time; the schema file and catalog.xml are both looked up
// in this directory.
const QString kSchemaDir = QStringLiteral(JPKWB_SCHEMA_DIR);
const QString kSchemaFile = kSchemaDir + QStringLiteral("/Schemat_JPK_WB(1)_v1-0.xsd");

// Depth-first, pre-order names of node and of every following sibling: each element's name comes
// before its whole subtree, and that subtree comes before the next sibling. Comments and text
// nodes are skipped, but the walk still moves past them to their siblings.
QStringList ElementNames(XmlNode node) {
    QStringList names;
    for (; node; node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        names << node.name();
        names << ElementNames(node.firstChild());
    }
    return names;
}

TEST(JpkWbTemplate, HasItsFiftyFiveLines) {
    const QStringList lines = jpkWbTemplateLines();
    ASSERT_EQ(lines.size(), 55);
    // The lines are joined with CRLF and nothing is added after the last one, so the template has
    // no trailing line break.
    EXPECT_EQ(jpkWbTemplate(), lines.join(QStringLiteral("\r\n")));
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"Windows-1250\"?>");
    EXPECT_EQ(lines[1], "<!-- xml:31.12.2016 -->");
    EXPECT_EQ(lines[2], "<JPK");
    EXPECT_EQ(lines[54], "</JPK>");

    // The schema's address is read from the first line holding the attribute, up to the next quote.
    const QString marker = QStringLiteral("noNamespaceSchemaLocation=\"");
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(marker); });
    ASSERT_NE(line, lines.end());
    // Index 6 puts the attribute on its own line, after the line holding "<JPK" at index 2.
    EXPECT_EQ(line - lines.begin(), 6);
    EXPECT_TRUE(line->trimmed().startsWith(QStringLiteral("xsi:") + marker));
    // Start is the first character after the opening quote, and the length is the distance to the
    // next quote. For example, if the marker begins at 4, then with its 27 characters start is 31,
    // and a closing quote at 100 gives a length of 69.
    const qsizetype start = line->indexOf(marker) + marker.size();
    const QString address = line->mid(start, line->indexOf(u'"', start) - start);
    EXPECT_EQ(address, "http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd");

    // Two spaces per level of nesting.
    int level = 1;
    for (int i = 7; i < 54; ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QString body = lines[i].trimmed();
        if (body.startsWith(QLatin1String("</")))
            --level;
        EXPECT_EQ(lines[i], QString(2 * level, u' ') + body);
        // A line raises the level only if it opens an element that stays open: not a closing tag,
        // not self-closing, and not a start and end tag on one line such as "<DataOd>x</DataOd>".
        if (!body.startsWith(QLatin1String("</")) && !body.endsWith(QLatin1String("/>")) &&
            !body.contains(QLatin1String("</")))
            ++level;
    }
}

TEST(JpkWbTemplate, ParsesIntoTheElementsOfTheFileInOrder) {
    const XmlDocument doc = XmlDocument::parseText(jpkWbTemplate());
    const QStringList expected = {"JPK",
                                  "Naglowek",
                                  "KodFormularza",
                                  "WariantFormularza",
                                  "CelZlozenia",
                                  "DataWytworzeniaJPK",
                                  "DataOd",
                                  "DataDo",
                                  "DomyslnyKodWaluty",
                                  "KodUrzedu",
                                  "Podmiot1",
                                  "IdentyfikatorPodmiotu",
                                  "etd:NIP",
                                  "etd:PelnaNazwa",
                                  "etd:REGON",
                                  "AdresPodmiotu",
                                  "etd:KodKraju",
                                  "etd:Wojewodztwo",
                                  "etd:Powiat",
                                  "etd:Gmina",
                                  "etd:Ulica",
                                  "etd:NrDomu",
                                  "etd:NrLokalu",
                                  "etd:Miejscowosc",
                                  "etd:KodPocztowy",
                                  "etd:Poczta",
                                  "NumerRachunku",
                                  "Salda",
                                  "SaldoPoczatkowe",
                                  "SaldoKoncowe",
                                  "WyciagWiersz",
                                  "NumerWiersza",
                                  "DataOperacji",
                                  "NazwaPodmiotu",
                                  "OpisOperacji",
                                  "KwotaOperacji",
                                  "SaldoOperacji",
                                  "WyciagCtrl",
                                  "LiczbaWierszy",
                                  "SumaObciazen",
                                  "SumaUznan"};
    // The walk starts at the document's first child, a comment, which is skipped. It then reaches
    // JPK and all its descendants, so the list is the full document order of elements with their
    // prefixes as written.
    EXPECT_EQ(ElementNames(doc.documentNode().firstChild()), expected);
    // The node before the root element is the comment that follows the XML declaration.
    EXPECT_EQ(doc.documentNode().firstChild().name(), "#comment");

    const XmlNode root = doc.documentElement();
    NoteList notes;
    // With quiet set to false, any path that is not found adds a note; the final check that notes
    // is empty shows that every lookup here succeeded.
    EXPECT_EQ(textByPath(root, QStringLiteral("KodFormularza"), QString(), false, notes), "JPK_WB");
    EXPECT_EQ(
        nodeAttribute(findNodeByPath(root, QStringLiteral("KodFormularza"), true), QStringLiteral("wersjaSchemy")),
        "1-0");
    EXPECT_EQ(textByPath(root, QStringLiteral("WariantFormularza"), QString(), false, notes), "1");
    EXPECT_EQ(textByPath(root, QStringLiteral("CelZlozenia"), QString(), false, notes), "1");
    // "KodKraju" has no prefix, yet it finds etd:KodKraju, because a segment without ":" ignores
    // the prefix.
    EXPECT_EQ(textByPath(root, QStringLiteral("KodKraju"), QString(), false, notes), "PL");
    EXPECT_EQ(nodeAttribute(findNodeByPath(root, QStringLiteral("WyciagWiersz"), true), QStringLiteral("typ")), "G");
    EXPECT_TRUE(notes.notes.isEmpty());
}

TEST(JpkWbTemplate, UsesTheNamespacesOfThePublishedSchema) {
    const XmlDocument schema = XmlDocument::loadFile(kSchemaFile);
    // Both namespaces are read from the schema's own root element. The assertions that they are
    // not empty stop the comparisons below from passing on two empty strings.
    const QString target = nodeAttribute(schema.documentElement(), QStringLiteral("targetNamespace"));
    const QString etd = nodeAttribute(schema.documentElement(), QStringLiteral("xmlns:etd"));
    ASSERT_FALSE(target.isEmpty());
    ASSERT_FALSE(etd.isEmpty());

    const XmlDocument doc = XmlDocument::parseText(jpkWbTemplate());
    const XmlNode root = doc.documentElement();
    EXPECT_EQ(nodeAttribute(root, QStringLiteral("xmlns")), target);
    EXPECT_EQ(nodeAttribute(root, QStringLiteral("xmlns:etd")), etd);
    EXPECT_EQ(nodeAttribute(root, QStringLiteral("xmlns:xsi")), "http://www.w3.org/2001/XMLSchema-instance");
    // href reads the namespace URI that libxml2 bound to the element, not its prefix text. The
    // checks therefore show that the declarations really apply: unprefixed SumaUznan is in the
    // target namespace and etd:Poczta is in the etd one.
    auto href = [](XmlNode n) { return QString::fromUtf8(reinterpret_cast<const char*>(n.raw()->ns->href)); };
    EXPECT_EQ(href(findNodeByPath(root, QStringLiteral("SumaUznan"), true)), target);
    EXPECT_EQ(href(findNodeByPath(root, QStringLiteral("etd:Poczta"), true)), etd);

    // The schema's address is one the offline catalog knows.
    QFile catalog(kSchemaDir + QStringLiteral("/catalog.xml"));
    ASSERT_TRUE(catalog.open(QIODevice::ReadOnly));
    // The catalog is searched as raw bytes for a systemId attribute equal to the template's schema
    // location; the catalog is not parsed.
    EXPECT_TRUE(catalog.readAll().contains(
        "systemId=\"" + nodeAttribute(root, QStringLiteral("xsi:noNamespaceSchemaLocation")).toUtf8() + "\""));
}

// ---- against the official schema -----------------------------------------------------------------

class TemplateAgainstSchema : public testing::Test {
protected:
    // GTEST_SKIP in SetUp stops the test before its body, so on a machine without xmllint these
    // tests are reported as skipped, not failed.
    void SetUp() override {
        xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (xmllint.isEmpty())
            GTEST_SKIP() << "xmllint is not installed";
        ASSERT_TRUE(dir.isValid());
    }

    // Minimal valid values, set through the node-path functions the writer uses.
    void Fill() {
        const XmlNode root = doc.documentElement();
        const XmlNode naglowek = findNodeOrReport(root, QStringLiteral("Naglowek"), notes);
        setTextByPath(naglowek, QStringLiteral("DataWytworzeniaJPK"), QStringLiteral("2018-03-05T14:07:09"), notes);
        setDateByPath(naglowek, QStringLiteral("DataOd"), EncodeDate(2018, 1, 1), notes);
        setDateByPath(naglowek, QStringLiteral("DataDo"), EncodeDate(2018, 1, 31), notes);
        setTextByPath(naglowek, QStringLiteral("DomyslnyKodWaluty"), QStringLiteral("PLN"), notes);
        setTextByPath(naglowek, QStringLiteral("KodUrzedu"), QStringLiteral("1471"), notes);

        const XmlNode podmiot = findNodeOrReport(root, QStringLiteral("Podmiot1"), notes);
        const XmlNode id = findNodeOrReport(podmiot, QStringLiteral("IdentyfikatorPodmiotu"), notes);
        setTextByPath(id, QStringLiteral("NIP"), QStringLiteral("5261040828"), notes);
        // The name holds quotes, an ampersand and Polish letters, so the saved file must escape
        // and encode them for xmllint to accept it.
        setTextByPath(id, QStringLiteral("PelnaNazwa"), QString::fromUtf8("Przedsiębiorstwo \"Łąka\" & S-ka"), notes);
        // Setting empty text removes the element, so REGON is left out of the file rather than
        // written empty. Ulica and NrLokalu below are removed the same way.
        setTextByPath(id, QStringLiteral("REGON"), QString(), notes);
        const XmlNode adres = findNodeOrReport(podmiot, QStringLiteral("AdresPodmiotu"), notes);
        const std::pair<const char*, const char*> address[] = {{"KodKraju", "PL"},
                                                               {"Wojewodztwo", "mazowieckie"},
                                                               {"Powiat", "Warszawa"},
                                                               {"Gmina", "Warszawa"},
                                                               {"Ulica", ""},
                                                               {"NrDomu", "1"},
                                                               {"NrLokalu", ""},
                                                               {"Miejscowosc", "Warszawa"},
                                                               {"KodPocztowy", "00-001"},
                                                               {"Poczta", "Warszawa"}};
        // The names carry no "etd:" prefix; as unprefixed segments they match the etd: elements by
        // local name.
        for (const auto& [name, value] : address)
            setTextByPath(adres, QString::fromUtf8(name), QString::fromUtf8(value), notes);

        setTextByPath(root, QStringLiteral("NumerRachunku"), QStringLiteral("PL61109010140000071219812874"), notes);
        const XmlNode salda = findNodeOrReport(root, QStringLiteral("Salda"), notes);
        setAmountByPath(salda, QStringLiteral("SaldoPoczatkowe"), 1000.00_zl);
        setAmountByPath(salda, QStringLiteral("SaldoKoncowe"), 959.5_zl);

        const XmlNode row = findNodeOrReport(root, QStringLiteral("WyciagWiersz"), notes);
        // "^" keeps each lookup among the row's direct children.
        setTextByPath(row, QStringLiteral("^NumerWiersza"), QStringLiteral("1"), notes);
        setDateByPath(row, QStringLiteral("^DataOperacji"), EncodeDate(2018, 1, 5), notes);
        setTextByPath(row, QStringLiteral("^NazwaPodmiotu"), QStringLiteral("Kontrahent"), notes);
        // The angle brackets in the description must be escaped when the document is saved.
        setTextByPath(row, QStringLiteral("^OpisOperacji"), QString::fromUtf8("Opłata <za> fakturę"), notes);
        // The row's balance follows from the opening one: 1000.00 - 40.50 = 959.50, the same value
        // as SaldoKoncowe.
        setAmountByPath(row, QStringLiteral("^KwotaOperacji"), -40.5_zl);
        setAmountByPath(row, QStringLiteral("^SaldoOperacji"), 959.5_zl);

        const XmlNode ctrl = findNodeOrReport(root, QStringLiteral("WyciagCtrl"), notes);
        // The count of 1 matches the single row, SumaObciazen equals that row's one debit of
        // 40.50, and SumaUznan is zero, which is written as "0.00".
        setValueByPath(ctrl, QStringLiteral("LiczbaWierszy"), QStringLiteral("1"), false, notes);
        setAmountByPath(ctrl, QStringLiteral("SumaObciazen"), 40.5_zl);
        setAmountByPath(ctrl, QStringLiteral("SumaUznan"), Money());
    }

    // Each call writes JPK_WB.xml in the temporary directory, replacing any earlier file, and
    // returns xmllint's exit code and output.
    jpktest::LintResult SaveAndValidate() {
        const QString path = dir.filePath(QStringLiteral("JPK_WB.xml"));
        doc.saveToFile(path);
        return jpktest::Xmllint(path);
    }

    QString xmllint;
    QTemporaryDir dir;
    // Every test starts from a freshly parsed, unfilled template.
    XmlDocument doc = XmlDocument::parseText(jpkWbTemplate());
    NoteList notes;
};

TEST_F(TemplateAgainstSchema, FilledTemplateValidates) {
    Fill();
    EXPECT_TRUE(notes.notes.isEmpty()) << notes.texts().join(u'\n').toStdString();
    const jpktest::LintResult result = SaveAndValidate();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("validates"))) << result.output.toStdString();
}

TEST_F(TemplateAgainstSchema, FilledTemplateWithCopiedRowsValidates) {
    Fill();
    const XmlNode root = doc.documentElement();
    // "^WyciagWiersz" finds the filled row as a direct child of the root.
    const XmlNode row = findNodeByPath(root, QStringLiteral("^WyciagWiersz"), true);
    for (int i = 2; i <= 3; ++i) {
        // The copy is edited while it is still detached, and then moved into the tree.
        DetachedXmlNode copy = row.cloneDeep();
        setTextByPath(copy.node(), QStringLiteral("NumerWiersza"), QString::number(i), notes);
        setTextByPath(copy.node(), QStringLiteral("OpisOperacji"), QStringLiteral("Kolejna operacja"), notes);
        // Each copy is inserted just before WyciagCtrl, so the rows follow the first one in the
        // order 2, then 3.
        findNodeByPath(root, QStringLiteral("^WyciagCtrl"), true).insertBefore(std::move(copy));
    }
    // Only the row count is updated; the copies keep the first row's amounts and dates, and the
    // sums stay as Fill set them.
    setValueByPath(root, QStringLiteral("WyciagCtrl|LiczbaWierszy"), QStringLiteral("3"), false, notes);
    const jpktest::LintResult result = SaveAndValidate();
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
}

// The check above can fail: the bare template, with its empty elements, does not conform.
TEST_F(TemplateAgainstSchema, BareTemplateDoesNotValidate) {
    const jpktest::LintResult result = SaveAndValidate();
    // Without Fill, the empty elements make xmllint fail, which shows that the validation checks
    // the file rather than always passing.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.output.contains(QStringLiteral("fails to validate"))) << result.output.toStdString();
}

} // namespace

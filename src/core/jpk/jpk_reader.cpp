#include "jpk/jpk_reader.h"

#include "common/blanks.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "statement/statement_header.h"
#include "statement/statement_table.h"
#include "xml/document_reader.h"
#include "xml/libxml_support.h"
#include "xml/node_name.h"
#include "xml/node_path.h"
#include "xml/xml_document.h"

#include <QFile>

#include <cstring>
#include <deque>
#include <exception>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

namespace jpkwb {

namespace {

QString ElementOf(HeaderItem item) {
    return QLatin1String(headerItemInfo(item).element);
}

[[noreturn]] void Stop(const QString& message) {
    throw JpkReadError(JpkReadError::Kind::Stopped, message);
}

// A balance: a missing, empty or unreadable value stops the load.
void ReadBalance(XmlNode salda, HeaderItem item, StatementHeader& header, NoteSink& notes) {
    const QString name = ElementOf(item);
    const std::optional<Money> amount = amountByPath(salda, name, notes);
    if (!amount)
        Stop(FormatMessage(QStringLiteral("'%s' nie jest poprawną liczbą zmiennoprzecinkową"),
                           {TrimBlanksText(optionalTextByPath(salda, name))}));
    header.setAmount(item, *amount);
}

// The header, subject, account and balances.
void ReadHeader(XmlNode root, StatementHeader& header, NoteSink& notes) {
    if (const XmlNode naglowek = findNodeOrReport(root, QStringLiteral("Naglowek"), notes)) {
        const XmlNode kod = findNodeOrReport(naglowek, QStringLiteral("KodFormularza"), notes);
        const QString expected = QStringLiteral("JPK_WB (1)");
        if (kod && nodeAttribute(kod, QStringLiteral("kodSystemowy")) != expected)
            throw JpkReadError(
                JpkReadError::Kind::NotJpk,
                FormatMessage(QStringLiteral("Plik XML nie zawiera odpowiedniego atrybutu KodSystemowy=\"%s\""),
                              {expected}));
        header.setText(HeaderItem::CreatedAt,
                       textByPath(naglowek, ElementOf(HeaderItem::CreatedAt), QString(), false, notes));
        for (HeaderItem item : {HeaderItem::PeriodFrom, HeaderItem::PeriodTo})
            header.setDate(item, dateByPath(naglowek, ElementOf(item)));
        header.setCorrection(textByPath(naglowek, ElementOf(HeaderItem::Correction), QString(), false, notes) == u"2");
        for (HeaderItem item : {HeaderItem::Currency, HeaderItem::TaxOffice})
            header.setText(item, textByPath(naglowek, ElementOf(item), QString(), false, notes));
    }

    const XmlNode podmiot = findNodeOrReport(root, QStringLiteral("Podmiot1"), notes);
    if (podmiot) {
        if (const XmlNode id = findNodeOrReport(podmiot, QStringLiteral("IdentyfikatorPodmiotu"), notes)) {
            header.setText(HeaderItem::Nip, textByPath(id, ElementOf(HeaderItem::Nip), QString(), false, notes));
            header.setText(HeaderItem::Regon, optionalTextByPath(id, ElementOf(HeaderItem::Regon)));
            header.setText(HeaderItem::FullName,
                           textByPath(id, ElementOf(HeaderItem::FullName), QString(), false, notes));
        }
        if (const XmlNode adres = findNodeOrReport(podmiot, QStringLiteral("AdresPodmiotu"), notes)) {
            for (HeaderItem item :
                 {HeaderItem::CountryCode, HeaderItem::Voivodeship, HeaderItem::County, HeaderItem::Commune,
                  HeaderItem::Street, HeaderItem::HouseNumber, HeaderItem::FlatNumber, HeaderItem::City,
                  HeaderItem::PostalCode, HeaderItem::PostOffice})
                header.setText(item, optionalTextByPath(adres, ElementOf(item)));
        }
    }

    header.setText(HeaderItem::Account, textByPath(root, ElementOf(HeaderItem::Account), QString(), false, notes));

    // Searched from Podmiot1 so that it is found among Podmiot1's siblings.
    if (const XmlNode salda = findNodeOrReport(podmiot, QStringLiteral("Salda"), notes)) {
        ReadBalance(salda, HeaderItem::OpeningBalance, header, notes);
        ReadBalance(salda, HeaderItem::ClosingBalance, header, notes);
    }
}

bool SameQualifiedName(XmlNode a, XmlNode b) {
    const xmlNode* x = a.raw();
    const xmlNode* y = b.raw();
    if (x->type != y->type || !xmlStrEqual(x->name, y->name))
        return false;
    if (x->type != XML_ELEMENT_NODE)
        return true;
    const xmlChar* px = x->ns ? x->ns->prefix : nullptr;
    const xmlChar* py = y->ns ? y->ns->prefix : nullptr;
    return xmlStrEqual(px, py) != 0; // two null prefixes are equal
}

XmlNode NextRowOf(XmlNode row) {
    const XmlNode next = row.nextSibling();
    return next && SameQualifiedName(next, row) ? next : XmlNode();
}

// Hands every note on as a warning, and a loss with the file and the element's line, also in its
// text: a text longer than its column is cut.
class AtElement : public NoteSink {
public:
    AtElement(NoteSink& notes, const QString& path, qsizetype line) : m_notes(notes), m_path(path), m_line(line) {}
    void note(Kind, const QString& text) override { m_notes.warning(text); }
    void loss(const QString& text, const QString&, qsizetype) override {
        m_notes.loss(FormatMessage(QStringLiteral("Plik %s, wiersz %d: "), {m_path, QString::number(m_line)}) + text,
                     m_path, m_line);
    }

private:
    NoteSink& m_notes;
    QString m_path;
    qsizetype m_line;
};

// Stores the text of one row element into the row, by the column's type (nothing for an empty
// text). A text longer than its column is noted and cut; a row number that is no integer stops
// the load.
void SetFieldFromXmlText(StatementRow& row, int column, const QString& text, LongestSeen& longestSeen, NoteSink& notes,
                         qint64 rowNumber, XmlNode element, const QString& path) {
    if (text.isEmpty())
        return;
    switch (columnInfo(column).type) {
    case ColumnType::Text: {
        AtElement atElement(notes, path, xmlGetLineNo(element.raw()));
        offerColumnText(column, text, longestSeen, atElement);
        row.setText(column, text); // cut to the column's width
        break;
    }
    case ColumnType::Integer: {
        const std::optional<qint32> value = ReadDecimalInteger(text);
        if (!value)
            Stop(FormatMessage(QStringLiteral("'%s' nie jest poprawną liczbą całkowitą"), {text}));
        row.setInteger(column, *value);
        break;
    }
    case ColumnType::Amount: {
        // A text that is no number still stores 0, but not without a word.
        const std::optional<Money> amount = readPlainMoney(text);
        if (!amount)
            notes.loss(unreadableAmountMessage(rowNumber, element.name(), text), path, xmlGetLineNo(element.raw()));
        row.setAmount(column, amount.value_or(Money()));
        break;
    }
    case ColumnType::Date:
        // A text that is no "yyyy-mm-dd" date stores the date value 0 (1899-12-30).
        row.setDate(column, isoTextToDate(text));
        break;
    }
}

// The notes of a load, kept until the file has been read to its end: a file that turns out not to
// be well-formed, or not a JPK file, changes nothing and says nothing but why.
class HeldNotes : public NoteSink {
public:
    void note(Kind kind, const QString& text) override { m_notes.push_back({kind, text, false, {}, 0}); }
    void loss(const QString& text, const QString& file, qsizetype line) override {
        m_notes.push_back({Kind::Warning, text, true, file, line});
    }
    void passTo(NoteSink& sink) {
        while (!m_notes.empty()) {
            const Held& held = m_notes.front();
            if (held.loss)
                sink.loss(held.text, held.file, held.line);
            else
                sink.note(held.kind, held.text);
            m_notes.pop_front();
        }
    }
    void clear() { m_notes.clear(); }

private:
    struct Held {
        Kind kind;
        QString text;
        bool loss;
        QString file;
        qsizetype line;
    };
    std::deque<Held> m_notes;
};

// The rows read, apart from the staged rows until the load is known to go through.
struct ReadRows {
    QString path; // the file, as losses name it
    QList<StatementRow> rows;
    LongestSeen longestSeen;
    HeldNotes notes;
    std::optional<QString> stop; // the message of a row number that stopped the rows
    int count = 0;               // row elements begun

    void reset(const LongestSeen& seen) {
        rows.clear();
        longestSeen = seen;
        notes.clear();
        stop.reset();
        count = 0;
    }
};

// One row element into the rows read; after a stop the rows are only counted.
void ReadRow(XmlNode element, ReadRows& read) {
    ++read.count;
    if (read.stop)
        return;
    StatementRow row;
    try {
        for (XmlNode child = element.firstChild(); child; child = child.nextSibling()) {
            const int column = findColumn(nodeLocalName(child));
            if (column >= 0)
                SetFieldFromXmlText(row, column, TrimBlanksText(nodeText(child)), read.longestSeen, read.notes,
                                    read.count, child, read.path);
        }
    } catch (const JpkReadError& e) {
        read.stop = e.message(); // the row that stopped the load is dropped; the rows before stay
        return;
    }
    read.rows.append(row);
}

// Whether a name is one that reading the header looks for: a row whose subtree holds such a name
// must stay in the tree, since a search for a missing header element would find it there.
bool IsHeaderName(XmlNode node) {
    static const char16_t* const kNames[] = {
        u"Naglowek",
        u"KodFormularza",
        u"DataWytworzeniaJPK",
        u"DataOd",
        u"DataDo",
        u"CelZlozenia",
        u"DomyslnyKodWaluty",
        u"KodUrzedu",
        u"Podmiot1",
        u"IdentyfikatorPodmiotu",
        u"NIP",
        u"REGON",
        u"PelnaNazwa",
        u"AdresPodmiotu",
        u"KodKraju",
        u"Wojewodztwo",
        u"Powiat",
        u"Gmina",
        u"Ulica",
        u"NrDomu",
        u"NrLokalu",
        u"Miejscowosc",
        u"KodPocztowy",
        u"Poczta",
        u"NumerRachunku",
        u"Salda",
        u"SaldoPoczatkowe",
        u"SaldoKoncowe",
    };
    for (const char16_t* name : kNames)
        if (node.nameMatches(QStringView(name)))
            return true;
    return false;
}

// Answers IsHeaderName once per name: the parser interns the names of elements, so that the rows
// of a file ask about the same few pointers.
class HeaderNameCache {
public:
    bool isHeaderName(XmlNode node) {
        const xmlNode* raw = node.raw();
        if (raw->type == XML_TEXT_NODE || raw->type == XML_CDATA_SECTION_NODE || raw->type == XML_COMMENT_NODE)
            return false;
        const Key key{raw->name, raw->type == XML_ELEMENT_NODE && raw->ns ? raw->ns->prefix : nullptr, raw->type};
        if (const auto it = m_known.find(key); it != m_known.end())
            return it->second;
        if (m_known.size() > 4096) // names that were not interned: keep the cache small
            m_known.clear();
        const bool header = IsHeaderName(node);
        m_known.emplace(key, header);
        return header;
    }

    bool subtreeHolds(XmlNode node) {
        for (XmlNode child = node.firstChild(); child; child = child.nextSibling())
            if (isHeaderName(child) || subtreeHolds(child))
                return true;
        return false;
    }

private:
    struct Key {
        const xmlChar* name;
        const xmlChar* prefix;
        int type;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.name) * 31 + std::hash<const void*>()(k.prefix) + k.type;
        }
    };
    std::unordered_map<Key, bool, KeyHash> m_known;
};

void FreeChildren(xmlNodePtr node) {
    xmlNodePtr child = node->children;
    while (child) {
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
    }
}

bool NameIs(const xmlChar* prefix, const xmlChar* localName, QStringView segment) {
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(localName));
    if (prefix)
        name = QString::fromUtf8(reinterpret_cast<const char*>(prefix)) + u':' + name;
    return nodeNameMatches(name, segment);
}

// The streaming load. libxml2's own handlers build the tree, as a whole parse would build it;
// these handlers stand in front of them. Everything before the first row element (a child of the
// root named WyciagWiersz) is kept as a tree; each row of the run that follows it is read into the
// rows as soon as it ends, and its children are dropped, with the row elements between the first
// and the last one of the run, so that the tree keeps only the header whatever the number of rows.
struct LoadState {
    xmlParserCtxtPtr parser = nullptr;
    ReadRows* read = nullptr;
    bool rootSeen = false;
    bool notJpk = false; // the root is no JPK element: nothing more is built

    enum class Run { Before, In, After } run = Run::Before;
    const xmlChar* rowPrefix = nullptr; // the first row's name, interned by the parser
    const xmlChar* rowName = nullptr;
    xmlNodePtr firstRow = nullptr;
    xmlNodePtr lastRow = nullptr; // the last row of the run so far
    bool lastRowEmptied = false;
    xmlNodePtr openRow = nullptr; // the row element being read
    bool failed = false;          // memory ran out in a handler
    HeaderNameCache headerNames;
};

LoadState& StateOf(void* context) {
    return *static_cast<LoadState*>(context);
}

void Fail(LoadState& state) {
    state.failed = true;
    xmlStopParser(state.parser);
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
    LoadState& state = StateOf(context);
    if (!state.rootSeen) {
        state.rootSeen = true;
        state.notJpk = !NameIs(prefix, localName, u"JPK");
    }
    if (state.notJpk)
        return;
    bool row = false;
    xmlParserCtxtPtr parser = state.parser;
    if (parser->nodeNr == 1 && parser->node) { // a child of the root
        if (state.run == LoadState::Run::Before && NameIs(prefix, localName, u"WyciagWiersz")) {
            state.run = LoadState::Run::In;
            state.rowPrefix = prefix;
            state.rowName = localName;
            row = true;
        } else if (state.run == LoadState::Run::In) {
            // The run goes on while the next sibling of a row is an element of the same name.
            row = parser->node->last == state.lastRow && xmlStrEqual(prefix, state.rowPrefix) &&
                  xmlStrEqual(localName, state.rowName);
            if (!row)
                state.run = LoadState::Run::After;
        }
    }
    xmlSAX2StartElementNs(parser, localName, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                          attributes);
    if (row)
        state.openRow = parser->node;
}

void OnEndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    LoadState& state = StateOf(context);
    if (state.notJpk)
        return;
    xmlNodePtr element = state.parser->node;
    xmlSAX2EndElementNs(state.parser, localName, prefix, uri);
    if (!element || element != state.openRow)
        return;
    state.openRow = nullptr;
    try {
        ReadRow(XmlNode(element), *state.read);
    } catch (const std::exception&) {
        Fail(state);
        return;
    }
    if (!state.firstRow)
        state.firstRow = element;
    // A row whose subtree holds a name that the header is looked up by stays whole.
    const bool empty = !state.headerNames.subtreeHolds(XmlNode(element));
    if (empty)
        FreeChildren(element);
    if (state.lastRow && state.lastRow != state.firstRow && state.lastRowEmptied && state.lastRow->next == element) {
        xmlUnlinkNode(state.lastRow);
        xmlFreeNode(state.lastRow);
    }
    state.lastRow = element;
    state.lastRowEmptied = empty;
}

void OnCharacters(void* context, const xmlChar* text, int length) {
    LoadState& state = StateOf(context);
    if (!state.notJpk)
        xmlSAX2Characters(state.parser, text, length);
}

// Blank text between elements is dropped from the tree, as a whole parse drops it.
void OnIgnorableWhitespace(void*, const xmlChar*, int) {}

void OnCData(void* context, const xmlChar* text, int length) {
    LoadState& state = StateOf(context);
    if (!state.notJpk)
        xmlSAX2CDataBlock(state.parser, text, length);
}

void OnComment(void* context, const xmlChar* text) {
    LoadState& state = StateOf(context);
    if (!state.notJpk)
        xmlSAX2Comment(state.parser, text);
}

void OnProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    LoadState& state = StateOf(context);
    if (!state.notJpk)
        xmlSAX2ProcessingInstruction(state.parser, target, data);
}

} // namespace

int readJpkFile(const QString& path, bool appendRows, StatementHeader& header, StagedRows& rows, NoteSink& notes,
                ProgressSink& progress) {
    ProgressMeter(progress, 0).checkCancel();
    QFile file(path);
    try {
        detail::OpenForReading(file);
    } catch (const Error& e) {
        throw JpkReadError(JpkReadError::Kind::Unreadable, e.message());
    }
    ProgressMeter meter(progress, file.size());

    xmlSAXHandler handlers{};
    handlers.initialized = XML_SAX2_MAGIC;
    handlers.startElementNs = &OnStartElement;
    handlers.endElementNs = &OnEndElement;
    handlers.characters = &OnCharacters;
    handlers.ignorableWhitespace = &OnIgnorableWhitespace;
    handlers.cdataBlock = &OnCData;
    handlers.comment = &OnComment;
    handlers.processingInstruction = &OnProcessingInstruction;
    ReadRows read;
    read.longestSeen = rows.longestSeen;
    read.path = path;
    LoadState state;
    state.read = &read;
    std::optional<xml::DocumentReader> reader;
    try {
        reader.emplace(file, handlers, &state, xml::kDocumentParseOptions, &meter);
    } catch (const Error& e) {
        throw JpkReadError(JpkReadError::Kind::Unreadable, e.message());
    }
    xmlParserCtxtPtr parser = reader->parser();
    state.parser = parser;
    reader->read();
    if (state.failed)
        throw std::bad_alloc();
    if (const std::optional<xml::ReadFailure>& failure = reader->failure())
        throw JpkReadError(JpkReadError::Kind::Unreadable, failure->reason);
    if (!parser->myDoc)
        throw JpkReadError(JpkReadError::Kind::Unreadable, QStringLiteral("Dokument XML nie jest poprawnie zbudowany"));
    meter.finish();
    const XmlNode root(xmlDocGetRootElement(parser->myDoc));
    if (!root || state.notJpk || !root.nameMatches(u"JPK"))
        throw JpkReadError(JpkReadError::Kind::NotJpk, QStringLiteral("Plik XML nie zawiera bloku <JPK>"));

    // The header is read from the tree, which holds everything but the rows that were read.
    HeldNotes headerNotes;
    try {
        ReadHeader(root, header, headerNotes);
    } catch (const JpkReadError& e) {
        if (e.kind() == JpkReadError::Kind::Stopped)
            headerNotes.passTo(notes); // the rows are not touched
        throw;
    }

    // The first row as a search of the whole tree finds it: when that is not the row the stream
    // took for the first (rows that are no children of the root, a processing instruction of that
    // name), the rows are read from the tree, which then holds them.
    const XmlNode first = findNodeByPath(root, QStringLiteral("WyciagWiersz"), true);
    if (first.raw() != state.firstRow) {
        read.reset(rows.longestSeen);
        for (XmlNode element = first; element; element = NextRowOf(element))
            ReadRow(element, read);
    }

    headerNotes.passTo(notes);
    read.notes.passTo(notes);
    rows.touched = true;
    if (!appendRows) {
        rows.replace = true;
        rows.rows.clear();
    }
    // Taken over whole when there is nothing before them: appending would copy a million rows
    // into a second list.
    if (rows.rows.isEmpty())
        rows.rows = std::move(read.rows);
    else
        rows.rows.append(std::move(read.rows));
    rows.longestSeen = read.longestSeen;
    if (read.stop)
        Stop(*read.stop);
    return read.count;
}

QString unreadableAmountMessage(qint64 rowNumber, const QString& elementName, const QString& text) {
    return FormatMessage(QStringLiteral("Wiersz %d wyciągu: tekst '%s' elementu <%s> nie jest kwotą, wczytano 0"),
                         {QString::number(rowNumber), text, elementName});
}

Money xmlTextToAmount(const QString& text) {
    return readPlainMoney(text).value_or(Money());
}

} // namespace jpkwb

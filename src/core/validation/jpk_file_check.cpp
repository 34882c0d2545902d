// checkJpkFile: one streaming pass over a JPK_WB file. libxml2's SAX parser feeds both the schema
// validation (plugged in front of our handlers) and the content rules; no tree is built. Our
// handlers run before the validation's for the same event, so an error that the validation raises
// belongs to the element our handlers have just seen: errors inside a row are held until the row
// ends and then named by its NumerWiersza.
#include "validation/content_checks.h"

#include "common/error.h"
#include "common/progress.h"
#include "validation/content_rules.h"
#include "validation/jpk_file_scan.h"
#include "validation/schema_compile.h"
#include "validation/schema_resolver.h"
#include "xml/document_reader.h"
#include "xml/libxml_support.h"
#include "xml/xml_document.h"

#include <QFile>

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace jpkwb {

using detail::CheckedControls;
using detail::CheckedHeader;
using detail::CheckedRow;
using detail::ContentRules;
using detail::Located;
using detail::parserLine;
using detail::SchemaValidation;

namespace {

// The namespace that the root element must carry. startElement compares the root's namespace URI
// with it as text, so a JPK root in any other namespace still gets the foreign-root finding.
constexpr char kJpkNamespace[] = "http://jpk.mf.gov.pl/wzor/2016/03/09/03092/";

// The files of the schema set: the main schema and what it imports.
constexpr const char* kSchemaSetFiles[] = {
    kJpkWbSchemaFileName,
    "StrukturyDanych_v4-0E.xsd",
    "ElementarneTypyDanych_v4-0E.xsd",
    "KodyUrzedowSkarbowych_v4-0E.xsd",
    "KodyKrajow_v4-1E.xsd",
    "KodyCechKrajow_v3-0E.xsd",
};

// Longer texts are cut: no value that the rules read is that long in a file that conforms.
constexpr size_t kMaxText = 4096;
// Schema errors kept for one row until it ends.
constexpr size_t kMaxRowErrors = 32;

// The bundled set, compiled from the main schema's published address as the validator compiles it,
// so that a run that validates and checks shares one compiled set.
std::shared_ptr<xmlSchema> BundledSchema(SchemaLoadScope& scope) {
    // Each file of the set is looked up before anything is compiled. The first one that
    // findSchemaFile cannot find stops the check with an Error that names it.
    for (const char* name : kSchemaSetFiles)
        if (findSchemaFile(QString::fromLatin1(name)).isEmpty())
            throw Error(QStringLiteral("Brak pliku schemy %1 obok programu; kontrola zgodności nie może sprawdzić "
                                       "budowy pliku")
                            .arg(QLatin1String(name)));
    // The compiled set is asked for by the main schema's published address through sharedSchema,
    // which may return a set already kept. The scope decides which folders the imports may be
    // loaded from.
    return detail::sharedSchema(QString::fromLatin1(jpkWbSchemaSet().mainSchemaAddress), scope);
}

// Which leaf value is being collected. None means text is not gathered for the header, row or
// control values.
enum class Field {
    None,
    DataWytworzeniaJPK,
    DataOd,
    DataDo,
    Nip,
    Regon,
    NumerRachunku,
    SaldoPoczatkowe,
    SaldoKoncowe,
    NumerWiersza,
    DataOperacji,
    NazwaPodmiotu,
    OpisOperacji,
    KwotaOperacji,
    SaldoOperacji,
    LiczbaWierszy,
    SumaObciazen,
    SumaUznan,
};

// Element names as the parser's dictionary holds them: a name is recognised by its address.
struct Names {
    // Pointers into the parser's dictionary. Each one is compared with the local name that a
    // callback receives by pointer equality, never by content.
    const xmlChar *jpk, *naglowek, *dataWytworzeniaJPK, *dataOd, *dataDo, *podmiot1, *identyfikatorPodmiotu, *nip,
        *regon, *numerRachunku, *salda, *saldoPoczatkowe, *saldoKoncowe, *wyciagWiersz, *numerWiersza, *dataOperacji,
        *nazwaPodmiotu, *opisOperacji, *kwotaOperacji, *saldoOperacji, *wyciagCtrl, *liczbaWierszy, *sumaObciazen,
        *sumaUznan;

    // Built only after the parser exists, because the looked-up pointers belong to this parser's
    // dictionary and would not equal names from any other dictionary.
    explicit Names(xmlDictPtr dict) {
        const auto in = [dict](const char* name) { return xmlDictLookup(dict, BAD_CAST name, -1); };
        jpk = in("JPK");
        naglowek = in("Naglowek");
        dataWytworzeniaJPK = in("DataWytworzeniaJPK");
        dataOd = in("DataOd");
        dataDo = in("DataDo");
        podmiot1 = in("Podmiot1");
        identyfikatorPodmiotu = in("IdentyfikatorPodmiotu");
        nip = in("NIP");
        regon = in("REGON");
        numerRachunku = in("NumerRachunku");
        salda = in("Salda");
        saldoPoczatkowe = in("SaldoPoczatkowe");
        saldoKoncowe = in("SaldoKoncowe");
        wyciagWiersz = in("WyciagWiersz");
        numerWiersza = in("NumerWiersza");
        dataOperacji = in("DataOperacji");
        nazwaPodmiotu = in("NazwaPodmiotu");
        opisOperacji = in("OpisOperacji");
        kwotaOperacji = in("KwotaOperacji");
        saldoOperacji = in("SaldoOperacji");
        wyciagCtrl = in("WyciagCtrl");
        liczbaWierszy = in("LiczbaWierszy");
        sumaObciazen = in("SumaObciazen");
        sumaUznan = in("SumaUznan");
    }
};

// Accepts only text with no decimal point whose value, as readCents reads it, is a whole number of
// hundreds. Text that reads as 1200 hundredths gives 12, while "12.00" is refused for its point.
std::optional<qint64> ReadWholeNumber(const std::string& text) {
    const std::optional<qint64> cents = detail::readCents(text.data(), static_cast<qsizetype>(text.size()));
    if (!cents || *cents % 100 != 0 || text.find('.') != std::string::npos)
        return std::nullopt;
    return *cents / 100;
}

// The state of one pass. Every libxml2 callback finds it through the context pointer that run
// hands to the reader, and all the handlers and the error callback update the same members as
// events arrive.
class FileScan {
public:
    // Without a schema the pass only reads: no validation, no content rules.
    FileScan(QFile& file, ProgressMeter& meter, const ContentCheckOptions& options, JpkFileVisitor* visitor = nullptr)
        : m_file(file), m_meter(meter), m_rules(ContentRules::Source::File, true, options.maxFindingsPerRule),
          m_visitor(visitor) {}

    // Meant to be called once per FileScan: the members it fills are not reset.
    ContentCheckResult run(xmlSchemaPtr schema, SchemaLoadScope* scope);

private:
    // The first argument of every callback is the context that run gave the reader, which is this
    // FileScan, whatever the parameter is called.
    static FileScan& Of(void* self) { return *static_cast<FileScan*>(self); }
    // startElement must run first, because it decides whether the new element is a header leaf
    // candidate (m_leafOpen), and only such elements have their attributes kept.
    static void OnStart(void* parser, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int,
                        const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
        FileScan& scan = Of(parser);
        scan.startElement(localName, uri);
        if (scan.m_visitor && scan.m_leafOpen)
            scan.keepAttributes(localName, attributeCount, attributes);
    }
    static void OnEnd(void* parser, const xmlChar* localName, const xmlChar*, const xmlChar*) {
        Of(parser).endElement(localName);
    }
    // Text may arrive in several calls for one element, so it is appended. It is taken only when
    // it lies directly inside the open field or leaf (stack size equals its depth plus one), and
    // each buffer is capped at kMaxText: with 4090 bytes held and 10 arriving, 6 are kept.
    static void OnText(void* parser, const xmlChar* text, int length) {
        FileScan& scan = Of(parser);
        if (scan.m_field != Field::None && scan.m_stack.size() == scan.m_fieldDepth + 1 &&
            scan.m_text.size() < kMaxText)
            scan.m_text.append(reinterpret_cast<const char*>(text),
                               std::min(static_cast<size_t>(length), kMaxText - scan.m_text.size()));
        if (scan.m_leafOpen && scan.m_stack.size() == scan.m_leafDepth + 1 && scan.m_leafText.size() < kMaxText)
            scan.m_leafText.append(reinterpret_cast<const char*>(text),
                                   std::min(static_cast<size_t>(length), kMaxText - scan.m_leafText.size()));
    }
    // Registered as the validation context's structured error handler, so it receives the schema
    // validation's errors as they are raised.
    static void OnError(void* self, xmlErrorPtr error) { static_cast<FileScan*>(self)->libraryError(error); }

    // The parser's current line, or 0 when there is no parser or input yet.
    int line() const { return m_parser && m_parser->input ? m_parser->input->line : 0; }
    void startElement(const xmlChar* localName, const xmlChar* uri);
    void endElement(const xmlChar* localName);
    void startField(Field field);
    void endField();
    void libraryError(xmlErrorPtr error);
    void readFailure(const xml::ReadFailure& failure);
    void openRow();
    void finishPendingRow();
    void checkHeaderOnce();
    // The visitor's side: header leaves kept as they end, and every call made so that no exception
    // passes through libxml2.
    void keepAttributes(const xmlChar* localName, int count, const xmlChar** attributes);
    void endLeaf(const xmlChar* localName, size_t depth);
    template <typename F> void visit(F call);

    QFile& m_file;
    ProgressMeter& m_meter;
    ContentRules m_rules;
    xmlParserCtxtPtr m_parser = nullptr;
    std::unique_ptr<Names> m_names;

    // Index in this vector equals element depth: the root is at 0, and m_stack[1] is the element
    // below the root.
    std::vector<const xmlChar*> m_stack; // the open elements, the root first
    Field m_field = Field::None;         // the leaf being read
    // Index in m_stack of the field's own element, so its end tag can be told from a child's.
    size_t m_fieldDepth = 0;
    // Set when an element starts inside the field. Its value then reads as empty, though the field
    // is still recorded as met.
    bool m_fieldHasChildren = false;
    // Line where the field started. It is stored with the value so that findings point at the
    // element's start.
    int m_fieldLine = 0;
    std::string m_text;

    CheckedHeader m_header;
    // Set on the first row, on WyciagCtrl, at the root's end, or at the end of run, whichever
    // comes first. After it, header values no longer reach the header rules or the visitor.
    bool m_headerChecked = false;
    CheckedControls m_controls;
    CheckedRow m_row;
    bool m_inRow = false;
    bool m_rowPending = false; // the row has ended; errors of its end tag may still come
    // Schema and read errors of the current row with their lines. They are held until the row's
    // number is known; libraryError keeps at most kMaxRowErrors of them.
    std::vector<std::pair<Finding, int>> m_rowErrors;
    // Rows opened so far. It gives each row its position from 1 and becomes the result's row
    // count.
    qint64 m_rows = 0;

    // Set when the root is not JPK in the expected namespace. libraryError then drops the
    // validation's own root error.
    bool m_foreignRoot = false;
    // Needed, together with the absence of a read failure, for the pass to count as complete.
    bool m_rootEnded = false;
    // Line and element of the last facet error. They are used to drop the type error that follows
    // it for the same value.
    int m_lastFacetLine = -1;
    QString m_lastFacetItem;

    JpkFileVisitor* m_visitor = nullptr;
    bool m_checking = true; // the schema validation and the content rules run
    ScannedHeader m_scannedHeader;
    bool m_leafOpen = false; // an element of the header with no element inside it so far
    size_t m_leafDepth = 0;
    std::string m_leafText;
    // The first exception a visitor call threw. It is kept here because it must not unwind through
    // libxml2, and run rethrows it.
    std::exception_ptr m_visitorFailure;
};

// Once the visitor has thrown, no further visitor call is made. The parser is stopped, and the
// exception waits in m_visitorFailure until reading returns.
template <typename F> void FileScan::visit(F call) {
    if (!m_visitor || m_visitorFailure)
        return;
    try {
        call(*m_visitor);
    } catch (...) {
        m_visitorFailure = std::current_exception();
        xmlStopParser(m_parser);
    }
}

// Only KodFormularza's kodSystemowy and wersjaSchemy are kept. The value is not NUL-terminated, so
// its length is the distance between the end and start pointers.
void FileScan::keepAttributes(const xmlChar* localName, int count, const xmlChar** attributes) {
    if (xmlStrcmp(localName, BAD_CAST "KodFormularza") != 0)
        return;
    // Five pointers an attribute: local name, prefix, namespace, start and end of the value.
    for (int i = 0; i < count; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(attribute[0]));
        if (name != u"kodSystemowy" && name != u"wersjaSchemy")
            continue;
        const auto* value = reinterpret_cast<const char*>(attribute[3]);
        const auto length = static_cast<qsizetype>(attribute[4] - attribute[3]);
        m_scannedHeader.items.insert(name, QString::fromUtf8(value, length));
    }
}

// Any end tag clears the leaf flag. Text is stored only when the ending element is the one whose
// start set the flag, that is, when no element started inside it. A name already stored keeps its
// earlier text.
void FileScan::endLeaf(const xmlChar* localName, size_t depth) {
    if (!m_leafOpen)
        return;
    m_leafOpen = false;
    if (depth != m_leafDepth)
        return;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(localName));
    if (!m_scannedHeader.items.contains(name))
        m_scannedHeader.items.insert(
            name, QString::fromUtf8(m_leafText.data(), static_cast<qsizetype>(m_leafText.size())).trimmed());
}

// A pending row is finished first. By the time any new event arrives, the validation has raised
// every error for the row's end tag, and each such error must carry the row's label.
void FileScan::startElement(const xmlChar* localName, const xmlChar* uri) {
    finishPendingRow();
    const size_t depth = m_stack.size();
    const xmlChar* parent = depth ? m_stack.back() : nullptr;
    m_stack.push_back(localName);
    if (m_visitor) {
        // Every element of the header may be a leaf until an element starts inside it.
        m_leafOpen = depth >= 1 && !m_headerChecked;
        m_leafDepth = depth;
        m_leafText.clear();
        if (depth == 0)
            m_scannedHeader.rootName = QString::fromUtf8(reinterpret_cast<const char*>(localName));
    }
    // An element inside an open field only marks that field unreadable. The field is not switched
    // to the inner element, even if that element has a field's name.
    if (m_field != Field::None) {
        m_fieldHasChildren = true; // a leaf that holds elements has no value to read
        return;
    }
    const Names& n = *m_names;
    // The root is matched both by dictionary pointer and by namespace text. Either mismatch gives
    // one schema finding at the root's line.
    if (depth == 0) {
        const QLatin1String expected(kJpkNamespace);
        const QString ns = QString::fromUtf8(reinterpret_cast<const char*>(uri ? uri : BAD_CAST ""));
        if (localName != n.jpk || ns != expected) {
            m_foreignRoot = true;
            Finding finding;
            finding.rule = QString::fromLatin1(rule::kSchema);
            finding.item = QString::fromUtf8(reinterpret_cast<const char*>(localName));
            finding.line = line();
            finding.text = QStringLiteral("Linia %1: element główny %2 w przestrzeni nazw \"%3\" nie jest elementem "
                                          "JPK pliku JPK_WB(1) (przestrzeń nazw \"%4\")")
                               .arg(finding.line)
                               .arg(finding.item, ns, expected);
            m_rules.add(finding, finding.line);
        }
        return;
    }
    // The header rules run before the first row opens or the controls start, using whatever header
    // values were read up to then.
    if (depth == 1) {
        if (localName == n.wyciagWiersz) {
            checkHeaderOnce();
            openRow();
        } else if (localName == n.wyciagCtrl) {
            checkHeaderOnce();
        } else if (localName == n.numerRachunku) {
            startField(Field::NumerRachunku);
        }
        return;
    }
    if (depth == 2) {
        if (parent == n.naglowek) {
            if (localName == n.dataWytworzeniaJPK)
                startField(Field::DataWytworzeniaJPK);
            else if (localName == n.dataOd)
                startField(Field::DataOd);
            else if (localName == n.dataDo)
                startField(Field::DataDo);
        } else if (parent == n.salda) {
            if (localName == n.saldoPoczatkowe)
                startField(Field::SaldoPoczatkowe);
            else if (localName == n.saldoKoncowe)
                startField(Field::SaldoKoncowe);
        } else if (parent == n.wyciagWiersz && m_inRow) {
            if (localName == n.numerWiersza)
                startField(Field::NumerWiersza);
            else if (localName == n.dataOperacji)
                startField(Field::DataOperacji);
            else if (localName == n.nazwaPodmiotu)
                startField(Field::NazwaPodmiotu);
            else if (localName == n.opisOperacji)
                startField(Field::OpisOperacji);
            else if (localName == n.kwotaOperacji)
                startField(Field::KwotaOperacji);
            else if (localName == n.saldoOperacji)
                startField(Field::SaldoOperacji);
        } else if (parent == n.wyciagCtrl) {
            if (localName == n.liczbaWierszy)
                startField(Field::LiczbaWierszy);
            else if (localName == n.sumaObciazen)
                startField(Field::SumaObciazen);
            else if (localName == n.sumaUznan)
                startField(Field::SumaUznan);
        }
        return;
    }
    // NIP and REGON are taken only under Podmiot1/IdentyfikatorPodmiotu, checked through
    // m_stack[1]. Identifiers elsewhere in the tree are ignored.
    if (depth == 3 && parent == n.identyfikatorPodmiotu && m_stack[1] == n.podmiot1) {
        if (localName == n.nip)
            startField(Field::Nip);
        else if (localName == n.regon)
            startField(Field::Regon);
    }
}

// The row pending from an earlier end tag is finished first, for the same reason as in
// startElement.
void FileScan::endElement(const xmlChar* localName) {
    finishPendingRow();
    if (m_stack.empty())
        return;
    const size_t depth = m_stack.size() - 1;
    // The depth must match, so the end of a child inside the field does not close it. That child
    // only made the field unreadable.
    if (m_field != Field::None && depth == m_fieldDepth)
        endField();
    endLeaf(localName, depth);
    // The row is only marked pending here. The validation handles this same end tag after us, and
    // its errors must still join the row.
    if (depth == 1 && localName == m_names->wyciagWiersz && m_inRow) {
        m_inRow = false;
        m_rowPending = true;
    }
    // A file with no rows and no controls gets its header checked here. m_rootEnded later makes
    // the pass complete.
    if (depth == 0) {
        checkHeaderOnce();
        m_rootEnded = true;
    }
    m_stack.pop_back();
}

// Called right after the element was pushed, so its depth is the last index of m_stack.
void FileScan::startField(Field field) {
    m_field = field;
    m_fieldDepth = m_stack.size() - 1;
    m_fieldHasChildren = false;
    m_fieldLine = line();
    m_text.clear();
}

// Every branch records the value, marks the item as met and stores the field's start line. A field
// that held elements is met but has no value, so the rules can tell it apart from a missing one.
void FileScan::endField() {
    const Field field = m_field;
    m_field = Field::None;
    const char* text = m_text.data();
    const auto length = static_cast<qsizetype>(m_text.size());
    const bool readable = !m_fieldHasChildren;
    const auto day = [&](Located<qint64>& item) {
        item = {readable ? detail::readDay(text, length) : std::nullopt, true, m_fieldLine};
    };
    const auto cents = [&](Located<qint64>& item) {
        item = {readable ? detail::readCents(text, length) : std::nullopt, true, m_fieldLine};
    };
    const auto whole = [&](Located<qint64>& item) {
        item = {readable ? ReadWholeNumber(m_text) : std::nullopt, true, m_fieldLine};
    };
    const auto trimmed = [&](Located<QString>& item) {
        item = {readable ? std::optional<QString>(QString::fromUtf8(text, length).trimmed()) : std::nullopt, true,
                m_fieldLine};
    };
    const auto raw = [&](Located<std::string>& item) {
        item = {readable ? std::optional<std::string>(m_text) : std::nullopt, true, m_fieldLine};
    };
    switch (field) {
    case Field::None:
        break;
    case Field::DataWytworzeniaJPK:
        day(m_header.dataWytworzeniaJPK);
        break;
    case Field::DataOd:
        day(m_header.dataOd);
        break;
    case Field::DataDo:
        day(m_header.dataDo);
        break;
    case Field::Nip:
        trimmed(m_header.nip);
        break;
    case Field::Regon:
        trimmed(m_header.regon);
        break;
    case Field::NumerRachunku:
        trimmed(m_header.numerRachunku);
        break;
    case Field::SaldoPoczatkowe:
        cents(m_header.saldoPoczatkowe);
        break;
    case Field::SaldoKoncowe:
        cents(m_header.saldoKoncowe);
        break;
    case Field::NumerWiersza:
        whole(m_row.numerWiersza);
        break;
    case Field::DataOperacji:
        day(m_row.dataOperacji);
        break;
    case Field::NazwaPodmiotu:
        raw(m_row.nazwaPodmiotu);
        break;
    case Field::OpisOperacji:
        raw(m_row.opisOperacji);
        break;
    case Field::KwotaOperacji:
        cents(m_row.kwotaOperacji);
        break;
    case Field::SaldoOperacji:
        cents(m_row.saldoOperacji);
        break;
    case Field::LiczbaWierszy:
        whole(m_controls.liczbaWierszy);
        break;
    case Field::SumaObciazen:
        cents(m_controls.sumaObciazen);
        break;
    case Field::SumaUznan:
        cents(m_controls.sumaUznan);
        break;
    }
}

// The row is reset and numbered from 1. Its order is the line where it starts, and errors left
// over from the previous row are dropped.
void FileScan::openRow() {
    m_row = CheckedRow();
    m_row.position = ++m_rows;
    m_row.order = line();
    m_inRow = true;
    m_rowErrors.clear();
}

// The held errors are added first, each prefixed with the row's label and its own line, and only
// then does checkRow run, so on one line schema errors precede the row's own findings. The
// visitor's texts are views into m_row, valid only during the call.
void FileScan::finishPendingRow() {
    if (!m_rowPending)
        return;
    m_rowPending = false;
    // The row's schema errors, named by the row now that its number is known; on one line they go
    // before the row's own findings.
    const QString label = m_rules.rowLabel(m_row);
    for (auto& [finding, errorLine] : m_rowErrors) {
        finding.text = QStringLiteral("%1, linia %2: %3").arg(label).arg(errorLine).arg(finding.text);
        m_rules.add(std::move(finding), errorLine);
    }
    m_rowErrors.clear();
    if (m_checking)
        m_rules.checkRow(m_row);
    visit([this](JpkFileVisitor& visitor) {
        // A missing or unreadable text is handed on as an empty view.
        const auto text = [](const Located<std::string>& item) {
            return item.value ? std::string_view(*item.value) : std::string_view();
        };
        ScannedRow row;
        row.position = m_row.position;
        row.number = m_row.numerWiersza.value;
        row.day = m_row.dataOperacji.value;
        row.name = text(m_row.nazwaPodmiotu);
        row.description = text(m_row.opisOperacji);
        row.amount = m_row.kwotaOperacji.value;
        row.balance = m_row.saldoOperacji.value;
        visitor.row(row);
    });
}

// Runs the header rules and feeds the visitor exactly once. Clearing m_leafOpen stops a leaf that
// is still open from being stored afterwards.
void FileScan::checkHeaderOnce() {
    if (m_headerChecked)
        return;
    m_headerChecked = true;
    m_leafOpen = false;
    if (m_checking)
        m_rules.checkHeader(m_header);
    visit([this](JpkFileVisitor& visitor) { visitor.header(m_scannedHeader); });
}

// The errors of the schema validation. Those of reading the document stop the reading and are told
// once it has ended (readFailure).
void FileScan::libraryError(xmlErrorPtr error) {
    // Warnings and lesser levels are ignored.
    if (!error || error->level < XML_ERR_ERROR)
        return;
    const bool schema = error->domain == XML_FROM_SCHEMASV;
    // The root that is not JPK_WB's has its own finding already.
    if (schema && m_foreignRoot && error->code == XML_SCHEMAV_CVC_ELT_1)
        return;
    const char* raw = error->message ? error->message : "";
    Finding finding;
    finding.rule = QString::fromLatin1(schema ? rule::kSchema : rule::kXmlSyntax);
    finding.line = error->line;
    if (schema) {
        // A facet error is recognised by the text "[facet '" in its message. Its item is the
        // element named in the message.
        const bool facet = std::strstr(raw, "[facet '") != nullptr;
        finding.item = detail::elementOfSchemaError(raw);
        // A value outside a facet is told twice (the facet, then the type); once is enough.
        if (!facet && finding.line == m_lastFacetLine && finding.item == m_lastFacetItem &&
            error->code == XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1)
            return;
        // Any non-facet error that is not skipped clears the memory, so only a type error that
        // immediately follows a facet error, on the same line and element, is dropped.
        m_lastFacetLine = facet ? finding.line : -1;
        m_lastFacetItem = facet ? finding.item : QString();
    }
    // Past the limit of listed findings an error is only counted: a file wrong in every one of a
    // million rows is not described a million times.
    if (m_rules.countIfFull(finding.rule))
        return;
    const QString message = QString::fromUtf8(raw).trimmed();
    finding.text = schema ? detail::schemaErrorText(message)
                          : QStringLiteral("błąd składni XML: ") + message;
    // When the message names no element, the innermost open element is used instead.
    if (finding.item.isEmpty() && !m_stack.empty())
        finding.item = QString::fromUtf8(reinterpret_cast<const char*>(m_stack.back()));
    // Errors raised inside a row, or on its end tag, wait in m_rowErrors. Beyond kMaxRowErrors for
    // one row, further ones are not kept.
    if (m_inRow || m_rowPending) {
        finding.row = static_cast<int>(m_row.position);
        if (m_rowErrors.size() < kMaxRowErrors)
            m_rowErrors.emplace_back(std::move(finding), error->line);
        return;
    }
    // Errors outside rows are added at once, prefixed with their line.
    finding.text = QStringLiteral("Linia %1: %2").arg(error->line).arg(finding.text);
    m_rules.add(std::move(finding), error->line);
}

// A document that cannot be read to its end, told as the validation and the loading tell it.
void FileScan::readFailure(const xml::ReadFailure& failure) {
    // Built the same way as a syntax error from libraryError. Held row errors here are not capped
    // at kMaxRowErrors.
    Finding finding;
    finding.rule = QString::fromLatin1(rule::kXmlSyntax);
    finding.line = failure.line;
    finding.text = QStringLiteral("nie można odczytać pliku XML: ") + failure.reason;
    if (!m_stack.empty())
        finding.item = QString::fromUtf8(reinterpret_cast<const char*>(m_stack.back()));
    if (m_rules.countIfFull(finding.rule))
        return;
    if (m_inRow || m_rowPending) {
        finding.row = static_cast<int>(m_row.position);
        m_rowErrors.emplace_back(std::move(finding), failure.line);
        return;
    }
    finding.text = QStringLiteral("Linia %1: %2").arg(failure.line).arg(finding.text);
    m_rules.add(std::move(finding), failure.line);
}

ContentCheckResult FileScan::run(xmlSchemaPtr schema, SchemaLoadScope* scope) {
    m_checking = schema != nullptr;
    // Zero-initialised with the SAX2 magic so that libxml2 calls the namespace-aware start and end
    // callbacks. Every other callback stays unset.
    xmlSAXHandler own{};
    own.initialized = XML_SAX2_MAGIC;
    own.startElementNs = &FileScan::OnStart;
    own.endElementNs = &FileScan::OnEnd;
    own.characters = &FileScan::OnText;
    // CDATA sections feed the same text buffers as ordinary characters.
    own.cdataBlock = &FileScan::OnText;
    // xmlSchemaSAXPlug replaces both the handlers and the context through these pointers. The
    // reader must therefore be given them after plugging, never &own and this directly.
    xmlSAXHandlerPtr handlers = &own;
    void* context = this;
    // The validation is plugged in front of our handlers: for each event ours run first.
    SchemaValidation validation(schema ? xmlSchemaNewValidCtxt(schema) : nullptr);
    xmlSchemaSAXPlugPtr plug = nullptr;
    if (schema) {
        if (!validation)
            throw Error(QStringLiteral("Brak pamięci na kontekst weryfikacji"));
        xmlSchemaSetValidStructuredErrors(validation.get(), &FileScan::OnError, this);
        plug = xmlSchemaSAXPlug(validation.get(), &handlers, &context);
        if (!plug)
            throw Error(QStringLiteral("Nie można włączyć weryfikacji schemą"));
    }
    // Unplugs on every way out, exceptions included. Being declared after validation, it is
    // destroyed first, so the plug is undone before the validation context is freed.
    struct Unplug {
        xmlSchemaSAXPlugPtr plug;
        ~Unplug() {
            if (plug)
                xmlSchemaSAXUnplug(plug);
        }
    } unplug{plug};

    // The reader owns the parser. m_parser only borrows it for line numbers and for stopping it.
    xml::DocumentReader reader(m_file, *handlers, context, xml::kReadOptions, &m_meter);
    m_parser = reader.parser();
    m_names = std::make_unique<Names>(m_parser->dict);
    m_stack.reserve(64);
    if (schema)
        xmlSchemaValidateSetLocator(validation.get(), &parserLine, m_parser);
    // The document phase stays set only while the document is read, and is reset on both the
    // normal and the exception path.
    if (scope)
        scope->setDocumentPhase(true);
    try {
        reader.read();
    } catch (...) {
        if (scope)
            scope->setDocumentPhase(false);
        throw;
    }
    if (scope)
        scope->setDocumentPhase(false);
    // A visitor's exception wins over any findings and leaves before the read failure is reported.
    if (m_visitorFailure)
        std::rethrow_exception(m_visitorFailure);
    const std::optional<xml::ReadFailure>& failure = reader.failure();
    if (failure)
        readFailure(*failure);

    // A row whose end tag was the last event is finished here. A row still open means the file
    // ended inside it.
    finishPendingRow();
    if (m_inRow) {
        // A row that the end of the file broke off: its values are not all there, so only its
        // errors are reported.
        const QString label = m_rules.rowLabel(m_row);
        for (auto& [finding, errorLine] : m_rowErrors) {
            finding.text = QStringLiteral("%1, linia %2: %3").arg(label).arg(errorLine).arg(finding.text);
            m_rules.add(std::move(finding), errorLine);
        }
        m_rowErrors.clear();
    }
    checkHeaderOnce();
    // Complete only when nothing failed while reading and the root's end tag was seen.
    const bool complete = !failure && m_rootEnded;
    if (m_checking)
        m_rules.finish(m_controls, complete);
    visit([this, complete](JpkFileVisitor& visitor) {
        visitor.finished({m_controls.liczbaWierszy.value, m_controls.sumaObciazen.value, m_controls.sumaUznan.value},
                         complete);
    });
    // Checked again because finished itself may have thrown.
    if (m_visitorFailure)
        std::rethrow_exception(m_visitorFailure);

    ContentCheckResult result;
    result.rows = m_rows;
    result.errorCount = m_rules.count(Finding::Error);
    result.warningCount = m_rules.count(Finding::Warning);
    result.findings = m_rules.takeFindings();
    // Reached only when the pass succeeded; every throw above leaves the meter unfinished.
    m_meter.finish();
    return result;
}

} // namespace

namespace {

// The file is opened before the schema is compiled. The shared_ptr keeps the compiled set alive
// for the whole scan, even if the store evicts or releases it meanwhile.
ContentCheckResult CheckFile(const QString& path, ProgressSink& progress, const ContentCheckOptions& options,
                             JpkFileVisitor* visitor) {
    QFile file(path);
    detail::OpenForReading(file);
    ProgressMeter meter(progress, file.size());
    installSchemaEntityLoader();
    SchemaLoadScope scope;
    // The bundled set imports only files beside it, in the schema folders.
    const SchemaFolders folders = defaultSchemaFolders();
    // Schema imports may come only from the program's folder and the configuration folder.
    scope.setAllowedFolders({folders.programDir, folders.configDir});
    const std::shared_ptr<xmlSchema> schema = BundledSchema(scope);
    FileScan scan(file, meter, options, visitor);
    return scan.run(schema.get(), &scope);
}

} // namespace

ContentCheckResult checkJpkFile(const QString& path, ProgressSink& progress, const ContentCheckOptions& options) {
    return CheckFile(path, progress, options, nullptr);
}

ContentCheckResult checkJpkFile(const QString& path, ProgressSink& progress, const ContentCheckOptions& options,
                                JpkFileVisitor& visitor) {
    return CheckFile(path, progress, options, &visitor);
}

// With no schema, run neither validates nor applies content rules, and default options are used.
// Only the visitor receives values.
void scanJpkFile(const QString& path, JpkFileVisitor& visitor, ProgressSink& progress) {
    QFile file(path);
    detail::OpenForReading(file);
    ProgressMeter meter(progress, file.size());
    // No schema is compiled: the document's own parse refuses every external load.
    xml::InstallSafeEntityLoader();
    xml::DocumentParseScope scope;
    FileScan scan(file, meter, {}, &visitor);
    scan.run(nullptr, nullptr);
}

} // namespace jpkwb

#include "jpk/jpk_writer.h"

#include "common/ascii_forms.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"
#include "xml/jpk_template.h"
#include "xml/node_path.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include <libxml/tree.h>

namespace jpkwb {

namespace {

QString ElementOf(HeaderItem item) {
    return QLatin1String(headerItemInfo(item).element);
}

void SetText(XmlNode parent, const StatementHeader& header, HeaderItem item, NoteSink& notes) {
    setTextByPath(parent, ElementOf(item), header.text(item), notes);
}

bool IsFileNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.' ||
           u == u'-';
}

// The file being written, through the atomic writer: beside the target until everything is in,
// then renamed into place; when it is not committed (a failure, a cancel) the old file stays as it
// was. A failed write is kept for commit(), so that the remaining rows are still formed and an
// error in one of them is told first.
class AsideFile {
public:
    explicit AsideFile(const QString& path) : m_file(path) {}

    void open() {
        m_file.open();
        m_buffer.reserve(kBufferSize + 4096);
    }
    QByteArray& buffer() { return m_buffer; }
    void flushIfFull() {
        if (m_buffer.size() >= kBufferSize)
            flushBuffer();
    }
    // Throws the saving error when a write failed or the file cannot be put in place.
    void commit() {
        flushBuffer();
        if (!m_failure.isEmpty())
            throw Error(m_failure);
        m_file.commit();
    }

private:
    static constexpr qsizetype kBufferSize = 1 << 20;
    void flushBuffer() {
        if (m_failure.isEmpty() && !m_buffer.isEmpty()) {
            try {
                m_file.writeChunk(m_buffer);
            } catch (const Error& e) {
                m_failure = e.message();
            }
        }
        m_buffer.resize(0); // keeps its capacity
    }

    AtomicFileWriter m_file;
    QByteArray m_buffer;
    QString m_failure;
};

// Text content as the XML library writes it: "&", "<", ">" and a carriage return escaped.
void AppendEscapedText(QByteArray& out, const QByteArray& utf8) {
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    const char* plain = p;
    for (; p < end; ++p) {
        const char* escape;
        switch (*p) {
        case '&':
            escape = "&amp;";
            break;
        case '<':
            escape = "&lt;";
            break;
        case '>':
            escape = "&gt;";
            break;
        case '\r':
            escape = "&#13;";
            break;
        default:
            continue;
        }
        out.append(plain, p - plain);
        out.append(escape);
        plain = p + 1;
    }
    out.append(plain, end - plain);
}

// An attribute value as the XML library writes it.
void AppendEscapedAttribute(QByteArray& out, const QByteArray& utf8) {
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '\n':
            out.append("&#10;");
            break;
        case '\r':
            out.append("&#13;");
            break;
        case '\t':
            out.append("&#9;");
            break;
        default:
            out.append(c);
        }
    }
}

QByteArray Utf8Of(const xmlChar* text) {
    return QByteArray(reinterpret_cast<const char*>(text));
}

QByteArray QualifiedNameOf(const xmlNode* node) {
    QByteArray name;
    if (node->ns && node->ns->prefix)
        name = Utf8Of(node->ns->prefix) + ':';
    return name + Utf8Of(node->name);
}

// The start tag of an element as the XML library writes it: its namespace declarations, then its
// attributes, in their order.
QByteArray StartTagOf(const xmlNode* element) {
    QByteArray tag = '<' + QualifiedNameOf(element);
    for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) {
        tag += ns->prefix ? " xmlns:" + Utf8Of(ns->prefix) + "=\"" : QByteArray(" xmlns=\"");
        AppendEscapedAttribute(tag, Utf8Of(ns->href));
        tag += '"';
    }
    for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
        tag += ' ';
        if (attr->ns && attr->ns->prefix)
            tag += Utf8Of(attr->ns->prefix) + ':';
        tag += Utf8Of(attr->name) + "=\"";
        xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
        if (value)
            AppendEscapedAttribute(tag, Utf8Of(value));
        xmlFree(value);
        tag += '"';
    }
    return tag + '>';
}

// The same check as a node's text gets: a character that XML cannot hold is an error that names
// the element.
void CheckXmlChars(const QString& text, const QByteArray& elementName) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            throw Error(QStringLiteral("Tekst węzła <%1> zawiera znak niedozwolony w XML (kod %2)")
                            .arg(QString::fromUtf8(elementName))
                            .arg(static_cast<int>(u)));
    }
}

// What a row element is written from: the pattern's start and end tag, and for each of its child
// elements the tags and the column whose text it takes (none for the first, the running number).
struct RowPattern {
    QByteArray indent;      // of the row element
    QByteArray childIndent; // of its children
    QByteArray startTag;
    QByteArray endTag;
    struct Child {
        QByteArray name;
        QByteArray startTag;
        QByteArray endTag;
        int column;
    };
    std::vector<Child> children;
    // The bytes of a row apart from its texts, amounts, dates and numbers, with every child there.
    qsizetype fixedBytes = 0;

    void countFixedBytes() {
        fixedBytes = 2 * (indent.size() + 1) + startTag.size() + endTag.size();
        for (const Child& child : children)
            fixedBytes += childIndent.size() + child.startTag.size() + child.endTag.size() + 1;
    }
};

// Taken from the template's row element where it stands, so that it declares no namespace that its
// place already declares.
RowPattern PatternOf(const xmlNode* row) {
    RowPattern pattern;
    pattern.startTag = StartTagOf(row);
    pattern.endTag = "</" + QualifiedNameOf(row) + '>';
    for (const xmlNode* child = row->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            throw Error(QStringLiteral("Wzorzec wiersza <%1> zawiera coś innego niż elementy")
                            .arg(QString::fromUtf8(QualifiedNameOf(row))));
        const QByteArray name = QualifiedNameOf(child);
        const bool first = pattern.children.empty();
        pattern.children.push_back({name, StartTagOf(child), "</" + name + '>',
                                    first ? -1 : findColumn(QString::fromUtf8(name))});
    }
    return pattern;
}

char* Put(char* out, const QByteArray& bytes) {
    std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
    return out + bytes.size();
}

char* Put(char* out, const char* text) {
    while (*text)
        *out++ = *text++;
    return out;
}

// The most bytes that a column's text becomes: one UTF-16 unit is at most three bytes of UTF-8
// (a pair makes four) or an escape of five ("&amp;", "&#13;").
constexpr qsizetype kMostBytesPerUnit = 5;

// A text cell as escaped UTF-8, encoded straight into the output. A unit that XML cannot hold ends
// the writing with the error that names the element (CheckXmlChars). A surrogate without its
// partner goes the way of the UTF-8 codec, so that it is written as before.
char* PutText(char* out, const QString& text, const QByteArray& elementName) {
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = s + text.size();
    char* const start = out;
    for (; s < end; ++s) {
        const char16_t u = *s;
        if (u < 0x80) {
            if (u >= 0x20) {
                switch (u) {
                case u'&':
                    out = Put(out, "&amp;");
                    break;
                case u'<':
                    out = Put(out, "&lt;");
                    break;
                case u'>':
                    out = Put(out, "&gt;");
                    break;
                default:
                    *out++ = static_cast<char>(u);
                }
            } else if (u == u'\t' || u == u'\n') {
                *out++ = static_cast<char>(u);
            } else if (u == u'\r') {
                out = Put(out, "&#13;");
            } else {
                CheckXmlChars(text, elementName); // throws
            }
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || (u > 0xDFFF && u < 0xFFFE)) {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u >= 0xFFFE) {
            CheckXmlChars(text, elementName); // throws
        } else if (u <= 0xDBFF && s + 1 < end && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[1]) - 0xDC00);
            ++s;
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            CheckXmlChars(text, elementName); // the rest of the text too
            QByteArray escaped;
            AppendEscapedText(escaped, text.toUtf8());
            return Put(start, escaped);
        }
    }
    return out;
}

// Writes one row element: the running number into the first child, the columns' values into the
// others, each formed straight into the output; a child whose text is empty is left out.
void WriteRow(QByteArray& out, const RowPattern& pattern, const StatementRow& row, qint64 number) {
    // Room for the whole row at once, then shrunk to what was written.
    QString texts[kStatementColumnCount];
    qsizetype most = pattern.fixedBytes;
    for (const RowPattern::Child& child : pattern.children) {
        if (child.column < 0 || row.isNull(child.column))
            most += 24; // a running number
        else if (columnInfo(child.column).type == ColumnType::Text)
            most += kMostBytesPerUnit * (texts[child.column] = row.text(child.column)).size();
        else
            most += kMoneyXmlMaxChars;
    }
    const qsizetype at = out.size();
    out.resize(at + most);
    char* p = out.data() + at;

    p = Put(p, pattern.indent);
    p = Put(p, pattern.startTag);
    *p++ = '\n';
    bool first = true;
    for (const RowPattern::Child& child : pattern.children) {
        char* const childStart = p;
        p = Put(p, pattern.childIndent);
        p = Put(p, child.startTag);
        char* const valueStart = p;
        if (first) {
            p = std::to_chars(p, p + 24, number).ptr;
        } else if (child.column >= 0 && !row.isNull(child.column)) {
            switch (columnInfo(child.column).type) {
            case ColumnType::Integer:
                p = std::to_chars(p, p + 24, row.integer(child.column)).ptr;
                break;
            case ColumnType::Date:
                p = DateToChars(row.number(child.column), p);
                break;
            case ColumnType::Amount:
                p = moneyXmlChars(row.amount(child.column), p);
                break;
            case ColumnType::Text:
                p = PutText(p, texts[child.column], child.name);
                break;
            }
        }
        first = false;
        if (p == valueStart) {
            p = childStart;
            continue;
        }
        p = Put(p, child.endTag);
        *p++ = '\n';
    }
    p = Put(p, pattern.indent);
    p = Put(p, pattern.endTag);
    *p++ = '\n';
    out.resize(p - out.constData());
}

// Fills the template's header, subject, account and balances. The template's row element is
// taken out and returned (the rows are written from it); a marker stands in its place. No node
// when one of the template's elements is missing (already noted).
struct FilledTemplate {
    RowPattern rowPattern;
    XmlNode control;
    XmlNode marker;
};

constexpr char kRowsMarker[] = "wiersze-wyciagu";

std::optional<FilledTemplate> FillHeader(const XmlNode root, const StatementHeader& header, NoteSink& notes) {
    const XmlNode naglowek = findNodeOrReport(root, QStringLiteral("Naglowek"), notes);
    if (!naglowek)
        return std::nullopt;
    SetText(naglowek, header, HeaderItem::CreatedAt, notes);
    for (HeaderItem item : {HeaderItem::PeriodFrom, HeaderItem::PeriodTo})
        setDateByPath(naglowek, ElementOf(item), header.date(item), notes);
    if (header.isCorrection())
        setValueByPath(naglowek, ElementOf(HeaderItem::Correction), QStringLiteral("2"), false, notes);
    for (HeaderItem item : {HeaderItem::Currency, HeaderItem::TaxOffice})
        SetText(naglowek, header, item, notes);

    const XmlNode podmiot = findNodeOrReport(root, QStringLiteral("Podmiot1"), notes);
    if (!podmiot)
        return std::nullopt;
    const XmlNode identyfikator = findNodeOrReport(podmiot, QStringLiteral("IdentyfikatorPodmiotu"), notes);
    if (!identyfikator)
        return std::nullopt;
    for (HeaderItem item : {HeaderItem::Nip, HeaderItem::FullName, HeaderItem::Regon})
        SetText(identyfikator, header, item, notes);
    const XmlNode adres = findNodeOrReport(podmiot, QStringLiteral("AdresPodmiotu"), notes);
    if (!adres)
        return std::nullopt;
    for (HeaderItem item : {HeaderItem::CountryCode, HeaderItem::Voivodeship, HeaderItem::County, HeaderItem::Commune,
                            HeaderItem::Street, HeaderItem::HouseNumber, HeaderItem::FlatNumber, HeaderItem::City,
                            HeaderItem::PostalCode, HeaderItem::PostOffice})
        SetText(adres, header, item, notes);
    SetText(root, header, HeaderItem::Account, notes);

    const XmlNode salda = findNodeOrReport(root, QStringLiteral("Salda"), notes);
    if (!salda)
        return std::nullopt;
    for (HeaderItem item : {HeaderItem::OpeningBalance, HeaderItem::ClosingBalance})
        setAmountByPath(salda, ElementOf(item), header.amount(item));

    const XmlNode templateRow = findNodeOrReport(root, QStringLiteral("WyciagWiersz"), notes);
    if (!templateRow)
        return std::nullopt;
    const XmlNode control = findNodeOrReport(root, QStringLiteral("WyciagCtrl"), notes);
    if (!control)
        return std::nullopt;

    // The rows take the template row's place, in table order: before the element that followed
    // the template row (WyciagCtrl), or last when nothing followed it.
    xmlNodePtr comment = xmlNewDocComment(root.raw()->doc, reinterpret_cast<const xmlChar*>(kRowsMarker));
    if (!comment)
        throw std::bad_alloc();
    const XmlNode marker(xmlAddPrevSibling(templateRow.raw(), comment));
    RowPattern pattern = PatternOf(templateRow.raw());
    templateRow.remove();
    return FilledTemplate{std::move(pattern), control, marker};
}

// The document's text before and after the marker's line, and the marker line's indentation.
struct SplitText {
    QByteArray before;
    QByteArray indent;
    QByteArray after;
};

SplitText SplitAtMarker(const QByteArray& text) {
    const QByteArray marker = QByteArray("<!--") + kRowsMarker + "-->";
    const qsizetype at = text.indexOf(marker);
    const qsizetype lineStart = text.lastIndexOf('\n', at) + 1;
    qsizetype lineEnd = at + marker.size();
    if (lineEnd < text.size() && text[lineEnd] == '\n')
        ++lineEnd;
    if (at < 0 || text.indexOf(marker, lineEnd) >= 0)
        throw Error(QStringLiteral("Nie można odnaleźć miejsca wierszy w dokumencie XML"));
    return {text.left(lineStart), text.mid(lineStart, at - lineStart), text.mid(lineEnd)};
}

QString MessageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// The header, subject and balances come from the template filled through the node paths; the
// rows and the control totals are written as a stream into the file being written aside, so that
// a statement of any length costs one row's memory. What is written is the text the whole tree
// would give when saved.
bool writeJpkFile(const QString& path, const StatementHeader& header, const QList<StatementRow>& rows,
                  NoteSink& notes, ProgressSink& progress) {
    XmlDocument xml;
    try {
        xml = XmlDocument::parseText(jpkWbTemplate());
    } catch (const std::exception& e) {
        throw JpkWriteError(JpkWriteError::Stage::Template, MessageOf(e));
    }
    const qsizetype n = rows.size();
    std::optional<FilledTemplate> filled;
    SplitText text;
    try {
        filled = FillHeader(xml.documentElement(), header, notes);
        if (!filled)
            return false;
        ProgressMeter meter(progress, n);
        if (n == 0) {
            filled->marker.remove();
            filled->control.remove();
        } else {
            text = SplitAtMarker(xml.toUtf8Bytes());
            filled->rowPattern.indent = text.indent;
            filled->rowPattern.childIndent = text.indent + "  ";
            filled->rowPattern.countFixedBytes();
        }
        if (n == 0) {
            try {
                xml.saveToFile(path);
            } catch (const std::exception& e) {
                throw JpkWriteError(JpkWriteError::Stage::Save, MessageOf(e));
            }
            return true;
        }

        AsideFile file(path);
        try {
            file.open();
        } catch (const std::exception& e) {
            throw JpkWriteError(JpkWriteError::Stage::Save, MessageOf(e));
        }
        file.buffer() += text.before;
        Money credits;
        Money debits;
        qint64 i = 0;
        for (const StatementRow& row : rows) {
            ++i;
            meter.advance(i);
            const Money amount = row.amount(kAmountColumn);
            if (amount.isNegative())
                debits -= amount;
            else
                credits += amount;
            // After a failed write the rows are still formed: an error in one of them is told
            // first, as it would be if the file were written at the end.
            WriteRow(file.buffer(), filled->rowPattern, row, i);
            file.flushIfFull();
        }
        meter.finish();

        // The totals are direct children of WyciagCtrl; looking only there keeps the search short.
        setValueByPath(filled->control, QStringLiteral("^LiczbaWierszy"), QString::number(i), false, notes);
        setAmountByPath(filled->control, QStringLiteral("^SumaObciazen"), debits);
        setAmountByPath(filled->control, QStringLiteral("^SumaUznan"), credits);
        try {
            file.buffer() += SplitAtMarker(xml.toUtf8Bytes()).after;
            file.commit();
        } catch (const std::exception& e) {
            throw JpkWriteError(JpkWriteError::Stage::Save, MessageOf(e));
        }
        return true;
    } catch (const Cancelled&) {
        throw;
    } catch (const JpkWriteError&) {
        throw;
    } catch (const std::exception& e) {
        throw JpkWriteError(JpkWriteError::Stage::Fill, MessageOf(e));
    }
}

QString creationTimeText(const QDateTime& localTime) {
    return localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString correctJpkFileName(const QString& text, QString* correction) {
    qsizetype separator = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':')
            separator = i;
    const QString directory = text.left(separator + 1);
    const QString typed = text.mid(separator + 1);

    const qsizetype dot = typed.lastIndexOf(u'.');
    const QString withExtension = (dot >= 0 ? typed.left(dot) : typed) + QStringLiteral(".xml");
    QString name = withExtension;
    if (name.size() < 5)
        name.prepend(QString(5 - name.size(), u'x'));
    if (name.size() > 55)
        name = name.right(55);
    for (QChar& c : name)
        if (!IsFileNameChar(c))
            c = u'_';
    if (correction) {
        correction->clear();
        if (name != withExtension)
            *correction = QStringLiteral("Skorygowano nazwę pliku na zgodną z XSD:\r\n"
                                         "<xs:pattern value=\"[a-zA-Z0-9_\\.\\-]{5,55}\"/>\r\n"
                                         "było:") +
                          typed + QStringLiteral("\r\njest:") + name;
    }
    return directory + name;
}

QString invalidPeriodDateMessage(const QString& typedText) {
    return FormatMessage(QStringLiteral("Wprowadzona data \"%s\" nie jest właściwą"), {typedText});
}

} // namespace jpkwb

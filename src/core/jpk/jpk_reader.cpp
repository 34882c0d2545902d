#include "jpk/jpk_reader.h"

#include "common/blanks.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "statement/statement_header.h"
#include "statement/statement_table.h"
#include "xml/node_path.h"

#include <exception>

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
    const std::optional<double> amount = amountByPath(salda, name, notes);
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

// Hands every note on as a warning: a load warns of a text longer than its column, where an
// import only informs of it.
class AsWarnings : public NoteSink {
public:
    explicit AsWarnings(NoteSink& notes) : m_notes(notes) {}
    void note(Kind, const QString& text) override { m_notes.warning(text); }

private:
    NoteSink& m_notes;
};

// Stores the text of one row element into the row, by the column's type (nothing for an empty
// text). A text longer than its column is noted and cut; a row number that is no integer stops
// the load.
void SetFieldFromXmlText(StatementRow& row, int column, const QString& text, LongestSeen& longestSeen,
                         NoteSink& notes, qint64 rowNumber, const QString& elementName) {
    if (text.isEmpty())
        return;
    switch (columnInfo(column).type) {
    case ColumnType::Text: {
        AsWarnings warnings(notes);
        offerColumnText(column, text, longestSeen, warnings);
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
        const std::optional<double> amount = ReadXmlNumber(text);
        if (!amount)
            notes.warning(unreadableAmountMessage(rowNumber, elementName, text));
        row.setAmount(column, amount.value_or(0.0));
        break;
    }
    case ColumnType::Date:
        // A text that is no "yyyy-mm-dd" date stores the date value 0 (1899-12-30).
        row.setDate(column, isoTextToDate(text));
        break;
    }
}

// The run of row elements that starts at `first`, appended to the staged rows. The count of row
// elements begun is kept in `count` also when a row number stops the load (the row that stopped it
// is dropped; the rows before it stay).
void ReadRows(XmlNode first, StagedRows& rows, int& count, NoteSink& notes, ProgressSink& progress) {
    qint64 total = 0;
    for (XmlNode row = first; row; row = NextRowOf(row))
        ++total;
    ProgressMeter meter(progress, total);
    for (XmlNode element = first; element; element = NextRowOf(element)) {
        ++count;
        meter.advance(count);
        StatementRow row;
        for (XmlNode child = element.firstChild(); child; child = child.nextSibling()) {
            const int column = findColumn(nodeLocalName(child));
            if (column >= 0)
                SetFieldFromXmlText(row, column, TrimBlanksText(nodeText(child)), rows.longestSeen, notes, count,
                                    child.name());
        }
        rows.rows.append(row);
    }
    meter.finish();
}

} // namespace

int readJpkFile(const QString& path, bool appendRows, StatementHeader& header, StagedRows& rows, NoteSink& notes,
                ProgressSink& progress) {
    ProgressMeter(progress, 0).checkCancel();
    XmlDocument xml;
    try {
        xml = XmlDocument::loadFile(path);
    } catch (const Error& e) {
        throw JpkReadError(JpkReadError::Kind::Unreadable, e.message());
    }
    ProgressMeter(progress, 0).checkCancel();
    const XmlNode root = xml.documentElement();
    if (!root.nameMatches(u"JPK"))
        throw JpkReadError(JpkReadError::Kind::NotJpk, QStringLiteral("Plik XML nie zawiera bloku <JPK>"));

    ReadHeader(root, header, notes);
    const XmlNode first = findNodeByPath(root, QStringLiteral("WyciagWiersz"), true);
    rows.touched = true;
    if (!appendRows) {
        rows.replace = true;
        rows.rows.clear();
    }
    int count = 0;
    ReadRows(first, rows, count, notes, progress);
    return count;
}

QString unreadableAmountMessage(qint64 rowNumber, const QString& elementName, const QString& text) {
    return FormatMessage(QStringLiteral("Wiersz %d wyciągu: tekst '%s' elementu <%s> nie jest kwotą, wczytano 0"),
                         {QString::number(rowNumber), text, elementName});
}

double xmlTextToAmount(const QString& text) {
    return ReadXmlNumber(text).value_or(0.0);
}

} // namespace jpkwb

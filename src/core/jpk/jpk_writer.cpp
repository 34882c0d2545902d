#include "jpk/jpk_writer.h"

#include "common/notes.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"
#include "xml/jpk_template.h"
#include "xml/node_path.h"

#include <exception>
#include <vector>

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

// Fills the template's header, subject, account and balances, then the rows and the control
// totals. False when one of the template's elements is missing (already noted).
bool FillDocument(const XmlNode root, const StatementHeader& header, const QList<StatementRow>& rows, NoteSink& notes,
                  ProgressSink& progress) {
    const XmlNode naglowek = findNodeOrReport(root, QStringLiteral("Naglowek"), notes);
    if (!naglowek)
        return false;
    SetText(naglowek, header, HeaderItem::CreatedAt, notes);
    for (HeaderItem item : {HeaderItem::PeriodFrom, HeaderItem::PeriodTo})
        setDateByPath(naglowek, ElementOf(item), header.date(item), notes);
    if (header.isCorrection())
        setValueByPath(naglowek, ElementOf(HeaderItem::Correction), QStringLiteral("2"), false, notes);
    for (HeaderItem item : {HeaderItem::Currency, HeaderItem::TaxOffice})
        SetText(naglowek, header, item, notes);

    const XmlNode podmiot = findNodeOrReport(root, QStringLiteral("Podmiot1"), notes);
    if (!podmiot)
        return false;
    const XmlNode identyfikator = findNodeOrReport(podmiot, QStringLiteral("IdentyfikatorPodmiotu"), notes);
    if (!identyfikator)
        return false;
    for (HeaderItem item : {HeaderItem::Nip, HeaderItem::FullName, HeaderItem::Regon})
        SetText(identyfikator, header, item, notes);
    const XmlNode adres = findNodeOrReport(podmiot, QStringLiteral("AdresPodmiotu"), notes);
    if (!adres)
        return false;
    for (HeaderItem item : {HeaderItem::CountryCode, HeaderItem::Voivodeship, HeaderItem::County, HeaderItem::Commune,
                            HeaderItem::Street, HeaderItem::HouseNumber, HeaderItem::FlatNumber, HeaderItem::City,
                            HeaderItem::PostalCode, HeaderItem::PostOffice})
        SetText(adres, header, item, notes);
    SetText(root, header, HeaderItem::Account, notes);

    const XmlNode salda = findNodeOrReport(root, QStringLiteral("Salda"), notes);
    if (!salda)
        return false;
    for (HeaderItem item : {HeaderItem::OpeningBalance, HeaderItem::ClosingBalance})
        setAmountByPath(salda, ElementOf(item), header.amount(item));

    const XmlNode templateRow = findNodeOrReport(root, QStringLiteral("WyciagWiersz"), notes);
    if (!templateRow)
        return false;
    const XmlNode control = findNodeOrReport(root, QStringLiteral("WyciagCtrl"), notes);
    if (!control)
        return false;

    const qsizetype n = rows.size();
    ProgressMeter meter(progress, n);
    if (n == 0) {
        templateRow.remove();
        control.remove();
        return true;
    }

    double credits = 0;
    double debits = 0;
    // The rows take the template row's place, in table order: each goes before the element that
    // followed the template row (WyciagCtrl), or last when nothing followed it.
    const XmlNode container = templateRow.parent();
    const XmlNode anchor = templateRow.nextSibling();
    const DetachedXmlNode pattern = templateRow.cloneDeep();
    templateRow.remove();

    // Every copy has the pattern's children: their columns are looked up once. The first child
    // takes the running number and is not looked up.
    std::vector<int> columns;
    for (XmlNode child = pattern.node().firstChild(); child; child = child.nextSibling())
        columns.push_back(columns.empty() ? -1 : findColumn(child.name()));

    qint64 i = 0;
    for (const StatementRow& row : rows) {
        DetachedXmlNode copy = pattern.node().cloneDeep();
        ++i;
        meter.advance(i);

        const double amount = row.isNull(kAmountColumn) ? 0.0 : row.number(kAmountColumn);
        if (amount >= 0)
            credits += amount;
        else
            debits += -amount;

        // The copy is filled before it is linked: a search or an edit inside it never meets the
        // rows already in place.
        XmlNode child = copy.node().firstChild();
        if (child) {
            child.setText(QString::number(i));
            size_t k = 1;
            for (child = child.nextSibling(); child; ++k) {
                const XmlNode next = child.nextSibling();
                const int column = k < columns.size() ? columns[k] : -1;
                const QString text = column < 0 ? QString() : cellText(row, column, CellFormat::Xml);
                if (text.isEmpty())
                    child.remove();
                else
                    child.setText(text);
                child = next;
            }
        }
        if (anchor)
            anchor.insertBefore(std::move(copy));
        else
            container.appendChild(std::move(copy));
    }
    meter.finish();

    // The totals are direct children of WyciagCtrl; looking only there keeps the search from
    // comparing every row element that now stands beside it.
    setValueByPath(control, QStringLiteral("^LiczbaWierszy"), QString::number(i), false, notes);
    setAmountByPath(control, QStringLiteral("^SumaObciazen"), debits);
    setAmountByPath(control, QStringLiteral("^SumaUznan"), credits);
    return true;
}

QString MessageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

bool writeJpkFile(const QString& path, const StatementHeader& header, const QList<StatementRow>& rows,
                  NoteSink& notes, ProgressSink& progress) {
    XmlDocument xml;
    try {
        xml = XmlDocument::parseText(jpkWbTemplate());
    } catch (const std::exception& e) {
        throw JpkWriteError(JpkWriteError::Stage::Template, MessageOf(e));
    }
    try {
        if (!FillDocument(xml.documentElement(), header, rows, notes, progress))
            return false;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        throw JpkWriteError(JpkWriteError::Stage::Fill, MessageOf(e));
    }
    try {
        xml.saveToFile(path);
    } catch (const std::exception& e) {
        throw JpkWriteError(JpkWriteError::Stage::Save, MessageOf(e));
    }
    return true;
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

#include "jpk/jpk_reader.h"

#include "app/workspace.h"
#include "common/error.h"
#include "common/blanks.h"
#include "common/number_text.h"
#include "common/ui.h"
#include "jpk/tzxml.h"

#include <exception>
#include <limits>
#include <string>

namespace jpkwb {

namespace {

const QString kAppendSetting = QStringLiteral("chb_wb_append_Checked");

HeaderEntry& Entry(Workspace& workspace, const QString& name) {
    HeaderEntry* entry = workspace.findHeader(QStringLiteral("ed_") + name);
    if (!entry)
        throw Error(FormatMessage(QStringLiteral("Brak pola ed_%s"), {name}));
    return *entry;
}

[[noreturn]] void ThrowNoAmount(const QString& text) {
    throw Error(FormatMessage(QStringLiteral("'%s' nie jest poprawną liczbą zmiennoprzecinkową"), {text}));
}

// A balance: a missing, empty or unreadable value stops the load.
void ReadBalance(Workspace& workspace, Ui& ui, XmlNode salda, const QString& name) {
    const std::optional<double> amount = GetAmountByPath(salda, name, ui);
    if (!amount)
        ThrowNoAmount(TrimBlanksText(GetOptionalTextByPath(salda, name)));
    Entry(workspace, name).setAmount(*amount);
}

// The header, subject, account and balances. False when the file is of another kind (reported).
bool ReadHeader(Workspace& workspace, Ui& ui, XmlNode root) {
    if (const XmlNode naglowek = FindNodeByPathOrReport(root, QStringLiteral("Naglowek"), ui)) {
        const XmlNode kod = FindNodeByPathOrReport(naglowek, QStringLiteral("KodFormularza"), ui);
        const QString expected = QStringLiteral("JPK_WB (1)");
        if (kod && GetNodeAttribute(kod, QStringLiteral("kodSystemowy")) != expected) {
            ui.error(FormatMessage(QStringLiteral("Plik XML nie zawiera odpowiedniego atrybutu KodSystemowy=\"%s\""),
                                   {expected}));
            return false;
        }
        Entry(workspace, QStringLiteral("DataWytworzeniaJPK"))
            .setText(GetTextByPath(naglowek, QStringLiteral("DataWytworzeniaJPK"), QString(), false, ui));
        Entry(workspace, QStringLiteral("DataOd")).setDate(GetDateByPath(naglowek, QStringLiteral("DataOd")));
        Entry(workspace, QStringLiteral("DataDo")).setDate(GetDateByPath(naglowek, QStringLiteral("DataDo")));
        Entry(workspace, QStringLiteral("CelZlozenia"))
            .setChecked(GetTextByPath(naglowek, QStringLiteral("CelZlozenia"), QString(), false, ui) == u"2");
        for (const QString& name : {QStringLiteral("DomyslnyKodWaluty"), QStringLiteral("KodUrzedu")})
            Entry(workspace, name).setText(GetTextByPath(naglowek, name, QString(), false, ui));
    }

    const XmlNode podmiot = FindNodeByPathOrReport(root, QStringLiteral("Podmiot1"), ui);
    if (podmiot) {
        if (const XmlNode id = FindNodeByPathOrReport(podmiot, QStringLiteral("IdentyfikatorPodmiotu"), ui)) {
            Entry(workspace, QStringLiteral("NIP"))
                .setText(GetTextByPath(id, QStringLiteral("NIP"), QString(), false, ui));
            Entry(workspace, QStringLiteral("REGON")).setText(GetOptionalTextByPath(id, QStringLiteral("REGON")));
            Entry(workspace, QStringLiteral("PelnaNazwa"))
                .setText(GetTextByPath(id, QStringLiteral("PelnaNazwa"), QString(), false, ui));
        }
        if (const XmlNode adres = FindNodeByPathOrReport(podmiot, QStringLiteral("AdresPodmiotu"), ui)) {
            for (const QString& name :
                 {QStringLiteral("KodKraju"), QStringLiteral("Wojewodztwo"), QStringLiteral("Powiat"),
                  QStringLiteral("Gmina"), QStringLiteral("Ulica"), QStringLiteral("NrDomu"),
                  QStringLiteral("NrLokalu"), QStringLiteral("Miejscowosc"), QStringLiteral("KodPocztowy"),
                  QStringLiteral("Poczta")})
                Entry(workspace, name).setText(GetOptionalTextByPath(adres, name));
        }
    }

    Entry(workspace, QStringLiteral("NumerRachunku"))
        .setText(GetTextByPath(root, QStringLiteral("NumerRachunku"), QString(), false, ui));

    // Searched from Podmiot1 so that it is found among Podmiot1's siblings.
    if (const XmlNode salda = FindNodeByPathOrReport(podmiot, QStringLiteral("Salda"), ui)) {
        ReadBalance(workspace, ui, salda, QStringLiteral("SaldoPoczatkowe"));
        ReadBalance(workspace, ui, salda, QStringLiteral("SaldoKoncowe"));
    }
    return true;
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

// The run of row elements that starts at `first`: the rows are appended to the table. The count of
// row elements begun is kept in `count` also when a row number stops the load.
void ReadRows(StatementTable& table, Ui& ui, XmlNode first, int& count) {
    for (XmlNode row = first; row;) {
        ++count;
        table.append();
        try {
            for (XmlNode child = row.firstChild(); child; child = child.nextSibling()) {
                const int column = table.findColumn(GetNodeLocalName(child));
                if (column < 0)
                    continue;
                SetFieldFromXmlText(table, column, TrimBlanksText(GetNodeText(child)), ui);
            }
        } catch (...) {
            table.cancel(); // the row that stopped the load is dropped; the rows before it stay
            throw;
        }
        table.post();
        const XmlNode next = row.nextSibling();
        row = next && SameQualifiedName(next, row) ? next : XmlNode();
    }
}

} // namespace

bool act_LoadFromJPKExecute(Workspace& workspace, Ui& ui, const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    XmlDocument xml;
    try {
        xml = XmlDocument::loadFile(fileName);
    } catch (const Error& e) {
        ui.error(QStringLiteral("Błąd wczytania pliku XML\r") + e.message());
        return false;
    }
    const XmlNode root = xml.documentElement();
    if (!root.nameMatches(u"JPK")) {
        ui.error(QStringLiteral("Plik XML nie zawiera bloku <JPK>"));
        return false;
    }

    StatementTable& table = workspace.mt_WB_();
    bool rowsStarted = false;
    int count = 0;
    try {
        if (!ReadHeader(workspace, ui, root))
            return false;
        const XmlNode first = FindNodeByPath(root, QStringLiteral("WyciagWiersz"), true);
        table.disableControls();
        rowsStarted = true;
        if (!workspace.settings().checked(kAppendSetting))
            table.emptyTable();
        ReadRows(table, ui, first, count);
        table.enableControls();
    } catch (const std::exception& e) {
        if (rowsStarted)
            table.enableControls();
        const auto* error = dynamic_cast<const Error*>(&e);
        ui.error(error ? error->message() : QString::fromLocal8Bit(e.what()));
        return false;
    }
    ui.inform(FormatMessage(QStringLiteral("Wczytano pozycji Wyciągów:%d"), {QString::number(count)}));
    return true;
}

void SetFieldFromXmlText(StatementTable& table, int column, const QString& text, Ui& ui) {
    if (column < 0 || column >= table.columnCount() || text.isEmpty())
        return;
    const ColumnDescriptor& descriptor = table.column(column);
    switch (descriptor.type) {
    case ColumnType::Text: {
        const int length = static_cast<int>(qMin<qsizetype>(text.size(), std::numeric_limits<int>::max()));
        table.raiseLongestSeen(column, length);
        if (length > descriptor.width)
            ui.warn(FormatMessage(QStringLiteral("Do pola %s[%d] wczytywana wartość ma długość %d !"),
                                  {descriptor.name, QString::number(descriptor.width), QString::number(length)}));
        table.setText(column, text); // cut to the column's width
        break;
    }
    case ColumnType::Integer: {
        const std::optional<qint32> value = ReadDecimalInteger(text);
        if (!value)
            throw Error(FormatMessage(QStringLiteral("'%s' nie jest poprawną liczbą całkowitą"), {text}));
        table.setInteger(column, *value);
        break;
    }
    case ColumnType::Float:
        table.setFloat(column, XmlTextToAmount(text));
        break;
    case ColumnType::Date:
        // A text that is no "yyyy-mm-dd" date stores the date value 0 (1899-12-30).
        table.setDate(column, IsoTextToDate(text));
        break;
    }
}

double XmlTextToAmount(const QString& text) {
    return ReadXmlNumber(text).value_or(0.0);
}

} // namespace jpkwb

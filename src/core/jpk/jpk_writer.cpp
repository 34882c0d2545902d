#include "jpk/jpk_writer.h"

#include "app/workspace.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/ui.h"
#include "jpk/jpk_template.h"
#include "jpk/tzxml.h"
#include "validation/xml_validator.h"

#include <QFileInfo>

#include <exception>
#include <vector>

namespace jpkwb {

namespace {

const QString kFileNameEntry = QStringLiteral("fn_JPK");
const QString kCreationTimeEntry = QStringLiteral("ed_DataWytworzeniaJPK");
const QString kVerifySetting = QStringLiteral("chb_Weryfikuj_Checked");

HeaderEntry& Entry(Workspace& workspace, const QString& controlName) {
    HeaderEntry* entry = workspace.findHeader(controlName);
    if (!entry)
        throw Error(FormatMessage(QStringLiteral("Brak pola %s"), {controlName}));
    return *entry;
}

QString TextOf(Workspace& workspace, const QString& name) {
    return Entry(workspace, QStringLiteral("ed_") + name).text();
}

bool IsFileNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.' ||
           u == u'-';
}

QString ErrorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

// Fills the template's header, subject, account and balances, then the rows and the control
// totals. False when one of the template's elements is missing (already reported).
bool FillDocument(Workspace& workspace, Ui& ui, const XmlNode root) {
    const XmlNode naglowek = FindNodeByPathOrReport(root, QStringLiteral("Naglowek"), ui);
    if (!naglowek)
        return false;
    ed_DataWytworzeniaJPKDblClick(workspace);
    SetTextByPath(naglowek, QStringLiteral("DataWytworzeniaJPK"), Entry(workspace, kCreationTimeEntry).text(), ui);
    SetDateByPath(naglowek, QStringLiteral("DataOd"), Entry(workspace, QStringLiteral("ed_DataOd")).date(), ui);
    SetDateByPath(naglowek, QStringLiteral("DataDo"), Entry(workspace, QStringLiteral("ed_DataDo")).date(), ui);
    if (Entry(workspace, QStringLiteral("ed_CelZlozenia")).checked())
        SetValueByPath(naglowek, QStringLiteral("CelZlozenia"), QStringLiteral("2"), false, ui);
    for (const QString& name : {QStringLiteral("DomyslnyKodWaluty"), QStringLiteral("KodUrzedu")})
        SetTextByPath(naglowek, name, TextOf(workspace, name), ui);

    const XmlNode podmiot = FindNodeByPathOrReport(root, QStringLiteral("Podmiot1"), ui);
    if (!podmiot)
        return false;
    const XmlNode identyfikator = FindNodeByPathOrReport(podmiot, QStringLiteral("IdentyfikatorPodmiotu"), ui);
    if (!identyfikator)
        return false;
    for (const QString& name : {QStringLiteral("NIP"), QStringLiteral("PelnaNazwa"), QStringLiteral("REGON")})
        SetTextByPath(identyfikator, name, TextOf(workspace, name), ui);
    const XmlNode adres = FindNodeByPathOrReport(podmiot, QStringLiteral("AdresPodmiotu"), ui);
    if (!adres)
        return false;
    for (const QString& name :
         {QStringLiteral("KodKraju"), QStringLiteral("Wojewodztwo"), QStringLiteral("Powiat"), QStringLiteral("Gmina"),
          QStringLiteral("Ulica"), QStringLiteral("NrDomu"), QStringLiteral("NrLokalu"), QStringLiteral("Miejscowosc"),
          QStringLiteral("KodPocztowy"), QStringLiteral("Poczta")})
        SetTextByPath(adres, name, TextOf(workspace, name), ui);
    SetTextByPath(root, QStringLiteral("NumerRachunku"), TextOf(workspace, QStringLiteral("NumerRachunku")), ui);

    const XmlNode salda = FindNodeByPathOrReport(root, QStringLiteral("Salda"), ui);
    if (!salda)
        return false;
    SetAmountByPath(salda, QStringLiteral("SaldoPoczatkowe"),
                    Entry(workspace, QStringLiteral("ed_SaldoPoczatkowe")).amount());
    SetAmountByPath(salda, QStringLiteral("SaldoKoncowe"),
                    Entry(workspace, QStringLiteral("ed_SaldoKoncowe")).amount());

    const XmlNode templateRow = FindNodeByPathOrReport(root, QStringLiteral("WyciagWiersz"), ui);
    if (!templateRow)
        return false;
    const XmlNode control = FindNodeByPathOrReport(root, QStringLiteral("WyciagCtrl"), ui);
    if (!control)
        return false;

    StatementTable& table = workspace.mt_WB_();
    if (table.state() != StatementTable::State::Browse)
        table.post();
    const int n = table.rowCount();
    ui.gaugeStart(n, 0);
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
        columns.push_back(columns.empty() ? -1 : table.findColumn(child.name()));

    int i = 0;
    table.first();
    for (int r = 0; r < n; ++r) {
        DetachedXmlNode copy = pattern.node().cloneDeep();
        ++i;
        ui.gaugeMove(i);
        ui.processEvents();

        const StatementRow& values = table.current();
        const double amount =
            values.isNull(StatementTable::KwotaOperacji) ? 0.0 : values.number(StatementTable::KwotaOperacji);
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
                const QString text = FieldValueToXmlText(table, k < columns.size() ? columns[k] : -1);
                if (text.isEmpty())
                    child.remove();
                else
                    child.setText(text);
                child = next;
            }
        }
        table.next();
        if (anchor)
            anchor.insertBefore(std::move(copy));
        else
            container.appendChild(std::move(copy));
    }

    // The totals are direct children of WyciagCtrl; looking only there keeps the search from
    // comparing every row element that now stands beside it.
    SetValueByPath(control, QStringLiteral("^LiczbaWierszy"), QString::number(i), false, ui);
    SetAmountByPath(control, QStringLiteral("^SumaObciazen"), debits);
    SetAmountByPath(control, QStringLiteral("^SumaUznan"), credits);
    return true;
}

} // namespace

GenerateResult act_Generuj_JPKExecute(Workspace& workspace, Ui& ui) {
    GenerateResult result;
    HeaderEntry& fileName = Entry(workspace, kFileNameEntry);
    if (fileName.text().isEmpty()) {
        result.outcome = GenerateResult::Outcome::NoFileName;
        return result;
    }
    // The name is corrected first, so that the question names the file that would be replaced.
    fn_JPKExit(workspace, ui);
    result.fileName = fileName.text();
    const QFileInfo existing(result.fileName);
    if (existing.exists() || existing.isSymLink()) {
        const QString question = FormatMessage(
            QStringLiteral("Plik o podanej nazwie %s istnieje, wymienić go na nowy (nadpisać) ?"), {result.fileName});
        if (!ui.ask(question, QStringLiteral("Generowanie piku dla JPK_WB (1)"))) {
            result.outcome = GenerateResult::Outcome::Declined;
            return result;
        }
    }

    XmlDocument xml;
    try {
        xml = XmlDocument::parseText(JpkWbTemplate());
    } catch (const std::exception& e) {
        ui.error(QStringLiteral("Błąd załadowania wzorca XML\r") + ErrorText(e));
        result.outcome = GenerateResult::Outcome::TemplateFailed;
        return result;
    }

    result.outcome = GenerateResult::Outcome::NotFilled;
    bool filled = false;
    try {
        filled = FillDocument(workspace, ui, xml.documentElement());
    } catch (const std::exception& e) {
        ui.error(QStringLiteral("Błąd ustawienia danych w JPK\r") + ErrorText(e));
    }

    if (filled) {
        // The rule again, as before every save; a name that passed it once stays as it is.
        fn_JPKExit(workspace, ui);
        result.fileName = fileName.text();
        try {
            xml.saveToFile(result.fileName);
            result.outcome = GenerateResult::Outcome::Written;
            if (workspace.settings().checked(kVerifySetting))
                result.valid = VerifyJpkFile(result.fileName, ui);
            else
                ui.inform(QStringLiteral("Utworzono plik JPK_WB\r") + result.fileName);
        } catch (const std::exception& e) {
            if (result.outcome != GenerateResult::Outcome::Written)
                result.outcome = GenerateResult::Outcome::SaveFailed;
            ui.error(QStringLiteral("Błąd zapisu JPK do:") + result.fileName + u'\r' + ErrorText(e));
        }
    }

    ui.gaugeStop();
    xml.clear();
    return result;
}

QString CreationTimeText(const QDateTime& localTime) {
    return localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

void ed_DataWytworzeniaJPKDblClick(Workspace& workspace) {
    Entry(workspace, kCreationTimeEntry).setText(CreationTimeText(QDateTime::currentDateTime()));
}

QString ApplyJpkFileNameRule(const QString& text, Ui& ui) {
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
    if (name != withExtension) {
        ui.inform(QStringLiteral("Skorygowano nazwę pliku na zgodną z XSD:\r\n"
                                 "<xs:pattern value=\"[a-zA-Z0-9_\\.\\-]{5,55}\"/>\r\n"
                                 "było:") +
                  typed + QStringLiteral("\r\njest:") + name);
    }
    return directory + name;
}

void fn_JPKExit(Workspace& workspace, Ui& ui) {
    HeaderEntry& entry = Entry(workspace, kFileNameEntry);
    entry.setText(ApplyJpkFileNameRule(entry.text(), ui));
}

void ed_DataDoInvalidDate(Ui& ui, const QString& typedText) {
    ui.warn(FormatMessage(QStringLiteral("Wprowadzona data \"%s\" nie jest właściwą"), {typedText}));
}

QString FieldValueToXmlText(const StatementTable& table, int column) {
    if (column < 0 || column >= table.columnCount())
        return QString();
    const StatementRow& row = table.current();
    if (row.isNull(column))
        return QString();
    switch (table.column(column).type) {
    case ColumnType::Float:
        return AmountToXmlText(row.number(column));
    case ColumnType::Date:
        return DateToText(row.number(column));
    case ColumnType::Integer:
        return QString::number(row.integer(column));
    case ColumnType::Text:
        return row.text(column);
    }
    return QString();
}

} // namespace jpkwb
